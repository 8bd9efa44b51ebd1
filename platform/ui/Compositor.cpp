/*
 * Draws the window tree into a Cairo surface, converts it to bytes OpenGL can upload and lays the
 * texture over the game's picture as one quad. Install plugs the drawing and the input filters
 * into the host's hooks; CompositeOver then redraws the tree only when the stored texture is
 * stale. The texture, its size and the install flag live in one static state shared by the
 * functions here. ReleaseTexture deletes the texture only while the host display is open, and
 * otherwise just forgets it.
 */
#include "platform/ui/Compositor.h"

#include <GLES/gl.h>
#include <SDL2/SDL.h>
#include <cairo.h>

#include <cmath>

#include "platform/host/Application.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/GLView.h"
#include "platform/host/HostDisplay.h"
#include "platform/host/WindowEvents.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace Platform::UI {

namespace {

// A texture of 0 means that none exists. Width and height are those of the last upload, in pixels,
// and pixels is kept between frames so that its storage can be reused.
struct CompositorState {
    bool installed = false;
    GLuint texture = 0;
    int width = 0, height = 0;
    uint64_t renders = 0;
    std::vector<uint8_t> pixels;
};

CompositorState& Composited() {
    static CompositorState s;
    return s;
}

float ScreenWidth() { return float(DeviceFacts::Current().ScreenWidthPoints); }
float ScreenHeight() { return float(DeviceFacts::Current().ScreenHeightPoints); }

bool Landscape() {
    const int o = Application::Shared().StatusBarOrientation;
    return o == OrientationLandscapeLeft || o == OrientationLandscapeRight;
}

// Draws the tree into a premultiplied ARGB32 surface of the size.
cairo_surface_t* RenderSurface(Window& w, int width, int height, float scale) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    w.Render(cr, scale);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

// Premultiplied native ARGB32 to premultiplied RGBA8.
void ToRgba(cairo_surface_t* s, std::vector<uint8_t>& out) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Cairo may pad its rows, so the source advances by the stride while the output is packed at
    // four bytes a pixel.
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    out.resize(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* o = &out[(size_t(y) * w + x) * 4];
            // Shifting the whole 32-bit word gives the same result on either byte order:
            // 0x80402010 becomes the bytes 40, 20, 10, 80 in hexadecimal, with alpha last.
            o[0] = uint8_t(p >> 16), o[1] = uint8_t(p >> 8), o[2] = uint8_t(p), o[3] = uint8_t(a);
        }
    }
}

// Screen points of the interface orientation to the top window's portrait points.
Point ToWindow(float x, float y) {
    float px = x, py = y;
    InterfaceToPortrait(Application::Shared().StatusBarOrientation, ScreenWidth(), ScreenHeight(), x, y, px, py);
    return {px, py};
}

// Returns false when no window has been made, which leaves the touch to the game. The cast goes
// through int, so both TouchPhase enums must keep the same numeric values.
bool RouteTouch(uintptr_t handle, Platform::TouchPhase phase, float x, float y) {
    Window* w = Window::TopIfMade();
    if (!w) return false;
    return w->RouteTouch(handle, static_cast<TouchPhase>(int(phase)), ToWindow(x, y));
}

bool EditingText() {
    Window* w = Window::TopIfMade();
    return w && dynamic_cast<TextField*>(w->FirstResponder()) != nullptr;
}

// Window keys while a text field edits: Back and Enter edit, printable keys are taken (their text comes
// as text input), the shift keys are followed; the rest goes to the game.
bool WindowKey(int sym, bool down, bool repeat) {
    Window* w = Window::TopIfMade();
    if (!w) return false;
    // Handled before the editing test, so the window hears of the shift keys even when no text
    // field is being edited.
    if (sym == SDLK_LSHIFT || sym == SDLK_RSHIFT) return w->KeyByName(sym == SDLK_LSHIFT ? "LeftShift" : "RightShift", down);
    if (!EditingText()) return false;
    if (sym == SDLK_BACKSPACE) return w->KeyByName("Back", down);
    // A held Enter is swallowed without being sent again, so one press reaches the field once and
    // its repeats do not leak to the game.
    if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) return repeat ? true : w->KeyByName("Enter", down);
    return sym >= 32 && sym < 127;
}

}  // namespace

// The flag makes a second call harmless. Every hook set here needs its counterpart in Uninstall,
// or the host would go on calling into the compositor after removal.
void Compositor::Install() {
    auto& s = Composited();
    if (s.installed) return;
    s.installed = true;
    HostDisplay::Compose = [](const GLView& view) { CompositeOver(view); };
    WindowEvents::TouchFilter = RouteTouch;
    WindowEvents::KeyFilter = WindowKey;
    WindowEvents::TextFilter = [](const std::string& text) {
        if (Window* w = Window::TopIfMade()) w->InsertText(text);
    };
    WindowEvents::ScriptKeyFilter = [](const std::string& name, bool down) {
        Window* w = Window::TopIfMade();
        return w && w->KeyByName(name, down);
    };
}

void Compositor::Uninstall() {
    auto& s = Composited();
    if (!s.installed) return;
    s.installed = false;
    HostDisplay::Compose = nullptr;
    WindowEvents::TouchFilter = nullptr;
    WindowEvents::KeyFilter = nullptr;
    WindowEvents::TextFilter = nullptr;
    WindowEvents::ScriptKeyFilter = nullptr;
    ReleaseTexture();
}

bool Compositor::IsInstalled() { return Composited().installed; }
uint64_t Compositor::RenderCount() { return Composited().renders; }

// Clearing the size along with the name makes the next CompositeOver create a texture and fill it,
// even if the tree has not changed since.
void Compositor::ReleaseTexture() {
    auto& s = Composited();
    if (s.texture && HostDisplay::IsOpen()) glDeleteTextures(1, &s.texture);
    s.texture = 0;
    s.width = s.height = 0;
}

// Renders independently of the on-screen texture and leaves RenderCount as it was. A screen of 320
// by 480 points at 2 pixels a point gives 640 by 960; each side is at least 1 so that the surface
// is never empty.
std::vector<uint8_t> Compositor::RenderRgba(float pixelsPerPoint, int& width, int& height) {
    Window& w = Window::Top();
    width = std::max(1, int(std::lround(ScreenWidth() * pixelsPerPoint)));
    height = std::max(1, int(std::lround(ScreenHeight() * pixelsPerPoint)));
    cairo_surface_t* surface = RenderSurface(w, width, height, pixelsPerPoint);
    std::vector<uint8_t> out = Image::FromSurface(surface)->Rgba();  // straight alpha
    cairo_surface_destroy(surface);
    return out;
}

void Compositor::CompositeOver(const GLView& view) {
    Window* w = Window::TopIfMade();
    // These exits come before any OpenGL call, so a frame with nothing to show leaves the game's
    // state untouched.
    if (!w || !w->ShowsAnything() || !view.HasFrameBuffer()) return;
    auto& s = Composited();
    const int bw = view.RenderbufferWidth(), bh = view.RenderbufferHeight();
    if (bw <= 0 || bh <= 0) return;
    // The picture is portrait; a buffer that turns with the interface is turned with it.
    const bool rotates = view.RotatesWithInterface, turned = rotates && Landscape();
    // For a turned buffer the sides swap to get the portrait size: 960 by 640 gives a picture of
    // 640 by 960, and with a screen 320 points wide the scale is 2.
    const int pw = turned ? bh : bw, ph = turned ? bw : bh;
    const float scale = float(pw) / ScreenWidth();
    const bool made = !s.texture;
    if (made) glGenTextures(1, &s.texture);
    GLint previousTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    // These settings belong to the texture object, so setting them once is enough. The default
    // minifying filter expects mipmaps, which are not supplied here.
    if (made) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // A running animation forces a redraw on each composition, and a changed buffer size does so
    // even for a clean tree.
    if (w->IsDirty() || Animation::IsAnimating() || pw != s.width || ph != s.height) {
        // Cleared before drawing, so a change marked while the tree renders is kept for the next
        // frame.
        w->ClearDirty();
        cairo_surface_t* surface = RenderSurface(*w, pw, ph, scale);
        ToRgba(surface, s.pixels);
        cairo_surface_destroy(surface);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, s.pixels.data());
        s.width = pw, s.height = ph;
        ++s.renders;
    }

    // Keep the game's state: it draws again from it next frame.
    GLint viewport[4], matrixMode = 0, blendSrc = 0, blendDst = 0, envMode = 0;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    glGetIntegerv(GL_BLEND_SRC, &blendSrc);
    glGetIntegerv(GL_BLEND_DST, &blendDst);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    // The saved flags match these lists by index; a capability added here also needs a larger
    // array and loop bound.
    const GLenum caps[] = {GL_BLEND, GL_TEXTURE_2D, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_CULL_FACE};
    GLboolean capOn[6];
    for (int i = 0; i < 6; ++i) capOn[i] = glIsEnabled(caps[i]);
    const GLenum arrays[] = {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY};
    GLboolean arrayOn[4];
    for (int i = 0; i < 4; ++i) arrayOn[i] = glIsEnabled(arrays[i]);

    glViewport(0, 0, bw, bh);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With this projection the buffer spans 0 to 1 on both axes, so vertices are plain fractions
    // of it whatever its resolution.
    glOrthof(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the picture is premultiplied
    // Takes the texel alone; otherwise the game's current colour would tint the picture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    // Each corner of the buffer (picture top at the buffer's top) shows the window point under it.
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const float iw = turned ? ScreenHeight() : ScreenWidth(), ih = turned ? ScreenWidth() : ScreenHeight();
    GLfloat vertices[8], texcoords[8];
    for (int i = 0; i < 4; ++i) {
        const float ix = corners[i][0] * iw, iy = corners[i][1] * ih;
        float px = ix, py = iy;
        if (rotates) InterfaceToPortrait(Application::Shared().StatusBarOrientation, ScreenWidth(), ScreenHeight(), ix, iy, px, py);
        vertices[i * 2] = corners[i][0];
        // OpenGL's y axis points up while the picture's points down, hence the flip. Without
        // rotation on a 320 by 480 screen, corner (1, 1) is window point (320, 480): it lands at
        // vertex (1, 0), bottom right, with texture coordinate (1, 1).
        vertices[i * 2 + 1] = 1.0f - corners[i][1];
        texcoords[i * 2] = px / ScreenWidth();
        texcoords[i * 2 + 1] = py / ScreenHeight();
    }
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, texcoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // A pop acts on the stack of the selected mode, so each mode is chosen before its pop and the
    // game's own mode is restored last.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GLenum(matrixMode));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glBlendFunc(GLenum(blendSrc), GLenum(blendDst));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
    for (int i = 0; i < 6; ++i) (capOn[i] ? glEnable : glDisable)(caps[i]);
    for (int i = 0; i < 4; ++i) (arrayOn[i] ? glEnableClientState : glDisableClientState)(arrays[i]);
    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
}

}  // namespace Platform::UI

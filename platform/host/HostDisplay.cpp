#include "platform/host/HostDisplay.h"

#include <GLES/gl.h>
#include <SDL2/SDL.h>

#include <stdexcept>

#include "platform/host/Application.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/GLView.h"

namespace Platform {
namespace {

struct DisplayState {
    std::unique_ptr<GLContext> context;
    std::unique_ptr<GLContext> presentContext;  // window only: draws the colour buffer to the window
    SDL_Window* window = nullptr;
    bool headless = true;
};

DisplayState& State() {
    static DisplayState s;
    return s;
}

}  // namespace

std::function<void(int, int)> HostDisplay::Overlay;
std::function<void(const GLView&)> HostDisplay::Compose;

void HostDisplay::OpenHeadless() {
    Close();
    State().headless = true;
    // The pbuffer itself is never drawn to: views render into their own colour buffers.
    State().context = GLContext::CreateHeadless(16, 16);
}

void HostDisplay::OpenWindow(const std::string& title, int width, int height) {
    Close();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_Window* w = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w) throw std::runtime_error(std::string("SDL: cannot open a window: ") + SDL_GetError());
    auto& s = State();
    s.window = w;
    s.headless = false;
    s.context = GLContext::CreateForWindow(w);
    s.presentContext = GLContext::CreateSharedForWindow(w);
    s.context->MakeCurrent();
    SDL_GL_SetSwapInterval(0);  // the run loop's timer paces frames
}

void HostDisplay::Close() {
    auto& s = State();
    s.presentContext.reset();
    s.context.reset();
    if (s.window) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    s.headless = true;
}

bool HostDisplay::IsOpen() { return State().context != nullptr; }
bool HostDisplay::IsHeadless() { return State().headless; }

GLContext& HostDisplay::Context() {
    if (!State().context) throw std::runtime_error("host display is not open");
    return *State().context;
}

void* HostDisplay::GetProcAddress(const char* name) { return Context().GetProcAddress(name); }

SDL_Window* HostDisplay::Window() { return State().window; }

float HostDisplay::PixelsPerPoint() {
    auto& s = State();
    if (!s.window) return DeviceFacts::Current().ScreenScale;
    int w = 0, h = 0;
    SDL_GetWindowSize(s.window, &w, &h);
    const auto& facts = DeviceFacts::Current();
    int o = Application::Shared().StatusBarOrientation;
    bool landscape = o == OrientationLandscapeLeft || o == OrientationLandscapeRight;
    float pointsWide = float(landscape ? facts.ScreenHeightPoints : facts.ScreenWidthPoints);
    return pointsWide > 0 ? float(w) / pointsWide : 1.0f;
}

void HostDisplay::ResizeWindow(int width, int height) {
    if (State().window) SDL_SetWindowSize(State().window, width, height);
}

void HostDisplay::Present(const GLView& view) {
    auto& s = State();
    if (s.headless || !s.window || !s.presentContext) {
        glFlush();
        return;
    }
    glFlush();
    s.presentContext->MakeCurrent();
    int ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(s.window, &ww, &wh);
    glViewport(0, 0, ww, wh);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 1, 1, 0, -1, 1);  // window corners: (0,0) top left
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    // Each window corner shows the view point under it; a view that does not turn stays portrait.
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const float vw = view.Bounds().Width, vh = view.Bounds().Height;
    int o = Application::Shared().StatusBarOrientation;
    bool landscape = o == OrientationLandscapeLeft || o == OrientationLandscapeRight;
    float iw = view.RotatesWithInterface ? vw : (landscape ? vh : vw);
    float ih = view.RotatesWithInterface ? vh : (landscape ? vw : vh);
    GLfloat vertices[8], texcoords[8];
    for (int i = 0; i < 4; ++i) {
        float ix = corners[i][0] * iw, iy = corners[i][1] * ih, px = ix, py = iy;
        if (!view.RotatesWithInterface) InterfaceToPortrait(o, vw, vh, ix, iy, px, py);
        vertices[i * 2] = corners[i][0];
        vertices[i * 2 + 1] = corners[i][1];
        texcoords[i * 2] = vw > 0 ? px / vw : 0;
        texcoords[i * 2 + 1] = vh > 0 ? 1.0f - py / vh : 0;  // the buffer's rows run bottom up
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, view.ColorTexture());
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, texcoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    if (Overlay) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, float(ww), float(wh), 0, -1, 1);
        Overlay(ww, wh);
    }
    SDL_GL_SwapWindow(s.window);
    s.context->MakeCurrent();
}

}  // namespace Platform

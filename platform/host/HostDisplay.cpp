#include "platform/host/HostDisplay.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/host/Application.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/GLView.h"
#include "platform/host/SharedImagePresenter.h"

namespace Platform {
namespace {

struct PresentFramebufferCalls {
    PFNGLGENFRAMEBUFFERSOESPROC Gen = nullptr;
    PFNGLDELETEFRAMEBUFFERSOESPROC Delete = nullptr;
    PFNGLBINDFRAMEBUFFEROESPROC Bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DOESPROC Texture2D = nullptr;
};

// The window's frame, drawn off-screen in the one context and copied to the window's surface.
struct SurfaceFrame {
    PresentFramebufferCalls api;
    GLuint framebuffer = 0, texture = 0;
    int width = 0, height = 0;
    GLuint readFramebuffer = 0, readTexture = 0;  // the view's buffer, read straight
    bool readsBgra = false;  // the driver reads pixels in the byte order of the usual window surface
    bool storesBgra = false;  // and keeps textures in it
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> row;  // a row's room, for turning an image's rows
};

struct DisplayState {
    std::unique_ptr<GLContext> context;
    std::unique_ptr<GLContext> presentContext;  // Context path: draws the colour buffer to the window
    std::unique_ptr<SurfaceFrame> surfaceFrame;  // SharedMemory and Surface paths
    std::unique_ptr<SharedImagePresenter> sharedImages;  // SharedMemory path
    SDL_Window* window = nullptr;
    bool headless = true;
    bool headlessBgra = false;  // headless, the driver keeps textures in BGRA
    bool videoUp = false;
};

DisplayState& State() {
    static DisplayState s;
    return s;
}

std::string Renderer() {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return text ? text : "";
}

// Mesa's software rasterisers: an EGL window surface there is sent whole through the X connection at every
// swap, a window surface's pixels go through shared memory.
bool IsSoftwareRenderer(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

bool HasExtension(const char* name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!text) return false;
    const std::string all = std::string(" ") + text + " ";
    return all.find(std::string(" ") + name + " ") != std::string::npos;
}

// The view's buffer under each window corner, (0, 0) top left, (1, 0), (0, 1), (1, 1), as texture coordinates
// (the buffer's rows run bottom up); a view that does not turn stays portrait.
std::array<GLfloat, 8> CornerTexCoords(const GLView& view) {
    const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const float vw = view.Bounds().Width, vh = view.Bounds().Height;
    int o = Application::Shared().StatusBarOrientation;
    bool landscape = o == OrientationLandscapeLeft || o == OrientationLandscapeRight;
    float iw = view.RotatesWithInterface ? vw : (landscape ? vh : vw);
    float ih = view.RotatesWithInterface ? vh : (landscape ? vw : vh);
    std::array<GLfloat, 8> texcoords{};
    for (int i = 0; i < 4; ++i) {
        float ix = corners[i][0] * iw, iy = corners[i][1] * ih, px = ix, py = iy;
        if (!view.RotatesWithInterface) InterfaceToPortrait(o, vw, vh, ix, iy, px, py);
        texcoords[size_t(i) * 2] = vw > 0 ? px / vw : 0;
        texcoords[size_t(i) * 2 + 1] = vh > 0 ? 1.0f - py / vh : 0;
    }
    return texcoords;
}

// Draws the view's colour buffer over the unit square, each window corner showing the view point under it.
// Leaves texturing and both arrays on.
void DrawView(const GLView& view) {
    const GLfloat vertices[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const auto texcoords = CornerTexCoords(view);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, view.ColorTexture());
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, texcoords.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// The game's GL state, kept while the present draws in its context and put back after.
class KeptState {
public:
    KeptState() {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetIntegerv(GL_MATRIX_MODE, &matrixMode_);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer_);
        glGetIntegerv(GL_BLEND_SRC, &blendSrc_);
        glGetIntegerv(GL_BLEND_DST, &blendDst_);
        glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode_);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_);
        for (size_t i = 0; i < std::size(Caps); ++i) capOn_[i] = glIsEnabled(Caps[i]);
        for (size_t i = 0; i < std::size(Arrays); ++i) arrayOn_[i] = glIsEnabled(Arrays[i]);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
    }
    ~KeptState() {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glMatrixMode(GLenum(matrixMode_));
        for (size_t i = 0; i < std::size(Caps); ++i) capOn_[i] ? glEnable(Caps[i]) : glDisable(Caps[i]);
        for (size_t i = 0; i < std::size(Arrays); ++i)
            arrayOn_[i] ? glEnableClientState(Arrays[i]) : glDisableClientState(Arrays[i]);
        glClearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode_);
        glBlendFunc(GLenum(blendSrc_), GLenum(blendDst_));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer_));
        glBindTexture(GL_TEXTURE_2D, GLuint(texture_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        State().surfaceFrame->api.Bind(GL_FRAMEBUFFER_OES, GLuint(framebuffer_));
    }
    KeptState(const KeptState&) = delete;
    KeptState& operator=(const KeptState&) = delete;

private:
    static constexpr GLenum Caps[] = {GL_BLEND, GL_TEXTURE_2D, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_CULL_FACE};
    static constexpr GLenum Arrays[] = {GL_VERTEX_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY};
    GLint framebuffer_ = 0, viewport_[4] = {}, matrixMode_ = 0, texture_ = 0, arrayBuffer_ = 0;
    GLint blendSrc_ = 0, blendDst_ = 0, envMode_ = 0;
    GLfloat clear_[4] = {};
    GLboolean capOn_[std::size(Caps)] = {};
    GLboolean arrayOn_[std::size(Arrays)] = {};
};

std::unique_ptr<SurfaceFrame> MakeSurfaceFrame() {
    auto frame = std::make_unique<SurfaceFrame>();
    auto& api = frame->api;
    api.Gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSOESPROC>(HostDisplay::GetProcAddress("glGenFramebuffersOES"));
    api.Delete = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSOESPROC>(HostDisplay::GetProcAddress("glDeleteFramebuffersOES"));
    api.Bind = reinterpret_cast<PFNGLBINDFRAMEBUFFEROESPROC>(HostDisplay::GetProcAddress("glBindFramebufferOES"));
    api.Texture2D =
        reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DOESPROC>(HostDisplay::GetProcAddress("glFramebufferTexture2DOES"));
    if (!api.Gen || !api.Delete || !api.Bind || !api.Texture2D) return nullptr;
    frame->readsBgra = HasExtension("GL_EXT_read_format_bgra");
    frame->storesBgra = HasExtension("GL_EXT_texture_format_BGRA8888");
    return frame;
}

// Binds the frame's buffer, made or remade at the window's size.
void BindSurfaceFrame(SurfaceFrame& f, int width, int height) {
    if (!f.framebuffer) f.api.Gen(1, &f.framebuffer);
    if (width != f.width || height != f.height) {
        if (!f.texture) glGenTextures(1, &f.texture);
        glBindTexture(GL_TEXTURE_2D, f.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const auto format = GLenum(HostDisplay::ColorBufferFormat());
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
        f.api.Bind(GL_FRAMEBUFFER_OES, f.framebuffer);
        f.api.Texture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, f.texture, 0);
        f.width = width;
        f.height = height;
    }
    f.api.Bind(GL_FRAMEBUFFER_OES, f.framebuffer);
}

void FreeSurfaceFrame(SurfaceFrame& f) {
    if (f.readFramebuffer) f.api.Delete(1, &f.readFramebuffer);
    f.readFramebuffer = f.readTexture = 0;
    if (f.framebuffer) f.api.Delete(1, &f.framebuffer);
    if (f.texture) glDeleteTextures(1, &f.texture);
    f.framebuffer = f.texture = 0;
}

// Reads the bound buffer (the window's top row at the bottom, so read first) into the window's surface.
void CopyToSurface(SurfaceFrame& f, SDL_Surface* surface) {
    const int w = surface->w, h = surface->h;
    const Uint32 format = surface->format->format;
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (f.readsBgra && (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) &&
        surface->pitch == w * 4) {
        glReadPixels(0, 0, w, h, GL_BGRA_EXT, GL_UNSIGNED_BYTE, surface->pixels);
    } else {
        f.pixels.resize(size_t(w) * size_t(h) * 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, f.pixels.data());
        SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ABGR8888, f.pixels.data(), w * 4, format, surface->pixels,
                          surface->pitch);
    }
    if (locked) SDL_UnlockSurface(surface);
}

int Sign(float v) { return v > 0.5f ? 1 : v < -0.5f ? -1 : 0; }

// Where a view's buffer lies under a window it fills texel for texel (turned or not): window pixel (x, y) shows
// pixel origin + x * stepX + y * stepY of the buffer as glReadPixels gives it (bottom row first).
struct Placement {
    std::ptrdiff_t origin = 0, stepX = 0, stepY = 0;
};

// False when the window asks for drawing: an overlay, a buffer of another size, a turn that is not a quarter.
bool PlaceView(const SurfaceFrame& f, const GLView& view, int ww, int wh, Placement& placement) {
    const int bw = view.RenderbufferWidth(), bh = view.RenderbufferHeight();
    if (HostDisplay::Overlay || !f.readsBgra || bw < 1 || bh < 1 || view.ColorTexture() == 0) return false;
    // Window x and y as steps through the buffer: each runs along one of its axes, one texel a pixel.
    const auto t = CornerTexCoords(view);
    const int ux = Sign(t[2] - t[0]), vx = Sign(t[3] - t[1]), uy = Sign(t[4] - t[0]), vy = Sign(t[5] - t[1]);
    if (std::abs(ux) + std::abs(vx) != 1 || std::abs(uy) + std::abs(vy) != 1 || ux * uy + vx * vy != 0) return false;
    if ((ux ? bw : bh) != ww || (uy ? bw : bh) != wh) return false;
    const int sx0 = int(std::floor((t[0] + 0.5f * ((t[2] - t[0]) / float(ww) + (t[4] - t[0]) / float(wh))) * float(bw)));
    const int sy0 = int(std::floor((t[1] + 0.5f * ((t[3] - t[1]) / float(ww) + (t[5] - t[1]) / float(wh))) * float(bh)));
    if (sx0 < 0 || sx0 >= bw || sy0 < 0 || sy0 >= bh) return false;
    placement.origin = std::ptrdiff_t(sy0) * bw + sx0;
    placement.stepX = ux + std::ptrdiff_t(vx) * bw;
    placement.stepY = uy + std::ptrdiff_t(vy) * bw;
    return true;
}

// The buffer read upright with its rows bottom up, as glReadPixels gives them.
bool IsUpright(const GLView& view, const Placement& p) {
    const int bw = view.RenderbufferWidth(), bh = view.RenderbufferHeight();
    return p.stepX == 1 && p.stepY == -bw && p.origin == std::ptrdiff_t(bh - 1) * bw;
}

// Reads the view's buffer (BGRA) through a frame buffer of the frame's own, leaving it bound.
void ReadView(SurfaceFrame& f, const GLView& view, void* pixels) {
    if (!f.readFramebuffer) f.api.Gen(1, &f.readFramebuffer);
    f.api.Bind(GL_FRAMEBUFFER_OES, f.readFramebuffer);
    if (f.readTexture != view.ColorTexture()) {
        f.api.Texture2D(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, view.ColorTexture(), 0);
        f.readTexture = view.ColorTexture();
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, view.RenderbufferWidth(), view.RenderbufferHeight(), GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);
}

// Copies the window's x0..x1 by y0..y1 pixels from the placed buffer, in tiles so that a turned buffer's columns
// are read from the cache.
void CopyPlacedArea(const uint32_t* src, const Placement& p, uint8_t* dst, std::ptrdiff_t pitch, int x0, int x1,
                    int y0, int y1) {
    constexpr int Tile = 32;
    for (int ty = y0; ty < y1; ty += Tile)
        for (int tx = x0; tx < x1; tx += Tile)
            for (int y = ty; y < std::min(ty + Tile, y1); ++y) {
                auto* row = reinterpret_cast<uint32_t*>(dst + std::ptrdiff_t(y) * pitch);
                const uint32_t* from = src + p.origin + std::ptrdiff_t(y) * p.stepY;
                for (int x = tx; x < std::min(tx + Tile, x1); ++x) row[x] = from[std::ptrdiff_t(x) * p.stepX];
            }
}

// The window's pixels from the placed buffer. A quarter turn (window y along the buffer's rows) goes in blocks of
// 4 x 4, each read as four runs of a buffer row and transposed.
void CopyPlaced(const uint32_t* src, const Placement& p, uint8_t* dst, std::ptrdiff_t pitch, int ww, int wh) {
    int done = 0, doneRows = 0;
#if defined(__SSE2__)
    if (p.stepY == 1 || p.stepY == -1) {
        done = ww & ~3;
        doneRows = wh & ~3;
        for (int y = 0; y < doneRows; y += 4) {
            auto* out = dst + std::ptrdiff_t(y) * pitch;
            for (int x = 0; x < done; x += 4) {
                const uint32_t* at = src + p.origin + std::ptrdiff_t(x) * p.stepX + std::ptrdiff_t(y) * p.stepY;
                __m128i r[4];
                for (int i = 0; i < 4; ++i) {
                    const uint32_t* run = at + std::ptrdiff_t(i) * p.stepX;
                    r[i] = p.stepY > 0 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(run))
                                       : _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(run - 3)),
                                                           _MM_SHUFFLE(0, 1, 2, 3));
                }
                const __m128i a = _mm_unpacklo_epi32(r[0], r[1]), b = _mm_unpacklo_epi32(r[2], r[3]);
                const __m128i c = _mm_unpackhi_epi32(r[0], r[1]), d = _mm_unpackhi_epi32(r[2], r[3]);
                auto* o = out + std::ptrdiff_t(x) * 4;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi64(a, b));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + pitch), _mm_unpackhi_epi64(a, b));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * pitch), _mm_unpacklo_epi64(c, d));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 3 * pitch), _mm_unpackhi_epi64(c, d));
            }
        }
    }
#endif
    CopyPlacedArea(src, p, dst, pitch, done, ww, 0, wh);
    CopyPlacedArea(src, p, dst, pitch, 0, done, doneRows, wh);
}

// A large frame's copy shared out in bands of rows to a few threads: a turn is bound by the wait for memory, not
// by one core's work.
void CopyPlacedInBands(const uint32_t* src, const Placement& p, uint8_t* dst, std::ptrdiff_t pitch, int ww, int wh) {
    constexpr int LargeFrame = 1 << 18;  // pixels
    const int bands = std::clamp(int(std::thread::hardware_concurrency() / 2), 1, 4);
    const int rows = (wh / bands) & ~3;
    if (bands == 1 || ww * wh < LargeFrame || rows < 4) {
        CopyPlaced(src, p, dst, pitch, ww, wh);
        return;
    }
    auto band = [&, src, dst](int b) {
        const int y0 = b * rows, y1 = b == bands - 1 ? wh : y0 + rows;
        Placement from = p;
        from.origin += std::ptrdiff_t(y0) * p.stepY;
        CopyPlaced(src, from, dst + std::ptrdiff_t(y0) * pitch, pitch, ww, y1 - y0);
    };
    std::vector<std::thread> helpers;
    int b = 1;
    try {
        for (; b < bands; ++b) helpers.emplace_back(band, b);
    } catch (const std::system_error&) {
        for (; b < bands; ++b) band(b);  // no thread to be had: this one does the rest
    }
    band(0);
    for (auto& helper : helpers) helper.join();
}

// Without an overlay, a buffer that fills the window pixel for pixel (turned or not) is read as it is and
// placed into the window's surface: no drawing at all. False when the window asks for more.
bool CopyViewToSurface(SurfaceFrame& f, const GLView& view, SDL_Surface* surface) {
    const Uint32 format = surface->format->format;
    Placement placement;
    if (!(format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) ||
        !PlaceView(f, view, surface->w, surface->h, placement))
        return false;
    f.pixels.resize(size_t(view.RenderbufferWidth()) * size_t(view.RenderbufferHeight()) * 4);
    ReadView(f, view, f.pixels.data());
    const bool locked = SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) == 0;
    CopyPlacedInBands(reinterpret_cast<const uint32_t*>(f.pixels.data()), placement,
                      static_cast<uint8_t*>(surface->pixels), surface->pitch, surface->w, surface->h);
    if (locked) SDL_UnlockSurface(surface);
    return true;
}

// Draws the view turned, with the overlay over it, into the frame's buffer of the window's size, left bound.
void DrawWindowFrame(SurfaceFrame& f, const GLView& view, int ww, int wh) {
    BindSurfaceFrame(f, ww, wh);
    glViewport(0, 0, ww, wh);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrthof(0, 1, 0, 1, -1, 1);  // window corners: (0,0) top left, at the buffer's bottom
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_CULL_FACE}) glDisable(cap);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    DrawView(view);
    if (HostDisplay::Overlay) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(0, float(ww), 0, float(wh), -1, 1);
        HostDisplay::Overlay(ww, wh);
    }
}

// Draws the frame off-screen in the game's context (the view turned, the overlay over it) and copies it to the
// window's surface; a frame without an overlay that fills the window texel for texel is copied straight.
void PresentThroughSurface(const GLView& view) {
    auto& s = State();
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (!surface || surface->w < 1 || surface->h < 1) {
        glFlush();
        return;
    }
    {
        KeptState kept;
        if (!CopyViewToSurface(*s.surfaceFrame, view, surface)) {
            DrawWindowFrame(*s.surfaceFrame, view, surface->w, surface->h);
            CopyToSurface(*s.surfaceFrame, surface);
        }
    }
    SDL_UpdateWindowSurface(s.window);
}

// Turns the image's rows the other way up, in place: the X server puts an image as it is much faster than through
// a transform.
void FlipRows(uint8_t* pixels, int width, int height, std::vector<uint8_t>& row) {
    const size_t pitch = size_t(width) * 4;
    row.resize(pitch);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + size_t(top) * pitch;
        uint8_t* b = pixels + size_t(bottom) * pitch;
        std::memcpy(row.data(), a, pitch);
        std::memcpy(a, b, pitch);
        std::memcpy(b, row.data(), pitch);
    }
}

// The frame into the next shared image: an upright buffer that fills the window is read straight into it and its
// rows turned the right way up there, a turned one is read and turned into it, and anything else is drawn at the
// window's size first and read straight.
void PresentThroughSharedImage(const GLView& view) {
    auto& s = State();
    auto& f = *s.surfaceFrame;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(s.window, &ww, &wh);
    KeptState kept;
    Placement placement;
    const bool placed = PlaceView(f, view, ww, wh, placement);
    if (placed && !IsUpright(view, placement)) {
        f.pixels.resize(size_t(view.RenderbufferWidth()) * size_t(view.RenderbufferHeight()) * 4);
        ReadView(f, view, f.pixels.data());
        const auto image = s.sharedImages->Acquire(ww, wh);
        if (!image.Pixels) return;
        CopyPlacedInBands(reinterpret_cast<const uint32_t*>(f.pixels.data()), placement, image.Pixels,
                          std::ptrdiff_t(image.Width) * 4, image.Width, image.Height);
        s.sharedImages->Send();
        return;
    }
    // The drawn frame has the window's top row at the bottom of its buffer, read first: it goes as it is read.
    const bool upright = placed;
    if (!upright) DrawWindowFrame(f, view, ww, wh);
    glFlush();  // the drawing goes on while the image is waited for
    const auto image = s.sharedImages->Acquire(ww, wh);
    if (!image.Pixels) return;
    if (upright) {
        ReadView(f, view, image.Pixels);
        FlipRows(image.Pixels, image.Width, image.Height, f.row);
    } else {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, ww, wh, GL_BGRA_EXT, GL_UNSIGNED_BYTE, image.Pixels);
    }
    s.sharedImages->Send();
}

// A window for the GL context of its own, or for a surface its frames are copied to.
SDL_Window* CreateHostWindow(const std::string& title, int width, int height, bool withGL) {
    if (withGL) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    } else {
        // The surface straight through X11's shared memory, not through a GL renderer of SDL's own.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | (withGL ? Uint32(SDL_WINDOW_OPENGL) : 0u);
    return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
}

}  // namespace

std::function<void(int, int)> HostDisplay::Overlay;
std::function<void(const GLView&)> HostDisplay::Compose;

void HostDisplay::OpenHeadless(bool asAWindowStores) {
    Close();
    State().headless = true;
    // The pbuffer itself is never drawn to: views render into their own colour buffers.
    State().context = GLContext::CreateHeadless(16, 16);
    State().headlessBgra = asAWindowStores && HasExtension("GL_EXT_texture_format_BGRA8888");
}

void HostDisplay::OpenWindow(const std::string& title, int width, int height, WindowPresent present) {
    Close();
    auto& s = State();
    // Video stays up once started: SDL's X11 driver started again right after it stopped can find the display
    // unavailable and fall back to a driver without windows on the screen.
    if (!s.videoUp) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
        s.videoUp = true;
    }
    std::string renderer;
    if (present != WindowPresent::Context) {
        try {
            s.context = GLContext::CreateHeadless(16, 16);
            renderer = Renderer();
            if (present == WindowPresent::Automatic && !IsSoftwareRenderer(renderer)) s.context.reset();
            if (s.context && !(s.surfaceFrame = MakeSurfaceFrame())) s.context.reset();
        } catch (const std::exception&) {
            s.context.reset();
        }
        if (!s.context && (present == WindowPresent::Surface || present == WindowPresent::SharedMemory)) {
            Close();
            throw std::runtime_error("EGL: no off-screen context to present a window from");
        }
    }
    SDL_Window* w = CreateHostWindow(title, width, height, !s.context);
    if (w && s.context && present != WindowPresent::Surface && s.surfaceFrame->readsBgra)
        s.sharedImages = SharedImagePresenter::Open(w);
    if (w && s.context && !s.sharedImages && present == WindowPresent::SharedMemory) {
        SDL_DestroyWindow(w);
        Close();
        throw std::runtime_error("X11: the window's display takes no shared images");
    }
    // A video driver without window surfaces of its own (SDL would draw them with a GL renderer): the window's
    // GL context after all.
    if (w && s.context && !s.sharedImages && !SDL_GetWindowSurface(w)) {
        SDL_DestroyWindow(w);
        FreeSurfaceFrame(*s.surfaceFrame);
        s.surfaceFrame.reset();
        s.context.reset();
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        if (present == WindowPresent::Surface) {
            Close();
            throw std::runtime_error("SDL: the window has no surface to present to");
        }
        w = CreateHostWindow(title, width, height, true);
    }
    if (!w) {
        Close();
        throw std::runtime_error(std::string("SDL: cannot open a window: ") + SDL_GetError());
    }
    s.window = w;
    s.headless = false;
    s.headlessBgra = false;
    if (!s.context) {
        s.context = GLContext::CreateForWindow(w);
        s.presentContext = GLContext::CreateSharedForWindow(w);
        s.context->MakeCurrent();
        SDL_GL_SetSwapInterval(0);  // the run loop's timer paces frames
        renderer = Renderer();
    }
    std::fprintf(stderr, "host: window frames %s (renderer %s)\n",
                 s.sharedImages   ? "drawn off-screen and put into the window through X shared memory"
                 : s.surfaceFrame ? "drawn off-screen and copied to the window's surface"
                                  : "drawn in the window's GL context",
                 renderer.c_str());
}

WindowPresent HostDisplay::PresentPath() {
    const auto& s = State();
    if (!s.window) return WindowPresent::Automatic;
    if (s.sharedImages) return WindowPresent::SharedMemory;
    return s.surfaceFrame ? WindowPresent::Surface : WindowPresent::Context;
}

void HostDisplay::Close() {
    auto& s = State();
    s.sharedImages.reset();  // before its window goes
    if (s.surfaceFrame && s.context) {
        s.context->MakeCurrent();
        FreeSurfaceFrame(*s.surfaceFrame);
    }
    s.surfaceFrame.reset();
    s.presentContext.reset();
    s.context.reset();
    if (s.window) {
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
    }
    s.headless = true;
}

bool HostDisplay::ShowMessage(const std::string& title, const std::string& message) {
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0) return true;
    std::fprintf(stderr, "host: no message box can be shown: %s\n", SDL_GetError());
    return false;
}

bool HostDisplay::IsOpen() { return State().context != nullptr; }
bool HostDisplay::IsHeadless() { return State().headless; }

GLContext& HostDisplay::Context() {
    if (!State().context) throw std::runtime_error("host display is not open");
    return *State().context;
}

void* HostDisplay::GetProcAddress(const char* name) { return Context().GetProcAddress(name); }

SDL_Window* HostDisplay::Window() { return State().window; }

uint32_t HostDisplay::ColorBufferFormat() {
    const auto& s = State();
    if (!s.context) return GL_RGBA;
    const bool bgra = s.headless ? s.headlessBgra : s.sharedImages && s.surfaceFrame->storesBgra;
    return bgra ? GL_BGRA_EXT : GL_RGBA;
}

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

void HostDisplay::WaitShown() {
    if (State().sharedImages) State().sharedImages->WaitAll();
}

void HostDisplay::Present(const GLView& view) {
    auto& s = State();
    if (s.headless || !s.window) {
        glFlush();
        return;
    }
    if (s.sharedImages) {
        PresentThroughSharedImage(view);
        return;
    }
    if (s.surfaceFrame) {
        PresentThroughSurface(view);
        return;
    }
    if (!s.presentContext) {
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
    DrawView(view);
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

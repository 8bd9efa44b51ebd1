/*
 * Creates OpenGL ES 1 contexts, either on an off-screen EGL pbuffer or on an SDL window, and turns
 * what they draw into pixels and PNG files. Both kinds make themselves current on construction and
 * throw when creation fails, so a caller that gets a context can draw at once. ReadPixels reads
 * through whichever context and framebuffer are bound, not through the object's own handles. The
 * rows it returns run top to bottom, the order WritePng passes to libpng.
 */
#include "platform/host/GLContext.h"
#include "platform/host/OutputFile.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <SDL2/SDL.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace Platform {
namespace {

class HeadlessContext final : public GLContext {
public:
    HeadlessContext(int width, int height) : width_(width), height_(height) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        // The surfaceless platform needs no window system. The default display is tried only when
        // the extension function is absent or yields no display.
        if (getPlatformDisplay) display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display_ == EGL_NO_DISPLAY) display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr))
            throw std::runtime_error("EGL: no display");
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
                                        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                        EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        // A successful call can still match nothing, so the count is checked as well; config is
        // unset in that case.
        if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count == 0)
            throw std::runtime_error("EGL: no RGBA8 pbuffer config for OpenGL ES 1");
        const EGLint surfaceAttribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, surfaceAttribs);
        if (surface_ == EGL_NO_SURFACE) throw std::runtime_error("EGL: cannot create a pbuffer");
        // eglCreateContext makes a context for the API bound on this thread, so this has to come
        // before it.
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
        if (context_ == EGL_NO_CONTEXT) throw std::runtime_error("EGL: cannot create an OpenGL ES 1.1 context");
        MakeCurrent();
    }
    ~HeadlessContext() override {
        // A context that is current is only marked for deletion, so it is unbound first to let the
        // destroy calls take effect. The display is not terminated, because EGL hands out the same
        // display for the same request and other contexts may be using it.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
    }
    // Already current (every frame of a window drawn off-screen): nothing to do.
    void MakeCurrent() override {
        if (eglGetCurrentContext() == context_ && eglGetCurrentSurface(EGL_DRAW) == surface_) return;
        eglMakeCurrent(display_, surface_, surface_, context_);
    }
    // A pbuffer has nothing to present, so this waits until the drawing issued so far is complete.
    void SwapBuffers() override { glFinish(); }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void* GetProcAddress(const char* name) const override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

private:
    int width_, height_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
};

class WindowContext final : public GLContext {
public:
    WindowContext(SDL_Window* window, bool shareWithCurrent) : window_(window) {
        // SDL keeps these attributes for later contexts too, so sharing is written both ways;
        // otherwise one shared context would make the next one shared as well. When it is on, the
        // context to share with must be current at this point.
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWithCurrent ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        context_ = SDL_GL_CreateContext(window);
        if (!context_) throw std::runtime_error(std::string("SDL: cannot create an OpenGL ES 1.1 context: ") + SDL_GetError());
        MakeCurrent();
    }
    ~WindowContext() override { SDL_GL_DeleteContext(context_); }
    void MakeCurrent() override { SDL_GL_MakeCurrent(window_, context_); }
    void SwapBuffers() override { SDL_GL_SwapWindow(window_); }
    // Asked of SDL on each call, so it follows a resized window. It counts pixels, which can
    // differ from the window's size on a high-density display.
    int Width() const override { int w, h; SDL_GL_GetDrawableSize(window_, &w, &h); return w; }
    int Height() const override { int w, h; SDL_GL_GetDrawableSize(window_, &w, &h); return h; }
    void* GetProcAddress(const char* name) const override { return SDL_GL_GetProcAddress(name); }

private:
    SDL_Window* window_;
    SDL_GLContext context_ = nullptr;
};

}  // namespace

std::unique_ptr<GLContext> GLContext::CreateHeadless(int width, int height) {
    return std::make_unique<HeadlessContext>(width, height);
}

std::unique_ptr<GLContext> GLContext::CreateForWindow(SDL_Window* window) {
    return std::make_unique<WindowContext>(window, false);
}

std::unique_ptr<GLContext> GLContext::CreateSharedForWindow(SDL_Window* window) {
    return std::make_unique<WindowContext>(window, true);
}

std::vector<uint8_t> GLContext::ReadPixels() const { return ReadBoundPixels(Width(), Height()); }

// Reads from the framebuffer bound in the current context, with four bytes for each pixel.
std::vector<uint8_t> ReadBoundPixels(int w, int h) {
    std::vector<uint8_t> bottomUp(size_t(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> topDown(bottomUp.size());
    // OpenGL's first row is the bottom one, so rows are copied in reverse: with h = 480, row 0 of
    // the result comes from row 479.
    for (int y = 0; y < h; ++y)
        std::memcpy(&topDown[size_t(y) * w * 4], &bottomUp[size_t(h - 1 - y) * w * 4], size_t(w) * 4);
    return topDown;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error) {
    png_image image;
    // libpng requires the structure to be cleared and its version set before use.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // Encoded in memory first: the file is then written the one way every output is.
    png_alloc_size_t size = 0;
    std::string bytes;
    // With no buffer, the first call only reports how many bytes are needed; the second encodes
    // into a buffer of that size. A failure in the second sets size to 0, so both failures meet in
    // the check below.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), width * 4, nullptr)) {
        bytes.resize(size);
        if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), width * 4, nullptr)) size = 0;
    }
    if (size == 0) {
        if (error) *error = image.message;
        return false;
    }
    // The second call stores the length it really wrote in size, so the buffer is cut to that
    // before it goes to the file.
    bytes.resize(size);
    return OutputFile::Write(path, bytes, error);
}

}  // namespace Platform

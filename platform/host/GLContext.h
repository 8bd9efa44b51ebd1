#pragma once
// An OpenGL ES 1.1 context with an RGBA8 colour buffer: an off-screen EGL pbuffer (headless runs and tests)
// or the context of an SDL window. Reads the pixels of the current buffer back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace Platform {

class GLContext {
public:
    virtual ~GLContext() = default;
    virtual void MakeCurrent() = 0;
    virtual void SwapBuffers() = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // An OpenGL ES entry point that the library does not export (extensions).
    virtual void* GetProcAddress(const char* name) const = 0;

    // RGBA8 pixels of the colour buffer, top row first.
    std::vector<uint8_t> ReadPixels() const;

    // An off-screen context of the given pixel size. Throws std::runtime_error when EGL has none.
    static std::unique_ptr<GLContext> CreateHeadless(int width, int height);
    // The GLES 1.1 context of an SDL window created with SDL_WINDOW_OPENGL.
    static std::unique_ptr<GLContext> CreateForWindow(SDL_Window* window);
    // A second context of the window sharing objects (textures) with the current one.
    static std::unique_ptr<GLContext> CreateSharedForWindow(SDL_Window* window);
};

// RGBA8 pixels of the bound frame buffer's lower-left width x height area, top row first.
std::vector<uint8_t> ReadBoundPixels(int width, int height);

// Writes RGBA8 pixels (top row first) as a PNG file, the way every output is written (OutputFile). Returns false
// with a message on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, std::string* error);

}  // namespace Platform

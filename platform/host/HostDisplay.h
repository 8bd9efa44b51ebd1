#pragma once
// The host's one OpenGL ES 1.1 context: headless (EGL pbuffer) or an SDL window that shows the game view's
// colour buffer turned to the interface orientation. A window on a software renderer draws off-screen in the
// headless context and hands each frame's pixels to the X server through shared memory (or, where the display
// cannot share memory, to SDL's window surface); on other renderers the window has a GL context of its own.
// Either way one context draws the whole frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/host/GLContext.h"

struct SDL_Window;

namespace Platform {

class GLView;

// How a window's frames reach the screen.
enum class WindowPresent {
    Automatic,     // SharedMemory (else Surface) on a software renderer, else Context
    SharedMemory,  // drawn off-screen, the pixels put into the X11 window through shared images
    Surface,       // drawn off-screen, the pixels copied to SDL's window surface
    Context,       // drawn into the window's own GL context and swapped
};

class HostDisplay {
public:
    // Throws std::runtime_error when no context can be made. Colour buffers are RGBA, or, as a window presented
    // through shared images stores them, BGRA where the driver keeps textures in it (for measuring the one against
    // the other like for like).
    static void OpenHeadless(bool asAWindowStores = false);
    // Logs the way the window is presented, once.
    static void OpenWindow(const std::string& title, int width, int height,
                           WindowPresent present = WindowPresent::Automatic);
    // The way the open window is presented (Automatic when no window is open).
    static WindowPresent PresentPath();
    static void Close();
    // A message in a box of the desktop's (SDL's), with an OK button, waited on until it is answered: for what the
    // player must read where no window of the game's shows it. False when no box can be shown.
    static bool ShowMessage(const std::string& title, const std::string& message);
    static bool IsOpen();
    static bool IsHeadless();

    static GLContext& Context();
    static void* GetProcAddress(const char* name);
    static SDL_Window* Window();
    // The internal format (GL_RGBA or GL_BGRA_EXT) of a colour buffer made now: BGRA where the driver keeps
    // textures in it, headless or where the window's frames are read back in that order (so that reading them
    // moves the bytes as they are); a headless frame is then drawn as a window's is.
    static uint32_t ColorBufferFormat();
    // Window pixels per screen point, for mapping mouse positions to points.
    static float PixelsPerPoint();
    static void ResizeWindow(int width, int height);

    // Shows the view's colour buffer (window only; headless keeps it for read-back).
    static void Present(const GLView& view);
    // Waits until the X server has put every frame presented so far into the window (shared images go
    // without waiting; the other ways wait as they present).
    static void WaitShown();
    // Drawn over the view in every window present (an alert, for one), in window pixels with (0, 0) top left.
    static std::function<void(int windowWidth, int windowHeight)> Overlay;
    // Draws into a GL view's own colour buffer when the view swaps, just before it is presented, headless
    // too (the UI over the game, so screenshots show it). A present of a buffer already drawn (an alert's
    // redraw) does not draw it again.
    static std::function<void(const GLView& view)> Compose;
};

}  // namespace Platform

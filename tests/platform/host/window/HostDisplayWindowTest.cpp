#include <gtest/gtest.h>

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>
#include <functional>
#include <vector>

#include "platform/host/Application.h"
#include "platform/host/GLView.h"
#include "platform/host/HostDisplay.h"

// Last: Xlib's macros (None, Status, ...) would clash with other names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Platform::HostDisplay;
using Platform::WindowPresent;

constexpr int ViewW = 32, ViewH = 48;  // a portrait view, in pixels and points

// A view whose colour buffer has four quadrants of their own colour (top left red, top right green, bottom left
// blue, bottom right white, as the view's picture is seen upright).
void FillQuadrants(int viewW = ViewW, int viewH = ViewH) {
    glEnable(GL_SCISSOR_TEST);
    const struct {
        int x, y;
        float r, g, b;
    } quads[] = {{0, viewH / 2, 1, 0, 0}, {viewW / 2, viewH / 2, 0, 1, 0}, {0, 0, 0, 0, 1}, {viewW / 2, 0, 1, 1, 1}};
    for (const auto& q : quads) {
        glScissor(q.x, q.y, viewW / 2, viewH / 2);
        glClearColor(q.r, q.g, q.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

// The window's pixels as the X server shows them, RGB.
std::vector<std::array<int, 3>> WindowPixels(int& w, int& h) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    std::vector<std::array<int, 3>> pixels;
    if (!SDL_GetWindowWMInfo(HostDisplay::Window(), &info) || info.subsystem != SDL_SYSWM_X11) {
        ADD_FAILURE() << "not an X11 window: " << SDL_GetError() << " (video driver " << (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none") << ")";
        return pixels;
    }
    ::Display* display = info.info.x11.display;
    XSync(display, False);
    SDL_GetWindowSize(HostDisplay::Window(), &w, &h);
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) {
        ADD_FAILURE() << "XGetImage failed";
        return pixels;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels.push_back({int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)});
        }
    XDestroyImage(image);
    return pixels;
}

// System V shared memory segments this process has attached (each a mapping named /SYSV...).
int SharedSegmentsAttached() {
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        if (line.find("/SYSV") != std::string::npos) ++count;
    return count;
}

class HostDisplayWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display: Xvfb (xvfb-run) is not installed";
    }
    void TearDown() override {
        HostDisplay::Overlay = nullptr;
        Platform::Application::Shared().StatusBarOrientation = Platform::OrientationPortrait;
        HostDisplay::Close();
    }
    // Opens the window the interface orientation asks for, shows the quadrants view in it, and reads it back.
    std::vector<std::array<int, 3>> Shown(WindowPresent present, int orientation, int& w, int& h, int viewW = ViewW,
                                          int viewH = ViewH) {
        Platform::Application::Shared().StatusBarOrientation = orientation;
        const bool landscape =
            orientation == Platform::OrientationLandscapeLeft || orientation == Platform::OrientationLandscapeRight;
        HostDisplay::OpenWindow("window test", landscape ? viewH : viewW, landscape ? viewW : viewH, present);
        EXPECT_EQ(HostDisplay::PresentPath(), present);
        SDL_ShowWindow(HostDisplay::Window());
        Platform::GLView view(Platform::RectF{0, 0, float(viewW), float(viewH)});
        view.CreateFrameBuffer();
        FillQuadrants(viewW, viewH);
        view.SwapBuffers();
        HostDisplay::WaitShown();
        auto pixels = WindowPixels(w, h);
        view.DestroyFrameBuffer();
        HostDisplay::Close();
        return pixels;
    }
};

// The window drawn off-screen shows what the window's own GL context shows, turned to the interface
// orientation, whether put through shared images or SDL's surface: copied straight, and drawn with the overlay
// over it in window pixels from the top left.
TEST_F(HostDisplayWindowTest, EveryWayShowsTheSameTurnedPicture) {
    const auto overlay = [](int, int) {
        glDisable(GL_TEXTURE_2D);
        glColor4f(1, 1, 0, 1);
        const GLfloat corner[] = {0, 0, 4, 0, 0, 2, 4, 2};
        glVertexPointer(2, GL_FLOAT, 0, corner);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glColor4f(1, 1, 1, 1);
    };
    const std::array<int, 3> yellow{255, 255, 0};
    for (bool withOverlay : {false, true}) {
        HostDisplay::Overlay = withOverlay ? std::function<void(int, int)>(overlay) : nullptr;
        for (int orientation : {Platform::OrientationPortrait, Platform::OrientationLandscapeLeft,
                                Platform::OrientationLandscapeRight}) {
            int cw = 0, ch = 0;
            const auto context = Shown(WindowPresent::Context, orientation, cw, ch);
            for (WindowPresent present : {WindowPresent::SharedMemory, WindowPresent::Surface}) {
                SCOPED_TRACE(testing::Message() << "orientation " << orientation << (withOverlay ? " overlay" : "")
                                                << (present == WindowPresent::Surface ? " surface" : " shared"));
                int w = 0, h = 0;
                const auto shown = Shown(present, orientation, w, h);
                ASSERT_FALSE(shown.empty());
                ASSERT_EQ(w, cw);
                ASSERT_EQ(h, ch);
                EXPECT_EQ(shown, context);
                EXPECT_EQ(shown[0] == yellow, withOverlay);  // the overlay, top left
                EXPECT_NE(shown[size_t(w) * 4 + 5], yellow);
            }
        }
    }
    // A frame large enough to be turned by several threads, each a band of the window's rows.
    HostDisplay::Overlay = nullptr;
    for (int orientation : {Platform::OrientationLandscapeLeft, Platform::OrientationLandscapeRight}) {
        SCOPED_TRACE(testing::Message() << "large, orientation " << orientation);
        int w = 0, h = 0, cw = 0, ch = 0;
        const auto shared = Shown(WindowPresent::SharedMemory, orientation, w, h, 482, 646);
        const auto context = Shown(WindowPresent::Context, orientation, cw, ch, 482, 646);
        ASSERT_EQ(shared.size(), size_t(482 * 646));
        EXPECT_TRUE(shared == context);  // not printed: too many pixels
    }
    // Upright, the view's top-left quadrant is red and its bottom-right one white.
    int w = 0, h = 0;
    const auto upright = Shown(WindowPresent::SharedMemory, Platform::OrientationPortrait, w, h);
    ASSERT_EQ(upright.size(), size_t(ViewW * ViewH));
    EXPECT_EQ(upright[size_t(ViewW) * 8 + 8], (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(upright[size_t(ViewW) * 40 + 24], (std::array<int, 3>{255, 255, 255}));
}

// The shared images follow the window's size, each frame shows whole, and closing the window gives their memory
// back.
TEST_F(HostDisplayWindowTest, SharedImagesFollowTheWindowAndGoWithIt) {
    const int attachedBefore = SharedSegmentsAttached();
    HostDisplay::OpenWindow("window test", ViewW, ViewH, WindowPresent::SharedMemory);
    SDL_ShowWindow(HostDisplay::Window());
    Platform::GLView view(Platform::RectF{0, 0, float(ViewW), float(ViewH)});
    view.CreateFrameBuffer();
    // Frames of their own colour one after another, then the window twice as large: the last frame fills it.
    const float colours[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    for (const auto& c : colours) {
        glClearColor(c[0], c[1], c[2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
        view.SwapBuffers();
    }
    HostDisplay::WaitShown();
    int w = 0, h = 0;
    auto pixels = WindowPixels(w, h);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels.front(), (std::array<int, 3>{0, 255, 255}));
    EXPECT_EQ(pixels.back(), (std::array<int, 3>{0, 255, 255}));
    EXPECT_GT(SharedSegmentsAttached(), attachedBefore);

    HostDisplay::ResizeWindow(ViewW * 2, ViewH * 2);
    SDL_PumpEvents();
    SDL_GetWindowSize(HostDisplay::Window(), &w, &h);
    ASSERT_EQ(w, ViewW * 2);
    glClearColor(1, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    view.SwapBuffers();
    HostDisplay::WaitShown();
    pixels = WindowPixels(w, h);
    ASSERT_EQ(pixels.size(), size_t(ViewW * 2 * ViewH * 2));
    EXPECT_EQ(pixels.front(), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(pixels.back(), (std::array<int, 3>{255, 255, 0}));

    view.DestroyFrameBuffer();
    HostDisplay::Close();
    EXPECT_EQ(SharedSegmentsAttached(), attachedBefore);
}

// A frame drawn headless can be drawn in the colour buffer format a window presented through shared images has,
// so that the one is measured like for like against the other; the game's headless runs keep RGBA.
TEST_F(HostDisplayWindowTest, HeadlessBuffersCanHaveTheSharedImageWindowsFormat) {
    HostDisplay::OpenWindow("window test", ViewW, ViewH, WindowPresent::SharedMemory);
    const uint32_t window = HostDisplay::ColorBufferFormat();
    HostDisplay::OpenHeadless(true);
    EXPECT_EQ(HostDisplay::ColorBufferFormat(), window);
    HostDisplay::OpenHeadless();
    EXPECT_EQ(HostDisplay::ColorBufferFormat(), uint32_t(GL_RGBA));
}

// The present draws in the game's own context: the game's state is the same after it.
TEST_F(HostDisplayWindowTest, APresentOffScreenKeepsTheGamesState) {
  for (WindowPresent present : {WindowPresent::SharedMemory, WindowPresent::Surface}) {
    SCOPED_TRACE(present == WindowPresent::Surface ? "surface" : "shared");
    HostDisplay::OpenWindow("window test", ViewW, ViewH, present);
    Platform::GLView view(Platform::RectF{0, 0, float(ViewW), float(ViewH)});
    view.CreateFrameBuffer();
    glViewport(1, 2, 20, 30);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    const GLfloat projection[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    glLoadMatrixf(projection);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
    ASSERT_NE(framebuffer, 0);

    view.SwapBuffers();
    view.SwapBuffers();

    GLint value = 0, viewport[4] = {};
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &value);
    EXPECT_EQ(value, framebuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}), (std::array<GLint, 4>{1, 2, 20, 30}));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_PROJECTION);
    GLfloat clear[4] = {}, matrix[16] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[2], 0.75f);
    glGetFloatv(GL_PROJECTION_MATRIX, matrix);
    EXPECT_EQ(std::vector<GLfloat>(matrix, matrix + 16), std::vector<GLfloat>(projection, projection + 16));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    view.DestroyFrameBuffer();
    HostDisplay::Close();
  }
}

}  // namespace

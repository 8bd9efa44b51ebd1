/*
 * Draws UI views over a plain green game frame on a headless display and reads the pixels back.
 * The fixture opens the display; a test then makes its view, fills Window::Top() and calls
 * Frame(), in that order, since Frame() and At() both use the view. Compositor::RenderCount()
 * tells a fresh drawing of the tree from a reuse of the last one.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include "platform/host/DeviceFacts.h"
#include "platform/host/GLView.h"
#include "platform/host/HostDisplay.h"
#include "platform/ui/Label.h"
#include "UiTestSupport.h"

namespace Platform::UI {
namespace {

class Composite : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        HostDisplay::OpenHeadless();
    }
    void TearDown() override {
        // The view goes while the display is still open, as it was made after the display was
        // opened.
        view.reset();
        UiTest::TearDown();
        HostDisplay::Close();
    }
    // A game frame: the buffer cleared green, then presented (the host composes the UI over it).
    std::vector<uint8_t> Frame() {
        view->MakeCurrent();
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        view->SwapBuffers();
        return view->ReadPixels();
    }
    void MakeView(float width, float height, bool rotates) {
        view = std::make_unique<GLView>(RectF{0, 0, width, height});
        // Two pixels to a point; At() has the same 2 built in, so the two must change together.
        view->ContentsScale = 2;
        view->RotatesWithInterface = rotates;
        view->CreateFrameBuffer();
    }
    const uint8_t* At(const std::vector<uint8_t>& px, float x, float y) const {
        // Takes points and finds the first of four RGBA bytes, rows counted from the top. In a
        // buffer 640 pixels wide, (50, 40) is row 80, column 100, byte (80 * 640 + 100) * 4 =
        // 205200. There is no range check, so the point must lie inside the view.
        return &px[(size_t(y * 2) * size_t(view->RenderbufferWidth()) + size_t(x * 2)) * 4];
    }
    static bool Is(const uint8_t* p, int r, int g, int b) {
        return std::abs(p[0] - r) < 8 && std::abs(p[1] - g) < 8 && std::abs(p[2] - b) < 8;
    }
    std::unique_ptr<GLView> view;
};

TEST_F(Composite, TheTreeLiesOverTheGameFrameOnlyWhereItShows) {
    MakeView(320, 480, false);
    auto box = std::make_shared<View>(Rect{10, 20, 100, 50});
    box->SetBackgroundColor(Color::Red());
    auto veil = std::make_shared<View>(Rect{200, 300, 100, 100});
    veil->SetBackgroundColor(Color::Black().WithAlpha(0.5f));
    Window::Top().AddSubview(box);
    Window::Top().AddSubview(veil);
    auto px = Frame();
    EXPECT_TRUE(Is(At(px, 50, 40), 255, 0, 0));
    EXPECT_TRUE(Is(At(px, 5, 5), 0, 255, 0));      // the game beneath
    EXPECT_TRUE(Is(At(px, 250, 350), 0, 128, 0));  // half black over green
    const uint64_t renders = Compositor::RenderCount();
    px = Frame();  // nothing changed: composed again without drawing the tree anew
    EXPECT_EQ(Compositor::RenderCount(), renders);
    EXPECT_TRUE(Is(At(px, 50, 40), 255, 0, 0));
    box->SetHidden(true);
    px = Frame();
    EXPECT_EQ(Compositor::RenderCount(), renders + 1);
    EXPECT_TRUE(Is(At(px, 50, 40), 0, 255, 0));
    veil->RemoveFromSuperview();
    // The hidden box is still a subview here: a tree with nothing to show counts as empty too.
    const uint64_t empty = Compositor::RenderCount();
    px = Frame();
    EXPECT_EQ(Compositor::RenderCount(), empty);  // an empty tree costs nothing
    EXPECT_TRUE(Is(At(px, 250, 350), 0, 255, 0));
}

TEST_F(Composite, ATurnedGameBufferShowsThePortraitTreeTurnedWithIt) {
    Application::Shared().StatusBarOrientation = OrientationLandscapeRight;
    MakeView(480, 320, true);
    auto box = std::make_shared<View>(Rect{0, 0, 100, 100});  // the portrait window's top left corner
    box->SetBackgroundColor(Color::Red());
    Window::Top().AddSubview(box);
    const auto px = Frame();
    // Portrait (px, py) shows at interface (py, 320 - px): the lower left of the landscape picture.
    EXPECT_TRUE(Is(At(px, 50, 270), 255, 0, 0));
    // Turned back, this is portrait (270, 50), right of the box, and the next is (50, 430), below
    // it.
    EXPECT_TRUE(Is(At(px, 50, 50), 0, 255, 0));
    EXPECT_TRUE(Is(At(px, 430, 270), 0, 255, 0));
}

TEST_F(Composite, TextDrawsAtTheBufferResolution) {
    MakeView(320, 480, false);
    auto label = std::make_shared<Label>(Rect{0, 0, 320, 40});
    label->SetText("Over the game");
    label->SetFont(Font::BoldSystemFont(24));
    Window::Top().AddSubview(label);
    const auto px = Frame();
    int dark = 0, white = 0;
    for (float y = 0; y < 40; y += 0.5f)
        for (float x = 0; x < 200; x += 0.5f) {
            const uint8_t* p = At(px, x, y);
            // The bare game frame has green at 255, so it adds to neither count.
            dark += p[0] < 60 && p[1] < 60;
            white += Is(p, 255, 255, 255);
        }
    EXPECT_GT(dark, 200);
    EXPECT_GT(white, dark);
    EXPECT_TRUE(Is(At(px, 100, 100), 0, 255, 0));
}

}  // namespace
}  // namespace Platform::UI

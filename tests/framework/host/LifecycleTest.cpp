#include "HeadlessRun.h"

#include "framework/input/TouchPanel.h"
#include "platform/host/GLContext.h"
#include "platform/host/GLView.h"

using namespace Corbel::Framework;
using namespace HostTest;
using Input::Touch::TouchPanel;

TEST_P(HeadlessRun, LoadPassThenFirstFiringReportsZero) {
    CountingGame& g = *app->game;
    EXPECT_EQ(g.initializes, 1);
    // The load pass draws once; the older controller's first turn to landscape redraws once more.
    const int loadDraws = GetParam() > 5 ? 1 : 2;
    EXPECT_EQ(g.draws, loadDraws);
    EXPECT_EQ(g.updates, 0);
    Fire();
    EXPECT_EQ(g.updates, 0);
    EXPECT_EQ(g.draws, loadDraws + 1);
    Fire();
    EXPECT_EQ(g.updates, 1);
    Fire(58);
    EXPECT_EQ(g.updates, 59);
    EXPECT_EQ(g.lastUpdateTotal.Ticks, 59 * 166'667);
    auto* view = GraphicsDeviceManager::CurrentGameView;
    EXPECT_EQ(view->PeriodTicks(), 166'667);
}

TEST_P(HeadlessRun, BackgroundAndModalPauseFollowTheStateList) {
    CountingGame& g = *app->game;
    auto& application = Platform::Application::Shared();
    auto* view = GraphicsDeviceManager::CurrentGameView;
    Point backing = view->BackingSize();
    Fire(3);
    EXPECT_EQ(g.updates, 2);

    application.FocusLost();  // inactive: frames keep running
    EXPECT_FALSE(g.IsActive());
    Fire();
    EXPECT_EQ(g.updates, 3);

    application.Minimised();  // background: timer stops, the buffer stays
    EXPECT_EQ(g.backgrounds, 1);
    EXPECT_TRUE(view->IsPaused());
    EXPECT_FALSE(Platform::RunLoop::Main().HasTimers());
    application.Restored();
    EXPECT_TRUE(g.IsActive());
    EXPECT_FALSE(view->IsPaused());
    Fire();
    EXPECT_EQ(g.updates, 3);  // the first firing after a resume reports zero
    Fire();
    EXPECT_EQ(g.updates, 4);
    EXPECT_EQ(view->BackingSize(), backing);
    EXPECT_EQ(g.initializes, 1);

    view->PauseForModalView();
    EXPECT_TRUE(Game::ViewPausedByModal);
    application.Minimised();
    application.Restored();  // the modal pause keeps the timer stopped
    EXPECT_FALSE(Platform::RunLoop::Main().HasTimers());
    EXPECT_EQ(g.backgrounds, 2);
    view->ResumeAfterModalView();
    EXPECT_FALSE(Game::ViewPausedByModal);
    Fire(2);
    EXPECT_EQ(g.updates, 5);

    application.Quit();
    EXPECT_EQ(g.exits, 1);
}

TEST_P(HeadlessRun, BufferAndLogicalSizeFollowTheRotationPath) {
    auto* manager = app->game->graphics.get();
    auto* device = manager->GraphicsDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->PresentationParameters().BackBufferWidth, 480);
    EXPECT_EQ(device->PresentationParameters().BackBufferHeight, 320);
    EXPECT_EQ(device->OrientationManager().ContentScale(), 2);
    Point backing = manager->GameView()->BackingSize();
    // The game view's layer is opaque: what is read back carries no transparency.
    auto pixels = manager->GameView()->ReadPixels();
    ASSERT_EQ(pixels.size(), size_t(backing.X) * size_t(backing.Y) * 4);
    for (size_t i = 3; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 255) << "pixel " << i / 4;
    // The touch panel hears the device's logical size and orientation.
    EXPECT_EQ(TouchPanel::DisplayWidth, 480);
    EXPECT_EQ(TouchPanel::DisplayHeight, 320);
    if (GetParam() > 5) {
        EXPECT_EQ(backing, Point(960, 640));  // the platform turned the view
        EXPECT_EQ(device->OrientationManager().OrientationIndex(), 0);
        EXPECT_EQ(TouchPanel::DisplayOrientation, DisplayOrientation::Portrait);  // index 0 reads as portrait
    } else {
        EXPECT_EQ(backing, Point(640, 960));  // the content turns itself
        EXPECT_EQ(device->OrientationManager().OrientationIndex(), 2);
        EXPECT_EQ(TouchPanel::DisplayOrientation, DisplayOrientation::LandscapeLeft);
        ASSERT_TRUE(manager->Window()->RotateToNext());
        EXPECT_EQ(device->OrientationManager().OrientationIndex(), 3);
        EXPECT_EQ(TouchPanel::DisplayOrientation, DisplayOrientation::LandscapeRight);
        EXPECT_EQ(TouchPanel::DisplayWidth, 480);
        EXPECT_FALSE(manager->GameView()->Rotating);
    }
}

TEST_P(HeadlessRun, AnUnfilledFiringDrawsButFillsNothingAndIsFilledWhenRead) {
    CountingGame& g = *app->game;
    auto* view = GraphicsDeviceManager::CurrentGameView;
    // Each draw clears to the next of three colours.
    const Color colours[] = {Color::Red, Color::Lime, Color::Blue};
    g.OnDraw = [&] { g.graphics->GraphicsDevice()->Clear(colours[g.draws % 3]); };
    auto centre = [&](const std::vector<uint8_t>& rgba) {
        const size_t w = size_t(view->RenderbufferWidth()), h = size_t(view->RenderbufferHeight());
        const size_t i = ((h / 2) * w + w / 2) * 4;
        return Color(rgba[i], rgba[i + 1], rgba[i + 2]);
    };
    auto bufferAsItIs = [&]() -> std::vector<uint8_t> {
        view->MakeCurrent();
        return Platform::ReadBoundPixels(view->RenderbufferWidth(), view->RenderbufferHeight());
    };

    Fire();
    const int filled = g.draws;
    EXPECT_EQ(centre(view->ReadPixels()), colours[filled % 3]);
    EXPECT_EQ(g.draws, filled);  // a filled frame is read as it is

    bool fill = false;
    Platform::GLView::FillsFiring = [&] { return fill; };
    Fire(2);
    EXPECT_EQ(g.draws, filled + 2);  // the game drew both frames
    EXPECT_FALSE(view->LastFiringFilled());
    EXPECT_EQ(centre(bufferAsItIs()), colours[filled % 3]) << "an unfilled firing filled pixels";
    // Read, the frame is drawn again filled, with no time passing.
    EXPECT_EQ(centre(view->ReadPixels()), colours[(filled + 3) % 3]);
    EXPECT_EQ(g.draws, filled + 3);
    EXPECT_TRUE(view->LastFiringFilled());
    EXPECT_EQ(centre(view->ReadPixels()), colours[(filled + 3) % 3]);
    EXPECT_EQ(g.draws, filled + 3);

    fill = true;
    Fire();
    EXPECT_TRUE(view->LastFiringFilled());
    EXPECT_EQ(centre(bufferAsItIs()), colours[(filled + 4) % 3]);
}

INSTANTIATE_TEST_SUITE_P(OsPaths, HeadlessRun, ::testing::Values(5, 6));

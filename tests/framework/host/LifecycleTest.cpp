#include "HeadlessRun.h"

#include "framework/input/TouchPanel.h"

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

INSTANTIATE_TEST_SUITE_P(OsPaths, HeadlessRun, ::testing::Values(5, 6));

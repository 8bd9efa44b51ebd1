#include <gtest/gtest.h>

#include "framework/host/CorbelTouchApplication.h"
#include "framework/host/CorbelTouchGameView.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/HostClock.h"
#include "platform/host/HostDisplay.h"
#include "platform/host/RunLoop.h"
#include "platform/host/Window.h"

using namespace Corbel::Framework;

namespace {

class CountingGame : public Game {
public:
    CountingGame() : graphics(std::make_unique<GraphicsDeviceManager>(this)) {
        graphics->SupportedOrientations = DisplayOrientation::LandscapeLeft | DisplayOrientation::LandscapeRight;
    }
    void Initialize() override { ++initializes; Game::Initialize(); }
    void Update(const GameTime& t) override { ++updates; lastUpdateTotal = t.TotalGameTime; }
    void Draw(const GameTime&) override { ++draws; }
    void OnEnteredBackground(void* s, const EventArgs& a) override { ++backgrounds; Game::OnEnteredBackground(s, a); }
    void OnExiting(void* s, const EventArgs& a) override { ++exits; Game::OnExiting(s, a); }

    std::unique_ptr<GraphicsDeviceManager> graphics;
    int initializes = 0, updates = 0, draws = 0, backgrounds = 0, exits = 0;
    TimeSpan lastUpdateTotal;
};

class TestApplication : public CorbelTouchApplication {
public:
    explicit TestApplication(int os) : os_(os) {}
    void DidFinishLaunching() override {
        auto g = std::make_unique<CountingGame>();
        game = g.get();
        Game = std::move(g);
        game->Run(FrameRect{0, 0, 480, 320}, nullptr, nullptr, os_, os_ > 5, true);
    }
    CountingGame* game = nullptr;

private:
    int os_;
};

class HeadlessRun : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice("phone", GetParam() > 5 ? "6.1" : "5.1"));
        Platform::HostClock::SetVirtual(true);
        Platform::HostDisplay::OpenHeadless();
        Platform::RunLoop::Main().Reset();
        Game::ViewPausedByModal = false;
        app = std::make_unique<TestApplication>(GetParam());
        Platform::Application::Shared().SetDelegate(app.get());
        Platform::Application::Shared().Launch();
    }
    void TearDown() override {
        app.reset();
        Platform::Application::Shared().Reset();
        Platform::RunLoop::Main().Reset();
        Platform::HostDisplay::Close();
        Platform::HostClock::SetVirtual(false);
    }
    static void Fire(int n = 1) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(Platform::RunLoop::Main().RunOne());
    }
    std::unique_ptr<TestApplication> app;
};

}  // namespace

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
    if (GetParam() > 5) {
        EXPECT_EQ(backing, Point(960, 640));  // the platform turned the view
        EXPECT_EQ(device->OrientationManager().OrientationIndex(), 0);
    } else {
        EXPECT_EQ(backing, Point(640, 960));  // the content turns itself
        EXPECT_EQ(device->OrientationManager().OrientationIndex(), 2);
        ASSERT_TRUE(manager->Window()->RotateToNext());
        EXPECT_EQ(device->OrientationManager().OrientationIndex(), 3);
        EXPECT_FALSE(manager->GameView()->Rotating);
    }
}

INSTANTIATE_TEST_SUITE_P(OsPaths, HeadlessRun, ::testing::Values(5, 6));

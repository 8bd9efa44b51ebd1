/*
 * Launches a counting game without a window and lets a test drive it one run-loop turn at a time.
 * Setup puts the process-wide device facts, clock, display and run loop into a known state before
 * the launch, and teardown clears up after it, because tests in one program share them. The launch
 * reaches the delegate, which creates the game and starts it; the test then sets hooks on
 * app->game and calls Fire.
 */
#pragma once
// A headless launch of a small game through the application delegate, on either OS path (the parameter
// is the OS major version), with the virtual clock.
#include <gtest/gtest.h>

#include <functional>

#include "framework/host/CorbelTouchApplication.h"
#include "framework/host/CorbelTouchGameView.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/HostClock.h"
#include "platform/host/HostDisplay.h"
#include "platform/host/RunLoop.h"
#include "platform/host/Window.h"

namespace HostTest {

using namespace Corbel::Framework;

class CountingGame : public Game {
public:
    CountingGame() : graphics(std::make_unique<GraphicsDeviceManager>(this)) {
        graphics->SupportedOrientations = DisplayOrientation::LandscapeLeft | DisplayOrientation::LandscapeRight;
    }
    void Initialize() override { ++initializes; Game::Initialize(); }
    void Update(const GameTime& t) override {
        // Counted before the hook runs, so a hook sees its own frame included. The base Update is
        // not called, unlike the base Initialize.
        ++updates;
        lastUpdateTotal = t.TotalGameTime;
        if (OnUpdate) OnUpdate();
    }
    void Draw(const GameTime&) override {
        ++draws;
        if (OnDraw) OnDraw();
    }
    void OnEnteredBackground(void* s, const EventArgs& a) override { ++backgrounds; Game::OnEnteredBackground(s, a); }
    void OnExiting(void* s, const EventArgs& a) override { ++exits; Game::OnExiting(s, a); }

    std::unique_ptr<GraphicsDeviceManager> graphics;
    int initializes = 0, updates = 0, draws = 0, backgrounds = 0, exits = 0;
    TimeSpan lastUpdateTotal;
    std::function<void()> OnUpdate;
    std::function<void()> OnDraw;
};

class TestApplication : public CorbelTouchApplication {
public:
    explicit TestApplication(int os) : os_(os) {}
    void DidFinishLaunching() override {
        auto g = std::make_unique<CountingGame>();
        // Taken before ownership moves to the Game member; the pointer is good for as long as that
        // member holds the game.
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
        // Facts, clock and display are set before Launch so that the game starts up on them.
        Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice("phone", GetParam() > 5 ? "6.1" : "5.1"));
        Platform::HostClock::SetVirtual(true);
        Platform::HostDisplay::OpenHeadless();
        Platform::RunLoop::Main().Reset();
        Game::ViewPausedByModal = false;
        app = std::make_unique<TestApplication>(GetParam());
        // The application is given a plain pointer; app keeps the ownership.
        Platform::Application::Shared().SetDelegate(app.get());
        Platform::Application::Shared().Launch();
    }
    void TearDown() override {
        Platform::GLView::FillsFiring = nullptr;
        // The game goes while the run loop and display it was launched on are still there.
        app.reset();
        Platform::Application::Shared().Reset();
        Platform::RunLoop::Main().Reset();
        Platform::HostDisplay::Close();
        Platform::HostClock::SetVirtual(false);
    }
    static void Fire(int n = 1) {
        // A failed assertion leaves Fire but not the test that called it.
        for (int i = 0; i < n; ++i) ASSERT_TRUE(Platform::RunLoop::Main().RunOne());
    }
    std::unique_ptr<TestApplication> app;
};

}  // namespace HostTest

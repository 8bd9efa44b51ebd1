#pragma once
// A clean UI world per test: the virtual clock, an empty run loop, no animations, no top window.
#include <gtest/gtest.h>

#include "platform/host/Application.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Window.h"

namespace Platform::UI {

class UiTest : public testing::Test {
protected:
    void SetUp() override { Clean(); }
    void TearDown() override { Clean(); }

    static void Clean() {
        HostClock::SetVirtual(true);
        RunLoop::Main().Reset();
        Animation::Reset();
        Window::ResetTop();
        Compositor::Uninstall();
        Application::Shared().StatusBarOrientation = OrientationPortrait;
    }

    // Runs the run loop until the virtual clock reaches the time (seconds from now).
    static void RunFor(double seconds) {
        const int64_t end = HostClock::NowTicks() + int64_t(seconds * HostClock::TicksPerSecond);
        const uint64_t stop = RunLoop::Main().PerformAfter(end - HostClock::NowTicks(), [] {});
        (void)stop;
        while (HostClock::NowTicks() < end && RunLoop::Main().RunOne()) {
        }
        HostClock::AdvanceTo(end);
    }
};

}  // namespace Platform::UI

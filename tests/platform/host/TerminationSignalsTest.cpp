// SIGTERM and SIGINT end a run as a terminate does, also a headless one with nobody reading window events.
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/host/Application.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/host/TerminationSignals.h"

namespace {

// Counts calls instead of setting a flag, so a second WillTerminate for one signal would show as
// 2.
struct CountingDelegate : Platform::ApplicationDelegate {
    int terminated = 0;
    void WillTerminate() override { ++terminated; }
};

class TerminationSignalsTest : public ::testing::TestWithParam<int> {
protected:
    // The run loop and the application are shared by the whole process, so whatever an earlier
    // test left in them is cleared before the body launches anything.
    void SetUp() override {
        Platform::HostClock::SetVirtual(true);
        Platform::RunLoop::Main().Reset();
        Platform::Application::Shared().Reset();
    }
    // By now the delegate, a local of the test body, is already destroyed. The virtual clock is
    // switched off last, after both resets.
    void TearDown() override {
        Platform::Application::Shared().Reset();
        Platform::RunLoop::Main().Reset();
        Platform::HostClock::SetVirtual(false);
    }
};

TEST_P(TerminationSignalsTest, ASignalDuringARunTerminatesTheApplicationOnceAndStopsTheLoop) {
    CountingDelegate delegate;
    auto& app = Platform::Application::Shared();
    app.SetDelegate(&delegate);
    app.Launch();
    ASSERT_TRUE(Platform::TerminationSignals::Installed());

    int frames = 0;
    Platform::RunLoop::Main().AddRepeatingTimer(Platform::HostClock::TicksPerSecond / 60, [&] {
        // raise returns after the handler has run, so the signal lands inside the fifth timer
        // call. A count above 5 would mean the loop kept firing timers after it.
        if (++frames == 5) ::raise(GetParam());
    });
    Platform::RunLoop::Main().Run();  // a frame timer alone would run for ever

    EXPECT_EQ(frames, 5);
    EXPECT_EQ(delegate.terminated, 1);
    EXPECT_EQ(app.CurrentState(), Platform::Application::State::Terminated);
    EXPECT_EQ(Platform::TerminationSignals::Pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(SigtermAndSigint, TerminationSignalsTest, ::testing::Values(SIGTERM, SIGINT));

TEST(TerminationSignals, ResetPutsBackTheHandlersThatWereThere) {
    struct sigaction before = {};
    // With a null new action sigaction just reads the current one, so looking does not disturb
    // what is compared.
    sigaction(SIGTERM, nullptr, &before);
    Platform::Application::Shared().Launch();
    struct sigaction during = {};
    sigaction(SIGTERM, nullptr, &during);
    EXPECT_NE(during.sa_handler, before.sa_handler);
    Platform::Application::Shared().Reset();
    struct sigaction after = {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    EXPECT_FALSE(Platform::TerminationSignals::Installed());
    EXPECT_STREQ(Platform::TerminationSignals::Name(SIGTERM), "SIGTERM");
}

}  // namespace

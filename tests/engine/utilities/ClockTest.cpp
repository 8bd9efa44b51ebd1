/*
 * Checks the time-keeping classes against steps of a fixed length, so that the exact frame on
 * which something happens can be predicted. Game time is advanced first, the GameClock is updated
 * from it, and a Timer is then updated from the clock; the ScreenFader takes seconds directly.
 */
#include <gtest/gtest.h>

#include "engine/Display/Screen.h"
#include "engine/Display/ScreenFader.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/Timer.h"
#include "framework/core/Exceptions.h"

using namespace Quenby::Utilities;
using Quenby::Display::ScreenFader;
namespace CF = Corbel::Framework;

namespace {

// In ticks of 100 ns, 60 steps make 10,000,020, just over one second.
const CF::TimeSpan kStep(166667);

// Game time moves on even when the clock is paused, which is how a gap between the two builds up.
void Tick(GameClock& clock, CF::GameTime& time, int n = 1) {
    for (int i = 0; i < n; ++i) {
        time.Advance(kStep);
        clock.Update(time);
    }
}

TEST(GameClock, PausedTimeIsLeftOut) {
    GameClock clock;
    CF::GameTime time;
    Tick(clock, time, 60);
    clock.Pause();
    Tick(clock, time, 120);
    EXPECT_EQ(clock.ElapsedSeconds(), 0.0f);
    EXPECT_FALSE(clock.HasIntervalPassed(0.001f));
    clock.Resume();
    Tick(clock, time);
    EXPECT_EQ(clock.FrameCount(), 61);
    // The 120 paused steps are 20,000,040 ticks, or 2.000004 s, which is inside the tolerance.
    EXPECT_NEAR(time.TotalGameTime.TotalSeconds() - clock.TotalSeconds(), 2.0, 1e-5);
    EXPECT_TRUE(clock.IsFrameMultiple(61));
    EXPECT_THROW(clock.IsFrameMultiple(0), CF::ArgumentOutOfRangeException);
}

TEST(GameClock, IntervalPassesInTheUpdateThatCrossesIt) {
    GameClock clock;
    CF::GameTime time;
    Tick(clock, time);
    EXPECT_FALSE(clock.HasIntervalPassed(0.5f));
    int crossedAt = 0;
    // One update has already run, so starting at 2 keeps i equal to the number of updates so far.
    for (int i = 2; i <= 40 && !crossedAt; ++i) {
        Tick(clock, time);
        if (clock.HasIntervalPassed(0.5f)) crossedAt = i;
    }
    EXPECT_EQ(crossedAt, 30);  // 30 steps of 166,667 ticks are just past 0.5 s
    EXPECT_FALSE(clock.HasIntervalPassed(0.0f));
}

TEST(Timer, RunsOncePerStart) {
    GameClock clock;
    CF::GameTime time;
    Timer timer(1.0f);
    timer.Start();
    // After 59 steps about 0.983 s have passed; the 60th takes the total past one second and stops
    // the timer.
    for (int i = 1; i <= 59; ++i) {
        Tick(clock, time);
        timer.Update(clock);
        if (i == 30) {
            EXPECT_NEAR(timer.Progress(), 0.5, 0.001);
        }
    }
    EXPECT_FALSE(timer.IsStopped());
    EXPECT_GT(timer.Remaining(), 0.0);
    Tick(clock, time);
    timer.Update(clock);
    EXPECT_TRUE(timer.IsStopped());
    // A stopped timer reports its full length again, not zero.
    EXPECT_EQ(timer.Remaining(), 1.0);
}

TEST(Timer, ZeroLengthNeverDividesOrLoops) {
    GameClock clock;
    Timer zero(0.0f);
    EXPECT_EQ(zero.Progress(), 0.0);
    EXPECT_EQ(zero.RatioTo(Timer(0.0f)), 0.0);
    zero.Start();
    zero.Update(clock);  // a paused or fresh clock reports no time
    EXPECT_TRUE(zero.IsStopped());
}

TEST(ScreenFader, CoverFollowsTheCurveAndFinishesAtItsLength) {
    Quenby::Display::Screen::SetResolution(480, 320);
    ScreenFader fader;
    fader.FadeOut(0.35f, CF::Color::Black);
    float last = 0.0f;
    int frames = 0;
    while (!fader.FadeOutFinished() && frames < 100) {
        // Update moves the fader's time and Advance follows it, so both are called each frame, in
        // this order.
        fader.Update(1.0f / 60.0f);
        fader.Advance();
        EXPECT_GE(fader.Alpha(), last);
        last = fader.Alpha();
        ++frames;
    }
    EXPECT_EQ(frames, 21);  // 21 sixtieths are the first at or past 0.35 s
    EXPECT_EQ(fader.Alpha(), 1.0f);
    fader.FadeIn(0.35f);
    fader.Update(0.1f);
    fader.Advance();
    EXPECT_LT(fader.Alpha(), 1.0f);
    fader.FadeOut(0.35f, CF::Color::White);  // ignored while revealing
    EXPECT_EQ(fader.Colour(), CF::Color::Black);
}

TEST(ScreenFader, RevealWithoutARunningTimerStaysCoveredAndZeroLengthIsImmediate) {
    ScreenFader fader;
    fader.FadeIn(1.0f);
    fader.Update(5.0f);
    // No fade-out ran first, so the 5 s are not counted and the screen stays covered.
    EXPECT_TRUE(fader.Advance());
    EXPECT_EQ(fader.Alpha(), 1.0f);

    ScreenFader instant;
    instant.FadeOut(0.0f, CF::Color::Black);
    instant.Advance();
    EXPECT_TRUE(instant.FadeOutFinished());
    instant.FadeIn(0.0f);
    EXPECT_FALSE(instant.Advance());
    EXPECT_FALSE(instant.TimerRunning());
}

}  // namespace

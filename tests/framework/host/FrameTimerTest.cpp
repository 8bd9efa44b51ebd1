/*
 * Feeds a frame timer made-up elapsed times and checks which handlers it calls and what it carries
 * over. Times are in ticks of 100 ns, with a default step of 166,667, a sixtieth of a second. In
 * fixed mode a tick within a twentieth of the step counts as exactly one step; otherwise the time
 * is rounded to whole steps and the remainder is carried on. More than one step in a tick marks
 * the timer as running slowly.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/host/FrameTimer.h"

using Corbel::Framework::FrameTimer;
using Corbel::Framework::TimeSpan;

namespace {

struct TickCase {
    const char* name;
    bool fixed;
    int64_t startAccumulator;
    int64_t elapsed;
    int updates;
    // Negative when the updates have run ahead of the time passed: two steps for 266,667 leave
    // 266,667 - 333,334 = -66,667.
    int64_t accumulatorAfter;
    bool slowAfter;
    bool drawRaised;
};

}  // namespace

TEST(FrameTimer, TickRules) {
    // The window is 166,667 plus or minus 8,333. Inside it the difference is dropped if it would
    // move the carry away from zero, so 170,000 on an empty carry leaves 0; from -10,000 its 3,333
    // is used and leaves -6,667. At 0.2 s, 12 steps make 2,000,004, hence -4.
    const TickCase cases[] = {
        {"window low edge is on time", true, 0, 158'334, 1, 0, false, true},
        {"window high edge is on time", true, 0, 175'000, 1, 0, false, true},
        {"below the window is off time", true, 0, 158'333, 1, -8'334, false, true},
        {"above the window is off time", true, 0, 175'001, 1, 8'334, false, true},
        {"on time never pushes the carry away from zero", true, 0, 170'000, 1, 0, false, true},
        {"on time pulls the carry towards zero", true, -10'000, 170'000, 1, -6'667, false, true},
        {"exactly 1.5 steps is not slow and leaves half a step", true, 0, 250'000, 1, 83'333, false, true},
        {"just over 1.5 steps runs slowly", true, 0, 250'001, 2, -83'333, true, true},
        {"1.6 steps rounds up to two updates", true, 0, 266'667, 2, -66'667, true, true},
        {"1.4 steps runs one and carries", true, 0, 233'334, 1, 66'667, false, true},
        {"zero time runs nothing", true, 0, 0, 0, 0, false, false},
        {"exactly 0.2 s is processed", true, 0, 2'000'000, 12, -4, true, true},
        {"variable step runs once and clears the carry", false, 50'000, 123'456, 1, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameTimer t;
        t.IsFixedTimeStep = c.fixed;
        t.SetAccumulator(TimeSpan(c.startAccumulator));
        std::vector<int64_t> steps;
        int draws = 0, idles = 0;
        t.UpdateHandler = [&](TimeSpan s) { steps.push_back(s.Ticks); };
        t.DrawHandler = [&](TimeSpan e) { ++draws; EXPECT_EQ(e.Ticks, c.elapsed); };
        t.IdleHandler = [&] { ++idles; };
        t.Tick(TimeSpan(c.elapsed));
        EXPECT_EQ(int(steps.size()), c.updates);
        // A fixed step is handed the full target even when less time has passed; the draw handler
        // gets the real elapsed time.
        for (int64_t s : steps) EXPECT_EQ(s, c.fixed ? 166'667 : c.elapsed);
        EXPECT_EQ(t.Accumulator().Ticks, c.accumulatorAfter);
        EXPECT_EQ(t.IsRunningSlowly(), c.slowAfter);
        EXPECT_EQ(draws, c.drawRaised ? 1 : 0);
        EXPECT_EQ(idles, c.drawRaised ? 0 : 1);
    }
}

TEST(FrameTimer, TickOverTheLimitIsDroppedEntirely) {
    FrameTimer t;
    t.Tick(TimeSpan(300'000));  // running slowly now
    ASSERT_TRUE(t.IsRunningSlowly());
    // Two steps for 300,000 leave -33,334, so a carry reset to zero would be noticed below.
    TimeSpan carry = t.Accumulator();
    int started = 0, updates = 0, draws = 0, idles = 0;
    t.TickStartedHandler = [&] { ++started; };
    t.UpdateHandler = [&](TimeSpan) { ++updates; };
    t.DrawHandler = [&](TimeSpan) { ++draws; };
    t.IdleHandler = [&] { ++idles; };
    // One tick past the 0.2 s that is still processed: the start is announced, and then nothing
    // else is called or changed.
    t.Tick(TimeSpan(2'000'001));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(updates + draws + idles, 0);
    EXPECT_TRUE(t.IsRunningSlowly());
    EXPECT_EQ(t.Accumulator(), carry);
}

TEST(FrameTimer, OnTimeSeriesStaysAtZeroAndWindowFollowsTarget) {
    FrameTimer t;
    int updates = 0;
    t.UpdateHandler = [&](TimeSpan) { ++updates; };
    // Each pair falls 3,334 short of two steps. Carried on over 50 pairs that would be 166,700,
    // more than a whole step.
    for (int i = 0; i < 100; ++i) t.Tick(TimeSpan(i % 2 ? 160'000 : 170'000));
    EXPECT_EQ(updates, 100);
    EXPECT_EQ(t.Accumulator().Ticks, 0);
    // The new window is again a twentieth either way, 16,666, and both of its edges still count as
    // one step.
    t.SetTargetElapsedTime(TimeSpan(333'334));  // window 316,668 .. 350,000
    updates = 0;
    t.Tick(TimeSpan(350'000));
    t.Tick(TimeSpan(316'668));
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(t.Accumulator().Ticks, 0);
    EXPECT_THROW(t.SetTargetElapsedTime(TimeSpan(0)), Corbel::Framework::ArgumentOutOfRangeException);
}

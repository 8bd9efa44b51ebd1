/*
 * Checks tick arithmetic, rounding, calendar conversion, event handlers and the exception
 * hierarchy on small fixed values. The cases are independent of each other except through the
 * clock: one test replaces the process-wide clock source and local offset, and has to put both
 * back before it ends.
 */
#include <gtest/gtest.h>

#include <limits>

#include "framework/core/DateTime.h"
#include "framework/core/Event.h"
#include "framework/core/Exceptions.h"
#include "framework/core/TimeSpan.h"

using namespace Corbel::Framework;

TEST(TimeSpan, ArithmeticIsExactAndOverflowThrows) {
    EXPECT_EQ((TimeSpan(166'667) + TimeSpan(3)).Ticks, 166'670);
    EXPECT_EQ((TimeSpan(5) - TimeSpan(8)).Ticks, -3);
    EXPECT_EQ(TimeSpan(-7).Duration().Ticks, 7);
    EXPECT_THROW(TimeSpan::MaxValue() + TimeSpan(1), OverflowException);
    EXPECT_THROW(TimeSpan::MinValue() - TimeSpan(1), OverflowException);
    // The lowest value has no positive counterpart in range, so both its magnitude and its
    // negation overflow.
    EXPECT_THROW(TimeSpan::MinValue().Duration(), OverflowException);
    EXPECT_THROW(-TimeSpan::MinValue(), OverflowException);
}

TEST(TimeSpan, FromSecondsRoundsToWholeMilliseconds) {
    EXPECT_EQ(TimeSpan::FromSeconds(1.0 / 60.0).Ticks, 170'000);  // 16.667 ms -> 17 ms
    // Halves round away from zero: 2.5 ms becomes 3 ms, which is 30,000 ticks at 10,000 a
    // millisecond, and -2.5 ms becomes -3 ms.
    EXPECT_EQ(TimeSpan::FromMilliseconds(2.5).Ticks, 30'000);
    EXPECT_EQ(TimeSpan::FromMilliseconds(-2.5).Ticks, -30'000);
    // Not-a-number is a bad argument, while a number too large for the ticks is an overflow.
    EXPECT_THROW(TimeSpan::FromSeconds(std::numeric_limits<double>::quiet_NaN()), ArgumentException);
    EXPECT_THROW(TimeSpan::FromDays(1e300), OverflowException);
}

TEST(DateTime, CivilDateRoundTripsAndKeepsKind) {
    DateTime d(2012, 2, 29, 13, 45, 7, DateTimeKind::Utc);
    EXPECT_EQ(d.Year(), 2012);
    EXPECT_EQ(d.Month(), 2);
    EXPECT_EQ(d.Day(), 29);
    EXPECT_EQ(d.Hour(), 13);
    EXPECT_EQ(d.Minute(), 45);
    EXPECT_EQ(d.Second(), 7);
    EXPECT_EQ(d.Kind, DateTimeKind::Utc);
    EXPECT_EQ(DateTime(1970, 1, 1).Ticks, DateTime::UnixEpochTicks);
    EXPECT_EQ(DateTime(9999, 12, 31, 23, 59, 59).Year(), 9999);
    // 2013 is not a leap year: the day is rejected, not carried over into March.
    EXPECT_THROW(DateTime(2013, 2, 29), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime(-1, DateTimeKind::Utc), ArgumentOutOfRangeException);
    EXPECT_THROW(DateTime::MaxValue() + TimeSpan(1), ArgumentOutOfRangeException);
}

TEST(DateTime, ClockSourceAndLocalOffsetAreReplaceable) {
    // Both hooks return ticks. Noon plus an offset of two hours gives 14:00 local time, and
    // converting back takes the two hours off again.
    DateTime::SetClockSource([] { return DateTime(2013, 6, 1, 12, 0, 0).Ticks; });
    DateTime::SetLocalOffset([] { return 2 * TimeSpan::TicksPerHour; });
    EXPECT_EQ(DateTime::UtcNow().Hour(), 12);
    EXPECT_EQ(DateTime::Now().Hour(), 14);
    EXPECT_EQ(DateTime::Now().Kind, DateTimeKind::Local);
    EXPECT_EQ(DateTime::Now().ToUniversalTime().Hour(), 12);
    // Empty functions bring back the built-in clock and offset; otherwise later tests in this
    // process would stay in 2013.
    DateTime::SetClockSource({});
    DateTime::SetLocalOffset({});
    EXPECT_GT(DateTime::UtcNow().Year(), 2000);
}

TEST(Event, RaisesInOrderAndRemovesByToken) {
    Event<void(int)> ev;
    std::vector<int> calls;
    // The factors 1 and 10 show in the results which handler ran and in what order.
    auto a = ev.Add([&](int v) { calls.push_back(v * 1); });
    ev.Add([&](int v) { calls.push_back(v * 10); });
    ev.Raise(2);
    EXPECT_EQ(calls, (std::vector<int>{2, 20}));
    ev.Remove(a);
    ev.Remove(a);  // unknown token: nothing
    calls.clear();
    ev.Raise(3);
    EXPECT_EQ(calls, (std::vector<int>{30}));
    EXPECT_EQ(ev.Count(), 1u);
}

TEST(Event, BoolEventReturnsLastHandlersResult) {
    Event<bool()> ev;
    // With no handlers the result is false.
    EXPECT_FALSE(ev.Raise());
    ev.Add([] { return true; });
    ev.Add([] { return false; });
    // The results are not combined: true then false gives false, and a further true at the end
    // gives true.
    EXPECT_FALSE(ev.Raise());
    ev.Add([] { return true; });
    EXPECT_TRUE(ev.Raise());
}

TEST(Event, HandlersMayChangeTheListWhileRaised) {
    Event<void()> ev;
    int second = 0;
    // Declared ahead of the handler, which captures it by reference and reads it only when raised,
    // after Add has filled it in.
    EventToken self = 0;
    self = ev.Add([&] {
        ev.Remove(self);
        ev.Add([&] { ++second; });
    });
    ev.Raise();  // the snapshot holds only the first handler
    EXPECT_EQ(second, 0);
    // The first handler has removed itself, so only the one it added runs, exactly once.
    ev.Raise();
    EXPECT_EQ(second, 1);
}

TEST(Exceptions, KindsFormAHierarchy) {
    // A handler for the base type also catches the derived one, so naming the base here proves the
    // inheritance.
    EXPECT_THROW(throw ArgumentNullException("texture"), ArgumentException);
    EXPECT_THROW(throw ObjectDisposedException("SpriteBatch"), InvalidOperationException);
    EXPECT_THROW(throw Content::ContentLoadException("x"), Exception);
    try {
        throw ArgumentOutOfRangeException("index");
    } catch (const ArgumentException& e) {
        // The parameter name is still there when the exception is caught as its base.
        EXPECT_EQ(e.ParamName, "index");
    }
}

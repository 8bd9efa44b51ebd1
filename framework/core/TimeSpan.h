/*
 * Stores a duration as one signed tick count and does its arithmetic on that count. The
 * constructors and FromTicks take whole units, while the double factories go through FromScaled,
 * which rejects NaN, rounds to whole milliseconds and checks the range. The Total readers express
 * the entire duration in one unit as a double, and the component readers give the part left over
 * after larger units. Values are small and copied freely; the compound operators are the members
 * that change one in place.
 */
#pragma once
// Signed 64-bit counts of 100 ns ticks. Sums and differences that overflow throw OverflowException.
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

#include "framework/core/Exceptions.h"

namespace Corbel::Framework {

struct TimeSpan {
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMinute = TicksPerSecond * 60;
    static constexpr int64_t TicksPerHour = TicksPerMinute * 60;
    static constexpr int64_t TicksPerDay = TicksPerHour * 24;

    int64_t Ticks = 0;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : Ticks(ticks) {}
    // Hours and minutes are widened before multiplying, so 1,000,000 hours becomes 3,600,000,000
    // seconds without wrapping in int. 1:30:15 gives 5,415 seconds, or 54,150,000,000 ticks.
    constexpr TimeSpan(int hours, int minutes, int seconds)
        : Ticks((int64_t(hours) * 3600 + int64_t(minutes) * 60 + seconds) * TicksPerSecond) {}

    static constexpr TimeSpan Zero() { return TimeSpan(0); }
    static constexpr TimeSpan MaxValue() { return TimeSpan(std::numeric_limits<int64_t>::max()); }
    static constexpr TimeSpan MinValue() { return TimeSpan(std::numeric_limits<int64_t>::min()); }
    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }

    // Rounds to the nearest millisecond, as the frame loop measures time.
    static TimeSpan FromMilliseconds(double ms) { return FromScaled(ms, TicksPerMillisecond); }
    static TimeSpan FromSeconds(double s) { return FromScaled(s, TicksPerSecond); }
    static TimeSpan FromMinutes(double m) { return FromScaled(m, TicksPerMinute); }
    static TimeSpan FromHours(double h) { return FromScaled(h, TicksPerHour); }
    static TimeSpan FromDays(double d) { return FromScaled(d, TicksPerDay); }

    // Converting to double before the division keeps the fraction: 15,000,000 ticks read as 1.5
    // seconds.
    constexpr double TotalSeconds() const { return double(Ticks) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const { return double(Ticks) / TicksPerMillisecond; }
    constexpr double TotalMinutes() const { return double(Ticks) / TicksPerMinute; }
    constexpr double TotalHours() const { return double(Ticks) / TicksPerHour; }
    constexpr double TotalDays() const { return double(Ticks) / TicksPerDay; }
    // The component readers truncate towards zero and keep the sign, so minus 90 seconds reads as
    // Minutes -1 and Seconds -30.
    constexpr int Days() const { return int(Ticks / TicksPerDay); }
    constexpr int Hours() const { return int((Ticks / TicksPerHour) % 24); }
    constexpr int Minutes() const { return int((Ticks / TicksPerMinute) % 60); }
    constexpr int Seconds() const { return int((Ticks / TicksPerSecond) % 60); }
    constexpr int Milliseconds() const { return int((Ticks / TicksPerMillisecond) % 1000); }

    TimeSpan Duration() const {
        // The minimum has no positive counterpart in 64 bits, so negating it would overflow.
        if (Ticks == std::numeric_limits<int64_t>::min()) throw OverflowException("The duration cannot be returned for TimeSpan.MinValue.");
        return TimeSpan(Ticks < 0 ? -Ticks : Ticks);
    }

    friend TimeSpan operator+(TimeSpan a, TimeSpan b) {
        int64_t r;
        // The builtin reports overflow as a result, where plain signed addition would be undefined
        // behaviour.
        if (__builtin_add_overflow(a.Ticks, b.Ticks, &r)) throw OverflowException("TimeSpan overflowed.");
        return TimeSpan(r);
    }
    friend TimeSpan operator-(TimeSpan a, TimeSpan b) {
        int64_t r;
        if (__builtin_sub_overflow(a.Ticks, b.Ticks, &r)) throw OverflowException("TimeSpan overflowed.");
        return TimeSpan(r);
    }
    TimeSpan operator-() const {
        if (Ticks == std::numeric_limits<int64_t>::min()) throw OverflowException("Negating the minimum value of a TimeSpan is invalid.");
        return TimeSpan(-Ticks);
    }
    // Goes through the checked operator, so a throwing sum leaves this value unchanged.
    TimeSpan& operator+=(TimeSpan o) { return *this = *this + o; }
    TimeSpan& operator-=(TimeSpan o) { return *this = *this - o; }
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    static TimeSpan FromScaled(double value, int64_t scale) {
        // NaN must be caught first: it compares false with both limits below and would reach the
        // integer cast.
        if (std::isnan(value)) throw ArgumentException("TimeSpan does not accept floating point Not-a-Number values.");
        double ticks = value * double(scale);
        // Whole milliseconds, rounded half away from zero, as the interval constructors do.
        double ms = ticks / TicksPerMillisecond;
        // One sixtieth of a second is about 16.67 ms and becomes 17 ms, or 170,000 ticks; -1.5 ms
        // becomes -2 ms.
        ms = ms >= 0 ? std::floor(ms + 0.5) : std::ceil(ms - 0.5);
        // The limits are in milliseconds, so the multiplication back to ticks cannot overflow.
        // Infinities are rejected here too.
        if (ms > double(std::numeric_limits<int64_t>::max() / TicksPerMillisecond) ||
            ms < double(std::numeric_limits<int64_t>::min() / TicksPerMillisecond))
            throw OverflowException("TimeSpan overflowed because the duration is too long.");
        return TimeSpan(int64_t(ms) * TicksPerMillisecond);
    }
};

}  // namespace Corbel::Framework

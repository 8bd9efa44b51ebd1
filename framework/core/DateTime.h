#pragma once
// Date-times as 100 ns ticks since 0001-01-01 00:00, with a kind (local or UTC).
#include <cstdint>
#include <functional>
#include <string>

#include "framework/core/TimeSpan.h"

namespace Corbel::Framework {

enum class DateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999LL;  // 9999-12-31 23:59:59.9999999
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000LL;

    int64_t Ticks = 0;
    DateTimeKind Kind = DateTimeKind::Unspecified;

    constexpr DateTime() = default;
    DateTime(int64_t ticks, DateTimeKind kind);
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static DateTime MinValue() { return DateTime(0, DateTimeKind::Unspecified); }
    static DateTime MaxValue() { return DateTime(MaxTicks, DateTimeKind::Unspecified); }

    // The current time. Reads the clock source, which a headless host replaces with its virtual clock.
    static DateTime UtcNow();
    static DateTime Now();
    // Returns UTC ticks; replace to make time repeatable. Pass an empty function to restore the system clock.
    static void SetClockSource(std::function<int64_t()> utcTicks);
    // Offset of local time from UTC in ticks (the machine's time zone unless overridden).
    static int64_t LocalOffsetTicks();
    static void SetLocalOffset(std::function<int64_t()> offsetTicks);

    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return int((Ticks / TimeSpan::TicksPerHour) % 24); }
    int Minute() const { return int((Ticks / TimeSpan::TicksPerMinute) % 60); }
    int Second() const { return int((Ticks / TimeSpan::TicksPerSecond) % 60); }
    DateTime Date() const { return DateTime(Ticks - Ticks % TimeSpan::TicksPerDay, Kind); }

    // ISO-like text "yyyy-MM-dd HH:mm:ss", for logs.
    std::string ToString() const;

    friend DateTime operator+(DateTime d, TimeSpan t);
    friend DateTime operator-(DateTime d, TimeSpan t);
    friend TimeSpan operator-(DateTime a, DateTime b) { return TimeSpan(a.Ticks - b.Ticks); }
    // Comparison ignores the kind, as ticks alone are compared.
    friend bool operator==(DateTime a, DateTime b) { return a.Ticks == b.Ticks; }
    friend auto operator<=>(DateTime a, DateTime b) { return a.Ticks <=> b.Ticks; }
};

}  // namespace Corbel::Framework

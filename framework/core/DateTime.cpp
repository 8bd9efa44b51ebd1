/*
 * Converts between ticks and calendar fields and reads the current time. Two replaceable
 * functions, one for the UTC clock and one for the local offset, stand behind UtcNow and
 * LocalOffsetTicks; while they are empty the system supplies the values. One mutex guards both.
 * Local time is derived by adding the offset to UTC.
 */
#include "framework/core/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace Corbel::Framework {
namespace {

std::mutex g_clockMutex;
std::function<int64_t()> g_clock;
std::function<int64_t()> g_offset;

int64_t SystemUtcTicks() {
    using namespace std::chrono;
    // One tick is 100 ns, so 1,000 ns after the Unix epoch add 10 ticks to UnixEpochTicks.
    auto ns = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    return DateTime::UnixEpochTicks + ns / 100;
}

int64_t SystemOffsetTicks() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff counts seconds east of UTC, daylight saving included: one hour ahead is 3,600
    // seconds, or 36,000,000,000 ticks.
    return int64_t(local.tm_gmtoff) * TimeSpan::TicksPerSecond;
}

// Days from 0001-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d) {
    static const int cumulative[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    int64_t yy = y - 1;
    // Whole years first, then the months before m: 1970-01-01 gives 1969 * 365 + 492 - 19 + 4 =
    // 719,162. The month indexes the table, so it must already be 1 to 12.
    int64_t days = yy * 365 + yy / 4 - yy / 100 + yy / 400 + cumulative[m - 1] + (d - 1);
    if (leap && m > 2) days += 1;
    return days;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    // Shift to the 0000-03-01 era algorithm.
    int64_t z = days + 306;  // days since 0000-03-01
    // Years here start in March, which puts the leap day last, and 400 years have 146,097 days.
    // Day 719,162 gives z 719,468, era 4, doe 135,080, yoe 369 and doy 306; mp 10 then yields 1
    // January, and year 1969 becomes 1970.
    int64_t era = z / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2 ? 1 : 0));
}

}  // namespace

DateTime::DateTime(int64_t ticks, DateTimeKind kind) : Ticks(ticks), Kind(kind) {
    if (ticks < 0 || ticks > MaxTicks) throw ArgumentOutOfRangeException("ticks");
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) : Kind(kind) {
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999) throw ArgumentOutOfRangeException("year");
    if (month < 1 || month > 12) throw ArgumentOutOfRangeException("month");
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int dim = monthDays[month - 1] + (leap && month == 2 ? 1 : 0);
    if (day < 1 || day > dim) throw ArgumentOutOfRangeException("day");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw ArgumentOutOfRangeException("time");
    Ticks = DaysFromCivil(year, month, day) * TimeSpan::TicksPerDay +
            (int64_t(hour) * 3600 + minute * 60 + second) * TimeSpan::TicksPerSecond;
}

DateTime DateTime::UtcNow() {
    // The clock function runs with the mutex held, so it must not call UtcNow or the setters.
    std::lock_guard<std::mutex> lock(g_clockMutex);
    return DateTime(g_clock ? g_clock() : SystemUtcTicks(), DateTimeKind::Utc);
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

void DateTime::SetClockSource(std::function<int64_t()> utcTicks) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = std::move(utcTicks);
}

int64_t DateTime::LocalOffsetTicks() {
    // Copied under the lock but called outside it, so an offset function may itself call UtcNow.
    std::function<int64_t()> offset;
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        offset = g_offset;
    }
    return offset ? offset() : SystemOffsetTicks();
}

void DateTime::SetLocalOffset(std::function<int64_t()> offsetTicks) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_offset = std::move(offsetTicks);
}

DateTime DateTime::ToUniversalTime() const {
    if (Kind == DateTimeKind::Utc) return *this;
    // An unspecified kind is treated as local. Results beyond the range are clamped instead of
    // throwing, so MinValue with a positive offset stays at tick 0.
    int64_t t = Ticks - LocalOffsetTicks();
    if (t < 0) t = 0;
    if (t > MaxTicks) t = MaxTicks;
    return DateTime(t, DateTimeKind::Utc);
}

DateTime DateTime::ToLocalTime() const {
    if (Kind == DateTimeKind::Local) return *this;
    // Here an unspecified kind is treated as UTC, with the same clamping.
    int64_t t = Ticks + LocalOffsetTicks();
    if (t < 0) t = 0;
    if (t > MaxTicks) t = MaxTicks;
    return DateTime(t, DateTimeKind::Local);
}

int DateTime::Year() const { int y, m, d; CivilFromDays(Ticks / TimeSpan::TicksPerDay, y, m, d); return y; }
int DateTime::Month() const { int y, m, d; CivilFromDays(Ticks / TimeSpan::TicksPerDay, y, m, d); return m; }
int DateTime::Day() const { int y, m, d; CivilFromDays(Ticks / TimeSpan::TicksPerDay, y, m, d); return d; }

std::string DateTime::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", Year(), Month(), Day(), Hour(), Minute(), Second());
    return buf;
}

DateTime operator+(DateTime d, TimeSpan t) {
    int64_t r;
    // The overflow check comes first because r is the true sum only when the 64-bit addition did
    // not wrap.
    if (__builtin_add_overflow(d.Ticks, t.Ticks, &r) || r < 0 || r > DateTime::MaxTicks)
        throw ArgumentOutOfRangeException("value", "The added or subtracted value results in an un-representable DateTime.");
    return DateTime(r, d.Kind);
}

DateTime operator-(DateTime d, TimeSpan t) { return d + (-t); }

}  // namespace Corbel::Framework

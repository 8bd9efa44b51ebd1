/*
 * Converts instants to Pacific calendar dates with integer day arithmetic. dateForTime asks
 * isDaylightTime for the offset; that one finds the UTC year and compares the instant with the two
 * limits from daylightPeriod, which places its Sundays through the day-number helpers. Nothing is
 * stored between calls, and the helpers exchange day numbers counted from 1970-01-01.
 */
#include "sdk/core/VLPacificTime.h"

#include <cmath>

namespace {

constexpr int64_t Day = 86400;

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // The year is taken to begin in March, so the leap day falls at its end: 2024-02-29 becomes
    // year 2023, month 11 counted from March, and day 337 + 28 = 365.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int32_t& y, int32_t& m, int32_t& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = int32_t(doy - (153 * mp + 2) / 5 + 1);
    m = int32_t(mp < 10 ? mp + 3 : mp - 9);
    y = int32_t(yoe + era * 400 + (m <= 2));
}

// 0 Sunday .. 6 Saturday (1970-01-01 was a Thursday).
int64_t Weekday(int64_t days) { return ((days % 7) + 11) % 7; }

// The day number of the n-th Sunday (1-based) of the month.
int64_t NthSunday(int32_t y, int32_t m, int n) {
    int64_t first = DaysFromCivil(y, m, 1);
    // 1 March 2024 is a Friday (5), so (7 - 5) % 7 = 2 gives the 3rd, and n = 2 adds 7 for the
    // 10th; the remainder keeps a first that is itself a Sunday.
    return first + (7 - Weekday(first)) % 7 + 7 * (n - 1);
}

int64_t LastSunday(int32_t y, int32_t m) {
    int64_t last = (m == 12 ? DaysFromCivil(y + 1, 1, 1) : DaysFromCivil(y, m + 1, 1)) - 1;
    return last - Weekday(last);
}

}  // namespace

namespace VLPacificTime {

bool daylightPeriod(int32_t year, int64_t& start, int64_t& end) {
    int64_t startDay, endDay;
    if (year >= 2007) {
        startDay = NthSunday(year, 3, 2);
        endDay = NthSunday(year, 11, 1);
    } else if (year >= 1987) {
        startDay = NthSunday(year, 4, 1);
        endDay = LastSunday(year, 10);
    } else if (year >= 1967) {
        startDay = year == 1974 ? DaysFromCivil(1974, 1, 6) : year == 1975 ? DaysFromCivil(1975, 2, 23) : LastSunday(year, 4);
        endDay = LastSunday(year, 10);
    } else {
        return false;
    }
    start = startDay * Day + 10 * 3600;  // 2:00 at UTC-8
    end = endDay * Day + 9 * 3600;       // 2:00 at UTC-7
    return true;
}

bool isDaylightTime(double secondsSince1970) {
    if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > 1e15) return false;
    int64_t t = int64_t(std::floor(secondsSince1970));
    int32_t y, m, d;
    // The UTC year is the Pacific year at both transitions (they are in spring and autumn).
    CivilFromDays(t >= 0 ? t / Day : (t - Day + 1) / Day, y, m, d);
    int64_t start, end;
    // Years before 1967 stop at the false result, before the unset limits are read; the end
    // instant itself is standard time.
    return daylightPeriod(y, start, end) && t >= start && t < end;
}

VLPacificDate dateForTime(double secondsSince1970) {
    VLPacificDate out;
    if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > 1e15) return out;
    out.daylight = isDaylightTime(secondsSince1970);
    int64_t local = int64_t(std::floor(secondsSince1970)) + (out.daylight ? -7 : -8) * 3600;
    // Integer division rounds toward zero, so negative times are shifted to round down: -1 gives
    // day -1 with 86399 seconds left, which is 23:59 on 1969-12-31.
    int64_t days = local >= 0 ? local / Day : (local - Day + 1) / Day;
    int64_t rest = local - days * Day;
    CivilFromDays(days, out.year, out.month, out.day);
    out.hour = int32_t(rest / 3600);
    out.minute = int32_t(rest % 3600 / 60);
    return out;
}

}  // namespace VLPacificTime

#pragma once
// Calendar days in US Pacific time, computed from the US daylight-saving rules (no time-zone database): standard
// time is UTC-8, daylight time UTC-7. Daylight time runs from 2:00 standard time on its first Sunday to 2:00
// daylight time on its last: from 2007 the second Sunday of March to the first Sunday of November; 1987-2006 the
// first Sunday of April to the last Sunday of October; 1967-1986 the last Sunday of April to the last Sunday of
// October (6 January 1974 and 23 February 1975 as the wartime starts). Before 1967 it is standard time all year.
#include <cstdint>

struct VLPacificDate {
    int32_t year = 1970, month = 1, day = 1, hour = 0, minute = 0;
    bool daylight = false;
    bool sameDay(const VLPacificDate& o) const { return year == o.year && month == o.month && day == o.day; }
};

namespace VLPacificTime {

// The UTC instants (seconds since 1970) at which daylight time starts and ends in the year.
bool daylightPeriod(int32_t year, int64_t& start, int64_t& end);
bool isDaylightTime(double secondsSince1970);
// The Pacific wall-clock date of an instant; a non-finite instant reads as 1970-01-01 00:00 standard time.
VLPacificDate dateForTime(double secondsSince1970);

}  // namespace VLPacificTime

/*
 * Compares the conversion from UTC seconds to US Pacific wall time against a table of known
 * instants. Each row is converted once and checked field by field, and times that are not finite
 * are tried separately at the end.
 */
#include <gtest/gtest.h>

#include <limits>

#include "sdk/core/VLPacificTime.h"

namespace {
struct Edge {
    const char* name;
    double utc;
    // Months and days count from 1.
    int year, month, day, hour, minute;
    bool daylight;
};
}  // namespace

// Instants around each rule era's transitions, with the wall clock the US Pacific zone shows there.
TEST(PacificTimeTest, DaylightSavingEdges) {
    // In spring the clock jumps from 1:59 to 3:00 within one second. In autumn it goes from 1:59
    // back to 1:00, so that hour occurs twice and the daylight flag is what tells the two apart.
    const Edge edges[] = {
        {"2013 last standard second", 1362909599, 2013, 3, 10, 1, 59, false},
        {"2013 first daylight second", 1362909600, 2013, 3, 10, 3, 0, true},
        {"2013 last daylight second", 1383469199, 2013, 11, 3, 1, 59, true},
        {"2013 first standard second after", 1383469200, 2013, 11, 3, 1, 0, false},
        {"2006 first Sunday of April", 1143972000, 2006, 4, 2, 3, 0, true},
        {"2006 a second before", 1143971999, 2006, 4, 2, 1, 59, false},
        {"2006 last Sunday of October", 1162112400, 2006, 10, 29, 1, 0, false},
        {"1985 last Sunday of April", 483530400, 1985, 4, 28, 3, 0, true},
        {"1985 last Sunday of October", 499251600, 1985, 10, 27, 1, 0, false},
        {"1974 wartime start", 126698400, 1974, 1, 6, 3, 0, true},
        {"2024 start", 1710064800, 2024, 3, 10, 3, 0, true},
        {"2024 end", 1730624400, 2024, 11, 3, 1, 0, false},
        {"summer midnight", 1370156400, 2013, 6, 2, 0, 0, true},
        {"a second before summer midnight", 1370156399, 2013, 6, 1, 23, 59, true},
        {"new year's eve midnight", 1388476800, 2013, 12, 31, 0, 0, false},
        {"leap day midnight", 1456732800, 2016, 2, 29, 0, 0, false},
        {"1960 has no daylight time", -310003200, 1960, 3, 5, 16, 0, false},
        {"before 1970", -1, 1969, 12, 31, 15, 59, false},
    };
    for (const Edge& e : edges) {
        // Adds the row's name to a failure message, since all rows share the same checks.
        SCOPED_TRACE(e.name);
        VLPacificDate d = VLPacificTime::dateForTime(e.utc);
        EXPECT_EQ(d.year, e.year);
        EXPECT_EQ(d.month, e.month);
        EXPECT_EQ(d.day, e.day);
        EXPECT_EQ(d.hour, e.hour);
        EXPECT_EQ(d.minute, e.minute);
        EXPECT_EQ(d.daylight, e.daylight);
    }
    VLPacificDate bad = VLPacificTime::dateForTime(std::numeric_limits<double>::quiet_NaN());
    // Not the result for time 0, which still falls in 1969 in this zone, eight hours behind UTC.
    EXPECT_EQ(bad.year, 1970);
    EXPECT_FALSE(VLPacificTime::isDaylightTime(std::numeric_limits<double>::infinity()));
}

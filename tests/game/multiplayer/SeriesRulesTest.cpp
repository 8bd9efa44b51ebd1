#include <gtest/gtest.h>

#include <limits>

#include "game/Multiplayer/SeriesRules.h"

namespace {

using namespace ZellCore::Multiplayer::SeriesRules;

TEST(SeriesRulesTest, ATieNeedsEqualWinsOfAtLeastOneAndCompleteIsTheSameRule) {
    EXPECT_FALSE(IsSeriesTied(0, 0));
    EXPECT_TRUE(IsSeriesTied(1, 1));
    EXPECT_FALSE(IsSeriesTied(2, 1));
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) EXPECT_EQ(IsSeriesComplete(a, b), IsSeriesTied(a, b));
}

TEST(SeriesRulesTest, TheRatingChangeIsHeldToOneToTenAndRoundsHalvesToEven) {
    EXPECT_EQ(RatingChange(0, 0), 6);        // 5.5 rounds to 6
    EXPECT_EQ(RatingChange(100, 100), 6);
    EXPECT_EQ(RatingChange(0, 1000), 10);    // a strong opponent gives the most
    EXPECT_EQ(RatingChange(1000, 0), 1);
    // Negative leaderboard values count as 0: no log of 0 or a negative number, no NaN to an integer.
    EXPECT_EQ(RatingChange(-1, 0), 6);
    EXPECT_EQ(RatingChange(0, -5), 6);
    EXPECT_EQ(RatingChange(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()), 10);
}

}  // namespace

// Each achievement counts what its text asks, as the game reports it: a race of world 1 level 1 driven to
// its results with a cup, then the level lists of later worlds opened. An achievement is announced (its
// toast, its identifier kept as done) only once its count is reached.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/AchievementTable.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/game/DrivenGameFixture.h"

namespace {

using Quenby::Storage::KeyValueStore;
using ZellCore::PlayerProgress;
using ZellCore::Progress::AchievementTable;
namespace Keys_ = ZellCore::ProgressKeys;
namespace Names = ZellCore::ScreenNames;

class AchievementsTest : public ZellCore::Testing::DrivenGameTest {};

TEST_F(AchievementsTest, EachAchievementCountsWhatItsTextAsks) {
    OpenHost("achievements");
    LaunchToTitle();
    struct Count {
        std::string key;
        int32_t progress;
        bool announced;
    };
    struct Row {
        const char* what;
        std::function<std::vector<Count>()> play;  // plays, then says what each achievement has counted
    };
    const Row rows[] = {
        {"a cup on world 1 level 1", [&] {
             const int32_t earned = PlayerProgress::GetEarnedCoins();
             if (!RaceToResults()) return std::vector<Count>{};
             EXPECT_EQ(KeyValueStore::GetAs<int32_t>(Keys_::LevelRating(1, 1)), 4) << "the driver wins the cup here";
             const int32_t credited = PlayerProgress::GetEarnedCoins() - earned;
             return std::vector<Count>{{"firstlevel", 1, true},
                                       {"w1levels", 1, false},
                                       {Keys_::WorldAchievements[0], 1, false},
                                       {Keys_::TopRatingsAchievement, 1, false},
                                       {Keys_::CoinAchievements[0], credited, credited >= 1000}};
         }},
        {"the Canyon's level list", [&] {
             Go(Names::LevelSelect, std::string("2"));
             return std::vector<Count>{{Keys_::WorldReachedAchievements[0], 1, true}, {Keys_::WorldAchievements[1], 0, false}};
         }},
        {"the Ember's level list", [&] {
             Go(Names::LevelSelect, std::string("4"));
             return std::vector<Count>{{Keys_::WorldReachedAchievements[2], 1, true}, {Keys_::WorldAchievements[3], 0, false}};
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const Count& c : row.play()) {
            SCOPED_TRACE(c.key);
            EXPECT_EQ(AchievementTable::Get(c.key).Progress, c.progress);
            EXPECT_EQ(KeyValueStore::ContainsKey(AchievementTable::GameCenterId(c.key)), c.announced);
        }
    }
}

}  // namespace

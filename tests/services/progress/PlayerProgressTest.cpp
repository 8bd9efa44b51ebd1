/*
 * Tests the player's progress: coins, scores, best times with their ratings, versus statistics,
 * owned items, and what happens to stored values that cannot be used. PlayerProgress keeps its
 * state in static members and in the key-value store, so the fixture gives each test an empty
 * folder and loads anew. Calls to achievements and leaderboards end up as text in a recording
 * service, whose order the tests compare. Initialising the store again and then calling Load plays
 * a restart, which shows whether a value really reached the file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "framework/core/Exceptions.h"
#include "services/Race/RaceServices.h"
#include "services/Progress/PlayerProgress.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/engine/storage/StoreTestSupport.h"

namespace {

using Quenby::Storage::KeyValueStore;
using ZellCore::PlayerProgress;
namespace Keys = ZellCore::ProgressKeys;
namespace fs = std::filesystem;

class RecordingServices : public ZellCore::Gameplay::RaceServices {
public:
    void AddAchievementProgress(const std::string& key, int32_t amount) override {
        calls.push_back("progress " + key + " " + std::to_string(amount));
    }
    void SubmitAchievements() override { calls.push_back("submit"); }
    void ReportScore(int64_t score, const std::string& category) override {
        // The category is written before the score, the other way round from the parameters.
        calls.push_back("score " + category + " " + std::to_string(score));
    }
    void LoadScore(const std::string& category, ScoresCallback callback) override {
        calls.push_back("load " + category);
        // Kept unanswered, so a test decides when each leaderboard replies and whether with a
        // score, an empty list or a failure.
        pending.push_back(std::move(callback));
    }
    std::vector<std::string> calls;
    std::vector<ScoresCallback> pending;
};

class PlayerProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        documents = fs::path(testing::TempDir()) / ("progress_" + std::to_string(::getpid()));
        fs::remove_all(documents);
        KeyValueStore::DocumentsPath = documents.string();
        KeyValueStore::Initialize();
        // Installed by address and not owned; TearDown takes it out again before the fixture and
        // this member go away.
        ZellCore::Gameplay::RaceServices::Install(&services);
        // Static numbers would otherwise carry over from the test before.
        PlayerProgress::VersusRating = PlayerProgress::VersusWins = PlayerProgress::VersusLosses = 0;
        // Rating 4 up to 10 s, 3 up to 20 s, 2 up to 30 s, 1 up to 40 s.
        PlayerProgress::RatingForTime = [](float t) { return t <= 10 ? 4 : t <= 20 ? 3 : t <= 30 ? 2 : t <= 40 ? 1 : 0; };
        // Comes after the store, services and rating function are in place, so that loading starts
        // from this test's setup.
        PlayerProgress::Load();
    }
    void TearDown() override {
        ZellCore::Gameplay::RaceServices::Install(nullptr);
        PlayerProgress::RatingForTime = nullptr;
        fs::remove_all(documents);
    }

    fs::path documents;
    RecordingServices services;
};

TEST_F(PlayerProgressTest, ANewPlayerStartsWith250CoinsAndASecondLoadKeepsWhatIsThere) {
    EXPECT_EQ(PlayerProgress::GetCoins(), 250);
    EXPECT_EQ(PlayerProgress::CoinMultiplier, 1);
    EXPECT_EQ(PlayerProgress::GetWorldScore(4), 0);
    PlayerProgress::SpendCoins(300);
    EXPECT_EQ(PlayerProgress::GetCoins(), -50) << "spending is not checked against the balance";
    // Loading again must not hand out the 250 starting coins a second time.
    PlayerProgress::Load();
    EXPECT_EQ(PlayerProgress::GetCoins(), -50);
    // Each amount spent counts towards two achievements and is followed by one submit; the second
    // Load adds no calls.
    EXPECT_EQ(services.calls, (std::vector<std::string>{"progress spend1 300", "progress spend2 300", "submit"}));
    EXPECT_FALSE(KeyValueStore::IsDirty()) << "spending saves at once";
    // World 4 has a total of 0 from the start, while world 5 has no entry and so throws.
    EXPECT_THROW(PlayerProgress::GetWorldScore(5), Corbel::Framework::KeyNotFoundException);
}

// The coin achievements count what was credited: a reward is not doubled, so neither is its count.
TEST_F(PlayerProgressTest, DoubleCoinsDoubleRaceCoinsButNotRewardsAndTheAchievementsCountWhatIsCredited) {
    PlayerProgress::EnableDoubleCoins();
    PlayerProgress::AddRaceCoins(100, "race");
    // 250 to start with plus 100 doubled makes 450; the reward then adds a plain 100 for 550.
    EXPECT_EQ(PlayerProgress::GetEarnedCoins(), 450);
    PlayerProgress::AddRewardCoins(100, "reward");
    EXPECT_EQ(PlayerProgress::GetEarnedCoins(), 550);
    EXPECT_EQ(services.calls[0], "progress coins1 200");
    // Index 3 lies among the reward's calls, as its amount of 100 shows; the race credit logged
    // 200.
    EXPECT_EQ(services.calls[3], "progress coins1 100");
    // The text takes the amount already credited and does not double it again.
    EXPECT_EQ(PlayerProgress::RaceCoinsText(200, true, 550), "200 coins (doubled). You now have 550 coins!");
    // No save is called here, so the flag can come back only if the calls above saved it
    // themselves.
    KeyValueStore::Initialize();
    PlayerProgress::Load();
    EXPECT_EQ(PlayerProgress::CoinMultiplier, 2) << "the flag was saved";
}

TEST_F(PlayerProgressTest, BestScoresKeepTheBestAndTheWorldTotalFollows) {
    // The arguments are score, world and level. Level 2 keeps 3 over the later 2, level 3 counts
    // its 5 once although it is recorded twice, and the world total is 3 + 5 = 8.
    PlayerProgress::RecordLevelScore(3, 1, 2);
    PlayerProgress::RecordLevelScore(2, 1, 2);
    PlayerProgress::RecordLevelScore(5, 1, 3);
    PlayerProgress::RecordLevelScore(5, 1, 3);
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>(Keys::LevelScore(1, 2)), 3);
    EXPECT_EQ(PlayerProgress::GetWorldScore(1), 8);
    EXPECT_EQ(PlayerProgress::GetTotalScore(), 8);
}

TEST_F(PlayerProgressTest, BestTimesRateTheLevelAndReportTheWorldTotal) {
    // Slower than the last rated limit of 40 s: the rating is stored as 0, and a total that has
    // not grown is not reported.
    PlayerProgress::RecordLevelTime(50.0f, 2, 1);  // rating 0
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>(Keys::LevelRating(2, 1)), 0);
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>(Keys::WorldRatingTotal(2)), 0);
    EXPECT_TRUE(services.calls.empty());
    PlayerProgress::RecordLevelTime(25.0f, 2, 1);  // 2
    // The total grows by the difference to the old rating, 2 + (4 - 2) = 4; adding the full new
    // rating would give 6.
    PlayerProgress::RecordLevelTime(8.0f, 2, 1);   // 4
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>(Keys::WorldRatingTotal(2)), 4);
    EXPECT_EQ(services.calls, (std::vector<std::string>{"score zell.world.rating2 2", "score zell.world.rating2 4",
                                                        "progress world2 1", "progress toprating 1"}));
    services.calls.clear();
    PlayerProgress::RecordLevelTime(8.0f, 2, 1);  // equal: nothing
    PlayerProgress::RecordLevelTime(7.0f, 2, 1);  // better, still 4: no report
    EXPECT_TRUE(services.calls.empty());
    // The better time is stored even though the rating, and so the reported total, stays the same.
    EXPECT_EQ(KeyValueStore::GetAs<float>(Keys::LevelTime(2, 1)), 7.0f);
    // Counts levels, not times: all the times above belong to level 1.
    EXPECT_EQ(PlayerProgress::CountLevelsDone(2), 1);
}

// A stored best time no race can take reads as none: the next time beats it and rates the level, and the
// level does not count as done before that.
TEST_F(PlayerProgressTest, ABestTimeNoRaceCanTakeIsNoneAndTheNextTimeBeatsIt) {
    const float inf = std::numeric_limits<float>::infinity();
    // Values that defeat a plain comparison: nothing is less than NaN, and 35 s would not beat
    // zero or a negative time. Infinity would be beaten, but must not make the level count as done
    // before that.
    const float stored[] = {std::numeric_limits<float>::quiet_NaN(), 0.0f, -0.0f, -1.0f, -inf, inf};
    int level = 1;
    for (float time : stored) {
        SCOPED_TRACE(time);
        KeyValueStore::Set(Keys::LevelTime(1, level), time);
        // The levels before this one already hold 35 s from earlier rounds, so with the unusable
        // time in level 3 the count is 2; after the record it is 3.
        EXPECT_EQ(PlayerProgress::CountLevelsDone(1), level - 1);
        PlayerProgress::RecordLevelTime(35.0f, 1, level);  // rating 1
        EXPECT_EQ(KeyValueStore::GetAs<float>(Keys::LevelTime(1, level)), 35.0f);
        EXPECT_EQ(KeyValueStore::GetAs<int32_t>(Keys::LevelRating(1, level)), 1);
        EXPECT_EQ(PlayerProgress::CountLevelsDone(1), level);
        ++level;
    }
}

// The world's achievement comes with the first rating of 3 or more on a level; the all-top-ratings one with each
// level brought to 4.
TEST_F(PlayerProgressTest, TheWorldAchievementComesAtRatingThreeAndTheTopRatingOneAtFour) {
    struct Case {
        float before, after;  // times: 8 s rates 4, 15 s 3, 25 s 2, 35 s 1
        bool world, top;
    };
    const Case cases[] = {
        {35.0f, 15.0f, true, false},  // 1 -> 3
        {25.0f, 15.0f, true, false},  // 2 -> 3
        {15.0f, 8.0f, false, true},   // 3 -> 4
        {35.0f, 25.0f, false, false}, // 1 -> 2
        {50.0f, 8.0f, true, true},    // 0 -> 4
    };
    // Each case takes a fresh level, since a best time left by the case before would stand in the
    // way. The ratings reached add up to 16, far from the world total's limit.
    int level = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " s then " << c.after << " s");
        PlayerProgress::RecordLevelTime(c.before, 4, level);
        // Forgets what the first time caused, so the checks below see the calls of the improvement
        // alone.
        services.calls.clear();
        PlayerProgress::RecordLevelTime(c.after, 4, level);
        const auto has = [&](const std::string& call) {
            return std::find(services.calls.begin(), services.calls.end(), call) != services.calls.end();
        };
        EXPECT_EQ(has("progress world4 1"), c.world);
        EXPECT_EQ(has("progress toprating 1"), c.top);
        ++level;
    }
}

TEST_F(PlayerProgressTest, AWorldRatingTotalNeverPassesSixty) {
    // Level 9 has no rating yet, so 5 s would add 4 and make 62. The explicit int32_t matters
    // because a value stored as another kind reads as missing.
    KeyValueStore::Set(Keys::WorldRatingTotal(3), int32_t(58));
    PlayerProgress::RecordLevelTime(5.0f, 3, 9);
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>(Keys::WorldRatingTotal(3)), 60);
}

TEST_F(PlayerProgressTest, VersusStatisticsComeFromTheLeaderboardsAndTheGroupFollowsTheRating) {
    PlayerProgress::LoadVersusStats();
    ASSERT_EQ(services.pending.size(), 3u);
    services.pending[0](std::vector<int64_t>{140});
    // An empty answer is a reply without a score, a different case from the failed request below;
    // neither may overwrite the number held.
    services.pending[1](std::vector<int64_t>{});  // empty: unchanged
    services.pending[2](std::nullopt);            // failed: unchanged
    EXPECT_EQ(PlayerProgress::VersusRating, 140);
    EXPECT_EQ(PlayerProgress::VersusWins, 0);
    // 196610 is 3 * 65536 + 2, and the values below are 1 * 65536 + 2 and 2 * 65536 + 2: the
    // rating moves the upper half while the lower stays 2.
    EXPECT_EQ(PlayerProgress::GetMatchPlayerGroup(), 196610);
    PlayerProgress::VersusRating = 25;
    EXPECT_EQ(PlayerProgress::GetMatchPlayerGroup(), 65538);
    // 25 + 1 = 26 is enough to reach the next group, so the limit lies between the two.
    PlayerProgress::AddVersusRating(1, "win");
    EXPECT_EQ(PlayerProgress::GetMatchPlayerGroup(), 131074);
    PlayerProgress::AddVersusWin();
    EXPECT_EQ(services.calls.back(), "score zell.versus.wins 1");
}

// The series result's toast counts the rating's change in points: one point, up or down, is singular.
TEST_F(PlayerProgressTest, TheRatingToastSaysPointForAChangeOfOne) {
    // The first number is the change and keeps its minus sign; the 7 is the new rating. The
    // singular depends on the size being exactly 1, so -11 is plural although it ends in 1.
    const std::pair<int32_t, const char*> cases[] = {{1, "1 rating point. Your rating is 7!"},
                                                     {-1, "-1 rating point. Your rating is 7!"},
                                                     {0, "0 rating points. Your rating is 7!"},
                                                     {2, "2 rating points. Your rating is 7!"},
                                                     {10, "10 rating points. Your rating is 7!"},
                                                     {-11, "-11 rating points. Your rating is 7!"}};
    for (const auto& [change, text] : cases) EXPECT_EQ(PlayerProgress::VersusRatingText(change, 7), text) << change;
}

TEST_F(PlayerProgressTest, OwnedItemsCountByPresenceAndTheKeysAreDistinct) {
    KeyValueStore::Set(Keys::OwnedItemA(0), true);
    // Holds a number where the others hold a bool and still counts, because the key's presence
    // decides. Slots 0 to 49 are looked at, so this is the last one.
    KeyValueStore::Set(Keys::OwnedItemA(49), int32_t(1));
    KeyValueStore::Set(Keys::OwnedItemA(50), true);  // beyond the catalogue's slots
    EXPECT_EQ(PlayerProgress::CountOwnedItemsA(), 2);
    EXPECT_EQ(PlayerProgress::CountOwnedItemsB(), 1) << "thruster 0 is owned from the start";
    // The last two would be the same if world and level were joined without a separator, both
    // ending in "111".
    const std::vector<std::string> keys = {Keys::LevelScore(1, 1), Keys::LevelTime(1, 1), Keys::LevelRating(1, 1),
                                           Keys::WorldStart(1),    Keys::WorldRatingTotal(1), Keys::WorldScoreTotal(1),
                                           Keys::WorldUnlocked(1), Keys::LevelScore(1, 11), Keys::LevelScore(11, 1)};
    // Compares each pair once, by starting the inner index just after the outer one.
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = i + 1; j < keys.size(); ++j) EXPECT_NE(keys[i], keys[j]);
    EXPECT_FALSE(PlayerProgress::IsWorldUnlocked(2));
    KeyValueStore::Set(Keys::WorldUnlocked(2), true);
    EXPECT_TRUE(PlayerProgress::IsWorldUnlocked(2));
}

// The looks a new racer wears, wheel 0 and thruster 0, are owned from the start (their rows offer no buy).
TEST_F(PlayerProgressTest, TheLooksWornFromTheStartAreOwned) {
    EXPECT_EQ(PlayerProgress::GetEquippedLookA(), 0);
    EXPECT_EQ(PlayerProgress::GetEquippedLookB(), 0);
    EXPECT_TRUE(KeyValueStore::ContainsKey(Keys::OwnedItemA(0)));
    EXPECT_TRUE(KeyValueStore::ContainsKey(Keys::OwnedItemB(0)));
    EXPECT_EQ(PlayerProgress::CountOwnedItemsA(), 1);
    EXPECT_EQ(PlayerProgress::CountOwnedItemsB(), 1);
}

// Values an older build saved as other kinds (a best time as text, a rating as a float) read as missing:
// the new best replaces them and the race goes on.
TEST_F(PlayerProgressTest, ABestTimeOrScoreOfAnotherKindReadsAsMissing) {
    // Parsed as a number, 12.5 would beat the 25 s recorded below and the new time would be
    // dropped, so the stored 25 proves the text is ignored.
    KeyValueStore::Set(Keys::LevelTime(1, 2), std::string("12.5"));
    KeyValueStore::Set(Keys::LevelRating(1, 2), 3.0f);
    // Likewise a score of 2 read from text would keep the lower 1 from being stored.
    KeyValueStore::Set(Keys::LevelScore(1, 2), std::string("2"));
    // A number where a bool is expected does not switch double coins on.
    KeyValueStore::Set(Keys::DoubleCoins, int32_t(1));
    EXPECT_NO_THROW(PlayerProgress::RecordLevelTime(25.0f, 1, 2));
    EXPECT_EQ(KeyValueStore::GetAs<float>(Keys::LevelTime(1, 2)), 25.0f);
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>(Keys::LevelRating(1, 2)), 2);
    EXPECT_NO_THROW(PlayerProgress::RecordLevelScore(1, 1, 2));
    EXPECT_EQ(KeyValueStore::GetAs<int32_t>(Keys::LevelScore(1, 2)), 1);
    EXPECT_FALSE(PlayerProgress::HasDoubleCoins());
    KeyValueStore::Set(Keys::SpentCoins, std::string("40"));
    // The balance is what was earned less what was spent; the text counts as nothing spent, where
    // 40 would have left 210.
    EXPECT_EQ(PlayerProgress::GetCoins(), 250);
}

// With the Documents folder unwritable, spending, bought coins and double coins are logged and kept in
// the dirty store; the next save that can write (the next screen change) saves them.
TEST_F(PlayerProgressTest, ACoinSaveThatFailsIsLoggedAndMadeAtTheNextSave) {
    // Leaves the store clean, so that the dirty state checked further down comes from the three
    // saves that fail.
    KeyValueStore::Save();
    StoreTest::LockedFolder locked(documents);
    // Where the folder cannot be locked the saves would succeed and the test would show nothing,
    // so it is skipped.
    if (locked.Writable()) GTEST_SKIP() << "the folder stays writable here (no chattr, or not root)";
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(PlayerProgress::SpendCoins(50));
    EXPECT_NO_THROW(PlayerProgress::AddPurchasedCoins(1000, "Coins"));
    EXPECT_NO_THROW(PlayerProgress::EnableDoubleCoins());
    // Capturing ends before the checks, so their own messages reach the real stderr.
    const std::string log = testing::internal::GetCapturedStderr();
    for (const char* moment : {"spent coins", "purchased coins", "double coins"})
        EXPECT_NE(log.find(std::string("saving ") + moment + " failed"), std::string::npos) << log;
    EXPECT_TRUE(KeyValueStore::IsDirty());
    // Has to come before the next save, and before TearDown removes the folder.
    locked.Unlock();
    EXPECT_TRUE(KeyValueStore::SaveOrLog("the next screen change"));
    // Drops the values held in memory, so the balance of 1200 and the flag below must come from
    // the file written just before.
    KeyValueStore::Initialize();
    PlayerProgress::Load();
    EXPECT_EQ(PlayerProgress::GetCoins(), 250 - 50 + 1000);
    EXPECT_TRUE(PlayerProgress::HasDoubleCoins());
}

}  // namespace

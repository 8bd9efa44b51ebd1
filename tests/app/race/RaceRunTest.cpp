/*
 * Runs the game headless on a short-course bundle, then checks the key-value store and the
 * pictures it leaves behind. The bundle is made once for the suite and removed after it, while
 * each test seeds a Documents folder named after itself. Run hands both to the game, and the tests
 * load the store again afterwards to see what the run wrote.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/ProgressKeys.h"
#include "services/Cheats/CheatManager.h"
#include "tests/app/HeadlessRun.h"
#include "tests/app/ShortCourse.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;

using AppTest::Decode;
using AppTest::RunGame;
namespace N = ZellCore::ContentNames;

class RaceRunTest : public ::testing::Test {
protected:
    // Each test process makes its own bundle: the tests run side by side and would make one folder at once.
    static void SetUpTestSuite() { AppTest::MakeShortCourseBundle(Bundle()); }
    static void TearDownTestSuite() { fs::remove_all(Bundle()); }
    static fs::path Bundle() { return fs::path(ZELL_RUN_DIR) / ("bundle-" + std::to_string(getpid())); }
    static void Run(const fs::path& documents, const std::string& script, int frames, const fs::path& png,
                    const std::string& options = "") {
        // The options follow the closing quote directly, so a caller's own options must begin with
        // a space.
        RunGame(documents, script, frames, png, "--content \"" + Bundle().string() + "\"" + options);
    }

    void SetUp() override {
        documents = fs::path(ZELL_RUN_DIR) / ("documents_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        SeedStore();
    }
    // A player who has played before, and the race starts without its step pictures.
    void SeedStore() {
        AppTest::SeedDocuments(documents, [] { KeyValueStore::Set(N::LevelPath(1, 1) + N::StepsSeenSuffix, true); });
    }
    fs::path documents;
};

TEST_F(RaceRunTest, AWholeRaceRecordsItsResultsAndEndsOnTheResultsPanel) {
    const fs::path race = fs::path(ZELL_RUN_DIR) / "race.png", results = fs::path(ZELL_RUN_DIR) / "results.png";
    // One run gives both pictures: race at frame 720 on the way, results at the last frame, 1300.
    Run(documents, "race-to-results.txt", 1300, results, AppTest::ShotsAt({{720, race}}));

    KeyValueStore::Initialize();
    using namespace ZellCore::ProgressKeys;
    // A missing key ends the test here, before its value is read.
    ASSERT_TRUE(KeyValueStore::ContainsKey(LevelTime(1, 1)));
    EXPECT_GT(KeyValueStore::GetAs<float>(LevelTime(1, 1)), 0.0f);
    ASSERT_TRUE(KeyValueStore::ContainsKey(LevelRating(1, 1)));
    EXPECT_GE(KeyValueStore::GetAs<int32_t>(LevelRating(1, 1)), 1);
    EXPECT_TRUE(KeyValueStore::ContainsKey(LevelScore(1, 2)));  // the next level is open
    ASSERT_TRUE(KeyValueStore::ContainsKey(EarnedCoins));
    EXPECT_GT(KeyValueStore::GetAs<int32_t>(EarnedCoins), 0);
    EXPECT_TRUE(KeyValueStore::ContainsKey(FinishedRaces));

    const auto a = Decode(race), b = Decode(results);
    ASSERT_EQ(a.Rgba.size(), b.Rgba.size());
    // Two empty pictures would pass the size comparison above.
    ASSERT_GT(a.Rgba.size(), 0u);
    // Four bytes make a pixel, so at 960 x 640 more than 61,440 of the 614,400 pixels must differ.
    EXPECT_GT(AppTest::DifferingPixels(a, b), a.Rgba.size() / 4 / 10);  // the panel covers much of the screen
}

TEST_F(RaceRunTest, ACheatSwitchedOnInOneRunIsStillOnInTheNext) {
    KeyValueStore::Initialize();
    KeyValueStore::Set(ZellCore::Cheats::CheatManager::UnlockedKey(1), true);
    // Saved before the launch, so that the game finds cheat 1 unlocked when it loads the store.
    KeyValueStore::Save();
    const fs::path png = fs::path(ZELL_RUN_DIR) / "cheat.png";
    Run(documents, "cheat-on.txt", 590, png);
    KeyValueStore::Initialize();
    ASSERT_TRUE(KeyValueStore::ContainsKey(ZellCore::Cheats::CheatManager::ActiveCheatKey));
    EXPECT_EQ(KeyValueStore::GetAs<Quenby::Storage::EnumValue>(ZellCore::Cheats::CheatManager::ActiveCheatKey).Value, 1);

    // The second launch reads it back and keeps it on.
    Run(documents, "race-to-results.txt", 120, png);
    // The folder was not seeded again between the runs, so the value has to survive the second
    // launch.
    KeyValueStore::Initialize();
    EXPECT_EQ(KeyValueStore::GetAs<Quenby::Storage::EnumValue>(ZellCore::Cheats::CheatManager::ActiveCheatKey).Value, 1);
}

}  // namespace

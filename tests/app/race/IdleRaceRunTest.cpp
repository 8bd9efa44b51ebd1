// The program run headless to the first level of a world by taps, where the player never thrusts: the race
// ends in the level's gap and nothing of a finish is recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
namespace N = ZellCore::ContentNames;
using Quenby::Storage::KeyValueStore;

// The splash and the start-up scene (cut short by Enter), the title's play button, the world selection's
// dot of the world (the first is chosen already), the world, then its level 1. Returns the frame of the
// level's tap.
int WriteScript(const fs::path& file, int world) {
    std::ofstream out(file);
    out << "260 key down Enter\n262 key up Enter\n330 touch down 0 168 248\n332 touch up 0 168 248\n";
    const int dotX = 166 + 48 * (world - 1);
    if (world > 1) out << "400 touch down 0 " << dotX << " 296\n402 touch up 0 " << dotX << " 296\n";
    out << "450 touch down 0 240 144\n452 touch up 0 240 144\n520 touch down 0 48 43\n522 touch up 0 48 43\n";
    return 520;
}

class IdleRaceRunTest : public testing::TestWithParam<int> {};

// Past the racer's fall into the gap and the failed panel that follows it a second later: a race that has
// failed cannot finish any more.
TEST_P(IdleRaceRunTest, ARacerNeverThrustFallsIntoTheGapAndNoTimeIsRecorded) {
    const int world = GetParam();
    const std::string name = "idle_w" + std::to_string(world);
    const fs::path documents = fs::path(ZELL_RUN_DIR) / ("documents_" + name);
    const fs::path script = fs::path(ZELL_RUN_DIR) / (name + ".txt");
    const fs::path png = fs::path(ZELL_RUN_DIR) / (name + ".png");
    // A player who has played before, may open every world and has seen the level's step pictures.
    AppTest::SeedDocuments(documents, [world] {
        for (int w = 2; w <= N::WorldCount; ++w) KeyValueStore::Set(ZellCore::ProgressKeys::WorldUnlocked(w), true);
        KeyValueStore::Set(N::LevelPath(world, 1) + N::StepsSeenSuffix, true);
    });
    const int tap = WriteScript(script, world);
    // The fade to the race, its 3 s intro, the fall (within 8 s of the clock's start) and the failed panel.
    AppTest::RunGameScript(documents, script, tap + 60 * 13, png);

    KeyValueStore::Initialize();
    EXPECT_FALSE(KeyValueStore::ContainsKey(ZellCore::ProgressKeys::LevelTime(world, 1)));
    EXPECT_FALSE(KeyValueStore::ContainsKey(ZellCore::ProgressKeys::LevelScore(world, 2)));
    // The race's own log: its failure, logged with where the racer was, and no finish with a rating.
    std::ifstream log(documents / "analytics.jsonl");
    const std::string level = "\"event\":\"" + std::string(N::LevelPrefix) + std::to_string(world) + N::LevelIdSeparator + "1\"";
    bool failed = false, finished = false;
    for (std::string line; std::getline(log, line);) {
        if (line.find(level) == std::string::npos) continue;
        failed |= line.find("\"position\"") != std::string::npos;
        finished |= line.find("\"rating\"") != std::string::npos;
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(finished);
}

INSTANTIATE_TEST_SUITE_P(FirstLevels, IdleRaceRunTest, testing::Values(1, 2, 3, 4),
                         [](const testing::TestParamInfo<int>& info) { return "World" + std::to_string(info.param); });

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "game/PlayerProgress/ProgressKeys.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "tests/app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;

TEST(FrontendRunTest, SplashTitleWorldsLevelsRaceResultsAndBackToTheLevels) {
    const fs::path documents = fs::path(ZELL_RUN_DIR) / "documents_frontend";
    // Each step is a run of the same script stopped at that frame; its screenshot is kept for the eye.
    const std::pair<const char*, int> steps[] = {{"splash", 120},   {"title", 320},    {"worlds", 390}, {"levels", 460},
                                                 {"race", 620},     {"results", 2150}, {"levels_again", 2260}};
    std::vector<Platform::DecodedImage> shots;
    for (const auto& [name, frames] : steps) {
        SCOPED_TRACE(name);
        AppTest::SeedDocuments(documents);
        const fs::path png = fs::path(ZELL_RUN_DIR) / (std::string("frontend_") + name + ".png");
        AppTest::RunGame(documents, "frontend-run.txt", frames, png);
        shots.push_back(AppTest::Decode(png));
        ASSERT_GT(shots.back().Rgba.size(), 0u);
        EXPECT_TRUE(AppTest::LooksDrawn(shots.back()));
        if (shots.size() > 1) {
            const auto& before = shots[shots.size() - 2];
            ASSERT_EQ(before.Rgba.size(), shots.back().Rgba.size());
            EXPECT_GT(AppTest::DifferingPixels(before, shots.back()), shots.back().Rgba.size() / 4 / 20);
        }
    }
    // The last run raced level 1 to the end: its time is kept and level 2 is open.
    KeyValueStore::Initialize();
    using namespace ZellCore::ProgressKeys;
    EXPECT_TRUE(KeyValueStore::ContainsKey(LevelTime(1, 1)));
    EXPECT_TRUE(KeyValueStore::ContainsKey(LevelScore(1, 2)));
}

}  // namespace

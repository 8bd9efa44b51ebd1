#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/ProgressKeys.h"
#include "game/Screens/Frontend/TitleScreen.h"
#include "tests/app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
using Quenby::Storage::KeyValueStore;

TEST(FrontendRunTest, SplashTitleWorldsLevelsRaceResultsAndBackToTheLevels) {
    const fs::path documents = fs::path(ZELL_RUN_DIR) / "documents_frontend";
    // One run of the script, a screenshot at each step's frame; it ends at the last.
    const std::vector<std::pair<const char*, int>> steps = {{"splash", 120}, {"title", 320},    {"worlds", 390},
                                                            {"levels", 460}, {"race", 620},     {"results", 2150},
                                                            {"levels_again", 2260}};
    AppTest::SeedDocuments(documents);
    const auto shots =
        AppTest::RunSteps(documents, fs::path(ZELL_FIXTURES_DIR) / "app" / "frontend-run.txt", steps, ZELL_RUN_DIR, "frontend_");
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(steps[i].first);
        ASSERT_GT(shots[i].Rgba.size(), 0u);
        EXPECT_TRUE(AppTest::LooksDrawn(shots[i]));
        if (i > 0) {
            ASSERT_EQ(shots[i - 1].Rgba.size(), shots[i].Rgba.size());
            EXPECT_GT(AppTest::DifferingPixels(shots[i - 1], shots[i]), shots[i].Rgba.size() / 4 / 20);
        }
    }
    // The run raced level 1 to the end: its time is kept and level 2 is open.
    KeyValueStore::Initialize();
    using namespace ZellCore::ProgressKeys;
    EXPECT_TRUE(KeyValueStore::ContainsKey(LevelTime(1, 1)));
    EXPECT_TRUE(KeyValueStore::ContainsKey(LevelScore(1, 2)));
}

// The script's thrust is what clears level 1's gap: the same script without its Up lines, run to the frame
// at which the results panel shows, ends the race in the gap and records no time.
TEST(FrontendRunTest, WithoutItsThrustTheRaceEndsInTheGap) {
    const fs::path documents = fs::path(ZELL_RUN_DIR) / "documents_frontend_idle";
    const fs::path script = fs::path(ZELL_RUN_DIR) / "frontend-run-idle.txt";
    std::ifstream in(fs::path(ZELL_FIXTURES_DIR) / "app" / "frontend-run.txt");
    std::ofstream out(script);
    int thrusts = 0;
    for (std::string line; std::getline(in, line);) {
        const bool up = line.size() > 3 && line.compare(line.size() - 3, 3, " Up") == 0;
        thrusts += up;
        if (!up) out << line << "\n";
    }
    out.close();
    ASSERT_GT(thrusts, 0);
    AppTest::SeedDocuments(documents);
    AppTest::RunGameScript(documents, script, 2150, fs::path(ZELL_RUN_DIR) / "frontend_idle.png");
    KeyValueStore::Initialize();
    using namespace ZellCore::ProgressKeys;
    EXPECT_FALSE(KeyValueStore::ContainsKey(LevelTime(1, 1)));
    EXPECT_FALSE(KeyValueStore::ContainsKey(LevelScore(1, 2)));
}

}  // namespace

// Headless runs are repeatable: two runs of one script on like Documents folders draw the same frames, the
// start-up scene and the title with its sparkles.
TEST(FrontendRunTest, TwoIdenticalRunsDrawTheSameFrames) {
    const std::vector<std::pair<const char*, int>> steps = {{"startup", 200}, {"title", 330}, {"title_later", 420}};
    std::vector<std::vector<Platform::DecodedImage>> runs;
    for (const char* name : {"repeat_a", "repeat_b"}) {
        const fs::path documents = fs::path(ZELL_RUN_DIR) / (std::string("documents_") + name);
        const fs::path script = fs::path(ZELL_RUN_DIR) / (std::string(name) + ".txt");
        std::ofstream(script) << "260 key down Enter\n262 key up Enter\n";
        AppTest::SeedDocuments(documents);
        runs.push_back(AppTest::RunSteps(documents, script, steps, ZELL_RUN_DIR, std::string(name) + "_"));
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].first);
        ASSERT_GT(runs[0][i].Rgba.size(), 0u);
        EXPECT_EQ(runs[0][i].Rgba.size(), runs[1][i].Rgba.size());
        EXPECT_EQ(AppTest::DifferingPixels(runs[0][i], runs[1][i]), 0u);
    }
}

// A bundle without the title's scenery file or its sky file still shows the title, and the log names each
// missing file.
TEST(FrontendRunTest, AMissingContentFileIsLoggedWithItsName) {
    const fs::path bundle(ZELL_GENERATED_CONTENT);
    const fs::path content = fs::path(ZELL_RUN_DIR) / "content_without_title_files";
    fs::remove_all(content);
    // The bundle again, as links, with the two files left out.
    const std::set<fs::path> leftOut = {bundle / "Levels" / "Title" / "assets.xml", bundle / "Levels" / "Title_background.xml"};
    const std::function<void(const fs::path&, const fs::path&)> link = [&](const fs::path& from, const fs::path& to) {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from)) {
            const fs::path target = to / entry.path().filename();
            if (leftOut.count(entry.path())) continue;
            bool holdsLeftOut = false;
            for (const auto& file : leftOut) holdsLeftOut |= file.parent_path() == entry.path() || file.parent_path().parent_path() == entry.path();
            if (entry.is_directory() && holdsLeftOut)
                link(entry.path(), target);
            else
                fs::create_symlink(entry.path(), target);
        }
    };
    link(bundle, content);
    const fs::path documents = fs::path(ZELL_RUN_DIR) / "documents_missing_content";
    const fs::path script = fs::path(ZELL_RUN_DIR) / "missing_content.txt";
    const fs::path log = fs::path(ZELL_RUN_DIR) / "missing_content.log";
    std::ofstream(script) << "260 key down Enter\n262 key up Enter\n";
    AppTest::SeedDocuments(documents);
    AppTest::RunGameScript(documents, script, 330, fs::path(ZELL_RUN_DIR) / "missing_content.png",
                           "--content \"" + content.string() + "\"", log);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Title/assets.xml is missing"), std::string::npos) << text.substr(0, 4000);
    EXPECT_NE(text.find("Title_background.xml is missing"), std::string::npos) << text.substr(0, 4000);
}

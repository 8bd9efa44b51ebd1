// The program run headless to levels of a world by taps, where the player never thrusts: each race ends in the
// level's gap and nothing of a finish is recorded. Along each fall the screen shows the ground and the liquid
// below the surface, never what stands behind them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/ContentNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/GradientBackground.h"
#include "engine/Storage/KeyValueStore.h"
#include "services/Progress/ProgressKeys.h"
#include "tests/app/HeadlessRun.h"

namespace {

namespace fs = std::filesystem;
namespace N = ZellCore::ContentNames;
using Quenby::Storage::KeyValueStore;

using AppTest::Device;
using AppTest::Tap;
const Device Phone{"phone", 480, 320, 2}, PhoneTall{"phone-tall", 568, 320, 2}, Tablet{"tablet", 1024, 768, 1};

// A race of a run: its level, and the race clock when the racer, never thrust, falls into the level's gap (where
// the race solver's idle racer falls).
struct Race {
    int Level;
    double Fall;
};

// A world's run: the device, then level 1 and a later level of the world, reached from level 1's failed panel.
struct IdleRun {
    int World;
    Device On;
    Race Races[2];
};
const IdleRun Runs[] = {{1, Phone, {{1, 4.68}, {6, 5.47}}},
                        {2, PhoneTall, {{1, 5.20}, {12, 7.43}}},
                        {3, Tablet, {{1, 5.77}, {12, 7.13}}},
                        {4, PhoneTall, {{1, 6.03}, {9, 8.33}}}};

// From a level's tap: the fade to the race screen, then its 3 s intro before the race clock starts.
constexpr int ClockStart = 30 + 180;
// Screenshots along a fall, in seconds from it; from the first that is checked on, the camera has followed the
// racer below the liquid's surface.
constexpr double Shots[] = {-0.5, 0.25, 0.5, 1.0, 1.5};
constexpr double FirstChecked = 0.25;

// A level button of the level list: five to a row.
std::string TapLevel(const Device& d, int frame, int level) {
    return Tap(d, frame, 0.1 + 0.2 * ((level - 1) % 5), 0.135 + 0.295 * ((level - 1) / 5));
}

// The colours that stand behind the racing ground where it ends: the plain base under each ridge of the far
// scenery, and the sky's lowest colour.
std::vector<std::array<int, 3>> BackgroundColours(int world) {
    std::vector<std::array<int, 3>> colours;
    for (const char* base : {"farhills1_base", "farhills2_base"}) {
        const fs::path file = std::string(ZELL_GENERATED_CONTENT) + "/" + Quenby::Content::ContentCache::RootName +
                              Quenby::Content::ContentCache::SharedFolderText + N::WorldTexture("Scenery", world, base) + ".png";
        const Platform::DecodedImage picture = AppTest::Decode(file);
        if (picture.Rgba.size() >= 3) colours.push_back({picture.Rgba[0], picture.Rgba[1], picture.Rgba[2]});
    }
    Quenby::Display::GradientBackground sky;
    sky.Load(std::string(ZELL_GENERATED_CONTENT) + "/" + N::LevelPath(world, 1));
    const auto lowest = sky.GetGradient().Sample(sky.GetGradient().LastPosition());
    colours.push_back({lowest.GetR(), lowest.GetG(), lowest.GetB()});
    return colours;
}

// Pixels of the screenshot's lowest tenth of rows that lie in a run of eight or more of one of the colours: where
// the ground or the liquid ended above the screen's lower edge (a pixel here and there that blends to such a
// colour is no such run).
int BackgroundAtTheBottom(const Platform::DecodedImage& shot, const std::vector<std::array<int, 3>>& colours) {
    int count = 0;
    for (int y = shot.PixelHeight * 9 / 10; y < shot.PixelHeight; ++y) {
        int run = 0;
        for (int x = 0; x <= shot.PixelWidth; ++x) {
            bool match = false;
            if (x < shot.PixelWidth) {
                const auto p = AppTest::RgbAt(shot, x, y);
                for (const auto& c : colours)
                    match |= std::abs(p[0] - c[0]) <= 2 && std::abs(p[1] - c[1]) <= 2 && std::abs(p[2] - c[2]) <= 2;
            }
            if (match) {
                ++run;
                continue;
            }
            if (run >= 8) count += run;
            run = 0;
        }
    }
    return count;
}

void PrintTo(const IdleRun& run, std::ostream* out) {
    *out << "world " << run.World << " on " << run.On.Name << ", levels " << run.Races[0].Level << " and " << run.Races[1].Level;
}

class IdleRaceRunTest : public testing::TestWithParam<IdleRun> {};

// Past each race's fall into the gap and the failed panel that follows it a second later: a race that has failed
// cannot finish any more, and the screen shows ground and liquid below the surface all along the fall.
TEST_P(IdleRaceRunTest, ARacerNeverThrustFallsIntoTheGapWithGroundAllTheWayDownAndNoTimeIsRecorded) {
    const IdleRun& run = GetParam();
    const Device& d = run.On;
    const int world = run.World;
    const std::string name = "idle_w" + std::to_string(world);
    const fs::path dir = ZELL_RUN_DIR, documents = dir / ("documents_" + name), script = dir / (name + ".txt");
    // A player who has played before, may open every world, has seen level 1's step pictures and has opened the
    // later level (its store key; not level 2's, whose key a finish of level 1 would write).
    AppTest::SeedDocuments(documents, [&] {
        for (int w = 2; w <= N::WorldCount; ++w) KeyValueStore::Set(ZellCore::ProgressKeys::WorldUnlocked(w), true);
        KeyValueStore::Set(N::LevelPath(world, 1) + N::StepsSeenSuffix, true);
        KeyValueStore::Set(ZellCore::ProgressKeys::LevelScore(world, run.Races[1].Level), int32_t(0));
    });
    // The splash and the start-up scene (cut short by Enter), the title's play button, the world selection's dot
    // of the world (the first is chosen already), the world, level 1; after its fall the failed panel's level
    // list button, then the later level.
    std::string lines = "260 key down Enter\n262 key up Enter\n" + Tap(d, 330, 0.35, 0.775);
    if (world > 1) lines += Tap(d, 400, 0.35 + 0.1 * (world - 1), d.Tablet() ? 0.9 : 0.93);
    lines += Tap(d, 450, 0.5, d.Tablet() ? 0.5 : 0.45) + TapLevel(d, 520, 1);
    const int firstFall = 520 + ClockStart + int(std::lround(60 * run.Races[0].Fall));
    const int secondTap = firstFall + 170;
    lines += Tap(d, firstFall + 100, 0.35, d.Tablet() ? 0.77 : 0.85) + TapLevel(d, secondTap, run.Races[1].Level);
    const int secondFall = secondTap + ClockStart + int(std::lround(60 * run.Races[1].Fall));
    std::ofstream(script) << lines;

    std::vector<std::string> shotNames;
    std::vector<int> shotFrames;
    for (int race = 0; race < 2; ++race)
        for (const double at : Shots) {
            shotNames.push_back("l" + std::to_string(run.Races[race].Level) + "_fall" + (at < 0 ? "-" : "+") +
                                std::to_string(int(std::lround(std::abs(at) * 100))));
            shotFrames.push_back((race == 0 ? firstFall : secondFall) + int(std::lround(60 * at)));
        }
    std::vector<std::pair<const char*, int>> steps;
    for (size_t i = 0; i < shotNames.size(); ++i) steps.emplace_back(shotNames[i].c_str(), shotFrames[i]);
    const auto shots = AppTest::RunSteps(documents, script, steps, dir, name + "_" + d.Name + "_", std::string("--device ") + d.Name);

    KeyValueStore::Initialize();
    EXPECT_FALSE(KeyValueStore::ContainsKey(ZellCore::ProgressKeys::LevelScore(world, 2)));
    // The races' own log: each failure, logged with where the racer was and the race clock, and no finish with a
    // rating.
    std::vector<std::string> log;
    std::ifstream in(documents / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) log.push_back(line);
    for (const Race& race : run.Races) {
        SCOPED_TRACE("level " + std::to_string(race.Level));
        EXPECT_FALSE(KeyValueStore::ContainsKey(ZellCore::ProgressKeys::LevelTime(world, race.Level)));
        const std::string event = "\"event\":\"" + std::string(N::LevelPrefix) + std::to_string(world) + N::LevelIdSeparator +
                                  std::to_string(race.Level) + "\"";
        double failedAt = -1;
        bool finished = false;
        for (const std::string& line : log) {
            if (line.find(event) == std::string::npos) continue;
            const size_t time = line.find("\"time\":\"");
            if (line.find("\"position\"") != std::string::npos && time != std::string::npos) failedAt = std::atof(line.c_str() + time + 8);
            finished |= line.find("\"rating\"") != std::string::npos;
        }
        // The shots are taken along the fall the race clock says.
        EXPECT_NEAR(failedAt, race.Fall, 0.3);
        EXPECT_FALSE(finished);
    }
    const auto background = BackgroundColours(world);
    ASSERT_EQ(background.size(), 3u);
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(shotNames[i]);
        ASSERT_GT(shots[i].Rgba.size(), 0u);
        if (Shots[i % std::size(Shots)] >= FirstChecked) { EXPECT_EQ(BackgroundAtTheBottom(shots[i], background), 0); }
    }
}

INSTANTIATE_TEST_SUITE_P(Worlds, IdleRaceRunTest, testing::ValuesIn(Runs),
                         [](const testing::TestParamInfo<IdleRun>& info) { return "World" + std::to_string(info.param.World); });

}  // namespace

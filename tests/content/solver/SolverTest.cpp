#include <gtest/gtest.h>

#include <unistd.h>

#include <pugixml.hpp>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "game/Screens/GameplayScreen.h"
#include "game/UI/IconSheet.h"
#include "game/UI/RaceHudMarker.h"
#include "services/Progress/ProgressKeys.h"
#include "tools/levelmaker/ReferenceTimes.h"
#include "tools/racesolver/RaceSolver.h"

namespace {

namespace N = ZellCore::ContentNames;
namespace fs = std::filesystem;

// The reference time a generated level's settings file carries.
double SettingsTime(int world, int level) {
    pugi::xml_document document;
    const std::string file = std::string(ZELL_GENERATED_CONTENT) + "/" + N::LevelPath(world, level) + N::SettingsSuffix;
    if (!document.load_file(file.c_str())) return -1;
    return document.child(N::SettingsElement).child(N::SettingsTimeElement).text().as_double(-1);
}

// Every level can be finished, and its best rating's time is the solver's. When the level
// maker or the racer changes, the times are written anew with:
//   racesolver BUILD/content --times tools/levelmaker/ReferenceTimes.h
TEST(RaceSolverTest, EveryLevelIsFinishedInItsReferenceTime) {
    const fs::path documents = fs::path(testing::TempDir()) / ("solver_" + std::to_string(::getpid()));
    RaceSolver::Session session(ZELL_GENERATED_CONTENT, documents.string());
    for (int w = 1; w <= N::WorldCount; ++w)
        for (int l = 1; l <= N::LevelsPerWorld; ++l) {
            SCOPED_TRACE("world " + std::to_string(w) + " level " + std::to_string(l));
            const double reference = LevelMaker::ReferenceTimes[w - 1][l - 1];
            EXPECT_DOUBLE_EQ(SettingsTime(w, l), reference);
            const RaceSolver::Result result = session.Race(w, l, {float(reference * 1.5)});
            ASSERT_TRUE(result.Finished) << result.Describe();
            EXPECT_GE(result.RaceTime, reference * 0.97) << result.Describe();
            EXPECT_LE(result.RaceTime, reference * 1.1) << result.Describe();
            // The race clock faded in while the race ran (it is drawn at its icon's alpha).
            EXPECT_GT(ZellCore::Screens::GameplayScreen::RaceClock().IconAlpha(), 0.9f);
        }
    fs::remove_all(documents);
}

// The frame times a game meets: the headless host's 1/60 s, and a window's from 1/120 to 1/30 s, steady or
// varying from frame to frame. The game's fixed update makes a race the same at each of them.
struct FrameTimes {
    const char* Name;
    std::vector<double> Seconds;
};
const FrameTimes Frames[] = {{"Headless", {1.0 / 60.0}},
                             {"Fast", {1.0 / 120.0}},
                             {"Slow", {1.0 / 30.0}},
                             {"Varying", {1.0 / 120.0, 1.0 / 45.0, 1.0 / 75.0, 1.0 / 30.0, 1.0 / 60.0, 1.0 / 90.0, 1.0 / 40.0}}};

void PrintTo(const FrameTimes& frames, std::ostream* out) { *out << frames.Name; }

class RaceSolverFrameTest : public testing::TestWithParam<FrameTimes> {};

// A racer left to itself finishes no level, so no rating is reached without the player: each level is raced
// as the game steps it, at the frame time, past its slowest rating's time; it never crosses the finish and
// the game records no time for it.
TEST_P(RaceSolverFrameTest, AnIdleRacerFinishesNoLevelAndEarnsNoRating) {
    const fs::path documents = fs::path(testing::TempDir()) / ("solver_idle_" + std::to_string(::getpid()));
    RaceSolver::Session session(ZELL_GENERATED_CONTENT, documents.string());
    RaceSolver::Session::Options idle;
    idle.Idle = true;
    idle.FrameSeconds = GetParam().Seconds;
    for (int w = 1; w <= N::WorldCount; ++w)
        for (int l = 1; l <= N::LevelsPerWorld; ++l) {
            SCOPED_TRACE("world " + std::to_string(w) + " level " + std::to_string(l));
            ZellCore::UI::IconSheet::SetLevelTime(float(LevelMaker::ReferenceTimes[w - 1][l - 1]));
            const float slowestRating = ZellCore::UI::IconSheet::GetTimeForRating(1);
            ASSERT_GT(slowestRating, ZellCore::UI::IconSheet::GetTimeForRating(4));
            idle.MaxSeconds = slowestRating + 0.5f;
            const RaceSolver::Result result = session.Race(w, l, idle);
            EXPECT_GT(result.Frames, 0) << result.Describe();
            EXPECT_FALSE(result.Finished) << result.Describe();
            EXPECT_FALSE(Quenby::Storage::KeyValueStore::ContainsKey(ZellCore::ProgressKeys::LevelTime(w, l)));
        }
    fs::remove_all(documents);
}

// A race goes the same at every frame time and wherever it starts on the game's clock: world 1, level 1,
// left to itself, raced at each frame time in turn, one after the other in one game, ends where it ended at
// the first.
TEST(RaceSolverTest, ARaceIsTheSameAtEveryFrameTimeAndStartingTime) {
    const fs::path documents = fs::path(testing::TempDir()) / ("solver_same_" + std::to_string(::getpid()));
    RaceSolver::Session session(ZELL_GENERATED_CONTENT, documents.string());
    RaceSolver::Session::Options idle;
    idle.Idle = true;
    idle.MaxSeconds = 10.0f;
    RaceSolver::Result first;
    for (const FrameTimes& frames : Frames) {
        SCOPED_TRACE(frames.Name);
        idle.FrameSeconds = frames.Seconds;
        const RaceSolver::Result result = session.Race(1, 1, idle);
        ASSERT_GT(result.Frames, 0);
        if (&frames == &Frames[0]) {
            first = result;
            continue;
        }
        EXPECT_EQ(result.Finished, first.Finished);
        EXPECT_EQ(result.Fell, first.Fell);
        EXPECT_EQ(result.X, first.X) << result.Describe() << "; first " << first.Describe();
        EXPECT_EQ(result.Y, first.Y);
        EXPECT_EQ(result.RaceTime, first.RaceTime);
        EXPECT_EQ(result.Coins, first.Coins);
    }
    fs::remove_all(documents);
}

INSTANTIATE_TEST_SUITE_P(FrameTimes, RaceSolverFrameTest, testing::ValuesIn(Frames),
                         [](const testing::TestParamInfo<FrameTimes>& info) { return std::string(info.param.Name); });

}  // namespace

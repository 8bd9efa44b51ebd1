#include <gtest/gtest.h>

#include <unistd.h>

#include <pugixml.hpp>

#include <filesystem>
#include <string>

#include "content/ContentNames.h"
#include "game/Screens/GameplayScreen.h"
#include "game/UI/RaceHudMarker.h"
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
            // The reference is the solver's time, or an idle racer's where that was faster.
            EXPECT_GE(result.RaceTime, reference * 0.97) << result.Describe();
            EXPECT_LE(result.RaceTime, reference * 1.1) << result.Describe();
        }
    fs::remove_all(documents);
}

// A racer left to itself finishes the first level of each world (it drives on by itself); the last levels
// each have a gap it cannot cross without thrust.
TEST(RaceSolverTest, AnIdleRacerFinishesTheFirstLevelsButNotTheLast) {
    const fs::path documents = fs::path(testing::TempDir()) / ("solver_idle_" + std::to_string(::getpid()));
    RaceSolver::Session session(ZELL_GENERATED_CONTENT, documents.string());
    RaceSolver::Session::Options idle;
    idle.Idle = true;
    for (int w = 1; w <= N::WorldCount; ++w) {
        SCOPED_TRACE("world " + std::to_string(w));
        idle.MaxSeconds = 120.0f;
        const RaceSolver::Result first = session.Race(w, 1, idle);
        EXPECT_TRUE(first.Finished) << first.Describe();
        // The race clock faded in while the race ran (it is drawn at its icon's alpha).
        EXPECT_GT(ZellCore::Screens::GameplayScreen::RaceClock().IconAlpha(), 0.9f);
        for (int l = N::LevelsPerWorld - 2; l <= N::LevelsPerWorld; ++l) {
            idle.MaxSeconds = float(LevelMaker::ReferenceTimes[w - 1][l - 1] * 1.5);
            const RaceSolver::Result last = session.Race(w, l, idle);
            EXPECT_FALSE(last.Finished) << "level " << l << ": " << last.Describe();
        }
    }
    fs::remove_all(documents);
}

}  // namespace

#include <gtest/gtest.h>

#include <unistd.h>

#include <pugixml.hpp>

#include <filesystem>
#include <string>

#include "content/ContentNames.h"
#include "game/Screens/GameplayScreen.h"
#include "game/UI/IconSheet.h"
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
            EXPECT_GE(result.RaceTime, reference * 0.97) << result.Describe();
            EXPECT_LE(result.RaceTime, reference * 1.1) << result.Describe();
            // The race clock faded in while the race ran (it is drawn at its icon's alpha).
            EXPECT_GT(ZellCore::Screens::GameplayScreen::RaceClock().IconAlpha(), 0.9f);
        }
    fs::remove_all(documents);
}

// A racer left to itself finishes no level, so no rating is reached without the player: it is raced past
// the slowest rating's time of each level (every rating's limit) and never crosses the finish.
TEST(RaceSolverTest, AnIdleRacerFinishesNoLevelAndEarnsNoRating) {
    const fs::path documents = fs::path(testing::TempDir()) / ("solver_idle_" + std::to_string(::getpid()));
    RaceSolver::Session session(ZELL_GENERATED_CONTENT, documents.string());
    RaceSolver::Session::Options idle;
    idle.Idle = true;
    for (int w = 1; w <= N::WorldCount; ++w)
        for (int l = 1; l <= N::LevelsPerWorld; ++l) {
            SCOPED_TRACE("world " + std::to_string(w) + " level " + std::to_string(l));
            ZellCore::UI::IconSheet::SetLevelTime(float(LevelMaker::ReferenceTimes[w - 1][l - 1]));
            const float slowestRating = ZellCore::UI::IconSheet::GetTimeForRating(1);
            ASSERT_GT(slowestRating, ZellCore::UI::IconSheet::GetTimeForRating(4));
            idle.MaxSeconds = float(LevelMaker::ReferenceTimes[w - 1][l - 1]) * RaceSolver::IdleLimitFactor;
            ASSERT_GT(idle.MaxSeconds, slowestRating);
            const RaceSolver::Result result = session.Race(w, l, idle);
            EXPECT_FALSE(result.Finished) << result.Describe();
        }
    fs::remove_all(documents);
}

}  // namespace

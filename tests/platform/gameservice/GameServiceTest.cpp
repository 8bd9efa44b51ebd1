/*
 * Runs the game service against a temporary folder and checks what it stores, what it answers and
 * when its completions arrive. Requests only queue their completions on the main run loop, so a
 * test issues them, drains the loop and then looks at what was recorded. Several tests build a
 * second service on the same folder to show that state went through the file and not through
 * memory. The clock and the run loop are shared by the whole process, so the fixture sets them up
 * before each test and puts them back after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Identifiers.h"
#include "platform/gameservice/GameService.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"

using namespace Platform;
namespace fs = std::filesystem;

namespace {
class GameServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        HostClock::SetVirtual(true);
        RunLoop::Main().Reset();
        dir = fs::temp_directory_path() / ("gameservice-" + Uuid::NewString());
        fs::create_directories(dir);
    }
    void TearDown() override {
        RunLoop::Main().Reset();
        HostClock::SetVirtual(false);
        fs::remove_all(dir);
    }
    // Runs until the loop has nothing left, including work queued by a completion on the way.
    static void Drain() {
        while (RunLoop::Main().RunOne()) {
        }
    }
    fs::path dir;
};
}  // namespace

TEST_F(GameServiceTest, PlayerIdIsKeptAcrossLaunchesAndTheNameComesFromTheOption) {
    // Declared outside the block so that the first service is gone before the second is built; the
    // id can then only come from the folder.
    std::string id;
    {
        GameService service(dir.string(), "Ada");
        id = service.LocalPlayerId();
        EXPECT_EQ(service.LocalPlayerAlias(), "Ada");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(id.rfind("G:", 0), 0u);
    }
    GameService again(dir.string(), "Bea");
    EXPECT_EQ(again.LocalPlayerId(), id);
    EXPECT_EQ(again.LocalPlayerAlias(), "Bea");
    GameService other((dir / "other").string(), "");
    EXPECT_NE(other.LocalPlayerId(), id);
    EXPECT_FALSE(other.LocalPlayerAlias().empty());  // the login name
}

TEST_F(GameServiceTest, CompletionsArriveLaterOnTheRunLoopAndReportsAreKept) {
    std::vector<std::string> order;
    {
        GameService service(dir.string(), "Ada");
        // The reports below are made before the sign-in's completion has run, and still succeed.
        // The lambdas hold "order" by reference, so it must outlive the drain.
        service.Authenticate([&](bool ok) { order.push_back(ok ? "signed in" : "failed"); });
        service.ReportScore("board", 120, [&](bool ok) { order.push_back(ok ? "120" : "120 failed"); });
        service.ReportScore("board", 90, [&](bool ok) { order.push_back(ok ? "90" : "90 failed"); });
        service.ReportAchievement("a1", 40, [&](bool ok) { order.push_back(ok ? "a1" : "a1 failed"); });
        // A report may come without a completion; it adds nothing to "order" but still counts as
        // the second report of "a1".
        service.ReportAchievement("a1", 20, nullptr);
        EXPECT_TRUE(order.empty());
        Drain();
        EXPECT_EQ(order, (std::vector<std::string>{"signed in", "120", "90", "a1"}));
        EXPECT_EQ(service.Score("board", service.LocalPlayerId()), 120);  // the best is kept
        EXPECT_EQ(service.ScoreReports("board"), 2);
        // A later, lower report does not pull the value down: 40 and then 20 leaves 40.
        EXPECT_DOUBLE_EQ(*service.AchievementPercent("a1"), 40.0);
    }
    GameService again(dir.string(), "Ada");
    EXPECT_EQ(again.LocalScores().at("board"), 120);
    EXPECT_EQ(again.AchievementReports("a1"), 2);
}

TEST_F(GameServiceTest, UnreachableOrSignedOutRequestsFailAndChangeNothing) {
    GameService service(dir.string(), "Ada");
    std::vector<bool> results;
    auto record = [&](bool ok) { results.push_back(ok); };
    service.ReportScore("board", 5, record);  // not signed in yet
    service.SetReachable(false);
    service.Authenticate(record);
    // Filled beforehand, so that an empty result can only have come from the completion.
    std::optional<std::vector<int64_t>> scores = std::vector<int64_t>{1};
    service.LoadScores("board", {service.LocalPlayerId()}, [&](auto s) { scores = s; });
    Drain();
    // One failure is for the score sent before signing in, the other for the sign-in while
    // unreachable.
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_FALSE(scores);
    EXPECT_FALSE(service.IsAuthenticated());
    EXPECT_EQ(service.ScoreReports("board"), 0);
    EXPECT_FALSE(fs::exists(dir / "gameservice.json.tmp"));
}

TEST_F(GameServiceTest, DamagedFileIsKeptAsideAndTheServiceStartsEmpty) {
    // The inputs fail at different depths: text that does not parse, a player id that is not
    // accepted, a best score that is a string, and an array where an object belongs.
    for (const char* bytes : {"{not json", "{\"player\":\"\",\"leaderboards\":{},\"achievements\":{}}",
                              "{\"player\":\"G:x\",\"leaderboards\":{\"b\":{\"best\":{\"p\":\"x\"},\"reports\":1}},"
                              "\"achievements\":{}}",
                              "[1,2]"}) {
        ASSERT_TRUE(AtomicFile::Write((dir / GameService::FileName).string(), bytes));
        GameService service(dir.string(), "Ada");
        EXPECT_FALSE(service.LocalPlayerId().empty()) << bytes;
        // The third input carries this id in good form, yet it is dropped with the rest: a damaged
        // file is not used in part.
        EXPECT_NE(service.LocalPlayerId(), "G:x");
        EXPECT_TRUE(service.LocalScores().empty());
        EXPECT_TRUE(fs::exists(dir / "gameservice.json.damaged")) << bytes;
    }
}

TEST_F(GameServiceTest, AliasesOfTheLocalPlayerAndOfPlayersMetInAMatch) {
    GameService service(dir.string(), "Ada");
    service.RememberPlayer("G:peer", "Bea");
    std::vector<std::optional<std::string>> names;
    for (const std::string& id : {service.LocalPlayerId(), std::string("G:peer"), std::string("G:stranger")})
        service.LoadAlias(id, [&](auto alias) { names.push_back(alias); });
    Drain();
    // Stops the test here if a completion is missing, before the names are indexed.
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Ada");
    EXPECT_EQ(names[1], "Bea");
    EXPECT_FALSE(names[2]);
}

TEST_F(GameServiceTest, ACompletionOfAServiceThatWentAwayIsNotDelivered) {
    bool called = false;
    {
        // The service is destroyed with its completion still queued, so draining afterwards must
        // not call it. "called" outlives both.
        GameService service(dir.string(), "Ada");
        service.Authenticate([&](bool) { called = true; });
    }
    Drain();
    EXPECT_FALSE(called);
}

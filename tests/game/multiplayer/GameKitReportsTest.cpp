/*
 * Tests score and achievement reports to a game service that a test can make unreachable, and the
 * sign-in that sends waiting reports again. A report that does not get through stays in a queue in
 * the key-value store until a confirmation takes it out. The tests make their calls, run the loop
 * dry with Drain, then compare the queues with the service's own counts. Loop, service, session
 * and store are shared by the whole process, so Restart resets them together.
 */
#include "engine/UI/ToastQueue.h"
#include "services/GameKit/GCAchievements.h"
#include "services/GameKit/GCLeaderboard.h"
#include "tests/game/multiplayer/SessionFixture.h"

namespace ZellCore::Multiplayer::Testing {
namespace {

using Quenby::APIs::GameKit::GCAchievements;
using Quenby::APIs::GameKit::GCLeaderboard;
using Quenby::Storage::KeyValueStore;

class GameKitReportsTest : public SessionTest {
protected:
    // Runs until RunOne finds nothing more to do, so work queued by other work is done too. Call
    // it before checking an answer or a count.
    static void Drain() {
        while (Platform::RunLoop::Main().RunOne()) {
        }
    }
    static void SignIn() {
        Services::GameCenterSession::SignIn(nullptr);
        Drain();
    }
    // Fetched anew at each use, so that checks after Restart see the instance that follows
    // ResetShared.
    static Platform::GameService& Service() { return Platform::GameService::Shared(); }
    // A restart: the store is read back from its files and the service from its file.
    static void Restart() {
        // Queued work must finish before the loop is reset, so that its results are in the store
        // before the store is read back.
        Drain();
        Platform::RunLoop::Main().Reset();
        Platform::GameService::ResetShared();
        Services::GameCenterSession::Reset();
        KeyValueStore::Initialize();
    }
    // Toasts asked for, seen in the log (the queue has no style in tests and drops them with a line).
    static int ToastLines(const std::string& log) {
        int n = 0;
        // Each search starts one character past the last match, so the loop moves on, and two
        // titles in one line count as two.
        for (size_t at = log.find(GCAchievements::ToastTitle); at != std::string::npos;
             at = log.find(GCAchievements::ToastTitle, at + 1))
            ++n;
        return n;
    }
};

TEST_F(GameKitReportsTest, OnlyTheBestPendingScoreOfEachBoardIsResent) {
    Service().SetReachable(false);
    // All four reports wait, since the score queue is not thinned out as it grows; the choice of
    // the best comes with the resending.
    for (auto [score, board] : {std::pair<int64_t, const char*>{120, "a"}, {250, "a"}, {180, "a"}, {90, "b"}})
        GCLeaderboard::ReportScore(score, board, nullptr);
    Drain();
    EXPECT_EQ(GCLeaderboard::Pending().size(), 4u);
    Service().SetReachable(true);
    SignIn();
    // Of 120, 250 and 180 for "a" only 250 goes out, hence one report and not three.
    EXPECT_EQ(Service().ScoreReports("a"), 1);
    EXPECT_EQ(Service().ScoreReports("b"), 1);
    EXPECT_EQ(Service().Score("a", Service().LocalPlayerId()), 250);
    EXPECT_EQ(Service().Score("b", Service().LocalPlayerId()), 90);
    // The lower scores that were not sent must leave the queue as well.
    EXPECT_TRUE(GCLeaderboard::Pending().empty());
}

TEST_F(GameKitReportsTest, ReportsMadeUnreachableArriveOnceAfterARestart) {
    std::vector<std::optional<int32_t>> answers;
    Service().SetReachable(false);
    GCLeaderboard::ReportScore(42, "board", [&](auto r) { answers.push_back(r); });
    GCAchievements::Report("ach.one", "One", 50.0f);
    Drain();
    ASSERT_EQ(answers.size(), 1u);
    // An unreachable service answers -1, yet the report itself is kept for later.
    EXPECT_EQ(answers[0], -1);
    Restart();  // the service is back
    EXPECT_EQ(GCLeaderboard::Pending().size(), 1u);
    EXPECT_EQ(GCAchievements::Pending().size(), 1u);
    SignIn();
    EXPECT_EQ(Service().ScoreReports("board"), 1);
    EXPECT_EQ(Service().AchievementReports("ach.one"), 1);
    EXPECT_TRUE(GCLeaderboard::Pending().empty());
    EXPECT_TRUE(GCAchievements::Pending().empty());
    Restart();
    SignIn();  // nothing is pending any more: nothing is sent twice
    // The service reads its counts back from its file, so they stay 1 over the restart; a second
    // sending would make them 2.
    EXPECT_EQ(Service().ScoreReports("board"), 1);
    EXPECT_EQ(Service().AchievementReports("ach.one"), 1);
}

TEST_F(GameKitReportsTest, AConfirmationRemovesItsOwnReport) {
    KeyValueStore::Set(GCLeaderboard::PendingScoresKey, Quenby::Storage::Int64StringQueue{{{10, "x"}, {20, "y"}}});
    GCLeaderboard::OnScoreReported(true, 20, "y");
    EXPECT_EQ(GCLeaderboard::Pending(), (std::vector<std::pair<int64_t, std::string>>{{10, "x"}}));
    // A failed report keeps its entry, to be sent again.
    GCLeaderboard::OnScoreReported(false, 10, "x");
    EXPECT_EQ(GCLeaderboard::Pending().size(), 1u);
    // An entry of another kind under the key counts as an empty queue.
    KeyValueStore::Set(GCLeaderboard::PendingScoresKey, int32_t(7));
    EXPECT_TRUE(GCLeaderboard::Pending().empty());
    // There is no Drain here: the report is in the queue once the call returns, and the queue
    // replaces the entry of the other kind.
    GCLeaderboard::ReportScore(5, "z", nullptr);
    EXPECT_EQ(GCLeaderboard::Pending().size(), 1u);
}

TEST_F(GameKitReportsTest, TheAchievementQueueKeepsOneEntryPerAchievementAtItsHighestPercent) {
    Service().SetReachable(false);
    // For "a", 30 replaces 10 and the later 20 changes nothing.
    for (float p : {10.0f, 30.0f, 20.0f}) GCAchievements::SubmitPercent("a", p);
    GCAchievements::SubmitPercent("b", 5.0f);
    Drain();
    EXPECT_EQ(GCAchievements::Pending(), (std::vector<std::pair<std::string, float>>{{"a", 30.0f}, {"b", 5.0f}}));
    // A late confirmation of a lower percent leaves the higher one pending.
    GCAchievements::OnAchievementReported(true, "a", 20.0f);
    EXPECT_EQ(GCAchievements::Pending().size(), 2u);
    GCAchievements::OnAchievementReported(true, "a", 30.0f);
    EXPECT_EQ(GCAchievements::Pending().size(), 1u);
}

TEST_F(GameKitReportsTest, CompletingShowsOneToastAndLaterReportsAreDropped) {
    SignIn();
    ::testing::internal::CaptureStderr();
    // 99.99 is sent as progress but is not rounded up to a completion, so no key is stored.
    GCAchievements::Report("ach.almost", "Almost", 99.99f);
    EXPECT_FALSE(KeyValueStore::ContainsKey("ach.almost"));
    // Both calls come before Drain, so the second must be dropped without waiting for the
    // service's answer to the first.
    GCAchievements::Complete("ach.done", "Done");
    GCAchievements::Complete("ach.done", "Done");
    Drain();
    EXPECT_EQ(ToastLines(::testing::internal::GetCapturedStderr()), 1);
    EXPECT_TRUE(KeyValueStore::ContainsKey("ach.done"));
    EXPECT_EQ(Service().AchievementReports("ach.done"), 1);
    EXPECT_EQ(Service().AchievementReports("ach.almost"), 1);
}

TEST_F(GameKitReportsTest, SignInNamesThePlayerAndAFailedOneKeepsTheFixedName) {
    Service().SetReachable(false);
    std::optional<int32_t> answer;
    Services::GameCenterSession::SignIn([&](auto r) { answer = r; });
    Drain();
    EXPECT_EQ(answer, -1);
    EXPECT_FALSE(Services::GameCenterSession::SignedIn());
    EXPECT_EQ(Services::GameCenterSession::DisplayName(), Services::GameCenterSession::DefaultName);
    // Both queues' keys exist after a failed sign-in, even with nothing reported.
    EXPECT_TRUE(KeyValueStore::ContainsKey(GCLeaderboard::PendingScoresKey));
    EXPECT_TRUE(KeyValueStore::ContainsKey(GCAchievements::PendingAchievementsKey));
    Service().SetReachable(true);
    Services::GameCenterSession::SignIn([&](auto r) { answer = r; });
    Drain();
    // The first sign-in left -1 here, so an empty answer shows that the second callback ran and
    // reported no error.
    EXPECT_FALSE(answer);
    EXPECT_EQ(Services::GameCenterSession::PlayerId(), Service().LocalPlayerId());
}

}  // namespace
}  // namespace ZellCore::Multiplayer::Testing

/*
 * Runs the session, its buffers and the report queue against the platform's game service instead
 * of the fake kit. Sign-in and score reports are answered on a later run-loop turn, so
 * RunLoopTurns() has to come between such a call and the check of its result.
 */
#include "platform/gameservice/GameService.h"
#include "sdk/services/VLPlatformGameKit.h"
#include "tests/sdk/services/ServiceFakes.h"

class IntegrationTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Platform::GameService::ResetShared();
        Platform::GameService::SetPlayerName("Ann");
        // Set after the base SetUp, so that nothing done there can replace it.
        VLGameKit::current() = std::make_shared<VLPlatformGameKit>();
    }
    // The service and the player name are process-wide, so both are cleared for the next test.
    void TearDown() override {
        ServicesTest::TearDown();
        Platform::GameService::ResetShared();
        Platform::GameService::SetPlayerName("");
    }
};

TEST_F(IntegrationTest, TheSdkSignsInTheGamesOwnPlayerAndReportsThroughTheSameService) {
    VLPrivateSession& s = Activated();
    s.activateVelluminSetting(5, VLValue("YES"));
    s.setupBuffers();
    // The outer optional tells whether an answer came and the inner one holds its error. A single
    // optional could not tell success from silence.
    std::optional<std::optional<std::string>> answer;
    s.authenticateLocalPlayerWithCompletionHandler([&](const std::optional<std::string>& error) { answer = error; });
    EXPECT_FALSE(answer);  // the service answers on a later turn
    RunLoopTurns();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    auto& service = Platform::GameService::Shared();
    EXPECT_TRUE(service.IsAuthenticated());
    EXPECT_EQ(s.getGameCenterLocalPlayerID(), service.LocalPlayerId());
    EXPECT_TRUE(s.isLocalPlayerAuthenticated());
    dynamic_cast<VLAchievementBuffer*>(s._achievementBuffer())->postLeaderboardResult(41.7, "lb", false, "best", false);
    RunLoopTurns();
    EXPECT_EQ(service.Score("best", service.LocalPlayerId()), 41);
    s.postOffer("offer-1");
    s.postOffer("offer-1");
    EXPECT_EQ(QueueingPostManager::sent, 2);  // the leaderboard request and the offer once
    EXPECT_THROW(s.postOffer(""), VLInternalInconsistency);
    // Offline, the report waits in the queue file and goes after the next sign-in's retry.
    service.SetReachable(false);
    dynamic_cast<VLAchievementBuffer*>(s._achievementBuffer())->postLeaderboardResult(50, "lb", false, "best", false);
    RunLoopTurns();
    EXPECT_EQ(service.Score("best", service.LocalPlayerId()), 41);
    service.SetReachable(true);
    // Ordinary passes skip a report that has failed; this call makes it eligible again.
    VLSessionServices::current().gameCenterPostManager()->retryAllPosts();
    RunLoopTurns();
    EXPECT_EQ(service.Score("best", service.LocalPlayerId()), 50);
}

/*
 * Checks player sign-in, the hourly limit on syncing and the one-time fetch of historic results,
 * all driven through GC() against a fake kit and network. Setting 5 has to be on before sign-in
 * gives an answer, and the sync and history tests also place a server cookie first. The last sync
 * and the finished fetches are remembered in the data store, so tests steer the code by writing
 * those keys.
 */
#include "platform/cookies/CookieStore.h"
#include "tests/sdk/services/ServiceFakes.h"

class GameCenterTest : public ServicesTest {
protected:
    void SignedInToTheServer() {
        Platform::CookieStore::Shared().SetCookie(*Platform::HttpCookie::FromProperties(
            {{"Name", "SPRING_SECURITY_REMEMBER_ME_COOKIE"}, {"Value", "v"}, {"Domain", VLServerConfig::host()},
             {"Path", "/"}, {"Secure", "TRUE"}, {"Expires", std::to_string(now + 86400)}}));
    }
    // Stored sync times count from the platform's reference date, while now counts Unix seconds.
    double Reference() const { return now - Platform::WallClock::ReferenceDateOffset; }
};

TEST_F(GameCenterTest, AuthenticationNeedsSupportAndKeepsThePlayerSecret) {
    VLPrivateSession& s = Activated("app-1", "game-secret");
    kit->authenticated = false;
    int answers = 0;
    GC().authenticateLocalPlayerWithCompletionHandler([&](const auto&) { ++answers; });
    EXPECT_EQ(answers, 0);  // support off: never called
    s.activateVelluminSetting(5, VLValue("YES"));
    // A clean answer adds 1 and an error adds 10, so a total of 1 rules out both a failure and a
    // second call.
    GC().authenticateLocalPlayerWithCompletionHandler([&](const auto& error) { answers += error ? 10 : 1; });
    EXPECT_EQ(answers, 1);
    EXPECT_NE(GC()._gcPostManager(), nullptr);
    GC().doGameCenterLocalPlayerAuthenticationChanged();
    EXPECT_EQ(s._gcPlayerID(), "G:1");
    EXPECT_EQ(s._gcSecret(), VLPrivateSession::signatureForString("G:1" + *s.userID() + "app-1game-secret"));
    std::string secret = *s._gcSecret();
    // The user ID is part of the signed text, so a recomputed secret would now differ. Finding the
    // same one shows that the old secret was kept.
    VLDataStore::sharedInstance().setSpoofUserId("other");  // the same id again does not recompute it
    GC().handleGameCenterUserLoginWithID("G:1", std::string("Ann"));
    EXPECT_EQ(s._gcSecret(), secret);
    VLMutableURLRequest request("https://x/");
    s.addHeadersToURLRequest(&request);
    EXPECT_EQ(request.valueForHTTPHeaderField("x-vellumin-gcsecret"), secret);
    kit->authenticated = false;
    GC().doGameCenterLocalPlayerAuthenticationChanged();
    EXPECT_FALSE(s._gcPlayerID());
    EXPECT_FALSE(s._gcSecret());
}

TEST_F(GameCenterTest, SyncAtMostHourlyByAbsoluteElapsedTime) {
    VLPrivateSession& s = Activated();
    s.activateVelluminSetting(5, VLValue("YES"));
    SignedInToTheServer();
    auto& store = VLDataStore::sharedInstance();
    EXPECT_TRUE(GC().canSyncGameCenterData());  // never synced
    store.setValue("gcsync", "yesterday");
    EXPECT_TRUE(GC().canSyncGameCenterData());  // of the wrong kind: missing
    GC().doGameCenterSync();
    EXPECT_EQ(net->queued.size(), 2u);
    ASSERT_EQ(popupTitles.size(), 1u);
    struct Case {
        // Seconds from the last sync to the check, negative when the clock was set back. Exactly
        // 3600 in either direction is still too soon.
        double after;
        bool allowed;
    } cases[] = {{3600, false}, {3600.5, true}, {-3600, false}, {-3601, true}};
    double synced = *store.valueForKey("gcsync")->doubleValue();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        store.setValue("gcsync", synced);
        double saved = now;
        now = synced + Platform::WallClock::ReferenceDateOffset + c.after;
        EXPECT_EQ(GC().canSyncGameCenterData(), c.allowed);
        now = saved;
    }
    store.setValue("gcsync", Reference() - 10);
    // The open popup has to finish first, or the next would queue behind it. The second sync comes
    // ten seconds after the stored time, so it shows a popup but queues no request.
    s.modalPopupFinished(popups.back());
    GC().doGameCenterSync();
    EXPECT_EQ(popupTitles.size(), 2u);
    EXPECT_EQ(net->queued.size(), 2u);
}

TEST_F(GameCenterTest, HistoricDataIsPostedOnce) {
    VLPrivateSession& s = Activated();
    s.activateVelluminSetting(5, VLValue("YES"));
    s.setupBuffers();
    SignedInToTheServer();
    VLDataStore::sharedInstance().setValue("postedhistoricleaderboarddata", "YES");
    GC().requestHistoricLeaderboardAndAchievementData();
    ASSERT_EQ(net->queued.size(), 1u);  // only the achievements
    std::string url = VLServerConfig::pageBase() + "game_center_achievements";
    EXPECT_EQ(net->queued[0], url + " 8 500");
    EXPECT_EQ(popupTitles.size(), 1u);
    // Only a numeric value of exactly 1 counts as obtained: 0.5, 2 and the text "1" are passed
    // over, and so is the key "meta" despite its 1.0.
    net->held[url] = {VLServerDataType::GameCenterAchievement, true,
                      {{"meta", 1.0}, {"half", 0.5}, {"two", 2.0}, {"one", 1.0}, {"text", "1"}}};
    net->arrive(url, 1);
    EXPECT_EQ(kit->reports, std::vector<std::string>{"one@100"});
    EXPECT_EQ(VLDataStore::sharedInstance().stringForKey("postedhistoricachievementdata"), "YES");
    net->arrive(url, 1);  // no longer observed
    EXPECT_EQ(kit->reports.size(), 1u);
}

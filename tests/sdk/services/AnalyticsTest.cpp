#include "tests/sdk/services/ServiceFakes.h"

#include "sdk/data/VLJson.h"

#include "platform/host/DeviceFacts.h"
#include "sdk/network/VLAsyncPostManager.h"
#include "sdk/protocol/VLServerDataKinds.h"

class AnalyticsTest : public ServicesTest {
protected:
    AnalyticsTest() { realAnalytics = true; }
    // The session made and its start-up turn run: the analytics session has begun.
    void Start() {
        Session();
        Platform::RunLoop::Main().RunOne();
    }
    // Lets the 60 s clock fire (the virtual clock jumps to it); the wall clock moves with it.
    void Tick(int minutes) {
        for (int i = 0; i < minutes; ++i) {
            int before = Analytics()._currentSessionMinutes();
            now += 60;
            for (int n = 0; n < 10 && Analytics()._currentSessionMinutes() == before; ++n) Platform::RunLoop::Main().RunOne();
        }
    }
    double Stored(const char* key) { return *VLDataStore::sharedInstance().valueForKey(key)->doubleValue(); }
};

TEST_F(AnalyticsTest, MinutesAcrossBackgroundAndForeground) {
    Start();  // start-up began a session: its clock runs on the main run loop
    auto& a = Analytics();
    EXPECT_TRUE(a.clockRunning());
    EXPECT_EQ(Stored("currentsessionmins"), 0);
    EXPECT_EQ(Stored("lastsessioninterval"), now);
    EXPECT_EQ(Stored("sessioncountsinceappinstall"), 1);
    EXPECT_EQ(a.currentDataPosts, 0);
    Tick(3);
    // The beginning made a post due for the first tick; with nothing ever posted, each later tick makes one due.
    EXPECT_EQ(a.currentDataPosts, 3);
    EXPECT_EQ(a._currentSessionMinutes(), 3);
    EXPECT_EQ(Stored("currentsessionmins"), 3);
    // Background for exactly 5 minutes: the same session, its clock restarted.
    a.analyticsWillResignActive();
    EXPECT_FALSE(a.clockRunning());
    now += 5 * 60;
    a.analyticsDidBecomeActive();
    EXPECT_TRUE(a.clockRunning());
    EXPECT_EQ(a._currentSessionMinutes(), 3);
    Tick(1);
    // Background for 6 minutes after the last tick: a new session, 6 minutes away, the last one 4 minutes long.
    a.analyticsWillResignActive();
    now += 6 * 60;
    a.analyticsDidBecomeActive();
    EXPECT_EQ(a._currentSessionMinutes(), 0);
    EXPECT_EQ(a._currentSessionMinsSinceLastSession(), 6);
    EXPECT_EQ(a._currentSessionLastSessionMinutes(), 4);
    EXPECT_EQ(Stored("sessioncountsinceappinstall"), 2);
    EXPECT_EQ(a.analyticsSessionId(), "-1");  // nothing here stores a previous session id
}

TEST_F(AnalyticsTest, PostsBecomeDueAfter31MinutesWithUsageData) {
    Start();
    auto& a = Analytics();
    auto& store = VLDataStore::sharedInstance();
    store.logUsageDataForTabActivated("news");
    Tick(1);  // runs the post the beginning made due
    int posts = a.currentDataPosts;
    EXPECT_EQ(posts, 1);
    store.setValue("lastsessiondatainterval", now - 30 * 60 + 60);  // 30 minutes old at the next tick
    Tick(1);
    EXPECT_EQ(a.currentDataPosts, posts);
    Tick(1);  // 31 minutes
    EXPECT_EQ(a.currentDataPosts, posts + 1);
    // A clock set back counts the distance, not a never-posted -1.
    store.setValue("lastsessiondatainterval", now + 10 * 60);
    Tick(1);
    EXPECT_EQ(a.currentDataPosts, posts + 1);
    // While the SDK UI is open no post becomes due.
    store.setValue("lastsessiondatainterval", now - 3600);
    Session().activateMainUIOnTabId("profiletab");
    Tick(1);
    EXPECT_EQ(a.currentDataPosts, posts + 1);
}

TEST_F(AnalyticsTest, WrongKindValuesCountAsMissing) {
    auto& store = VLDataStore::sharedInstance();
    store.setValue("currentsessionmins", "seven");
    store.setValue("lastsessioninterval", VLValue::Array{});
    store.setValue("analyticssessionidx", "2");
    VLAnalyticsSession a;
    a.initialiseAnalyticsDataAndBeginNewSession(false);
    EXPECT_EQ(a._currentSessionLastSessionMinutes(), -1);
    EXPECT_EQ(a._currentSessionMinsSinceLastSession(), -1);
    EXPECT_EQ(a.analyticsSessionPostIndex(), 0);
    EXPECT_EQ(a.analyticsMinutesSinceLastStoredData(), -1);
    a.analyticsDidBecomeActive();  // no stored tick: no new session
    EXPECT_EQ(store.valueForKey("sessioncountsinceappinstall"), nullptr);
    a.analyticsUpdateCurrentSessionDataForNextPost();
    EXPECT_EQ(a.analyticsSessionPostIndex(), 1);
    EXPECT_EQ(a.analyticsMinutesSinceLastSessionData(), 0);
}

TEST_F(AnalyticsTest, TheAnalyticRecordCarriesEachUsageBatchOnceAndLeavesUnknownValuesOut) {
    Start();
    auto& store = VLDataStore::sharedInstance();
    store.logUsageDataForTabActivated("news");
    ASSERT_TRUE(store.moveVelluminUsageDataToReadyToGo());
    const int index = Analytics().analyticsSessionPostIndex();
    VLAnalyticData first;
    first.populateWithCurrentData();
    const VLJson& r = *first._mainDataDictionary();
    EXPECT_EQ(r["analyticsversion"], 3);
    EXPECT_EQ(r["osversion"], Platform::DeviceFacts::Current().SystemVersion);
    EXPECT_EQ(r["connection"], "wifi");
    EXPECT_EQ(r["gamesession"], VLJson({{"configuration", "none"}}));
    EXPECT_EQ(r["clientsessionid"], Analytics().analyticsSessionId());
    EXPECT_EQ(r["extrasessiondata"]["sdkVersion"], "0.4 build 95");
    EXPECT_EQ(r["extrasessiondata"]["clientSessionPostIndex"], index);
    EXPECT_EQ(r["extrasessiondata"]["clientSessionTimestamp"], now);
    EXPECT_TRUE(r.contains("usage"));
    EXPECT_FALSE(r.contains("impression"));
    EXPECT_FALSE(r["extrasessiondata"].contains("lastUserLevel"));
    for (const auto& [key, value] : r.items()) EXPECT_FALSE(value.is_null()) << key;
    // The post index moved on and the batch went with the first record.
    EXPECT_EQ(Analytics().analyticsSessionPostIndex(), index + 1);
    VLAnalyticData second;
    second.populateWithCurrentData();
    EXPECT_FALSE(second._mainDataDictionary()->contains("usage"));
    EXPECT_EQ((*second._mainDataDictionary())["extrasessiondata"]["clientSessionPostIndex"], index + 1);
}

// A usage value the store keeps at its deepest sits one level deeper in a post's envelope: the post queue cuts what
// its reader would refuse, so the post is still queued at the next launch.
TEST_F(AnalyticsTest, APostHoldingUsageAsDeepAsTheStoreKeepsSurvivesARestartOfTheQueue) {
    Start();
    auto& store = VLDataStore::sharedInstance();
    auto usage = VLDataStore::nullUsageArray();
    usage[1] = "ROW";
    VLValue deep = "leaf";
    for (int i = 0; i < 100; ++i) deep = VLValue(VLValue::Array{std::move(deep)});
    usage[6] = std::move(deep);
    store.logUsageData(usage, true);
    ASSERT_TRUE(store.moveVelluminUsageDataToReadyToGo());
    EXPECT_EQ(VLValue(store.dictionary()).nesting(), VLMaxNesting);
    auto post = std::make_shared<VLAnalyticData>();
    post->populateWithCurrentData();
    post->set_url("https://a/analytics");
    {
        VLAsyncPostManager posts;
        posts.scheduleDataForPost(post);
        ASSERT_EQ(posts._serverDataArray().size(), 1u);
    }
    EXPECT_TRUE(Logged("deeper than the envelope's reader takes were cut"));
    VLAsyncPostManager again;
    ASSERT_EQ(again._serverDataArray().size(), 1u);
    const VLJson& r = *again._serverDataArray()[0]->_mainDataDictionary();
    EXPECT_EQ(r["usage"][0][1], "ROW");
    EXPECT_EQ(r["clientsessionid"], Analytics().analyticsSessionId());
}

// The fetch and post queues against the local test server.
#include "sdk/protocol/VLServerDataKinds.h"
#include "tests/sdk/network/ServerFixture.h"

class ServerExchangeTest : public ServerTest {};

TEST_F(ServerExchangeTest, PageIsFetchedCachedServedOfflineAcrossARestartAndRefreshed) {
    Live();
    const std::string url = Page("profile.cuid");
    {
        Watch watch(url);
        auto& fetch = VLFetchManager::sharedInstance();
        fetch.queueServerDataForFetch(PageRequests::Make(url, 10), 10, 0);
        ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
        EXPECT_EQ(watch.statuses, std::vector<int64_t>{1});
        auto page = fetch.serverDataForURL(url);
        ASSERT_TRUE(PageRequests::IsPage(page));
        EXPECT_EQ(PageRequests::Title(page), "Profile");
        EXPECT_TRUE(page->_freshThisSession());
        EXPECT_EQ(fetch._permanentDataCache().size(), 1u);
        EXPECT_TRUE(fetch._fetchQueue().empty());
    }
    auto received = server->ReceivedRequests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].refusal, "");
    EXPECT_EQ(received[0].headers["x-vellumin-appid"], "app-1");
    EXPECT_EQ(received[0].headers["x-vellumin-sdkname"], "vellumin-trimlet");

    // Offline, and after a restart of the fetch manager: the page comes from the queue file.
    server->Stop();
    RunUntil([] { return false; }, 50);
    VLFetchManager::releaseSharedInstance();
    auto& again = VLFetchManager::sharedInstance();
    auto cached = again.serverDataForURL(url);
    ASSERT_TRUE(PageRequests::IsPage(cached));
    EXPECT_EQ(PageRequests::Title(cached), "Profile");
    EXPECT_FALSE(cached->_freshThisSession());
    EXPECT_EQ(again.statusForURL(url), 1);

    // Back online, a prefetch refreshes the stale entry.
    server = std::make_unique<SdkServer::Server>(ZELL_SDKSERVER_FIXTURES, ZELL_SDKSERVER_CERT, ZELL_SDKSERVER_KEY,
                                                 *SdkServer::Keys::Read(ZELL_SDKSERVER_KEYS));
    ASSERT_TRUE(server->Start(port));
    Watch watch(url);
    again.prefetchURL(url);
    ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
    EXPECT_EQ(server->Count("/lite/profile.cuid"), 1u);
    auto fresh = again.serverDataForURL(url);
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->_freshThisSession());
    EXPECT_EQ(again._permanentDataCache().size(), 1u);
    // A fresh entry is not fetched again.
    again.prefetchURL(url);
    RunUntil([] { return false; }, 50);
    EXPECT_EQ(server->Count("/lite/profile.cuid"), 1u);
}

TEST_F(ServerExchangeTest, PrefetchFillsTheCacheWithLinkedPagesAndBannerImages) {
    Live();
    auto& fetch = VLFetchManager::sharedInstance();
    const std::string url = Page("profile.cuid");
    Watch watch(url);
    fetch.queueServerDataForFetch(PageRequests::Make(url, 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
    auto page = fetch.serverDataForURL(url);
    ASSERT_TRUE(PageRequests::IsPage(page));
    PageRequests::PrefetchItems(page, 100);
    auto images = PageRequests::PrefetchImages(page);
    ASSERT_TRUE(images);
    ASSERT_EQ(images->size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return fetch._fetchQueue().empty(); }));
    for (const char* name : {"leaderboard.cuid", "achievements.cuid"}) {
        auto linked = fetch.serverDataForURL(Page(name));
        ASSERT_TRUE(PageRequests::IsPage(linked)) << name;
        EXPECT_TRUE(linked->_freshThisSession());
    }
    auto image = std::dynamic_pointer_cast<VLImageData>(fetch.serverDataForURL((*images)[0]));
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->imageDataAsUIImage());
    EXPECT_EQ(image->imageDataAsUIImage()->PixelWidth, 4);
    // Everything fetched is fresh now: a second prefetch queues nothing.
    EXPECT_EQ(PageRequests::PrefetchImages(page)->size(), 0u);
    EXPECT_EQ(server->Count("/lite/images/banner.png"), 1u);
}

TEST_F(ServerExchangeTest, AMissingImageStopsAfterItsRetriesAndARedrawDoesNotRevive) {
    Live();
    auto& fetch = VLFetchManager::sharedInstance();
    const std::string url = Page("images/missing.png");
    Watch watch(url);
    fetch.queueServerDataForFetch(std::make_shared<VLImageData>(url), 400, 0);
    ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
    EXPECT_EQ(watch.statuses, std::vector<int64_t>{0});
    for (int redraw = 0; redraw < 5; ++redraw) {
        fetch.queueServerDataForFetch(std::make_shared<VLImageData>(url), 400, 0);
        RunUntil([] { return false; }, 20);
    }
    EXPECT_EQ(server->Count("/lite/images/missing.png"), 2u);
    EXPECT_EQ(watch.statuses.size(), 1u);
    EXPECT_EQ(fetch.statusForURL(url), 0);
    // A reachability change gives it fresh attempts.
    VLReachability::setStatus(1);
    ASSERT_TRUE(RunUntil([&] { return watch.statuses.size() == 2; }));
    EXPECT_EQ(server->Count("/lite/images/missing.png"), 4u);
}

TEST_F(ServerExchangeTest, AnswersThatDoNotDecodeAreFailuresAndEmptyOnesAreNotified) {
    Live();
    auto& fetch = VLFetchManager::sharedInstance();
    server->SetRoute("/lite/garbage.cuid", {200, "{\"meta\": {\"type\": \"UIDESC\"}}", "application/json", "", {}});
    server->SetRoute("/lite/empty.cuid", {200, "", "application/json", "", {}});
    Watch garbage(Page("garbage.cuid")), empty(Page("empty.cuid"));
    fetch.queueServerDataForFetch(PageRequests::Make(Page("garbage.cuid"), 10), 10, 0);
    fetch.queueServerDataForFetch(PageRequests::Make(Page("empty.cuid"), 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !garbage.statuses.empty() && !empty.statuses.empty(); }));
    EXPECT_EQ(garbage.statuses, std::vector<int64_t>{0});
    EXPECT_EQ(server->Count("/lite/garbage.cuid"), 2u);
    EXPECT_FALSE(fetch.serverDataForURL(Page("garbage.cuid")) && fetch.statusForURL(Page("garbage.cuid")) != 0);
    EXPECT_EQ(empty.statuses, std::vector<int64_t>{0});
    EXPECT_EQ(server->Count("/lite/empty.cuid"), 1u);
}

TEST_F(ServerExchangeTest, GoneAnswersPurgeTheUrlAndAChallengeStartLeavesTheQueue) {
    Live();
    auto& fetch = VLFetchManager::sharedInstance();
    server->SetRoute("/lite/challenge_start", {410, "{\"meta\": {\"type\": \"uidesc\"}, \"data\": {\"title\": \"Over\"}}", "application/json", "", {}});
    const std::string challenge = Page("challenge_start?challengeID=7");
    Watch watch(challenge);
    fetch.queueServerDataForFetch(PageRequests::Make(challenge, 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
    EXPECT_EQ(watch.statuses, std::vector<int64_t>{1});
    EXPECT_TRUE(fetch._fetchQueue().empty());
    RunUntil([] { return false; }, 50);
    EXPECT_EQ(server->Count("/lite/challenge_start"), 1u);

    Watch gone(Page("gone.cuid"));
    fetch.queueServerDataForFetch(PageRequests::Make(Page("gone.cuid"), 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return fetch._fetchQueue().empty(); }));
    EXPECT_TRUE(gone.statuses.empty());
    EXPECT_EQ(server->Count("/lite/gone.cuid"), 1u);
}

TEST_F(ServerExchangeTest, IdentityHeadersGoOnlyToTheServerOverHttps) {
    std::string base = "127.0.0.1:" + std::to_string(port);
    struct Case {
        std::string url;
        bool server;
    } cases[] = {
        {"https://" + base + "/lite/x.cuid", true},
        {"https://127.0.0.1:" + std::to_string(port + 1) + "/lite/x", false},
        {"http://" + base + "/lite/x.cuid", false},
        {"https://localhost:" + std::to_string(port) + "/lite/x", false},
        {"https://127.0.0.1.example.com:" + std::to_string(port) + "/lite/x", false},
        {"https://user@evil.example/" + base, false},
    };
    for (const auto& c : cases) EXPECT_EQ(VLHttpConnection::isServerUrl(c.url), c.server) << c.url;

    // A redirect off https is refused: the request fails instead of leaving the allowed protocols.
    Live();
    server->SetRoute("/lite/plain.cuid", {302, "", "", "http://" + base + "/lite/profile.cuid", {}});
    auto& fetch = VLFetchManager::sharedInstance();
    Watch watch(Page("plain.cuid"));
    fetch.queueServerDataForFetch(PageRequests::Make(Page("plain.cuid"), 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
    EXPECT_EQ(server->Count("/lite/profile.cuid"), 0u);
    EXPECT_FALSE(fetch.serverDataForURL(Page("profile.cuid")));
}

TEST_F(ServerExchangeTest, AServerRedirectIsFollowedAndThePageKeepsTheNewUrl) {
    Live();
    auto& fetch = VLFetchManager::sharedInstance();
    Watch watch(Page("moved.cuid")), target(Page("profile.cuid"));
    fetch.queueServerDataForFetch(PageRequests::Make(Page("moved.cuid"), 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty() || !target.statuses.empty(); }));
    EXPECT_EQ(server->Count("/lite/profile.cuid"), 1u);
    for (const auto& r : server->ReceivedRequests()) EXPECT_EQ(r.refusal, "") << r.path;
}

TEST_F(ServerExchangeTest, APostQueuedOfflineIsDeliveredOnceAfterReachabilityReturnsAcrossARestart) {
    VLPrivateSession& session = Live();
    session.activateVelluminSetting(9, VLValue("YES"));
    const std::string url = Page("analytics");
    server->Stop();
    {
        VLAsyncPostManager posts;
        posts.startPosting();
        Watch watch(url);
        posts.scheduleDataForPost(std::make_shared<VLAnalyticData>());
        std::static_pointer_cast<VLAbstractServerData>(posts._serverDataArray().back())->set_url(url);
        posts.processOutstandingData();
        ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
        EXPECT_EQ(watch.statuses, std::vector<int64_t>{0});
        EXPECT_EQ(posts._serverDataArray().size(), 1u);
    }
    server = std::make_unique<SdkServer::Server>(ZELL_SDKSERVER_FIXTURES, ZELL_SDKSERVER_CERT, ZELL_SDKSERVER_KEY,
                                                 *SdkServer::Keys::Read(ZELL_SDKSERVER_KEYS));
    ASSERT_TRUE(server->Start(port));
    VLAsyncPostManager posts;
    ASSERT_EQ(posts._serverDataArray().size(), 1u);
    Watch watch(url);
    VLReachability::setStatus(0);
    VLReachability::setStatus(2);
    ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
    EXPECT_EQ(watch.statuses, std::vector<int64_t>{1});
    EXPECT_TRUE(posts._serverDataArray().empty());
    VLReachability::setStatus(0);
    VLReachability::setStatus(2);
    RunUntil([] { return false; }, 100);
    ASSERT_EQ(server->Count("/lite/analytics"), 1u);
    auto r = server->ReceivedRequests().back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.bodyType, "analytic");
    EXPECT_EQ(r.refusal, "");
}

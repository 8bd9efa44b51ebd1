// The fetch and post queues against the local test server.
#include <algorithm>
#include <fstream>
#include <future>
#include <iterator>

#include "platform/host/GLContext.h"
#include "platform/host/HostClock.h"
#include "platform/image/ImageDecodeQueue.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "tests/sdk/network/ServerFixture.h"

class ServerExchangeTest : public ServerTest {
protected:
    // As the game runs: a live session, frames on the run loop, and transfers that never hold the clock.
    void LiveWithFrames() {
        VLNetworkConfig::setTransfersHoldTheClock(false);
        Live();
        Platform::RunLoop::Main().AddRepeatingTimer(Platform::HostClock::TicksPerSecond / 60, [this] { ++frames; });
    }
    // A PNG file's bytes of the size given.
    std::string Png(int width, int height) const {
        const std::string path = (dir / "picture.png").string();
        std::string error;
        EXPECT_TRUE(Platform::WritePng(path, width, height, std::vector<uint8_t>(size_t(width) * height * 4, 200), &error)) << error;
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    int frames = 0;
    static constexpr std::chrono::seconds AnswerWallLimit{30};
};

// Keeps the picture decoder busy until opened, and opens on every way out of the test.
class DecoderGate {
public:
    DecoderGate() {
        Platform::ImageDecodeQueue::Shared().Post([opened = gate_.get_future().share()] { opened.wait(); });
    }
    ~DecoderGate() { Open(); }
    void Open() {
        if (!open_) gate_.set_value();
        open_ = true;
    }
    // Waits (wall time) until the decoder has run every job posted before this.
    static bool Drained(std::chrono::seconds limit) {
        auto done = std::make_shared<std::promise<void>>();
        Platform::ImageDecodeQueue::Shared().Post([done] { done->set_value(); });
        return done->get_future().wait_for(limit) == std::future_status::ready;
    }

private:
    std::promise<void> gate_;
    bool open_ = false;
};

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

TEST_F(ServerExchangeTest, AMissingImageStopsAfterItsRetriesAndARedrawWaitsOutItsBackOff) {
    Live();
    auto& fetch = VLFetchManager::sharedInstance();
    const std::string url = Page("images/missing.png");
    const std::string path = "/lite/images/missing.png";
    Watch watch(url);
    fetch.queueServerDataForFetch(std::make_shared<VLImageData>(url), 400, 0);
    ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
    EXPECT_EQ(watch.statuses, std::vector<int64_t>{0});
    EXPECT_EQ(server->Count(path), 2u);
    EXPECT_EQ(fetch.statusForURL(url), 0);
    // Redraws ask again at once: the image gets fresh attempts, but only after its back-off (2 s after two
    // failures, then 4 s), however often it is asked for.
    const int64_t second = Platform::HostClock::TicksPerSecond;
    int64_t asked = Platform::HostClock::NowTicks();
    for (int redraw = 0; redraw < 5; ++redraw) fetch.queueServerDataForFetch(std::make_shared<VLImageData>(url), 400, 0);
    EXPECT_EQ(server->Count(path), 2u);
    ASSERT_TRUE(RunUntil([&] { return server->Count(path) == 3; }));
    EXPECT_GE(Platform::HostClock::NowTicks() - asked, 2 * second);
    asked = Platform::HostClock::NowTicks();
    ASSERT_TRUE(RunUntil([&] { return watch.statuses.size() == 2; }));
    EXPECT_GE(Platform::HostClock::NowTicks() - asked, 4 * second);
    EXPECT_EQ(server->Count(path), 4u);
    // A reachability change gives it fresh attempts without a wait.
    asked = Platform::HostClock::NowTicks();
    VLReachability::setStatus(1);
    ASSERT_TRUE(RunUntil([&] { return server->Count(path) == 5; }));
    EXPECT_LT(Platform::HostClock::NowTicks() - asked, second);
}

// A page that failed is fetched again when it is queued again (the title's news tab after one bad answer at
// start-up); a caller that queues it again at every failure waits longer each time and never loops.
TEST_F(ServerExchangeTest, AFailedPageQueuedAgainIsFetchedAgainAfterABackOffThatGrows) {
    Live();
    auto& fetch = VLFetchManager::sharedInstance();
    const std::string news = Page("newsfeed.cuid");
    server->SetRoute("/lite/newsfeed.cuid", {503, "", "text/plain", "", {}});
    Watch watch(news);
    fetch.queueServerDataForFetch(PageRequests::Make(news, 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return watch.statuses.size() == 1; }));
    EXPECT_EQ(watch.statuses, std::vector<int64_t>{0});
    EXPECT_EQ(server->Count("/lite/newsfeed.cuid"), 2u);
    server->ClearRoutes();
    fetch.queueServerDataForFetch(PageRequests::Make(news, 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return watch.statuses.size() == 2; }));
    EXPECT_EQ(watch.statuses.back(), 1);
    EXPECT_EQ(server->Count("/lite/newsfeed.cuid"), 3u);
    ASSERT_TRUE(PageRequests::IsPage(fetch.serverDataForURL(news)));

    // Asked for again at every failure for a minute: attempts at 0, 1, 3, 7, 15 and 31 s, and no more.
    const std::string missing = Page("missing.cuid");
    auto& center = Platform::NotificationCenter::Default();
    int failures = 0;
    center.AddObserver(this, missing, nullptr, [&](const Platform::Notification&) {
        ++failures;
        fetch.queueServerDataForFetch(PageRequests::Make(missing, 10), 10, 0);
    });
    const int64_t end = Platform::HostClock::NowTicks() + 60 * Platform::HostClock::TicksPerSecond;
    fetch.queueServerDataForFetch(PageRequests::Make(missing, 10), 10, 0);
    RunUntil([&] { return Platform::HostClock::NowTicks() >= end; }, 200000);
    center.RemoveObserver(this);
    EXPECT_EQ(server->Count("/lite/missing.cuid"), 6u);
    EXPECT_EQ(failures, 3);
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
    // The game has one post manager at a time. A live session's own would be a second writer of the same queue
    // file: its background write of its empty queue, begun before the first manager below ends, can land after
    // that manager's last write and before the next one reads the file.
    VLSessionServices::current().makePostManager = [this] { return std::make_unique<FakePostManager>(calls); };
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

// Two answers finishing in one pump: the first one's observer stops fetching (dropping the second) and asks for a
// third page. The third is really sent and answered, never reported finished before it ran.
TEST_F(ServerExchangeTest, ATransferStartedFromAFinishedOneIsSentBeforeItFinishes) {
    Live();
    auto& fetch = VLFetchManager::sharedInstance();
    const std::string first = Page("profile.cuid"), second = Page("leaderboard.cuid"), third = Page("achievements.cuid");
    Watch watchThird(third);
    bool restarted = false;
    auto& center = Platform::NotificationCenter::Default();
    auto restart = [&](const Platform::Notification&) {
        if (restarted) return;
        restarted = true;
        fetch.stopFetching();
        fetch.startFetching();
        fetch.queueServerDataForFetch(PageRequests::Make(third, 10), 10, 0);
    };
    center.AddObserver(this, first, nullptr, restart);
    center.AddObserver(this, second, nullptr, restart);
    fetch.queueServerDataForFetch(PageRequests::Make(first, 10), 10, 0);
    fetch.queueServerDataForFetch(PageRequests::Make(second, 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !watchThird.statuses.empty(); }));
    center.RemoveObserver(this);
    EXPECT_EQ(watchThird.statuses, std::vector<int64_t>{1});
    EXPECT_EQ(server->Count("/lite/achievements.cuid"), 1u);
    EXPECT_TRUE(PageRequests::IsPage(fetch.serverDataForURL(third)));
}

// A 400 KB newsfeed whose data nests 200,000 arrays deep is a failed answer (it does not decode), not a crash.
TEST_F(ServerExchangeTest, ANewsfeedNestedTooDeepIsAFailedAnswer) {
    Live();
    auto& fetch = VLFetchManager::sharedInstance();
    const std::string news = Page("newsfeed.cuid");
    std::string body = R"({"meta": {"type": "uidesc"}, "data": {"items": )" + std::string(200000, '[') +
                       std::string(200000, ']') + "}}";
    server->SetRoute("/lite/newsfeed.cuid", {200, body, "application/json", "", {}});
    Watch watch(news);
    fetch.queueServerDataForFetch(PageRequests::Make(news, 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
    EXPECT_EQ(watch.statuses, std::vector<int64_t>{0});
    EXPECT_EQ(fetch.statusForURL(news), 0);
    EXPECT_TRUE(Logged("Unable to decode data"));
}

// As the game runs: frames go on while the server holds its answer, and the answer is handed over at a pump, never
// before a tenth of a second of the virtual clock has passed since the request.
TEST_F(ServerExchangeTest, FramesGoOnWhileTheServerHoldsItsAnswer) {
    LiveWithFrames();
    auto& loop = Platform::RunLoop::Main();
    const std::string url = Page("profile.cuid");
    Watch watch(url);
    server->HoldAnswers();
    const int64_t asked = Platform::HostClock::NowTicks();
    VLFetchManager::sharedInstance().queueServerDataForFetch(PageRequests::Make(url, 10), 10, 0);
    // The frames that pass while the request travels, then sixty more while the server sits on it.
    while (server->WaitingAnswers() == 0 && server->Holding()) loop.RunOne();
    const int reached = frames;
    while (frames < reached + 60) loop.RunOne();
    EXPECT_TRUE(server->Holding());
    EXPECT_EQ(server->WaitingAnswers(), 1u);
    EXPECT_TRUE(watch.statuses.empty());

    server->ReleaseAnswers();
    const int64_t released = Platform::HostClock::NowTicks();
    // The server's and the network's threads answer in wall time, however long a loaded machine takes.
    ASSERT_TRUE(VLNetworkConfig::waitForTransfersToEnd(AnswerWallLimit));
    while (watch.statuses.empty() && frames < reached + 600) loop.RunOne();
    ASSERT_EQ(watch.statuses, std::vector<int64_t>{1});
    EXPECT_GE(Platform::HostClock::NowTicks(), std::max(released, asked + Platform::HostClock::TicksPerSecond / 10));
    EXPECT_EQ(PageRequests::Title(VLFetchManager::sharedInstance().serverDataForURL(url)), "Profile");
}

// Answers due together are handed over in the order they were asked for, whatever order the network finishes them
// in, so two identical runs hand them over alike: here the first page's answer is held while the two asked with it
// come, and frames go on meanwhile.
TEST_F(ServerExchangeTest, AnswersDueTogetherAreHandedOverInTheOrderTheyWereAskedFor) {
    LiveWithFrames();
    auto& loop = Platform::RunLoop::Main();
    const std::vector<std::string> urls = {Page("profile.cuid"), Page("leaderboard.cuid"), Page("achievements.cuid")};
    std::vector<std::string> handed;
    auto& center = Platform::NotificationCenter::Default();
    for (const auto& url : urls)
        center.AddObserver(this, url, nullptr, [&handed, url](const Platform::Notification&) { handed.push_back(url); });
    server->HoldAnswers("/lite/profile.cuid");
    for (const auto& url : urls) VLFetchManager::sharedInstance().queueServerDataForFetch(PageRequests::Make(url, 10), 10, 0);
    // The pump that finds them due waits, the clock held, until an answer has come (one asked after the held one), as
    // after a slow frame; frames go on from there.
    VLNetworkConfig::setTransfersHoldTheClock(true);
    loop.PerformAfter(Platform::HostClock::TicksPerSecond / 10, [] { VLNetworkConfig::setTransfersHoldTheClock(false); });
    while (frames < 60) loop.RunOne();
    EXPECT_TRUE(server->Holding());
    EXPECT_EQ(handed, std::vector<std::string>{});

    server->ReleaseAnswers();
    ASSERT_TRUE(VLNetworkConfig::waitForTransfersToEnd(AnswerWallLimit));
    while (handed.size() < urls.size() && frames < 600) loop.RunOne();
    center.RemoveObserver(this);
    EXPECT_EQ(handed, urls);
}

// A reset of the run loop (a test's tear-down, the program's exit) drops the pump with every other timer: a transfer
// in flight then and one asked after it are still handed over.
TEST_F(ServerExchangeTest, TransfersAreHandedOverAfterTheRunLoopIsResetWhileOneIsInFlight) {
    Live();
    auto& fetch = VLFetchManager::sharedInstance();
    const std::string first = Page("profile.cuid"), second = Page("leaderboard.cuid");
    Watch watchFirst(first), watchSecond(second);
    fetch.queueServerDataForFetch(PageRequests::Make(first, 10), 10, 0);
    Platform::RunLoop::Main().Reset();
    fetch.queueServerDataForFetch(PageRequests::Make(second, 10), 10, 0);
    EXPECT_TRUE(RunUntil([&] { return !watchFirst.statuses.empty() && !watchSecond.statuses.empty(); }));
    EXPECT_EQ(watchFirst.statuses, std::vector<int64_t>{1});
    EXPECT_EQ(watchSecond.statuses, std::vector<int64_t>{1});
}

// With no transfer asked after the reset, whatever was in flight is still handed over, each once; the page asked for
// again afterwards is fetched again rather than found "already fetching".
TEST_F(ServerExchangeTest, TransfersInFlightAtAResetAreHandedOverOnceWithNoneAskedAfter) {
    Live();
    auto& fetch = VLFetchManager::sharedInstance();
    for (int inFlight : {1, 8}) {
        SCOPED_TRACE(inFlight);
        fetch.clearDataWithCompleteClean(true);
        std::vector<std::string> urls;
        std::vector<std::unique_ptr<Watch>> watches;
        const size_t before = server->Count("/lite/profile.cuid");
        for (int i = 0; i < inFlight; ++i) {
            urls.push_back(Page("profile.cuid?n=" + std::to_string(inFlight) + "-" + std::to_string(i)));
            watches.push_back(std::make_unique<Watch>(urls.back()));
            fetch.queueServerDataForFetch(PageRequests::Make(urls.back(), 10), 10, 0);
        }
        Platform::RunLoop::Main().Reset();
        auto allHanded = [&] {
            return std::all_of(watches.begin(), watches.end(), [](const auto& w) { return !w->statuses.empty(); });
        };
        ASSERT_TRUE(RunUntil(allHanded));
        RunUntil([] { return false; }, 50);
        for (const auto& w : watches) EXPECT_EQ(w->statuses, std::vector<int64_t>{1});
        EXPECT_EQ(server->Count("/lite/profile.cuid"), before + size_t(inFlight));
        EXPECT_TRUE(fetch._fetchQueue().empty());

        log.clear();
        fetch.queueServerDataForFetch(PageRequests::Make(urls[0], 10), 10, 0);
        EXPECT_FALSE(Logged("Already fetching this item!"));
        ASSERT_TRUE(RunUntil([&] { return watches[0]->statuses.size() == 2; }));
        EXPECT_EQ(server->Count("/lite/profile.cuid"), before + size_t(inFlight) + 1);
    }
}

// A reset while a failed page waits out its back-off: its second attempt still goes out, and its failure is told.
TEST_F(ServerExchangeTest, APageWaitingOutItsBackOffAtAResetIsTriedAgain) {
    Live();
    auto& fetch = VLFetchManager::sharedInstance();
    const std::string url = Page("newsfeed.cuid");
    server->SetRoute("/lite/newsfeed.cuid", {503, "", "text/plain", "", {}});
    Watch watch(url);
    fetch.queueServerDataForFetch(PageRequests::Make(url, 10), 10, 0);
    ASSERT_TRUE(RunUntil([&] {
        return server->Count("/lite/newsfeed.cuid") == 1 && fetch._fetchQueue().size() == 1 &&
               !fetch._fetchQueue()[0]->_networkOpInProgress();
    }));
    Platform::RunLoop::Main().Reset();
    ASSERT_TRUE(RunUntil([&] { return !watch.statuses.empty(); }));
    EXPECT_EQ(watch.statuses, std::vector<int64_t>{0});
    EXPECT_EQ(server->Count("/lite/newsfeed.cuid"), 2u);
}

// Posting on, three analytic posts (two in flight, the budget), a reset, then three more with resets between them:
// every post is delivered, each once.
TEST_F(ServerExchangeTest, PostsQueuedAroundResetsAreEachDeliveredOnce) {
    Live().activateVelluminSetting(9, VLValue("YES"));
    VLAsyncPostManager posts;
    posts.startPosting();
    std::vector<std::unique_ptr<Watch>> watches;
    auto post = [&](int n) {
        const std::string url = Page("analytics?n=" + std::to_string(n));
        watches.push_back(std::make_unique<Watch>(url));
        auto data = std::make_shared<VLAnalyticData>();
        data->set_url(url);
        posts.scheduleDataForPost(data);
    };
    for (int n = 0; n < 3; ++n) post(n);
    ASSERT_EQ(posts._serverDataArray().size(), 3u);
    EXPECT_TRUE(posts._serverDataArray()[0]->_networkOpInProgress());
    EXPECT_TRUE(posts._serverDataArray()[1]->_networkOpInProgress());
    EXPECT_FALSE(posts._serverDataArray()[2]->_networkOpInProgress());
    for (int n = 3; n < 6; ++n) {
        Platform::RunLoop::Main().Reset();
        post(n);
    }
    ASSERT_TRUE(RunUntil([&] { return posts._serverDataArray().empty(); }));
    RunUntil([] { return false; }, 100);
    for (const auto& w : watches) EXPECT_EQ(w->statuses, std::vector<int64_t>{1});
    EXPECT_EQ(server->Count("/lite/analytics"), 6u);
    std::vector<std::string> queries;
    for (const auto& r : server->ReceivedRequests())
        if (r.path == "/lite/analytics") queries.push_back(r.query);
    std::sort(queries.begin(), queries.end());
    EXPECT_EQ(queries, (std::vector<std::string>{"n=0", "n=1", "n=2", "n=3", "n=4", "n=5"}));
}

// A held answer holds back none asked after it: a page the server answers at once, asked a second after one it holds,
// is handed over a tenth of a second of the virtual clock after its request.
TEST_F(ServerExchangeTest, AHeldAnswerHoldsBackNoPageAskedAfterIt) {
    LiveWithFrames();
    auto& loop = Platform::RunLoop::Main();
    auto& fetch = VLFetchManager::sharedInstance();
    const std::string held = Page("profile.cuid"), quick = Page("leaderboard.cuid");
    Watch watchHeld(held);
    server->HoldAnswers("/lite/profile.cuid");
    fetch.queueServerDataForFetch(PageRequests::Make(held, 10), 10, 0);
    while (frames < 60) loop.RunOne();

    const int64_t asked = Platform::HostClock::NowTicks();
    int64_t handed = 0;
    Platform::NotificationCenter::Default().AddObserver(this, quick, nullptr, [&handed](const Platform::Notification&) {
        handed = Platform::HostClock::NowTicks();
        VLNetworkConfig::setTransfersHoldTheClock(false);
    });
    fetch.queueServerDataForFetch(PageRequests::Make(quick, 10), 10, 0);
    // The pump waits, the clock held, until the quick answer has come, as after a slow frame; frames go on from there.
    VLNetworkConfig::setTransfersHoldTheClock(true);
    while (!handed && frames < 60 + 180) loop.RunOne();
    VLNetworkConfig::setTransfersHoldTheClock(false);
    Platform::NotificationCenter::Default().RemoveObserver(this);
    ASSERT_NE(handed, 0);
    EXPECT_GE(handed - asked, Platform::HostClock::TicksPerSecond / 10);
    EXPECT_LE(handed - asked, Platform::HostClock::TicksPerSecond / 10 + Platform::HostClock::TicksPerSecond / 30);
    EXPECT_TRUE(server->Holding());
    EXPECT_TRUE(watchHeld.statuses.empty());

    server->ReleaseAnswers();
    ASSERT_TRUE(VLNetworkConfig::waitForTransfersToEnd(AnswerWallLimit));
    while (watchHeld.statuses.empty() && frames < 60 + 800) loop.RunOne();
    EXPECT_EQ(watchHeld.statuses, std::vector<int64_t>{1});
}

// A picture's answer is decoded off the main thread: while the decoder is busy the frames go on and the answer waits;
// the pump hands it over decoded once the decoder is done. One far beyond the size asked (twice "maxWidth" and
// "maxHeight") is refused from its header and cached nowhere.
TEST_F(ServerExchangeTest, APictureIsDecodedOffTheFrameAndOneFarBeyondTheSizeAskedIsRefused) {
    LiveWithFrames();
    auto& loop = Platform::RunLoop::Main();
    auto& fetch = VLFetchManager::sharedInstance();
    struct Case {
        int width, height;
        bool taken;
    };
    for (const Case c : {Case{80, 40, true}, Case{81, 40, false}, Case{80, 4000, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        log.clear();
        server->SetRoute("/lite/images/art.png", {200, Png(c.width, c.height), "image/png", "", {}});
        const std::string url = Page("images/art.png?maxWidth=40&maxHeight=20&w=" + std::to_string(c.width) + "x" + std::to_string(c.height));
        Watch watch(url);
        auto handedOver = [&] {
            return std::any_of(log.begin(), log.end(), [&](const std::string& line) {
                return line.find("finishedNetworkOpWithStatus") != std::string::npos && line.find(url) != std::string::npos;
            });
        };
        DecoderGate gate;
        fetch.queueServerDataForFetch(std::make_shared<VLImageData>(url), 400, 0);
        ASSERT_TRUE(VLNetworkConfig::waitForTransfersToEnd(AnswerWallLimit));
        // The answer has come: a second of frames goes by without it while the decoder is busy.
        const int start = frames;
        while (frames < start + 60) loop.RunOne();
        EXPECT_TRUE(watch.statuses.empty());
        EXPECT_FALSE(handedOver());

        gate.Open();
        ASSERT_TRUE(DecoderGate::Drained(AnswerWallLimit));
        while (!handedOver() && frames < start + 600) loop.RunOne();
        auto cached = std::dynamic_pointer_cast<VLImageData>(fetch.serverDataForURL(url));
        if (c.taken) {
            EXPECT_EQ(watch.statuses, std::vector<int64_t>{1});
            ASSERT_TRUE(cached && cached->_image());
            EXPECT_EQ(cached->_image()->PixelWidth, c.width);
            EXPECT_EQ(cached->_image()->PixelHeight, c.height);
        } else {
            EXPECT_TRUE(Logged("beyond the 80 x 40 taken"));
            EXPECT_TRUE(!cached || !cached->_image());
            EXPECT_EQ(fetch.statusForURL(url), 0);
        }
    }
}

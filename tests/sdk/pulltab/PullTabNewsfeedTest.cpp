// The news pull tab against the local test server serving changed newsfeeds: a row that links to the UI's
// activation, a single lite banner with its own height, time and id (fetched, and from the cache), drags and
// taps on the banner strip, where the strip lets touches through, and the social accounts' refresh hooks.
#include "sdk/data/VLDataStore.h"

#include "sdk/data/VLJson.h"

#include "tests/sdk/pulltab/PullTabLiveSupport.h"

namespace {

// A newsfeed page holding the rows (JSON objects, comma-separated).
std::string Newsfeed(const std::string& rows) {
    return R"({"meta": {"type": "uidesc", "timestamp": 1370088000},
 "data": {"title": "News", "uitype": "plaintable", "cache": "basedata", "groups": [{"items": [)" +
           rows + "]}]}}";
}

size_t Requests(SdkServer::Server& server, const std::string& path) { return server.Count(path); }

// The last request the server received for the path.
SdkServer::Received Last(SdkServer::Server& server, const std::string& path) {
    auto all = server.ReceivedRequests();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (it->path == path) return *it;
    return {};
}

}  // namespace

TEST_F(PullTabLiveTest, ANewsfeedRowLinkingToTheUisActivationIsFetchedOnceNotOnEveryArrival) {
    server->SetRoute("/lite/newsfeed.cuid",
                     {200, Newsfeed(R"({"type": "row", "text": "Sign in to race your friends", "href": "vellumin://activateui"})"),
                      "application/json", "", {}});
    Opened();
    VLPullTabContainer* tab = Tab();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(RunUntil([&] { return Shows("News") && tab->tab()._state() == VLPullTabStateBanner; }));
    RunFor(6.0);
    EXPECT_EQ(Requests(*server, "/lite/newsfeed.cuid"), 1u);
    EXPECT_EQ(tab->tab()._state(), VLPullTabStateBanner);
}

TEST_F(PullTabLiveTest, ASingleLiteBannerTakesItsHeightShowsForItsTimeThenClosesAndKeepsItsIdFetchedOrCached) {
    const std::string banner = R"({"type": "lite_banner", "image": ")" + Page("images/banner.png?liteBannerId=abc") +
                               R"(", "height": 200, "delay": 2, "href": ")" + Page("inbox.cuid") + R"("})";
    server->SetRoute("/lite/newsfeed.cuid", {200, Newsfeed(banner), "application/json", "", {}});
    // The first request carries no banner id; the next carries the one stored, and the third finds that page cached.
    for (const int run : {0, 1, 2}) {
        SCOPED_TRACE(run == 2 ? "from the cache" : "fetched");
        const bool cached = run == 2;
        Opened();
        VLPullTabContainer* tab = Tab();
        ASSERT_TRUE(tab);
        ASSERT_TRUE(RunUntil([&] { return Shows("News") && tab->tab()._state() == VLPullTabStateBanner; }));
        EXPECT_EQ(Requests(*server, "/lite/newsfeed.cuid"), run == 0 ? 1u : 2u);
        EXPECT_EQ(server->ReceivedRequests().front().query.find("lastBannerId"), std::string::npos);
        ASSERT_EQ(tab->tab()._bannerOverrides().size(), 1u);
        EXPECT_FLOAT_EQ(tab->tab()._bannerOverrides()[0].height, 100);
        EXPECT_DOUBLE_EQ(tab->tab().bannerItemDelay(), 2.0);
        RunFor(0.5);
        // Its row is 100 points high under the 32-point strip, none of it cropped.
        EXPECT_FLOAT_EQ(tab->primaryController()->tableView().RectForRow({0, 0}).Height, 100);
        EXPECT_EQ(InWindow(*tab->_portraitPullTabView()), (Rect{10, 480 - 132, 300, 272}));
        EXPECT_EQ(InWindow(*tab->primaryController()->view()), (Rect{10, 480 - 100, 300, 100}));
        EXPECT_EQ(VLDataStore::sharedInstance().lastBannerId(), std::optional<std::string>("abc"));
        if (!cached) WriteScreenshot("pulltab-lite-banner.png");
        // Two seconds after it came it closes to the tab.
        RunFor(1.7);
        EXPECT_EQ(tab->tab()._state(), VLPullTabStateTab);
        Live().deactivateVelluminPullTabWithAnimation(false);
        RunFor(0.1);
    }
}

TEST_F(PullTabLiveTest, ADragUpTheBannerOpensTheFullPageOnTheNewsfeedWhileATapOpensTheRow) {
    Opened();
    VLPullTabContainer* tab = Tab();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(RunUntil([&] { return Shows("News") && tab->tab()._state() == VLPullTabStateBanner; }));
    RunFor(5.5);  // the strip has stepped on to its second row
    ASSERT_EQ(tab->tab()._currentBannerRow(), 1);

    // A drag down the banner, toward the edge, moves nothing and opens no row.
    auto& w = Window::Top();
    auto drag = [&](uintptr_t finger, float fromY, float toY) {
        w.RouteTouch(finger, TouchPhase::Began, {160, fromY});
        for (int i = 1; i <= 4; ++i) w.RouteTouch(finger, TouchPhase::Moved, {160, fromY + (toY - fromY) * float(i) / 4});
        w.RouteTouch(finger, TouchPhase::Ended, {160, toY});
        RunFor(0.5);
    };
    drag(71, 440, 470);
    EXPECT_EQ(tab->tab()._state(), VLPullTabStateBanner);
    EXPECT_EQ(tab->urlHistoryCount(), 1u);

    // Up it raises the full page with the newsfeed from its first row; no row was opened.
    drag(72, 458, 430);
    EXPECT_EQ(tab->tab()._state(), VLPullTabStateFull);
    EXPECT_TRUE(Shows("News"));
    EXPECT_EQ(tab->urlHistoryCount(), 1u);
    EXPECT_EQ(InWindow(*tab->_portraitPullTabView()), (Rect{10, 208, 300, 272}));
    EXPECT_EQ(InWindow(*tab->primaryController()->view()), (Rect{10, 240, 300, 240}));
    EXPECT_FLOAT_EQ(tab->primaryController()->tableView().ContentOffset().Y, 0);
    RunFor(6.0);  // the strip no longer steps
    EXPECT_FLOAT_EQ(tab->primaryController()->tableView().ContentOffset().Y, 0);
    WriteScreenshot("pulltab-dragged-open.png");

    // A tap on its second row follows that row's link.
    Tap(160, 240 + 44 + 22);
    ASSERT_TRUE(RunUntil([&] { return Shows("Racing tips"); }));
}

TEST_F(PullTabLiveTest, TheClearStripBesideTheTabLetsTouchesThroughToTheGame) {
    Opened();
    VLPullTabContainer* tab = Tab();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(RunUntil([&] { return Shows("News") && tab->tab()._state() == VLPullTabStateBanner; }));
    RunFor(0.25);
    // The strip stands at 404: its tab is 100 points wide in the middle and the status dot beside it. Beside
    // them the game under the strip gets the touch: nothing in the SDK moves.
    EXPECT_FALSE(Taken(40, 404 + 16));
    EXPECT_FALSE(Taken(290, 404 + 4));
    Tap(40, 404 + 16);
    RunFor(0.5);
    EXPECT_EQ(tab->tab()._state(), VLPullTabStateBanner);
    EXPECT_TRUE(Taken(222, 404 + 16));
    EXPECT_TRUE(Taken(40, 404 + 32 + 20));  // the banner row
    // The tab takes it (and acts on it at once).
    EXPECT_TRUE(Taken(160, 404 + 16));
    EXPECT_EQ(tab->tab()._state(), VLPullTabStateTab);
}

TEST_F(PullTabLiveTest, TheSocialAccountsRefreshHooksFetchThePageAgainInItsPlaceAndTheStripsPagesArePrefetched) {
    Opened();
    VLPullTabContainer* tab = Tab();
    ASSERT_TRUE(tab);
    // The hooks are reached through the two social delegates the pull tab adopts.
    VLLegacyTwitterDelegate& twitter = *tab;
    VLLegacyFacebookDelegate& facebook = *tab;
    // Without a page shown the refresh does nothing.
    twitter.twitterSessionRequiredPageRefresh();
    facebook.facebookSessionRequiredPageRefreshWithUrl(Page("inbox.cuid"));
    ASSERT_TRUE(RunUntil([&] { return Shows("News") && tab->tab()._state() == VLPullTabStateBanner; }));
    EXPECT_EQ(Requests(*server, "/lite/inbox.cuid"), 0u);
    ASSERT_EQ(Requests(*server, "/lite/newsfeed.cuid"), 1u);
    const size_t received = server->ReceivedRequests().size();
    const std::string feed = tab->lastUrlHistoryItem()->_url();

    // The Twitter client's other callbacks change nothing: no request, the same page.
    twitter.twitterAuthoriseTokenWithVerifier("1234");
    twitter.twitterRequestPin();
    twitter.twitterRequestTokenDidSucceed("token");
    twitter.twitterRequestTokenDidFail("refused");
    twitter.twitterAuthorizeTokenDidSucceed("token");
    twitter.twitterAuthorizeTokenDidFail("refused");
    EXPECT_EQ(server->ReceivedRequests().size(), received);
    EXPECT_EQ(tab->urlHistoryCount(), 1u);
    EXPECT_TRUE(Shows("News"));

    // The shown page is fetched anew in its place, as from the tab.
    twitter.twitterSessionRequiredPageRefresh();
    ASSERT_TRUE(RunUntil([&] { return Requests(*server, "/lite/newsfeed.cuid") == 2 && Shows("News"); }));
    EXPECT_EQ(Last(*server, "/lite/newsfeed.cuid").headers["x-vellumin-uiview"], "vellumin-tab");
    EXPECT_EQ(tab->urlHistoryCount(), 1u);
    EXPECT_EQ(tab->lastUrlHistoryItem()->_url(), feed);

    // A given page replaces the shown one.
    facebook.facebookSessionRequiredPageRefreshWithUrl(Page("inbox.cuid"));
    ASSERT_TRUE(RunUntil([&] { return Shows("Inbox"); }));
    EXPECT_EQ(Last(*server, "/lite/inbox.cuid").headers.count("x-vellumin-uiview"), 0u);
    EXPECT_EQ(tab->urlHistoryCount(), 1u);

    // A login page is fetched and shown in place of the current one.
    for (const bool twitterLogin : {true, false}) {
        const std::string page = twitterLogin ? "race_tips.cuid" : "profile.cuid";
        SCOPED_TRACE(page);
        if (twitterLogin)
            twitter.twitterUserLogin(Page(page));
        else
            facebook.facebookUserLogin(Page(page));
        ASSERT_TRUE(RunUntil([&] { return !tab->incomingController() && tab->lastUrlHistoryItem()->_url() == Page(page); }));
        EXPECT_EQ(Requests(*server, "/lite/" + page), 1u);
        EXPECT_EQ(tab->urlHistoryCount(), 1u);
    }

    // The strip's one tab links to the newsfeed: its page without parameters is fetched ahead.
    tab->prefetchUrls();
    ASSERT_TRUE(RunUntil([&] { return Requests(*server, "/lite/newsfeed.cuid") == 3; }));
    EXPECT_EQ(Last(*server, "/lite/newsfeed.cuid").query, "");
}

TEST_F(PullTabLiveTest, ALinkedPageOpensUnderTheThemesBackBarWhoseButtonGoesBackToTheStrip) {
    Opened();
    VLPullTabContainer* tab = Tab();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(RunUntil([&] { return Shows("News") && tab->tab()._state() == VLPullTabStateBanner; }));
    RunFor(0.25);
    Tap(160, 458);
    ASSERT_TRUE(RunUntil([&] { return Shows("Inbox"); }));
    RunFor(0.5);
    // Under the group's header the first row is the back bar, drawn with the theme's skin.
    auto* bar = dynamic_cast<VLSkinnedTableViewCell*>(tab->primaryController()->tableView().CellForRow({0, 0}));
    ASSERT_TRUE(bar && bar->skinnedView());
    EXPECT_EQ(bar->skinnedView()->_skinDescription(), VLTheming::sharedInstance().getSkinDescription("back_bar", false));
    EXPECT_FLOAT_EQ(tab->primaryController()->tableView().RectForRow({0, 0}).Height, 44);
    WriteScreenshot("pulltab-back-bar.png");
    // Its button, 8 points in, takes the page back to the newsfeed and the pull tab back to its strip.
    Tap(10 + 8 + 30, 240 + 28 + 22);
    ASSERT_TRUE(RunUntil([&] { return Shows("News"); }));
    RunFor(0.6);
    EXPECT_EQ(tab->urlHistoryCount(), 1u);
    EXPECT_EQ(tab->tab()._state(), VLPullTabStateBanner);
}

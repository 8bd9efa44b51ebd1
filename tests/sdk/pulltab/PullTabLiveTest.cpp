// The news pull tab opened by the session on the bottom edge, with the sample theme, against the local test
// server serving the sample pages; each state's picture goes into the test's build folder and the views' frames
// on the window are checked here.
#include "tests/sdk/pulltab/PullTabLiveSupport.h"

TEST_F(PullTabLiveTest, TheNewsTabShowsItsBannerStripClosesToTheTabOpensALinkInTheFullPageFollowsAnotherAndCloses) {
    VLPrivateSession& session = Opened();
    VLPullTabContainer* tab = Tab();
    ASSERT_TRUE(tab);
    auto* portrait = tab->_portraitPullTabView();
    ASSERT_TRUE(portrait);
    EXPECT_TRUE(tab->_landscapePullTabView()->IsHidden());
    EXPECT_FALSE(portrait->IsHidden());
    EXPECT_EQ(tab->view()->Frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(tab->tab()._state(), VLPullTabStateHidden);  // until its first page is there

    // It opens on the newsfeed in the banner strip: one 44-point row under the 32-point tab strip.
    ASSERT_TRUE(RunUntil([&] { return Shows("News") && tab->tab()._state() == VLPullTabStateBanner; }));
    RunFor(0.2);
    EXPECT_EQ(tab->urlHistoryCount(), 1u);
    const std::string feed = tab->lastUrlHistoryItem()->_url();
    EXPECT_EQ(feed.rfind(Page("newsfeed.cuid?"), 0), 0u) << feed;
    EXPECT_EQ(feed.find("inTabbedView"), std::string::npos);
    EXPECT_NE(feed.find("maxWidth=600"), std::string::npos);
    EXPECT_EQ(InWindow(*portrait), (Rect{10, 404, 300, 272}));
    EXPECT_EQ(InWindow(*tab->primaryController()->view()), (Rect{10, 436, 300, 44}));
    EXPECT_FALSE(Taken(160, 380));  // the game keeps the rest of the screen
    EXPECT_TRUE(Taken(40, 460));
    WriteScreenshot("pulltab-1-banner.png");

    // The strip steps through the newsfeed's two rows every five seconds and wraps.
    EXPECT_EQ(tab->tab()._currentBannerRow(), 0);
    RunFor(5.0);
    EXPECT_EQ(tab->tab()._currentBannerRow(), 1);
    RunFor(0.5);
    EXPECT_FLOAT_EQ(tab->primaryController()->tableView().ContentOffset().Y, 44);
    WriteScreenshot("pulltab-2-banner-next.png");
    RunFor(4.6);
    EXPECT_EQ(tab->tab()._currentBannerRow(), 0);
    RunFor(0.5);
    EXPECT_FLOAT_EQ(tab->primaryController()->tableView().ContentOffset().Y, 0);

    // The tab closes the strip: only the tab strip peeks 32 points above the bottom edge.
    Tap(160, 404 + 16);
    EXPECT_EQ(tab->tab()._state(), VLPullTabStateTab);
    RunFor(0.2);
    EXPECT_EQ(InWindow(*portrait), (Rect{10, 448, 300, 272}));
    EXPECT_FALSE(Taken(40, 420));
    EXPECT_FALSE(Taken(40, 460));  // the strip is clear beside its tab
    EXPECT_FALSE(OfflineDot(448));
    WriteScreenshot("pulltab-3-tab.png");

    // Again: the strip comes back on the tab's page, from its first row.
    Tap(160, 448 + 16);
    EXPECT_EQ(tab->tab()._state(), VLPullTabStateBanner);
    ASSERT_TRUE(RunUntil([&] { return Shows("News"); }));
    RunFor(0.2);
    EXPECT_EQ(tab->urlHistoryCount(), 1u);
    EXPECT_EQ(tab->tab()._currentBannerRow(), 0);
    EXPECT_EQ(InWindow(*portrait), (Rect{10, 404, 300, 272}));

    // A tap on the banner follows its link: the pull tab rises to the full page and the inbox slides in.
    Tap(160, 458);
    ASSERT_TRUE(RunUntil([&] { return Shows("Inbox"); }));
    RunFor(0.5);
    EXPECT_EQ(tab->tab()._state(), VLPullTabStateFull);
    EXPECT_EQ(tab->urlHistoryCount(), 2u);
    EXPECT_EQ(tab->lastUrlHistoryItem()->_url(), Page("inbox.cuid?inTabbedView=1"));
    EXPECT_EQ(InWindow(*portrait), (Rect{10, 208, 300, 272}));
    EXPECT_EQ(InWindow(*tab->primaryController()->view()), (Rect{10, 240, 300, 240}));
    EXPECT_FALSE(Taken(160, 100));
    WriteScreenshot("pulltab-4-full.png");

    // A link in the full page navigates inside it (its first row, under the header and the page's back bar).
    Tap(160, 240 + 28 + 44 + 22);
    ASSERT_TRUE(RunUntil([&] { return Shows("Racing tips"); }));
    RunFor(0.5);
    EXPECT_EQ(tab->urlHistoryCount(), 3u);
    EXPECT_EQ(tab->lastUrlHistoryItem()->_url(), Page("race_tips.cuid?inTabbedView=1"));
    EXPECT_EQ(InWindow(*tab->primaryController()->view()), (Rect{10, 240, 300, 240}));
    WriteScreenshot("pulltab-5-link.png");

    // Turned to landscape, the landscape view takes the page on the turned overlay, risen by the content height
    // (landscape's full-page offset on the bottom edge); turned back, the portrait one takes it again.
    session.willRotateToInterfaceOrientation(3, 0.3);
    session.didRotateFromInterfaceOrientation(1);
    RunFor(0.25);
    auto* landscape = tab->_landscapePullTabView();
    EXPECT_FALSE(landscape->IsHidden());
    EXPECT_TRUE(portrait->IsHidden());
    EXPECT_EQ(tab->view()->Bounds(), (Rect{0, 0, 480, 320}));
    EXPECT_EQ(landscape->Frame(), (Rect{90, 320 - 240, 300, 272}));
    EXPECT_EQ(tab->primaryController()->view()->Superview(), landscape);
    WriteScreenshot("pulltab-5b-landscape.png");
    session.willRotateToInterfaceOrientation(1, 0.3);
    session.didRotateFromInterfaceOrientation(3);
    RunFor(0.25);
    EXPECT_EQ(tab->primaryController()->view()->Superview(), portrait);
    EXPECT_EQ(InWindow(*portrait), (Rect{10, 208, 300, 272}));
    EXPECT_EQ(InWindow(*tab->primaryController()->view()), (Rect{10, 240, 300, 240}));

    // The tab closes the full page back to the strip alone.
    Tap(160, 208 + 16);
    RunFor(0.6);
    EXPECT_EQ(tab->tab()._state(), VLPullTabStateTab);
    EXPECT_EQ(InWindow(*portrait), (Rect{10, 448, 300, 272}));
    EXPECT_FALSE(Taken(160, 300));
    WriteScreenshot("pulltab-6-closed.png");

    // Deactivated, it slides away and leaves the window; the session lets it go.
    session.deactivateVelluminPullTabWithAnimation(true);
    RunFor(0.3);
    EXPECT_TRUE(Window::Top().Subviews().empty());
    EXPECT_FALSE(session.pullTabController());
}

TEST_F(PullTabLiveTest, WithTheServerDownTheTabShowsItselfOfflineAndBlocksNothing) {
    ServerDown();
    // Held back, the news tab comes up closed: the tab strip with its red offline dot.
    Opened(true);
    VLPullTabContainer* tab = Tab();
    ASSERT_TRUE(tab);
    RunFor(0.2);
    EXPECT_EQ(tab->tab()._state(), VLPullTabStateTab);
    EXPECT_EQ(InWindow(*tab->_portraitPullTabView()), (Rect{10, 448, 300, 272}));
    EXPECT_TRUE(OfflineDot(448));
    WriteScreenshot("pulltab-offline.png");
    for (float y : {50.0f, 240.0f, 440.0f}) EXPECT_FALSE(Taken(160, y)) << y;

    // Opened, it finds no page and takes itself away rather than standing over the game.
    Tap(160, 464);
    ASSERT_TRUE(RunUntil([&] { return Window::Top().Subviews().empty(); }));
    EXPECT_FALSE(Taken(160, 464));
}

TEST_F(PullTabLiveTest, OpenedWithTheServerDownItNeverStandsOverTheGame) {
    ServerDown();
    Opened();
    RunFor(3.0);
    for (float y : {50.0f, 240.0f, 420.0f, 470.0f}) EXPECT_FALSE(Taken(160, y)) << y;
}

TEST_F(PullTabLiveTest, TapsAndDragsOnTheWindowMoveThePullTabOnlyWhenTheyStartOnItsTab) {
    Opened();
    VLPullTabContainer* tab = Tab();
    ASSERT_TRUE(tab);
    ASSERT_TRUE(RunUntil([&] { return Shows("News") && tab->tab()._state() == VLPullTabStateBanner; }));
    RunFor(0.25);

    // Where the tab strip stands in each state, and a touch that starts at one point and ends at another.
    auto stripTop = [](int state) { return state == VLPullTabStateTab ? 448.0f : state == VLPullTabStateBanner ? 404.0f : 208.0f; };
    struct Step {
        const char* what;
        float fromX, fromDy, toX, toDy;  // y relative to the strip's top (fromDy) or absolute (toDy < 0: the same)
        int state;                       // after the step
    };
    const Step steps[] = {
        {"tap on the tab closes the strip", 160, 16, 160, -1, VLPullTabStateTab},
        {"tap on the strip beside the tab", 40, 16, 40, -1, VLPullTabStateTab},
        {"drag from the tab away opens it (tabs act on touch-down)", 160, 16, 300, -1, VLPullTabStateBanner},
        {"drag from the game across the tab", 160, -300, 160, 420, VLPullTabStateBanner},
        {"tap on the game", 160, -200, 160, -1, VLPullTabStateBanner},
        {"drag up from the tab closes it again", 150, 16, 150, 100, VLPullTabStateTab},
    };
    uintptr_t finger = 50;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const float from = stripTop(tab->tab()._state()) + s.fromDy;
        const float to = s.toDy < 0 ? from : s.toDy;
        auto& w = Window::Top();
        ++finger;
        w.RouteTouch(finger, TouchPhase::Began, {s.fromX, from});
        for (int i = 1; i <= 4; ++i)
            w.RouteTouch(finger, TouchPhase::Moved, {s.fromX + (s.toX - s.fromX) * float(i) / 4, from + (to - from) * float(i) / 4});
        w.RouteTouch(finger, TouchPhase::Ended, {s.toX, to});
        RunFor(0.5);
        EXPECT_EQ(tab->tab()._state(), s.state);
        EXPECT_EQ(InWindow(*tab->_portraitPullTabView()).Y, stripTop(s.state));
    }
}

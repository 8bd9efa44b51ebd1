// The news pull tab opened by the session on the bottom edge, with the sample theme, against the local test
// server serving the sample pages; each state's picture goes into the test's build folder and the views' frames
// on the window are checked here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "platform/ui/Animation.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/pulltab/VLPullTabContainer.h"
#include "sdk/pulltab/VLPullTabFactory.h"
#include "sdk/views/VLToolkitWindow.h"
#include "tests/sdk/network/ServerFixture.h"

using Platform::UI::Rect;
using Platform::UI::TouchPhase;
using Platform::UI::Window;

namespace {

void Tap(float x, float y) {
    static uintptr_t finger = 1;
    ++finger;
    Window::Top().RouteTouch(finger, TouchPhase::Began, {x, y});
    Window::Top().RouteTouch(finger, TouchPhase::Ended, {x, y});
}

// Whether a touch at the point is taken by the SDK (false: it goes on to the game).
bool Taken(float x, float y) {
    static uintptr_t finger = 1000;
    ++finger;
    const bool began = Window::Top().RouteTouch(finger, TouchPhase::Began, {x, y});
    Window::Top().RouteTouch(finger, TouchPhase::Cancelled, {x, y});
    return began;
}

std::vector<uint8_t> Render(int& width, int& height) { return Platform::UI::Compositor::RenderRgba(2, width, height); }

void WriteScreenshot(const std::string& name) {
    int width = 0, height = 0;
    auto rgba = Render(width, height);
    auto png = Platform::UI::Image::FromRgba(width, height, rgba.data(), 2)->PngData();
    std::ofstream(std::string(ZELL_PULLTAB_OUTPUT_DIR) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), png.size());
}

// A view's rectangle in the window's points, as drawn (animations finished).
Rect InWindow(const Platform::UI::View& v) { return v.ConvertRectToView(v.Bounds(), nullptr); }

}  // namespace

class PullTabLiveTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        Platform::UI::Animation::Reset();
        Window::ResetTop();
        VLViewServices::set(nullptr);
        auto& s = VLSessionServices::current();
        s.windows = [] { return std::vector<VLWindow*>{&VLToolkitWindow::top()}; };
        s.makePullTab = nullptr;
        VLInstallPullTab();
    }
    void TearDown() override {
        if (HasFailure())
            for (size_t i = log.size() > 60 ? log.size() - 60 : 0; i < log.size(); ++i) std::fprintf(stderr, "%s\n", log[i].c_str());
        if (auto* s = VLPrivateSession::sharedInstance()) s->deactivateVelluminPullTabWithAnimation(false);
        RunFor(0.1);
        ReleaseSingletons();
        Window::ResetTop();
        Platform::UI::Animation::Reset();
        ServerTest::TearDown();
    }
    // Runs the main loop on the virtual clock, drawing the window every quarter second as the host would.
    void RunFor(double seconds) {
        auto& loop = Platform::RunLoop::Main();
        for (double left = seconds; left > 1e-9; left -= 0.25) {
            bool done = false;
            loop.PerformAfter(int64_t(std::min(left, 0.25) * 1e7), [&] { done = true; });
            while (!done && loop.RunOne()) {
            }
            Draw();
        }
    }
    static void Draw() {
        int width = 0, height = 0;
        Platform::UI::Compositor::RenderRgba(1, width, height);
    }
    // Runs the main loop until the condition holds, at most ten seconds of the virtual clock.
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 40 && !done(); ++i) RunFor(0.25);
        return done();
    }
    // The pull tab the session holds.
    VLPullTabContainer* Tab() {
        auto* s = VLPrivateSession::sharedInstance();
        return s ? VLPullTabContainerOf(s->pullTabController()) : nullptr;
    }
    // The page shown has arrived with its rows and no page is still coming in.
    bool Shows(const std::string& title) {
        auto* tab = Tab();
        if (!tab || tab->incomingController() || !tab->primaryController()) return false;
        auto* page = tab->primaryController();
        return page->title() == title && page->tableView().NumberOfRowsInSection(0) > 0;
    }
    // The news tab on the bottom edge; it opens to its banner strip unless the news tab is still held back.
    VLPrivateSession& Opened(bool heldBack = false) {
        VLPrivateSession& s = Live();
        s.setCurrentDeviceOrientation(1);
        if (heldBack) s.set_newstabActivationDelay(3600);
        s.activateVelluminPullTabOn("news", 0, false);
        return s;
    }
    // Nothing answers at the server's address, and the network is reported down.
    static void ServerDown() {
        VLServerConfig::setServer("127.0.0.1", 1);
        VLReachability::setStatus(0);
    }
    // Whether the status dot of the tab strip standing at y is drawn red (offline) rather than green.
    static bool OfflineDot(float stripY) {
        int width = 0, height = 0;
        auto rgba = Render(width, height);
        const size_t at = (size_t((stripY + 16) * 2) * size_t(width) + size_t((10 + 212) * 2)) * 4;
        if (at + 3 >= rgba.size()) return false;
        return int(rgba[at]) > int(rgba[at + 1]) + 60;
    }
};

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
    EXPECT_TRUE(Taken(40, 460));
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

// The phone's full edition opened by the session from a launch URL, against the local test server serving this
// folder's pages, with the global navigation's own theme; each step's picture goes into the build's
// sdkglobalnav folder and its view frames are checked here.
#include <gtest/gtest.h>

#include <fstream>

#include "sdk/data/VLJson.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/Image.h"
#include "platform/ui/Window.h"
#include "sdk/globalnav/VLGlobalNavController.h"
#include "sdk/globalnav/VLRootControllerFactory.h"
#include "sdk/protocol/VLUIDescription.h"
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

void WriteScreenshot(const std::string& name) {
    int width = 0, height = 0;
    auto rgba = Platform::UI::Compositor::RenderRgba(2, width, height);
    auto png = Platform::UI::Image::FromRgba(width, height, rgba.data(), 2)->PngData();
    std::ofstream(std::string(ZELL_SCREENSHOT_DIR) + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
}

// The frame of a view in the window's points.
Rect InWindow(const Platform::UI::View& v) { return v.ConvertRectToView(v.Bounds(), nullptr); }

}  // namespace

class GlobalNavLiveTest : public ServerTest {
protected:
    void SetUp() override {
        fixtures = ZELL_GLOBALNAV_SERVER_DIR;
        ServerTest::SetUp();
        Platform::Folders::SetBundle(ZELL_GLOBALNAV_DIR);
        Platform::UI::Animation::Reset();
        Window::ResetTop();
        auto& s = VLSessionServices::current();
        s.makeRootController = nullptr;
        s.windows = nullptr;
        VLInstallRootControllerFactory();
        VLToolkitWindow::install();
        Live().setCurrentDeviceOrientation(1);
    }
    void TearDown() override {
        // A failure shows the SDK's last log lines.
        if (HasFailure())
            for (size_t i = log.size() > 60 ? log.size() - 60 : 0; i < log.size(); ++i) std::fprintf(stderr, "%s\n", log[i].c_str());
        if (auto* s = VLPrivateSession::sharedInstance(); s && s->isVelluminUIActive()) s->deactivateVelluminUISecondStage();
        RunFor(0.1);
        Window::ResetTop();
        Platform::UI::Animation::Reset();
        ServerTest::TearDown();
    }
    void RunFor(double seconds) {
        auto& loop = Platform::RunLoop::Main();
        bool done = false;
        loop.PerformAfter(int64_t(seconds * 1e7), [&] { done = true; });
        while (!done && loop.RunOne()) {
        }
    }
    // Runs the main loop until the condition holds, at most ten seconds of the virtual clock.
    bool RunUntil(const std::function<bool()>& done) {
        auto& loop = Platform::RunLoop::Main();
        int64_t deadline = Platform::HostClock::NowTicks() + 100'000'000;
        while (!done() && Platform::HostClock::NowTicks() < deadline && loop.RunOne()) {
        }
        return done();
    }
    VLGlobalNavController* Nav() { return VLGlobalNavControllerOf(Session().rootViewController()); }
    // The page shown has arrived with its rows and no page is still coming in.
    bool Shows(const std::string& title) {
        auto* nav = Nav();
        if (!nav || nav->_incomingViewController() || !nav->_primaryViewController()) return false;
        auto* page = nav->_primaryViewController();
        // A page shown from the cache fills its rows at the next layout pass, as drawing would.
        page->tableView().LayoutIfNeeded();
        return page->title() == title && page->tableView().NumberOfRowsInSection(0) > 0;
    }
    void ExpectStackTop(const std::string& page) {
        auto* nav = Nav();
        ASSERT_TRUE(nav && nav->lastUrlHistoryItem());
        EXPECT_EQ(nav->lastUrlHistoryItem()->_url(), Page(page));
        EXPECT_EQ(nav->currentDisplayedUiDescription()->_url(), Page(page));
    }
    void ExpectPortraitLayout() {
        auto* nav = Nav();
        EXPECT_EQ(InWindow(*nav->_primaryViewController()->view()), (Rect{0, 0, 320, 320}));
        EXPECT_EQ(InWindow(*nav->_portraitNavBarView()), (Rect{0, 320, 320, 160}));
        EXPECT_FALSE(nav->_portraitNavBarView()->IsHidden());
        EXPECT_TRUE(nav->_landscapeNavBarView()->IsHidden());
    }
};

TEST_F(GlobalNavLiveTest, ALaunchUrlOpensTheFullEditionWhichSwitchesTabsPushesAndPopsPagesAndShowsAPushNotice) {
    auto& session = Session();
    ASSERT_TRUE(session.applicationHandleOpenURL(std::string("vellumin://specific_challenge.cuid?challengeID=7")));
    session.activateVelluminUIFromPendingUrl();
    ASSERT_TRUE(session.isVelluminUIActive());
    auto* nav = Nav();
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->view()->Superview(), &Window::Top());

    // The first start of the day comes up in the basic UI on the splash page; the launch page waits for sign-in.
    ASSERT_TRUE(RunUntil([&] { return Shows("Welcome"); }));
    EXPECT_FALSE(nav->_uiHasBeenActivated());
    EXPECT_EQ(nav->_launchUrlStringMainNav(), Page("specific_challenge.cuid?challengeID=7"));
    ExpectStackTop("splash.cuid");
    ExpectPortraitLayout();
    WriteScreenshot("globalnav-1-splash.png");

    // "Sign in" (a "vellumin://activateui" row) brings up the full UI on the launch page, the bars labelled from
    // the navigation's own page.
    Tap(160, 44 + 22);
    ASSERT_TRUE(RunUntil([&] { return Shows("Challenge") && nav->_currentUIDescription()->dataAvailable(); }));
    EXPECT_TRUE(nav->_uiHasBeenActivated());
    EXPECT_FALSE(nav->_launchUrlStringMainNav());
    ExpectStackTop("specific_challenge.cuid?challengeID=7");
    EXPECT_EQ(nav->_portraitNavBarView()->depressedButton(), "challengestab");
    EXPECT_EQ(nav->_portraitNavBarView()->_uiElement().value("profilelabel", ""), "Profile");
    EXPECT_EQ(nav->_portraitNavBarView()->disabledItem(), "backbutton");
    ExpectPortraitLayout();
    WriteScreenshot("globalnav-2-launch-page.png");

    // The profile tab: the history starts again with the tab's page, which slides up from below.
    Tap(54, 320 + 30);
    EXPECT_TRUE(nav->_backgroundThreadRunning());
    EXPECT_EQ(nav->urlHistoryCount(), 0u);
    RunFor(0.05);
    ASSERT_TRUE(nav->_incomingViewController());
    EXPECT_GT(nav->_incomingViewController()->view()->PresentationCenter().Y, 160.0f);  // still on its way up
    ASSERT_TRUE(RunUntil([&] { return Shows("Profile"); }));
    ExpectStackTop("profile.cuid");
    EXPECT_EQ(nav->urlHistoryCount(), 1u);
    EXPECT_EQ(nav->_selectedTabId(), "profiletab");
    ExpectPortraitLayout();
    WriteScreenshot("globalnav-3-profile-tab.png");

    // Two rows deeper, then back one.
    Tap(160, 44 + 22);
    ASSERT_TRUE(RunUntil([&] { return Shows("Friends"); }));
    Tap(160, 88 + 22);
    ASSERT_TRUE(RunUntil([&] { return Shows("Ann"); }));
    EXPECT_EQ(nav->urlHistoryCount(), 3u);
    EXPECT_EQ(nav->_portraitNavBarView()->disabledItem(), "");
    ExpectPortraitLayout();
    WriteScreenshot("globalnav-4-pushed.png");
    Tap(54, 320 + 125);
    ASSERT_TRUE(nav->_incomingViewController());
    EXPECT_EQ(nav->_incomingViewController()->view()->Superview()->Subviews().front().get(), nav->_incomingViewController()->view().get());
    RunFor(0.1);
    ASSERT_TRUE(nav->_primaryViewController());
    ASSERT_TRUE(RunUntil([&] { return Shows("Friends"); }));
    ExpectStackTop("friends.cuid");
    EXPECT_EQ(nav->urlHistoryCount(), 2u);
    ExpectPortraitLayout();
    WriteScreenshot("globalnav-5-popped.png");

    // A push notice while the UI is open: "OK" opens its page on the challenges tab, sliding up.
    session.applicationDidReceiveRemoteNotification(std::string("challenges.cuid"), std::string("Ben has challenged you"));
    auto* notice = nav->_modalViewController();
    ASSERT_TRUE(notice);
    EXPECT_EQ(nav->_pendingUrlString(), Page("challenges.cuid"));
    RunFor(0.5);
    Rect box = InWindow(*notice->_skinnedView());
    EXPECT_EQ(box.Width, 280);
    EXPECT_EQ(box.X, 20);
    WriteScreenshot("globalnav-6-push-notice.png");
    Tap(box.X + 20 + 55, box.Y + 220 + 22);  // "OK"
    ASSERT_TRUE(RunUntil([&] { return Shows("Challenges"); }));
    EXPECT_FALSE(nav->_modalViewController());
    EXPECT_FALSE(nav->_pendingUrlString());
    ExpectStackTop("challenges.cuid");
    EXPECT_EQ(nav->urlHistoryCount(), 3u);
    EXPECT_EQ(nav->_portraitNavBarView()->depressedButton(), "challengestab");
    ExpectPortraitLayout();
    WriteScreenshot("globalnav-7-notice-page.png");

    // "Close" leaves the full edition: the session lets the controller go.
    Tap(266, 320 + 125);
    EXPECT_FALSE(session.isVelluminUIActive());
    RunFor(0.05);
    EXPECT_TRUE(Window::Top().Subviews().empty());
}

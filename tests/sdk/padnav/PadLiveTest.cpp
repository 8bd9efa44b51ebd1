// The tablet's full edition opened by the session from a launch URL: the basic bar on the splash page, sign-in to
// the full bar on the launch page, a tab switch, a page pushed and popped, the popover closed by a tap beside it,
// a push notice answered, and the close button. Each step's picture goes to the screenshots folder; the frames of
// the views are checked here.
#include <gtest/gtest.h>

#include "sdk/data/VLJson.h"

#include "sdk/globalnav/VLRootControllerFactory.h"
#include "sdk/padnav/VLPadRootController.h"
#include "sdk/views/VLToolkitWindow.h"
#include "tests/sdk/padnav/PadTestSupport.h"
#include "tests/sdk/support/Restore.h"

using Platform::UI::Rect;
using Platform::UI::Window;

namespace {
Rect InWindow(const Platform::UI::View& v) { return v.ConvertRectToView(v.Bounds(), nullptr); }
}  // namespace

class PadLiveTest : public PadFixture {
protected:
    void SetUp() override {
        SetUpPad();
        auto& s = VLSessionServices::current();
        s.makeRootController = nullptr;
        s.windows = nullptr;
        VLInstallRootControllerFactory();
        VLInstallPadNav();
        VLToolkitWindow::install();
        Live().setCurrentDeviceOrientation(1);
    }
    void TearDown() override {
        if (auto* s = VLPrivateSession::sharedInstance(); s && s->isVelluminUIActive()) s->deactivateVelluminUISecondStage();
        RunFor(0.1);
        TearDownPad();
    }
    VLPadTabController* Pad() {
        auto* root = dynamic_cast<VLPadRootController*>(Session().rootViewController());
        return root ? &root->controller() : nullptr;
    }
    // One popover, arrow at the middle of the tab whose top is at y, pointing 5 points inside the tab's right edge.
    void ExpectPopoverAtTab(VLPadTabController& pad, float tabTop) {
        ASSERT_EQ(pad._popoverInfoStack().size(), 1u);
        auto& popover = TopPopover(pad);
        EXPECT_EQ(popover.ArrowTip().Y, tabTop + 32);
        EXPECT_EQ(popover.PopoverView()->Frame().X, 4 + 72 - 5);
        EXPECT_EQ(popover.PopoverView()->Frame().Width, PadBoxWidth);
        EXPECT_EQ(InWindow(*popover.ContentView()).Width, 320);
        EXPECT_EQ(popover.ContentView()->Frame().Height, popover.ContentSize().Height);
        EXPECT_EQ(pad.view()->Frame(), (Rect{0, 0, 768, 1024}));  // the big button covers the screen
        EXPECT_EQ(InWindow(*pad._bigButton()), (Rect{0, 0, 768, 1024}));
        EXPECT_EQ(InWindow(*pad._leftBarView()), (Rect{0, 0, 80, 1024}));
    }
    void ExpectBarOnly(VLPadTabController& pad) {
        EXPECT_TRUE(pad._popoverInfoStack().empty());
        EXPECT_EQ(pad.view()->Frame(), (Rect{0, 0, 80, 1024}));  // the game keeps the rest of the screen
        EXPECT_EQ(InWindow(*pad._leftBarView()), (Rect{0, 0, 80, 1024}));
    }
};

TEST_F(PadLiveTest, ALaunchUrlOpensTheFullEditionWhichSwitchesTabsPushesAndPopsPagesAndShowsAPushNotice) {
    auto& session = Session();
    std::vector<bool> reports;
    Restore hooks(VLPadTabController::session());
    VLPadTabController::session().tellClientiPadPopoversActivated = [&](bool on) {
        reports.push_back(on);
        hooks.saved().tellClientiPadPopoversActivated(on);
    };
    ASSERT_TRUE(session.applicationHandleOpenURL(std::string("vellumin://specific_challenge.cuid?challengeID=7")));
    session.activateVelluminUIFromPendingUrl();
    ASSERT_TRUE(session.isVelluminUIActive());
    auto* pad = Pad();
    ASSERT_TRUE(pad);
    EXPECT_EQ(pad->view()->Superview(), &Window::Top());

    // The first start of the day comes up in the basic UI on the splash page; the launch page waits for sign-in.
    ASSERT_TRUE(RunUntil([&] { return TopPage(*pad) == Page("splash.cuid"); }));
    RunFor(0.5);
    EXPECT_FALSE(pad->_uiHasBeenActivated());
    EXPECT_EQ(pad->_launchUrlStringMainNav(), Page("specific_challenge.cuid?challengeID=7"));
    ExpectPopoverAtTab(*pad, 40);
    EXPECT_EQ(pad->_leftBarView()->depressedButton(), std::optional<std::string>("splashtab"));
    EXPECT_EQ(reports, (std::vector<bool>{true}));
    WriteScreenshot("pad-1-splash.png");

    // "Sign in" brings up the full bar on the launch page, on the challenges tab, labelled from the bar's page.
    TapRow(TopPopover(*pad), 1);
    ASSERT_TRUE(RunUntil([&] {
        return TopPage(*pad) == Page("specific_challenge.cuid?challengeID=7") && pad->_currentUIDescription()->dataAvailable();
    }));
    RunFor(0.5);
    EXPECT_TRUE(pad->_uiHasBeenActivated());
    EXPECT_FALSE(pad->_launchUrlStringMainNav());
    EXPECT_FALSE(pad->_outgoingBarView());  // the basic bar has slid out
    EXPECT_EQ(pad->_leftBarView()->_uiElement().value("profiletab_label", ""), "Profile");
    EXPECT_EQ(pad->_leftBarView()->depressedButton(), std::optional<std::string>("challengestab"));
    EXPECT_EQ(pad->_leftBarView()->disabledItem(), std::optional<std::string>("backbutton"));
    ExpectPopoverAtTab(*pad, 120);
    WriteScreenshot("pad-2-launch-page.png");

    // The profile tab, pressed through the big button: the history starts again with the tab's page.
    Tap(40, 72);
    EXPECT_TRUE(pad->_backgroundThreadRunning());
    Tap(40, 232);  // a second press while the tab opens is ignored
    ASSERT_TRUE(RunUntil([&] { return TopPage(*pad) == Page("profile.cuid"); }));
    RunFor(0.5);
    EXPECT_EQ(pad->_selectedTabId(), std::optional<std::string>("profiletab"));
    EXPECT_EQ(pad->urlHistoryCount(), 1u);
    ExpectPopoverAtTab(*pad, 40);
    EXPECT_EQ(TopPopover(*pad).ContentSize().Height, 3 * 44);
    WriteScreenshot("pad-3-profile-tab.png");

    // A linked row pushes its page into the same popover, with a back bar; back brings the profile again.
    TapRow(TopPopover(*pad), 1);
    ASSERT_TRUE(RunUntil([&] { return TopPage(*pad) == Page("detail.cuid"); }));
    RunFor(0.5);
    EXPECT_EQ(pad->urlHistoryCount(), 2u);
    EXPECT_TRUE(pad->currentDisplayedGenericTableViewController()->_shouldHaveBackBar());
    EXPECT_EQ(pad->_leftBarView()->disabledItem(), std::optional<std::string>("backbutton"));  // one popover open
    ExpectPopoverAtTab(*pad, 40);
    WriteScreenshot("pad-4-pushed.png");
    pad->genericTableViewControllerGotBackNav();
    ASSERT_TRUE(RunUntil([&] { return TopPage(*pad) == Page("profile.cuid"); }));
    RunFor(0.5);
    EXPECT_EQ(pad->urlHistoryCount(), 1u);
    ExpectPopoverAtTab(*pad, 40);
    WriteScreenshot("pad-5-popped.png");

    // A tap beside the popover and the bar closes it: the main view shrinks back to the bar.
    Tap(600, 900);
    RunFor(0.5);
    ExpectBarOnly(*pad);
    EXPECT_EQ(pad->_leftBarView()->depressedButton(), std::nullopt);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    WriteScreenshot("pad-6-closed.png");

    // A push notice: "OK" opens its page on the challenges tab.
    session.applicationDidReceiveRemoteNotification(std::string("challenges.cuid"), std::string("Ann challenged you"));
    ASSERT_TRUE(Platform::AlertView::IsShown());
    EXPECT_EQ(Platform::AlertView::Current().Title, "Incoming Notification");
    EXPECT_EQ(Platform::AlertView::Current().Message, "Ann challenged you");
    EXPECT_EQ(Platform::AlertView::Current().Buttons, (std::vector<std::string>{"Cancel", "OK"}));
    EXPECT_EQ(pad->_pendingUrlString(), Page("challenges.cuid"));
    ASSERT_TRUE(Platform::AlertView::Answer(1));
    EXPECT_EQ(pad->_pendingUrlString(), std::nullopt);
    ASSERT_TRUE(RunUntil([&] { return TopPage(*pad) == Page("challenges.cuid"); }));
    RunFor(0.5);
    ExpectPopoverAtTab(*pad, 120);
    EXPECT_EQ(pad->_leftBarView()->depressedButton(), std::optional<std::string>("challengestab"));
    EXPECT_EQ(reports, (std::vector<bool>{true, false, true}));
    WriteScreenshot("pad-7-push-notice.png");

    // "Close": the bar slides out, then the session lets the controller go.
    Tap(40, 974);
    EXPECT_TRUE(session.isVelluminUIActive());
    RunFor(0.5);
    EXPECT_FALSE(session.isVelluminUIActive());
    RunFor(0.05);
    EXPECT_TRUE(Window::Top().Subviews().empty());
}

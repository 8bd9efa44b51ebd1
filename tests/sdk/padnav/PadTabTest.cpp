#include <gtest/gtest.h>

#include "tests/sdk/padnav/PadTestSupport.h"

using Platform::UI::Rect;

namespace {
// The popover's box: the content (320 wide) inside an 8-point border, the 13-point arrow on its left.
constexpr float BoxWidth = 320 + 16 + 13;
}  // namespace

// The full bar on the profile tab, a tab switch, a page pushed and popped in the one popover, the popover closed
// by a tap beside it, and a push notice answered "OK": frames checked at each step, a picture of each.
TEST_F(PadTest, TheFullEditionSwitchesTabsPushesAndPopsPagesAndShowsAPushNotice) {
    views->reachability = 0;  // the mode test sees no network: the full bar comes up
    VLPadTabController pad("profiletab", std::nullopt, true);
    pad.loadView();
    pad.viewDidLoad();
    ASSERT_TRUE(pad._leftBarView());
    EXPECT_TRUE(pad._uiHasBeenActivated());
    EXPECT_EQ(pad._leftBarView()->Frame(), (Rect{0, 0, 80, 1024}));
    EXPECT_EQ(pad.view()->Frame(), (Rect{0, 0, 80, 1024}));  // bar only: the game keeps the rest of the screen

    const std::string base = VLServerConfig::pageBase();
    ASSERT_TRUE(RunUntil([&] { return TopPage(pad) == base + "profile.cuid"; }));
    RunFor(0.5);
    ASSERT_EQ(pad._popoverInfoStack().size(), 1u);
    EXPECT_EQ(pad.view()->Frame(), (Rect{0, 0, 768, 1024}));
    auto* popover = pad._popoverInfoStack()[0].popover.get();
    Rect box = popover->PopoverView()->Frame();
    // The arrow points at the profile tab's right edge less 5 points, at the tab's middle.
    EXPECT_EQ(box.X, 4 + 72 - 5);
    EXPECT_EQ(box.Width, BoxWidth);
    EXPECT_EQ(popover->ArrowTip().Y, 40 + 32);
    EXPECT_EQ(popover->ContentSize().Width, 320);
    EXPECT_EQ(popover->ContentSize().Height, 3 * 44);
    EXPECT_EQ(popover->ContentView()->Frame(), (Rect{0, 0, 320, 3 * 44}));
    EXPECT_EQ(pad._leftBarView()->depressedButton(), std::optional<std::string>("profiletab"));
    EXPECT_EQ(reports, (std::vector<bool>{true}));
    WriteScreenshot("pad-profile.png");

    // A tap on the challenges tab reaches the bar through the big button and opens that tab's page.
    Tap(40, 152);
    EXPECT_TRUE(pad._backgroundThreadRunning());
    Tap(40, 232);  // a second press while the tab opens is ignored
    ASSERT_TRUE(RunUntil([&] { return TopPage(pad) == base + "challenges.cuid"; }));
    RunFor(0.5);
    EXPECT_EQ(pad._selectedTabId(), std::optional<std::string>("challengestab"));
    ASSERT_EQ(pad._popoverInfoStack().size(), 1u);
    popover = pad._popoverInfoStack()[0].popover.get();
    EXPECT_EQ(popover->ArrowTip().Y, 120 + 32);
    EXPECT_EQ(pad.urlHistoryCount(), 1u);
    EXPECT_EQ(reports, (std::vector<bool>{true}));  // told once while popovers stay up
    WriteScreenshot("pad-challenges.png");

    // A linked row pushes its page into the same popover, with a back bar.
    box = popover->PopoverView()->Frame();
    Tap(box.X + 13 + 8 + 160, box.Y + 8 + 44 + 20);
    ASSERT_TRUE(RunUntil([&] { return TopPage(pad) == base + "detail.cuid"; }));
    RunFor(0.5);
    EXPECT_EQ(pad._popoverInfoStack().size(), 1u);
    EXPECT_EQ(pad.urlHistoryCount(), 2u);
    EXPECT_TRUE(pad.currentDisplayedGenericTableViewController()->_shouldHaveBackBar());
    WriteScreenshot("pad-detail.png");

    // Back: the previous page comes back in place.
    pad.genericTableViewControllerGotBackNav();
    ASSERT_TRUE(RunUntil([&] { return TopPage(pad) == base + "challenges.cuid"; }));
    EXPECT_EQ(pad._popoverInfoStack().size(), 1u);
    EXPECT_EQ(pad.urlHistoryCount(), 1u);

    // A tap beside the popover and the bar closes it: the main view shrinks back to the bar.
    Tap(600, 900);
    RunFor(0.5);
    EXPECT_TRUE(pad._popoverInfoStack().empty());
    EXPECT_EQ(pad.view()->Frame(), (Rect{0, 0, 80, 1024}));
    EXPECT_EQ(pad._leftBarView()->depressedButton(), std::nullopt);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    WriteScreenshot("pad-closed.png");

    // A push notice: "OK" opens its page on the challenges tab whatever tab it named.
    pad.displayIncomingPushNotice("Ann challenged you", base + "specific_challenge.cuid", "leaderboardtab");
    ASSERT_TRUE(Platform::AlertView::IsShown());
    EXPECT_EQ(Platform::AlertView::Current().Title, "Incoming Notification");
    EXPECT_EQ(Platform::AlertView::Current().Message, "Ann challenged you");
    EXPECT_EQ(Platform::AlertView::Current().Buttons, (std::vector<std::string>{"Cancel", "OK"}));
    ASSERT_TRUE(Platform::AlertView::Answer(1));
    EXPECT_EQ(pad._pendingUrlString(), std::nullopt);
    ASSERT_TRUE(RunUntil([&] { return TopPage(pad) == base + "specific_challenge.cuid"; }));
    RunFor(0.5);
    popover = pad._popoverInfoStack()[0].popover.get();
    EXPECT_EQ(popover->ArrowTip().Y, 120 + 32);
    EXPECT_EQ(pad._leftBarView()->depressedButton(), std::optional<std::string>("challengestab"));
    WriteScreenshot("pad-push-notice.png");
    EXPECT_EQ(deactivations, 0);
}

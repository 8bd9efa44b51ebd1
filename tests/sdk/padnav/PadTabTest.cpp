// The tablet controller built by the test: its bar, layout and session reports, its popover stack in both modes,
// rotation, tab and bar presses, the bar's page and the fetch answers the router waits for, and its short flows.
#include <gtest/gtest.h>

#include "sdk/data/VLJson.h"
#include "sdk/data/VLValueJson.h"

#include "platform/userdata/ImagePicker.h"
#include "tests/sdk/padnav/PadTestSupport.h"

using Platform::UI::Rect;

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
    EXPECT_EQ(box.Width, PadBoxWidth);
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

// The bar-only main view follows the orientation table of each mode; positions 0 and 2 hide the bar through
// rebuilds; the back button redraws only when it must; the session hears each change of popover state once.
TEST_F(PadTest, TheBarOnlyViewFollowsTheOrientationAndThePositionTheBackButtonAndTheReportsChangeOnce) {
    auto pad = FullPad();
    struct Case {
        int orientation;
        Rect full, basic;
    };
    const Case cases[] = {{3, {142, 0, 80, 1024}, {415, 0, 80, 1024}},
                          {4, {0, 932, 80, 1024}, {0, 1024 - 80, 80, 1024}},
                          {2, {676, 398, 80, 1024}, {768 - 80, 0, 80, 1024}},
                          {1, {0, 0, 80, 1024}, {0, 0, 80, 1024}}};
    for (bool full : {true, false}) {
        if (!full) pad->activateBasicNavUiWithTab(false);
        for (const Case& c : cases) {
            views->orientation = c.orientation;
            pad->updateMainViewShouldIntercept(false, false);
            EXPECT_EQ(pad->view()->Frame(), full ? c.full : c.basic) << c.orientation << (full ? " full" : " basic");
            EXPECT_EQ(pad->_bigButton()->Frame(), (Rect{0, 0, 80, 1024}));
        }
    }
    views->orientation = 1;

    // Back button: lazy calls redraw only on a change.
    struct Press {
        bool disabled, lazy;
        bool redraws;
    };
    for (const Press& p : {Press{true, false, true}, Press{true, true, false}, Press{true, false, true}, Press{false, true, true},
                           Press{false, true, false}, Press{false, false, true}}) {
        unsigned before = pad->barRedraws();
        pad->setBackButtonDisabled(p.disabled, p.lazy);
        EXPECT_EQ(pad->barRedraws() - before, p.redraws ? 1u : 0u) << p.disabled << p.lazy;
        EXPECT_EQ(pad->_leftBarView()->disabledItem(), std::optional<std::string>(p.disabled ? "backbutton" : ""));
    }

    // The buffered report: gone before shown says nothing; shown twice says it once.
    pad->tellClientiPadPopoversDeactivated();
    pad->tellClientiPadPopoversActivated();
    pad->tellClientiPadPopoversActivated();
    pad->tellClientiPadPopoversDeactivated();
    pad->tellClientiPadPopoversDeactivated();
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));

    // Positions 0 and 2 hide the bar, also after a rebuild; setting the same position again changes nothing.
    for (int position : {0, 2}) {
        views->reachability = 0;
        VLPadTabController hidden(std::string("profiletab"), std::nullopt, position, true);
        hidden.loadView();
        EXPECT_TRUE(hidden._leftBarView()->IsHidden());
        hidden.activateGlobalNavUiAsGuest(false, std::string("profiletab"));
        EXPECT_TRUE(hidden._leftBarView()->IsHidden());
        hidden.setPadTabPosition(1);
        EXPECT_FALSE(hidden._leftBarView()->IsHidden());
        hidden._leftBarView()->SetHidden(true);
        hidden.setPadTabPosition(1);
        EXPECT_TRUE(hidden._leftBarView()->IsHidden());
    }
}

// With a network and no sign-in, the bar is the basic one on the splash page, the default tab's page waits as the
// full bar's launch URL, and the back button closes the UI; a logout activation goes the basic way too.
TEST_F(PadTest, TheBasicUiStartsOnTheSplashPageAndALogoutActivationGoesBackToIt) {
    const std::string base = VLServerConfig::pageBase();
    VLPadTabController pad(std::string("profiletab"), std::nullopt, true);
    pad.loadView();
    pad.viewDidLoad();
    EXPECT_FALSE(pad._uiHasBeenActivated());
    EXPECT_TRUE(pad.skinItemForId("splashtab", true));
    EXPECT_FALSE(pad.skinItemForId("profiletab", true));
    EXPECT_EQ(pad._launchUrlStringMainNav(), base + "profile.cuid");
    ASSERT_TRUE(pad._pendingUIDescription());
    EXPECT_EQ(pad._pendingUIDescription()->_url(), base + "splash.cuid");
    ASSERT_TRUE(RunUntil([&] { return TopPage(pad) == base + "splash.cuid"; }));
    EXPECT_EQ(pad._leftBarView()->depressedButton(), std::optional<std::string>("splashtab"));
    EXPECT_EQ(pad._leftBarView()->disabledItem(), std::optional<std::string>(""));
    pad.skinnedView(pad._leftBarView(), "backbutton", "button", std::nullopt);
    EXPECT_EQ(deactivations, 1);

    // Signed in, then a logout page activation: popovers cleared, caches emptied, the splash page on its tab.
    pad.activateGlobalNavUiAsGuest(false, std::string("profiletab"));
    ASSERT_TRUE(RunUntil([&] { return TopPage(pad) == base + "profile.cuid"; }));
    EXPECT_TRUE(pad._uiHasBeenActivated());
    EXPECT_EQ(pad._leftBarView()->disabledItem(), std::optional<std::string>("backbutton"));
    pad.activateWithDefaultTabId("profiletab", base + "logout", true);
    EXPECT_FALSE(pad._uiHasBeenActivated());
    EXPECT_FALSE(VLFetchManager::sharedInstance().serverDataForURL(base + "profile.cuid"));
    EXPECT_FALSE(VLFetchManager::sharedInstance()._isFetching());
    EXPECT_EQ(pad._leftBarView()->disabledItem(), std::optional<std::string>(""));
    ASSERT_EQ(pad._popoverInfoStack().size(), 1u);
    EXPECT_EQ(pad.urlHistoryCount(), 1u);
    EXPECT_EQ(pad.currentDisplayedUiDescription()->_url(), base + "splash.cuid");
    RunFor(0.1);
    EXPECT_TRUE(VLFetchManager::sharedInstance()._isFetching());
    // An activation whose URL cannot be made changes nothing.
    pad.activateWithDefaultTabId("nosuchtab", std::nullopt, true);
    EXPECT_EQ(pad._defaultTabId(), std::optional<std::string>("profiletab"));
}

// Tab presses: ignored while a tab opens (yet seen by the big button), nothing on the selected tab with one
// popover; pops: 1 to 3 only drop the history entry, 0 with one entry closes; the back button pops in the full UI.
TEST_F(PadTest, TabPressesPopsAndTheBarsButtons) {
    const std::string base = VLServerConfig::pageBase();
    auto pad = FullPad();
    ASSERT_TRUE(RunUntil([&] { return TopPage(*pad) == base + "profile.cuid"; }));
    VLSkinnedView* bar = pad->_leftBarView();
    pad->skinnedView(bar, "challengestab", "tab", std::string("challenges.cuid"));
    EXPECT_TRUE(pad->_backgroundThreadRunning());
    EXPECT_TRUE(pad->_popoverInfoStack().empty());
    EXPECT_EQ(reports, (std::vector<bool>{true}));  // the tab's popovers go without a report
    pad->skinnedView(bar, "friendstab", "tab", std::string("friends.cuid"));
    EXPECT_TRUE(pad->_tabViewGotButton());
    EXPECT_EQ(pad->_selectedTabId(), std::optional<std::string>("challengestab"));
    ASSERT_TRUE(RunUntil([&] { return TopPage(*pad) == base + "challenges.cuid"; }));
    EXPECT_FALSE(pad->_backgroundThreadRunning());
    auto* page = pad->currentDisplayedGenericTableViewController();
    pad->skinnedView(bar, "challengestab", "tab", std::string("challenges.cuid"));
    EXPECT_FALSE(pad->_backgroundThreadRunning());
    EXPECT_EQ(pad->currentDisplayedGenericTableViewController(), page);

    // The anchor of a page pushed without a tab is the selected tab's item.
    pad->pushView(std::make_shared<VLUIDescription>(base + "detail.cuid", 10, 0), std::nullopt, 1);
    EXPECT_EQ(pad->urlHistoryCount(), 2u);
    EXPECT_EQ(TopPopover(*pad).ArrowTip().Y, 120 + 32);
    for (int animation : {1, 2, 3}) {
        pad->addUrlHistoryItemWithUrl(base + "x.cuid");
        pad->popViewWithAnimation(animation);
        EXPECT_EQ(pad->urlHistoryCount(), 2u);
        EXPECT_EQ(pad->currentDisplayedUiDescription()->_url(), base + "detail.cuid");
    }
    pad->skinnedView(bar, "backbutton", "button", std::nullopt);  // full UI: a pop in place
    EXPECT_EQ(pad->urlHistoryCount(), 1u);
    EXPECT_EQ(pad->currentDisplayedUiDescription()->_url(), base + "challenges.cuid");
    pad->popViewWithAnimation(0);  // the last entry: the popover closes
    EXPECT_TRUE(pad->_popoverInfoStack().empty());
    EXPECT_EQ(pad->_selectedTabId(), std::nullopt);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    EXPECT_EQ(deactivations, 0);
    pad->skinnedView(bar, "closebutton", "button", std::nullopt);
    EXPECT_EQ(deactivations, 0);
    RunFor(0.01);
    EXPECT_EQ(deactivations, 1);
}

// Several popovers: each opens to the right, the lower ones dimmed 0.6 and 0.2; a spread puts them a fixed step
// apart; a touch on a lower page closes those above it; a rotation closes them all and reopens the bottom page.
TEST_F(PadTest, MultiplePopoversDimSpreadCloseOnATouchBelowAndComeBackAfterARotation) {
    const std::string base = VLServerConfig::pageBase();
    auto pad = FullPad();
    pad->set_useSinglePopover(false);
    ASSERT_TRUE(RunUntil([&] { return TopPage(*pad) == base + "profile.cuid"; }));
    EXPECT_EQ(pad->_firstPopoverNormalisedX(), 4 + 72 - 5);
    pad->pushView(std::make_shared<VLUIDescription>(base + "challenges.cuid", 10, 0), std::string("profiletab"), 1);
    // A wide anchor far right: the next rearrangement spreads the three over the screen.
    pad->pushView(std::make_shared<VLUIDescription>(base + "friends.cuid", 10, 0), std::string("profiletab"), 1, Rect{700, 100, 300, 40},
                  pad->_leftBarView(), false);
    ASSERT_TRUE(RunUntil([&] { return TopPage(*pad) == base + "friends.cuid"; }));
    const auto& stack = pad->_popoverInfoStack();
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(pad->urlHistoryCount(), 3u);
    auto dim = [&](size_t i) {
        auto* button = pad->pageOfPopover(stack[i].popover.get())->_dimmingButton();
        return button ? button->Alpha() : 0.0f;
    };
    EXPECT_EQ(dim(0), 0.6f);
    EXPECT_EQ(dim(1), 0.2f);
    EXPECT_EQ(dim(2), 0.0f);
    EXPECT_EQ(pad->_firstPopoverGap(), 0);
    pad->rearrangePopoversWithForce(false, true);
    const float s = ((768 - 370) - 71) / 3.0f;
    EXPECT_EQ(pad->_firstPopoverGap(), s);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stack[i].wantedx, 71 + s * float(i));
        EXPECT_EQ(stack[i].popover->PopoverView()->Frame().X, 71 + s * float(i));
    }
    EXPECT_EQ(stack[2].startrect.X, 700 + 71 + 2 * s);  // the top anchor moved with its popover
    WriteScreenshot("pad-spread.png");

    // A tap on the bottom page's visible part closes the two above it.
    Rect bottom = stack[0].popover->PopoverView()->Frame();
    Tap(bottom.X + PadBoxInset + 20, bottom.Y + 8 + 20);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(dim(0), 0.0f);
    EXPECT_EQ(pad->currentDisplayedUiDescription()->_url(), base + "profile.cuid");

    // A rotation: the popovers go before it, the bottom page comes back 0.1 s after it.
    pad->pushView(std::make_shared<VLUIDescription>(base + "detail.cuid", 10, 0), std::string("profiletab"), 1);
    ASSERT_EQ(stack.size(), 2u);
    ServerTest::Watch recreated("VLPopoverRecreatedPostOrientationChange");
    pad->willRotateToInterfaceOrientation(3, 0.3);
    EXPECT_TRUE(stack.empty());
    EXPECT_TRUE(pad->_leftBarView()->IsHidden());
    EXPECT_EQ(pad->_urlPostOrientation(), base + "profile.cuid");
    pad->didRotateFromInterfaceOrientation(1);
    EXPECT_FALSE(pad->_leftBarView()->IsHidden());
    EXPECT_TRUE(pad->_backgroundThreadRunning());
    EXPECT_TRUE(stack.empty());
    RunFor(0.11);
    ASSERT_EQ(stack.size(), 1u);
    EXPECT_EQ(pad->currentDisplayedUiDescription()->_url(), base + "profile.cuid");
    EXPECT_EQ(recreated.statuses.size(), 1u);
    EXPECT_FALSE(pad->_backgroundThreadRunning());
    pad->clearLastPopover();
    EXPECT_TRUE(stack.empty());
    EXPECT_EQ(pad->_leftBarView()->depressedButton(), std::nullopt);
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
}

// The fetch answers: the bar redraws from its page on status 1 only; the router's pending challenge, earn-currency
// and text-message pages start their flows; the text message's report goes to the page on top.
TEST_F(PadTest, FetchAnswersRedrawTheBarAndStartTheRoutersFlows) {
    const std::string base = VLServerConfig::pageBase();
    auto pad = FullPad();
    ASSERT_TRUE(RunUntil([&] { return TopPage(*pad) == base + "profile.cuid" && pad->_currentUIDescription()->dataAvailable(); }));
    EXPECT_EQ(pad->_leftBarView()->_uiElement().value("profiletab_label", ""), "Profile");
    auto& fetch = VLFetchManager::sharedInstance();
    auto& center = Platform::NotificationCenter::Default();
    auto answer = [&](const std::string& url, const VLJson& data, int64_t status) {
        fetch.clearUrlFromCache(url);
        if (!data.is_null()) {
            auto page = std::make_shared<VLUIDescription>(url, 10, 0);
            page->set_mainDataDictionary(std::make_shared<VLJson>(data));
            fetch._temporaryDataCache().push_back(page);
        }
        center.Post(url, &fetch, {{"url", url}, {"status", status}});
    };
    const VLJson bar = {{"title", "Bar"}, {"uitype", "flat"}, {"uidata", {{"profiletab_label", "Me"}}}};
    unsigned redraws = pad->barRedraws();
    answer(base + "globalnav.cuid", bar, 2);
    EXPECT_EQ(pad->barRedraws(), redraws);
    answer(base + "globalnav.cuid", bar, 1);
    EXPECT_GT(pad->barRedraws(), redraws);
    EXPECT_EQ(pad->_leftBarView()->_uiElement().value("profiletab_label", ""), "Me");

    pad->set_startChallengeUrl(base + "challenge_start");
    answer(base + "challenge_start", nullptr, 1);
    EXPECT_EQ(challengesConfirmed, 1);
    EXPECT_FALSE(pad->_startChallengeUrl());

    pad->set_earnVCRedirectUrl(base + "earn.cuid");
    answer(base + "earn.cuid", {{"vellumin-affiliate", base + "away.cuid"}}, 1);
    auto* redirect = pad->_redirectViewController();
    EXPECT_TRUE(redirect);
    pad->initiateAffiliateRedirect(base + "other.cuid");  // one at a time
    EXPECT_EQ(pad->_redirectViewController(), redirect);
    pad->affiliateRedirectComplete();
    EXPECT_FALSE(pad->_redirectViewController());
    pad->initiateAffiliateRedirect(base + "other.cuid");
    EXPECT_TRUE(pad->_redirectViewController());

    pad->set_createSmsUrl(base + "sms.cuid");
    answer(base + "sms.cuid", {{"createsms", {{"recipients", {"555-0100"}}, {"sms-text", "Race me"}}}}, 1);
    ASSERT_TRUE(pad->_smsViewController());
    EXPECT_EQ(pad->_smsViewController()->_smsBody(), "Race me");
    // Cancelled: the report still goes, with result 0, to the page on top, in its place.
    pad->SMSCompletedWithResult(0);
    auto report = pad->currentDisplayedUiDescription();
    ASSERT_TRUE(report && report->_postData());
    EXPECT_EQ(report->_url(), base + "profile.cuid");
    auto body = *VLValueJson::parse(*report->_postData());
    EXPECT_EQ(body["smsSent"]["result"], 0);
    EXPECT_EQ(body["smsSent"]["recipients"], VLJson::array({"555-0100"}));
    EXPECT_FALSE(body.contains("contacts"));
    // The recipients' numbers stay out of the log.
    EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) {
        return l.find("text message report") != std::string::npos && l.find("555-0100") != std::string::npos;
    }));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("text message report") != std::string::npos; }));
    EXPECT_EQ(pad->_popoverInfoStack().size(), 1u);
    EXPECT_EQ(pad->urlHistoryCount(), 1u);
    RunFor(0.01);
    EXPECT_FALSE(pad->_smsViewController());
}

// A push notice answered "Cancel" opens nothing; a picture picked from a picker over the page is posted to the
// remembered URL and shown in place of the top page; the legacy refreshes reload in place.
TEST_F(PadTest, NoticesPicturesAndRefreshes) {
    const std::string base = VLServerConfig::pageBase();
    auto pad = FullPad();
    static_cast<VLLegacyFacebookDelegate&>(*pad).facebookSessionRequiredPageRefresh();  // no page on top: nothing
    EXPECT_EQ(pad->urlHistoryCount(), 0u);
    ASSERT_TRUE(RunUntil([&] { return TopPage(*pad) == base + "profile.cuid"; }));

    pad->displayIncomingPushNotice("Ann challenged you", base + "specific_challenge.cuid", "challengestab");
    EXPECT_EQ(pad->_pendingUrlString(), base + "specific_challenge.cuid");
    ASSERT_TRUE(Platform::AlertView::Answer(0));
    EXPECT_EQ(pad->_pendingUrlString(), std::nullopt);
    EXPECT_EQ(pad->currentDisplayedUiDescription()->_url(), base + "profile.cuid");

    Platform::ImagePicker::SetFolder(std::string(ZELL_SOURCE_DIR) + "/tests/sdk/padnav/theme/images");
    auto& bar = *pad->_leftBarView();
    pad->initiateImagePickerWithType(0, base + "detail.cuid", {4, 40, 72, 64}, &bar);
    ASSERT_EQ(pad->_popoverInfoStack().size(), 2u);
    EXPECT_FALSE(pad->pageOfPopover(pad->_popoverInfoStack().back().popover.get()));
    ServerTest::Watch answers(base + "detail.cuid");
    ASSERT_TRUE(RunUntil([&] { return pad->_popoverInfoStack().size() == 1; }));
    auto posted = pad->currentDisplayedUiDescription();
    EXPECT_EQ(posted->_url(), base + "detail.cuid");
    ASSERT_TRUE(posted->_postData());
    EXPECT_EQ(posted->_postData()->substr(0, 2), "\xFF\xD8");  // a JPEG
    EXPECT_EQ(pad->urlHistoryCount(), 1u);
    ASSERT_TRUE(RunUntil([&] { return !answers.statuses.empty(); }));
    EXPECT_TRUE(answers.last.UserInfo.count("waspost"));
    Platform::ImagePicker::SetFolder("");

    static_cast<VLLegacyTwitterDelegate&>(*pad).twitterSessionRequiredPageRefresh();
    EXPECT_EQ(pad->currentDisplayedUiDescription()->_url(), base + "twitter_settings.cuid");
    EXPECT_EQ(pad->urlHistoryCount(), 1u);
    EXPECT_EQ(pad->_popoverInfoStack().size(), 1u);
}

#include "tests/sdk/globalnav/GlobalNavTest.h"

#include <gtest/gtest.h>

#include <fstream>

#include "sdk/data/VLJson.h"
#include "sdk/data/VLValueJson.h"

#include "platform/foundation/MessageComposer.h"
#include "platform/ui/Image.h"
#include "platform/userdata/MessageComposeSheet.h"

using Platform::UI::Rect;
using Json = VLJson;

namespace {
Json StatusBarSkin(float w, float h) {
    return {{"items", Json::array({{{"id", "background"}, {"type", "image"}, {"themesrc", "theme://images/bar.png"}, {"x", 0}, {"y", 0}, {"w", w}, {"h", h}},
                                   {{"id", "backbutton"}, {"type", "button"}, {"x", 0}, {"y", 0}, {"w", 40}, {"h", 40}}})}};
}
}  // namespace

TEST_F(GlobalNavTest, ViewsTakeTheFramesOfTheirThemeOrientationAndKeyboard) {
    struct Case {
        bool statusBars;
        int orientation;
        Rect page, pageKeyboard, navBar;
        std::optional<Rect> statusBar;
        Rect tabSlideFrom;
    };
    const Case cases[] = {
        {false, 1, {0, 0, 320, 320}, {0, 0, 320, 265}, {0, 320, 320, 160}, std::nullopt, {0, 320, 320, 320}},
        {false, 3, {160, 0, 320, 320}, {160, 0, 320, 159}, {0, 0, 160, 320}, std::nullopt, {-160, 0, 320, 320}},
        {true, 1, {0, 0, 320, 320}, {0, 0, 320, 265}, {0, 435, 320, 45}, Rect{0, 320, 320, 115}, {320, 0, 320, 320}},
        {true, 4, {115, 0, 320, 320}, {115, 0, 320, 159}, {435, 0, 45, 320}, Rect{0, 0, 115, 320}, {480, 0, 320, 320}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status bars " << c.statusBars << " orientation " << c.orientation);
        if (c.statusBars) {
            VLTheming::sharedInstance().replaceSkinDescription("globalstatusbar_portrait", StatusBarSkin(320, 115));
            VLTheming::sharedInstance().replaceSkinDescription("globalstatusbar_landscape", StatusBarSkin(115, 320));
        }
        services->orientation = c.orientation;
        services->reachability = 0;  // no network: the full UI whatever the login
        CacheSite();
        auto& n = Open();
        bool landscape = c.orientation != 1;
        EXPECT_EQ(n.view()->Bounds(), landscape ? (Rect{0, 0, 480, 320}) : (Rect{0, 0, 320, 480}));
        EXPECT_TRUE(n._uiHasBeenActivated());
        EXPECT_EQ(Top(), "profile.cuid");
        auto* page = n._primaryViewController();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->view()->Frame(), c.page);
        VLSkinnedView* bar = landscape ? n._landscapeNavBarView() : n._portraitNavBarView();
        VLSkinnedView* other = landscape ? n._portraitNavBarView() : n._landscapeNavBarView();
        EXPECT_EQ(bar->Frame(), c.navBar);
        EXPECT_FALSE(bar->IsHidden());
        EXPECT_TRUE(other->IsHidden());
        EXPECT_EQ(bar->Superview(), c.statusBars ? n._containerView() : n.view().get());
        if (c.statusBar) {
            VLSkinnedView* status = landscape ? n._landscapeStatusBarView() : n._portraitStatusBarView();
            ASSERT_TRUE(status);
            EXPECT_EQ(status->Frame(), *c.statusBar);
            EXPECT_FALSE(status->IsHidden());
        } else {
            EXPECT_FALSE(n._portraitStatusBarView());
        }
        Platform::NotificationCenter::Default().Post("VL_KeyboardWillAppear", nullptr);
        EXPECT_EQ(page->view()->Frame(), c.pageKeyboard);
        Platform::NotificationCenter::Default().Post("VL_KeyboardWillDisappear", nullptr);
        EXPECT_EQ(page->view()->Frame(), c.page);

        // A tab's page slides in from the theme's side to the page's resting place.
        n.skinnedView(bar, "newstab", "tab", std::string("news.cuid"));
        RunFor(0.001);
        ASSERT_TRUE(n._incomingViewController());
        EXPECT_EQ(n._incomingViewController()->view()->PresentationBounds().Width, 320);
        EXPECT_EQ(n.rectForBeforeAnimation(c.statusBars ? 1 : landscape ? 3 : 2), c.tabSlideFrom);
        RunFor(0.3);
        EXPECT_FALSE(n._incomingViewController());
        EXPECT_EQ(n._primaryViewController()->view()->Frame(), c.page);
        EXPECT_EQ(Top(), "news.cuid");
        nav.reset();
        RunFor(0.01);
        VLTheming::releaseSharedInstance();
        VLTheming::sharedInstance().setDeviceResolutionForTesting(1);
        ASSERT_TRUE(VLTheming::sharedInstance().setCurrentTheme("classic"));
    }
}

TEST_F(GlobalNavTest, TheModeComesFromTheLoginStateAndTheFirstStartOfTheDayWaitsOnTheSplashPage) {
    CacheSite();
    // First start of the day, network up, no URL, login required: the basic UI, the default tab kept for later.
    auto& basic = Open();
    EXPECT_FALSE(basic._uiHasBeenActivated());
    EXPECT_EQ(Top(), "splash.cuid");
    EXPECT_EQ(basic._launchUrlStringMainNav(), Url("profile.cuid"));
    EXPECT_TRUE(basic._isFirstPageOfSession());
    EXPECT_EQ(session->count("first today NO"), 1);
    EXPECT_EQ(basic._portraitNavBarView()->_skinDescription()->at("items").size(), 3u);  // the basic bar
    // Back with one entry in the basic UI closes the SDK UI.
    basic.skinnedView(basic._portraitNavBarView(), "backbutton", "button", std::nullopt);
    EXPECT_EQ(session->count("deactivate"), 1);
    // Signing in opens the kept tab page in the full UI, its back button off.
    basic.activateGlobalNavUiAsGuest(false, "profiletab");
    EXPECT_TRUE(basic._uiHasBeenActivated());
    EXPECT_EQ(Top(), "profile.cuid");
    EXPECT_EQ(basic.urlHistoryCount(), 1u);
    EXPECT_EQ(basic._portraitNavBarView()->disabledItem(), "backbutton");
    basic.skinnedView(basic._portraitNavBarView(), "backbutton", "button", std::nullopt);
    EXPECT_EQ(session->count("deactivate"), 1);  // the full UI does not close on back
    basic.skinnedView(basic._portraitNavBarView(), "closebutton", "button", std::nullopt);
    EXPECT_EQ(session->count("deactivate"), 2);

    // Later the same day with a valid login cookie: the full UI on the default tab at once.
    session->cookie = true;
    auto& full = Open("challengestab");
    EXPECT_TRUE(full._uiHasBeenActivated());
    EXPECT_EQ(Top(), "challenges.cuid");
    EXPECT_EQ(full._portraitNavBarView()->depressedButton(), "challengestab");

    // Without login required and without a URL, the first activation of the day is marked before the view loads.
    session->calls.clear();
    nav = std::make_unique<VLGlobalNavController>("profiletab", std::nullopt, false);
    EXPECT_EQ(session->calls, (std::vector<std::string>{"first today YES", "tab profiletab"}));
    EXPECT_FALSE(nav->isViewLoaded());

    // Full activation with a tab the bar does not know opens the profile tab; a failed first page closes the UI.
    session->calls.clear();
    session->first = false;
    auto& unknown = Open("nosuchtab", Url("news.cuid"));
    EXPECT_EQ(Top(), "news.cuid");
    unknown.genericTableViewControllerFailedToLoadPage(unknown._primaryViewController());
    EXPECT_EQ(session->count("deactivate"), 1);
    unknown.activateGlobalNavUiAsGuest(true, "x", Url("ann.cuid"));
    EXPECT_EQ(unknown._defaultTabId(), "profiletab");
    EXPECT_EQ(Top(), "ann.cuid");
    EXPECT_EQ(unknown._portraitNavBarView()->depressedButton(), "profiletab");
    unknown.activateWithDefaultTabId("news", Url("news.cuid"), true);
    EXPECT_EQ(Top(), "ann.cuid");
    EXPECT_TRUE(Logged("[VLGlobalNavController] activateWithDefaultTabId not implemented"));
}

TEST_F(GlobalNavTest, TabsPushesAndPopsKeepTheStackTheShownPageAndTheOffsets) {
    services->reachability = 0;
    CacheSite();
    auto& n = Open();
    VLSkinnedView* bar = n._portraitNavBarView();
    // A press while a tab's page is being opened is ignored.
    n.skinnedView(bar, "newstab", "tab", std::string("news.cuid"));
    EXPECT_TRUE(n._backgroundThreadRunning());
    n.skinnedView(bar, "challengestab", "tab", std::string("challenges.cuid"));
    EXPECT_EQ(n._selectedTabId(), "newstab");
    RunFor(0.3);
    EXPECT_EQ(Top(), "news.cuid");
    // The selected tab at its first page does nothing; deeper in its history it reopens its first page.
    n.skinnedView(bar, "newstab", "tab", std::string("news.cuid"));
    EXPECT_FALSE(n._backgroundThreadRunning());
    n.pushView(Cache("friends.cuid", {"Ann", "Ben", "Cy", "Dee", "Ed", "Flo", "Gus", "Hal", "Ivy", "Jo"}), std::nullopt, 1);
    RunFor(0.3);
    n.skinnedView(bar, "newstab", "tab", std::string("news.cuid"));
    RunFor(0.3);
    EXPECT_EQ(Top(), "news.cuid");
    EXPECT_EQ(n.urlHistoryCount(), 1u);

    // Forward with code 1 keeps the offset the page had; going back puts it back.
    n.pushView(Cache("friends.cuid", {"Ann", "Ben", "Cy", "Dee", "Ed", "Flo", "Gus", "Hal", "Ivy", "Jo"}), std::nullopt, 1);
    RunFor(0.3);
    n._primaryViewController()->tableView().SetContentOffset({0, 100});
    n.pushView(Cache("ann.cuid", {"Ann"}), std::nullopt, 1);
    RunFor(0.3);
    EXPECT_EQ(n.urlHistoryCount(), 3u);
    EXPECT_EQ(n._viewUrlStack()[1]._rowOffset().y, 100);
    // Back (code 4): the previous page goes under the current one, which slides out to (320, 0).
    n.skinnedView(bar, "backbutton", "button", std::nullopt);
    auto* incoming = n._incomingViewController();
    auto* leaving = n._primaryViewController();
    ASSERT_TRUE(incoming && leaving);
    auto& subviews = n.view()->Subviews();
    auto index = [&](Platform::UI::View* v) { return std::find_if(subviews.begin(), subviews.end(), [&](auto& s) { return s.get() == v; }) - subviews.begin(); };
    EXPECT_LT(index(incoming->view().get()), index(leaving->view().get()));
    EXPECT_EQ(leaving->view()->Frame(), (Rect{320, 0, 320, 320}));
    EXPECT_EQ(incoming->tableView().ContentOffset().Y, 100);
    RunFor(0.3);
    EXPECT_EQ(Top(), "friends.cuid");
    EXPECT_EQ(n.urlHistoryCount(), 2u);

    // A no-stack-push takes the place of the top entry, and on an empty history adds one.
    n.pushView(Cache("news.cuid", {"News"}), std::nullopt, 0, true);
    EXPECT_EQ(Top(), "news.cuid");
    EXPECT_EQ(n.urlHistoryCount(), 2u);
    n.emptyUrlHistory();
    n.pushView(Cache("ann.cuid", {"Ann"}), std::nullopt, 0, true);
    EXPECT_EQ(n.urlHistoryCount(), 1u);
    // A page that fails later than the first goes back; with one entry there is nothing to go back to.
    n.genericTableViewControllerFailedToLoadPage(n._primaryViewController());
    EXPECT_EQ(Top(), "ann.cuid");
    EXPECT_EQ(session->count("deactivate"), 0);
    n.pushView(std::make_shared<VLUIDescription>(Url("broken.cuid"), 10, 0), std::nullopt, 1);
    n.genericTableViewControllerFailedToLoadPage(n._incomingViewController());
    ASSERT_TRUE(n._incomingViewController());
    EXPECT_EQ(n._primaryViewController()->view()->Frame(), (Rect{320, 0, 320, 320}));  // slides away to the right
    RunFor(0.3);
    EXPECT_EQ(Top(), "ann.cuid");
    EXPECT_EQ(n.urlHistoryCount(), 1u);
    n.pushView(nullptr, std::nullopt, 1);
    EXPECT_TRUE(Logged("[VLGlobalNavController] no ui description on pushView:"));

    // Basic activation empties the fetch caches and starts fetching again 0.1 s later.
    n.activateBasicNavUiWithTab(true);
    EXPECT_EQ(Top(), "logout");
    EXPECT_FALSE(n._uiHasBeenActivated());
    EXPECT_FALSE(VLFetchManager::sharedInstance()._isFetching());
    EXPECT_TRUE(VLFetchManager::sharedInstance()._temporaryDataCache().empty());
    RunFor(0.11);
    EXPECT_TRUE(VLFetchManager::sharedInstance()._isFetching());
}

TEST_F(GlobalNavTest, FetchAnswersUpdateTheBarsAndEndTheRoutersWaits) {
    services->reachability = 0;
    CacheSite();
    auto& n = Open();
    std::string own = Url("globalnav.cuid");
    // The bars are built before the navigation's own page is asked for; its answers fill them.
    EXPECT_EQ(n._portraitNavBarView()->_uiElement().value("profilelabel", ""), "");
    Cache("globalnav.cuid", {}, {{"cache", "basedata"}, {"uidata", {{"profilelabel", "Me"}}}});
    Fetched(own, 2);  // cached, refresh pending: the bars stay
    EXPECT_EQ(n._portraitNavBarView()->_uiElement().value("profilelabel", ""), "");
    Fetched(own, 1);
    EXPECT_EQ(n._portraitNavBarView()->_uiElement().value("profilelabel", ""), "Me");
    EXPECT_EQ(n._landscapeNavBarView()->_uiElement().value("profilelabel", ""), "Me");

    // A challenge start answered with data goes on to the other checks; without data it is confirmed.
    n.set_startChallengeUrl(own);
    Fetched(own, 1);
    EXPECT_FALSE(n._startChallengeUrl());
    EXPECT_FALSE(Logged("assuming start challenge confirmed"));
    n.set_startChallengeUrl(Url("challenge_start"));
    Fetched(Url("challenge_start"), 3);
    EXPECT_TRUE(Logged("[VLGlobalNavController] got no received data so assuming start challenge confirmed"));

    // A create-SMS answer opens the composer once; a second composer request while it is open is ignored.
    Cache("invite/sms", {}, {{"createsms", {{"recipients", {"5551234"}}, {"sms-text", "Race me"}}}});
    n.set_createSmsUrl(Url("invite/sms"));
    Fetched(Url("invite/sms"), 1);
    ASSERT_TRUE(n._smsViewController());
    auto* composer = n._smsViewController();
    EXPECT_EQ(composer->_smsBody(), "Race me");
    n.initiateSendSMSMessage("again", {"1"});
    EXPECT_EQ(n._smsViewController(), composer);

    // The composer's result (cancelled) goes to the page's "sms-redirect-url" as "smsSent".
    Cache("profile.cuid", {"Me"}, {{"createsms", {{"sms-redirect-url", Url("sms_done.cuid")}, {"formId", "x"}}}});
    Platform::MessageComposer::SetCanSendText(true);
    Platform::MessageComposeSheet::Reset();
    Platform::MessageComposeSheet::SetNextResult(Platform::MessageComposeSheet::Cancelled);
    RunFor(0.01);
    Platform::MessageComposer::SetCanSendText(false);
    EXPECT_FALSE(n._smsViewController());
    auto sent = n._incomingViewController() ? n._incomingViewController() : n._primaryViewController();
    EXPECT_EQ(sent->_currentUIDescription()->_url(), Url("sms_done.cuid"));
    Json body = *VLValueJson::parse(*sent->_currentUIDescription()->_postData());
    EXPECT_EQ(body["smsSent"], (Json{{"result", 0}, {"recipients", {"5551234"}}}));
    EXPECT_EQ(Top(), "sms_done.cuid");
    for (const auto& line : log) EXPECT_EQ(line.find("5551234\""), std::string::npos) << line;

    // An earn-currency answer without an affiliate link ends quietly; one with a link follows it once.
    n.set_earnVCRedirectUrl(Url("earn"));
    Fetched(Url("earn"), 1);
    EXPECT_FALSE(n._redirectViewController());
    Cache("earn", {}, {{"vellumin-affiliate", "https://127.0.0.1:1/lite/offer"}});
    n.set_earnVCRedirectUrl(Url("earn"));
    Fetched(Url("earn"), 1);
    ASSERT_TRUE(n._redirectViewController());
    auto* redirect = n._redirectViewController();
    n.initiateAffiliateRedirect("https://127.0.0.1:1/lite/other");
    EXPECT_EQ(n._redirectViewController(), redirect);
}

TEST_F(GlobalNavTest, PushNoticesAndPicturesPostOrLeaveAsTheirAnswersSay) {
    services->reachability = 0;
    CacheSite();
    auto& n = Open();
    n.displayIncomingPushNotice("", Url("challenges.cuid"), "challengestab");
    EXPECT_FALSE(n._modalViewController());
    EXPECT_TRUE(Logged("[VLGlobalNavController] need to have all params on displayIncomingPushNotice"));
    n.displayIncomingPushNotice("Ben challenged you", Url("challenges.cuid"), "challengestab");
    auto* dialog = n._modalViewController();
    ASSERT_TRUE(dialog);
    n.modalViewController(dialog, "button2");  // "Cancel" only forgets the notice
    EXPECT_FALSE(n._pendingUrlString());
    EXPECT_FALSE(n._pendingTabId());
    EXPECT_EQ(Top(), "profile.cuid");
    n.displayIncomingPushNotice("Ben challenged you", Url("challenges.cuid"), "challengestab");
    n.modalViewController(n._modalViewController(), "button1");
    EXPECT_EQ(n._incomingViewController()->view()->Frame(), (Rect{0, 0, 320, 320}));
    RunFor(0.3);
    EXPECT_EQ(Top(), "challenges.cuid");

    // A 640 x 480 photo goes to the pending URL as a 114 x 114 JPEG of its centre square.
    n.initiateImagePickerWithType(0, Url("photo_upload"), {}, nullptr);
    ASSERT_TRUE(n._imagePickerUnderlay());
    EXPECT_EQ(n._imagePickerUnderlay()->view()->Frame(), (Rect{0, 0, 320, 480}));
    auto photo = std::make_shared<Platform::DecodedImage>();
    photo->PixelWidth = 640;
    photo->PixelHeight = 480;
    photo->Rgba.assign(640 * 480 * 4, 255);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 80; ++x) photo->Rgba[(size_t(y) * 640 + x) * 4] = 0;  // a band left of the centre square
    n.imagePickerFinished(photo);
    auto posted = n._incomingViewController() ? n._incomingViewController() : n._primaryViewController();
    EXPECT_EQ(posted->_currentUIDescription()->_url(), Url("photo_upload"));
    std::string jpeg = *posted->_currentUIDescription()->_postData();
    auto image = Platform::UI::Image::FromData(std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->PixelWidth(), 114);
    EXPECT_EQ(image->PixelHeight(), 114);
    EXPECT_EQ(n._pendingUrlString(), Url("photo_upload"));
    RunFor(1.9);
    EXPECT_TRUE(n._imagePickerUnderlay());
    RunFor(0.2);
    EXPECT_FALSE(n._imagePickerUnderlay());

    // A cancelled picker posts nothing.
    size_t pages = n.urlHistoryCount();
    n.initiateImagePickerWithType(0, Url("photo_upload2"), {}, nullptr);
    n.imagePickerFinished(nullptr);
    EXPECT_EQ(n.urlHistoryCount(), pages);
    RunFor(2.1);
    EXPECT_FALSE(n._imagePickerUnderlay());
}

TEST_F(GlobalNavTest, StatusBarThemesKeepTheirBarsThroughActivationsRotationsAndSlides) {
    VLTheming::sharedInstance().replaceSkinDescription("globalstatusbar_portrait", StatusBarSkin(320, 115));
    VLTheming::sharedInstance().replaceSkinDescription("globalstatusbar_landscape", StatusBarSkin(115, 320));
    for (const char* name : {"basicstatusbar_portrait", "basicstatusbar_landscape"})
        VLTheming::sharedInstance().replaceSkinDescription(name, StatusBarSkin(320, 160));
    CacheSite();
    // The first start of the day: basic status bars in the container, the basic banners on the root view, no nav bar.
    auto& n = Open();
    ASSERT_FALSE(n._uiHasBeenActivated());
    ASSERT_TRUE(n._containerView());
    EXPECT_FALSE(n._portraitNavBarView());
    EXPECT_EQ(n._portraitStatusBarView()->Frame(), (Rect{0, 320, 320, 160}));
    EXPECT_EQ(n._portraitStatusBarView()->Superview(), n._containerView());
    EXPECT_EQ(n._portraitBasicNavBannerView()->Frame(), (Rect{0, 435, 320, 45}));
    EXPECT_EQ(n._landscapeBasicNavBannerView()->Frame(), (Rect{435, 0, 45, 320}));
    EXPECT_EQ(n._portraitBasicNavBannerView()->Superview(), n.view().get());
    EXPECT_EQ(n._primaryViewController()->view()->Superview(), n._containerView());

    // Turning shows the landscape status bar and moves the page; no nav bar comes up in the basic UI.
    services->orientation = 3;
    n.didRotateFromInterfaceOrientation(1);
    EXPECT_EQ(n.view()->Bounds(), (Rect{0, 0, 480, 320}));
    EXPECT_FALSE(n._landscapeStatusBarView()->IsHidden());
    EXPECT_TRUE(n._portraitStatusBarView()->IsHidden());
    EXPECT_EQ(n._landscapeStatusBarView()->Frame(), (Rect{0, 0, 115, 320}));
    EXPECT_EQ(n._primaryViewController()->view()->Frame(), (Rect{115, 0, 320, 320}));
    EXPECT_FALSE(n._portraitNavBarView());

    // Signing in: the global bars, the banners gone, the back button off on the status bars.
    n.activateGlobalNavUiAsGuest(false, "profiletab");
    EXPECT_FALSE(n._portraitBasicNavBannerView());
    EXPECT_FALSE(n._landscapeBasicNavBannerView());
    EXPECT_EQ(n._landscapeNavBarView()->Frame(), (Rect{435, 0, 45, 320}));
    EXPECT_FALSE(n._landscapeNavBarView()->IsHidden());
    EXPECT_EQ(n._landscapeNavBarView()->Superview(), n._containerView());
    EXPECT_EQ(n._portraitStatusBarView()->Frame(), (Rect{0, 320, 320, 115}));
    EXPECT_EQ(n._portraitStatusBarView()->disabledItem(), "backbutton");
    EXPECT_NE(n._portraitNavBarView()->disabledItem(), "backbutton");
    EXPECT_EQ(Top(), "profile.cuid");

    // A forward slide fades the page on screen out while the new one comes in from (480, 0) to (115, 0).
    auto* before = n._primaryViewController();
    n.pushView(Cache("friends.cuid", {"Ann"}), std::nullopt, 1);
    auto* incoming = n._incomingViewController();
    ASSERT_TRUE(incoming);
    EXPECT_EQ(incoming->view()->PresentationCenter().X, 480 + 160);
    EXPECT_EQ(incoming->view()->Frame(), (Rect{115, 0, 320, 320}));
    EXPECT_EQ(before->view()->Alpha(), 0);
    EXPECT_EQ(n._portraitStatusBarView()->disabledItem(), "");
    // The bars stay above the pages.
    auto& subviews = n._containerView()->Subviews();
    EXPECT_EQ(subviews.back().get(), n._landscapeStatusBarView());
    RunFor(0.3);
    EXPECT_EQ(Top(), "friends.cuid");
    // Going back: the previous page fades in under the one that slides out to (480, 0).
    n.popViewWithAnimation(4);
    ASSERT_TRUE(n._incomingViewController());
    EXPECT_EQ(n._incomingViewController()->view()->PresentationAlpha(), 0);
    EXPECT_EQ(n._incomingViewController()->view()->Alpha(), 1);
    EXPECT_EQ(n._primaryViewController()->view()->Frame(), (Rect{480, 0, 320, 320}));
    RunFor(0.3);
    EXPECT_EQ(Top(), "profile.cuid");

    // Signing out again: basic status bars and banners, the nav bars hidden.
    n.activateBasicNavUiWithTab(false, Url("splash.cuid"));
    EXPECT_TRUE(n._portraitNavBarView()->IsHidden());
    EXPECT_TRUE(n._landscapeNavBarView()->IsHidden());
    ASSERT_TRUE(n._landscapeBasicNavBannerView());
    EXPECT_EQ(n._portraitStatusBarView()->Frame(), (Rect{0, 320, 320, 160}));
    services->orientation = 1;
    n.didRotateFromInterfaceOrientation(3);
    EXPECT_TRUE(n._portraitNavBarView()->IsHidden());
    EXPECT_FALSE(n._portraitStatusBarView()->IsHidden());
    EXPECT_EQ(n._primaryViewController()->view()->Frame(), (Rect{0, 0, 320, 320}));
}

TEST_F(GlobalNavTest, RotationKeepsTheTableOffsetAndTheKeyboardFrame) {
    services->reachability = 0;
    CacheSite();
    auto& n = Open("profiletab", Url("friends.cuid"));
    auto* page = n._primaryViewController();
    page->tableView().LayoutIfNeeded();
    page->tableView().SetContentOffset({0, 60});
    Platform::NotificationCenter::Default().Post("VL_KeyboardWillAppear", nullptr);
    services->orientation = 4;
    n.didRotateFromInterfaceOrientation(1);
    EXPECT_EQ(page->view()->Frame(), (Rect{160, 0, 320, 159}));
    EXPECT_EQ(page->tableView().ContentOffset().Y, 60);
    EXPECT_FALSE(n._landscapeNavBarView()->IsHidden());
    EXPECT_TRUE(n._portraitNavBarView()->IsHidden());
    EXPECT_EQ(n._landscapeNavBarView()->Frame(), (Rect{0, 0, 160, 320}));
    // A text field's row is scrolled into view as the keyboard comes up.
    page->tableView().SetContentOffset({0, 0});
    Platform::NotificationCenter::Default().Post("VL_KeyboardWillAppear", nullptr, {{"row", int64_t(8)}, {"section", int64_t(0)}});
    RunFor(0.5);
    EXPECT_GT(page->tableView().ContentOffset().Y, 0);
    Platform::NotificationCenter::Default().Post("VL_KeyboardWillDisappear", nullptr);
    EXPECT_EQ(page->view()->Frame(), (Rect{160, 0, 320, 320}));
}

TEST_F(GlobalNavTest, SkinLookupsReadThePortraitBarAndTheBackButtonRedrawsOnlyWhenItChanges) {
    services->reachability = 0;
    Json portrait = Skin("globalnav_portrait");
    for (auto& item : portrait["items"])
        if (item["id"] == "newstab") item["href"] = 5;
    VLTheming::sharedInstance().replaceSkinDescription("globalnav_portrait", portrait);
    CacheSite();
    auto& n = Open();
    services->orientation = 3;
    Json landscape = *VLTheming::sharedInstance().getSkinDescription("globalnav_landscape");
    // The landscape skin holds the news tab's page; only the portrait skin is read, and its "href" is no string.
    EXPECT_EQ(n.tabUrlStringForTabId("challengestab"), Url("challenges.cuid"));
    EXPECT_EQ(n.tabUrlStringForTabId("newstab"), std::nullopt);
    EXPECT_EQ(n.tabUrlStringForTabId("newstab", landscape), Url("news.cuid"));
    EXPECT_EQ(n.defaultTabPathStringInSkin(landscape), "profile.cuid");
    EXPECT_EQ(n.skinItemForId("profiletab", std::nullopt), std::nullopt);
    EXPECT_TRUE(Logged("[VLGlobalNavController] No skin specified to search for item"));
    EXPECT_EQ(n.skinItemForId("profiletab", std::optional<Json>(Json{{"x", 1}})), std::nullopt);
    EXPECT_TRUE(Logged("[VLGlobalNavController] no items in skin"));

    // The full UI at its first page shows the back button off; asking lazily again redraws nothing.
    VLSkinnedView* bar = n._portraitNavBarView();
    ASSERT_EQ(bar->disabledItem(), "backbutton");
    Draw(*bar);
    n.setBackButtonDisabled(true, true);
    EXPECT_FALSE(bar->NeedsDisplay());
    n.setBackButtonDisabled(false, true);
    EXPECT_EQ(bar->disabledItem(), "");
    EXPECT_TRUE(bar->NeedsDisplay());
    Draw(*bar);
    n.setBackButtonDisabled(false, true);
    EXPECT_FALSE(bar->NeedsDisplay());

    // A push on a tab the bar does not know lights the profile tab, or the splash tab of a bar without one.
    n.pushView(Cache("news.cuid", {"News"}), std::string("nosuchtab"), 0);
    EXPECT_EQ(bar->depressedButton(), "profiletab");
    Json splash{{"items", Json::array({{{"id", "splashtab"}, {"type", "tab"}, {"href", "splash.cuid"}}})}};
    VLTheming::sharedInstance().replaceSkinDescription("globalnav_portrait", splash);
    n.useNavBarWithPortraitSkin("globalnav_portrait", "globalnav_landscape");
    n.pushView(Cache("news.cuid", {"News"}), std::string("nosuchtab"), 0);
    EXPECT_EQ(n._portraitNavBarView()->depressedButton(), "splashtab");
}

TEST_F(GlobalNavTest, RedirectsOwnPageAnswersWithoutAUrlAndTabsWithoutAPage) {
    services->reachability = 0;
    CacheSite();
    auto& n = Open();
    // An answer redirected for a page that asks for it renames the page's history entries; others keep theirs.
    n.pushView(Cache("friends.cuid", {"Ann"}, {{"cache", "stack_use_redirect"}}), std::nullopt, 0);
    Fetched(Url("friends.cuid"), 1, {{"redirecturl", Url("friends2.cuid")}});
    EXPECT_EQ(n.lastUrlHistoryItem()->_url(), Url("friends2.cuid"));
    n.pushView(Cache("news.cuid", {"News"}), std::nullopt, 0);
    Fetched(Url("news.cuid"), 1, {{"redirecturl", Url("news2.cuid")}});
    EXPECT_EQ(n.lastUrlHistoryItem()->_url(), Url("news.cuid"));

    // A notice without a URL stands for the navigation's own page.
    Cache("globalnav.cuid", {}, {{"cache", "basedata"}, {"uidata", {{"profilelabel", "Mine"}}}});
    Platform::NotificationCenter::Default().Post("x", &VLFetchManager::sharedInstance(), {{"status", int64_t(1)}});
    EXPECT_EQ(n._portraitNavBarView()->_uiElement().value("profilelabel", ""), "Mine");
    // A create-SMS answer without recipients opens no composer and goes on as an answer for its URL.
    Cache("globalnav.cuid", {}, {{"cache", "basedata"}, {"uidata", {{"profilelabel", "Again"}}}, {"createsms", {{"sms-text", "x"}}}});
    n.set_createSmsUrl(Url("globalnav.cuid"));
    Fetched(Url("globalnav.cuid"), 1);
    EXPECT_FALSE(n._smsViewController());
    EXPECT_FALSE(n._createSmsUrl());
    EXPECT_EQ(n._portraitNavBarView()->_uiElement().value("profilelabel", ""), "Again");

    // The navigation's own page, once held, is asked for again at priority 400.
    n.loadUiDescription();
    auto& queue = VLFetchManager::sharedInstance()._fetchQueue();
    auto own = std::find_if(queue.begin(), queue.end(), [](const auto& e) { return e->_url() == Url("globalnav.cuid"); });
    ASSERT_NE(own, queue.end());
    EXPECT_EQ((*own)->_fetchPriority(), 400);

    // A tab whose item has no page opens nothing and leaves the page on screen as the history's one entry.
    n.skinnedView(n._portraitNavBarView(), "challengestab", "tab", std::nullopt);
    RunFor(0.01);
    EXPECT_TRUE(Logged("[VLGlobalNavController] didn't get a string on doOpenUrlOnTab"));
    EXPECT_FALSE(n._backgroundThreadRunning());
    EXPECT_EQ(Top(), "news.cuid");
    EXPECT_EQ(n.urlHistoryCount(), 1u);
    // So does a page still sliding in.
    n.pushView(Cache("ann.cuid", {"Ann"}), std::nullopt, 1);
    n.skinnedView(n._portraitNavBarView(), "newstab", "tab", std::nullopt);
    RunFor(0.01);
    ASSERT_TRUE(n._incomingViewController());
    EXPECT_EQ(Top(), "ann.cuid");
    EXPECT_EQ(n.urlHistoryCount(), 1u);
}

TEST_F(GlobalNavTest, TheBlockerRedirectsDialogsSocialCallbacksAndContactsOfTextMessages) {
    services->reachability = 0;
    CacheSite();
    auto& n = Open("profiletab", Url("friends.cuid"));
    auto& window = Platform::UI::Window::Top();
    // The input blocker lies over the window until it is let go; a second one takes the first one's place.
    n.blockUserInput(true);
    n.blockUserInput(true);
    EXPECT_EQ(window.Subviews().size(), 2u);
    EXPECT_EQ(window.Subviews().back().get(), n._blockUiViewController()->view());
    n.blockUserInput(false);
    EXPECT_EQ(window.Subviews().size(), 1u);

    // The redirect follower's end lets it go and clears the page's selection.
    n._primaryViewController()->tableView().LayoutIfNeeded();
    n._primaryViewController()->tableView().SelectRow(Platform::UI::IndexPath{0, 1}, false, Platform::UI::TableViewScrollPosition(0));
    n.initiateAffiliateRedirect("https://127.0.0.1:1/lite/offer");
    EXPECT_EQ(window.Subviews().size(), 2u);
    n.affiliateRedirectComplete();
    EXPECT_FALSE(n._redirectViewController());
    EXPECT_EQ(window.Subviews().size(), 1u);
    EXPECT_FALSE(n._primaryViewController()->tableView().IndexPathForSelectedRow());

    // The router's dialogs go to the page on screen.
    n.displayDialogWithUiDescription(nullptr, nullptr);
    EXPECT_TRUE(Logged("[VLGlobalNavController] no uiDescription in displayDialogWithUiDescription"));
    n.displayDialogWithUiDescription(VLTheming::sharedInstance().uiDescriptionForTwoButtonDialog("T", "B", "OK", "Cancel"), nullptr);
    EXPECT_TRUE(n._primaryViewController()->_modalViewController());

    // A social sign-in's refresh fetches the page on screen afresh in its place; a sign-in page is queued and shown.
    auto* old = n._primaryViewController();
    static_cast<VLLegacyTwitterDelegate&>(n).twitterSessionRequiredPageRefresh();
    EXPECT_TRUE(Logged("[VLGlobalNavController] refreshing page due to Twitter input URL " + Url("friends.cuid")));
    EXPECT_NE(n._primaryViewController(), old);
    EXPECT_FALSE(n._primaryViewController()->_currentUIDescription()->dataAvailable());
    EXPECT_EQ(n.urlHistoryCount(), 1u);
    static_cast<VLLegacyFacebookDelegate&>(n).facebookUserLogin(Url("fb_done.cuid"));
    EXPECT_EQ(Top(), "fb_done.cuid");
    EXPECT_EQ(n.urlHistoryCount(), 1u);
    auto& queue = VLFetchManager::sharedInstance()._fetchQueue();
    EXPECT_TRUE(std::any_of(queue.begin(), queue.end(), [](const auto& e) { return e->_url() == Url("fb_done.cuid"); }));

    // A text message's report carries the contacts: with e-mail addresses normally, only numbers for a form that
    // asks for numbers, and none at all when such a form meets a device without text messaging.
    std::ofstream(dir / "Contacts.vcf") << "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\nFN:Ann Lee\nEMAIL;TYPE=HOME:ann@example.com\n"
                                           "TEL;TYPE=CELL:5551234\nEND:VCARD\n";
    struct Case {
        const char* formId;
        bool sms;
        bool contacts, emails;
    };
    for (const Case& c : {Case{"invite", true, true, true}, Case{"submitcontactsnumbers", true, true, false},
                          Case{"submitcontactsnumbers", false, false, false}}) {
        SCOPED_TRACE(c.formId);
        services->sms = c.sms;
        n.pushView(Cache("sms_page.cuid", {"Invite"}, {{"createsms", {{"formId", c.formId}}}}), std::nullopt, 0);
        Platform::MessageComposer::SetCanSendText(true);
        Platform::MessageComposeSheet::Reset();
        Platform::MessageComposeSheet::SetNextResult(Platform::MessageComposeSheet::Sent);
        n.initiateSendSMSMessage("Race me", {"5550000"});
        RunFor(0.01);
        Platform::MessageComposer::SetCanSendText(false);
        ASSERT_FALSE(n._smsViewController());
        Json body = *VLValueJson::parse(*n._primaryViewController()->_currentUIDescription()->_postData());
        EXPECT_EQ(body["smsSent"]["result"], 1);
        EXPECT_EQ(body["smsSent"]["recipients"], Json::array({"5550000"}));
        EXPECT_EQ(body.contains("contacts"), c.contacts);
        if (c.contacts) {
            EXPECT_EQ(body["contacts"]["0"].contains("emaildict"), c.emails);
        }
        EXPECT_EQ(Top(), "sms_page.cuid");
    }
}

TEST_F(GlobalNavTest, ALinkFromAPageLetGoBeforeItGoesOutIsNotFollowed) {
    services->reachability = 0;
    CacheSite();
    auto& n = Open();
    ASSERT_EQ(Top(), "profile.cuid");
    n._primaryViewController()->tableView().LayoutIfNeeded();
    // The "Friends" row is tapped; its link goes out a moment later, after another page has taken its place.
    auto& window = Platform::UI::Window::Top();
    window.RouteTouch(7, Platform::UI::TouchPhase::Began, {160, 66});
    window.RouteTouch(7, Platform::UI::TouchPhase::Ended, {160, 66});
    n.pushView(Cache("news.cuid", {"News"}), std::nullopt, 0);
    RunFor(0.05);
    EXPECT_EQ(Top(), "news.cuid");
    EXPECT_EQ(n.urlHistoryCount(), 2u);
    // A link from the page on screen is followed.
    window.RouteTouch(8, Platform::UI::TouchPhase::Began, {160, 22});
    window.RouteTouch(8, Platform::UI::TouchPhase::Ended, {160, 22});
    n._primaryViewController()->tableView().LayoutIfNeeded();
    n.pushView(Cache("profile.cuid", {"Me", "Friends>friends.cuid"}), std::nullopt, 0);
    n._primaryViewController()->tableView().LayoutIfNeeded();
    window.RouteTouch(9, Platform::UI::TouchPhase::Began, {160, 66});
    window.RouteTouch(9, Platform::UI::TouchPhase::Ended, {160, 66});
    RunFor(0.5);
    EXPECT_EQ(Top(), "friends.cuid");
}

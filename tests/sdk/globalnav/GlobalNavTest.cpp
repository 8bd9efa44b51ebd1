#include "tests/sdk/globalnav/GlobalNavTest.h"

#include <gtest/gtest.h>

#include "platform/foundation/MessageComposer.h"
#include "platform/ui/Image.h"
#include "platform/userdata/MessageComposeSheet.h"

using Platform::UI::Rect;
using Json = nlohmann::json;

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
    Json body = Json::parse(*sent->_currentUIDescription()->_postData());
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

// The embedded controller's own rules, made directly in a host view on the toolkit's top window (the session live
// against the local test server, on a phone unless a test says otherwise).
#include <gtest/gtest.h>

#include <cmath>

#include "sdk/data/VLJson.h"
#include "sdk/data/VLValueJson.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/openurl/OpenUrl.h"
#include "platform/ui/Image.h"
#include "sdk/embedded/VLEmbeddedServices.h"
#include "sdk/embedded/VLEmbeddedViewController.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/themes/VLTheming.h"
#include "tests/sdk/embedded/EmbeddedFixture.h"

using Platform::UI::Rect;
using Platform::UI::Window;
using Json = VLJson;

namespace {

struct Recorder : VLEmbeddedViewControllerDelegate {
    void onEmbeddedViewControllerDeactivated() override { ++deactivated; }
    void onEmbeddedViewControllerFailedToLoadPage() override { ++failed; }
    int deactivated = 0, failed = 0;
};

class EmbeddedRulesTest : public EmbeddedBase {
protected:
    void SetUp() override {
        EmbeddedBase::SetUp();
        host = std::make_shared<Platform::UI::View>(Rect{0, 0, 320, 480});
        Window::Top().AddSubview(host);
    }
    void ReleaseUi() override {
        embedded.reset();
        host.reset();
    }
    VLEmbeddedViewController& Make(Rect frame, std::optional<std::string> url) {
        embedded = std::make_unique<VLEmbeddedViewController>(&recorder, frame, host, std::move(url));
        return *embedded;
    }
    void Turn() { Platform::RunLoop::Main().RunOne(); }
    // Runs the loop until no tab page is being opened and no page is coming in.
    bool Settle() {
        return RunUntil([&] { return !embedded->_backgroundThreadRunning() && !embedded->_incomingViewController(); });
    }
    std::string Shown() const {
        auto* page = embedded->_primaryViewController();
        return page ? page->_currentUIDescription()->_url() : std::string();
    }
    std::string LastEntry() const { return embedded->_viewUrlStack().empty() ? "" : embedded->_viewUrlStack().back()._url(); }
    std::shared_ptr<VLUIDescription> Desc(const std::string& url) { return std::make_shared<VLUIDescription>(url, 10, 0); }
    // A page held by the fetch manager as arrived, with its data.
    std::shared_ptr<VLUIDescription> Cache(const std::string& url, Json data) {
        auto page = Desc(url);
        page->set_mainDataDictionary(std::make_shared<Json>(std::move(data)));
        auto& cache = VLFetchManager::sharedInstance()._temporaryDataCache();
        std::erase_if(cache, [&](const auto& e) { return e->_url() == url; });
        cache.push_back(page);
        return page;
    }
    void Fetched(const std::string& url, int status) {
        Platform::NotificationCenter::Default().Post(url, &VLFetchManager::sharedInstance(), {{"url", url}, {"status", int64_t(status)}});
    }
    // The page on top: the one coming in, else the one on screen.
    VLGenericTableViewController* Top() const {
        return embedded->_incomingViewController() ? embedded->_incomingViewController() : embedded->_primaryViewController();
    }
    // A 640 x 480 photo, as the picker hands it over.
    static std::shared_ptr<Platform::DecodedImage> Photo() {
        auto photo = std::make_shared<Platform::DecodedImage>();
        photo->PixelWidth = 640;
        photo->PixelHeight = 480;
        photo->Rgba.assign(640 * 480 * 4, 200);
        return photo;
    }

    std::shared_ptr<Platform::UI::View> host;
    Recorder recorder;
    std::unique_ptr<VLEmbeddedViewController> embedded;
};

class EmbeddedTabletRulesTest : public EmbeddedRulesTest {
protected:
    std::string Device() const override { return "tablet"; }
};

TEST_F(EmbeddedRulesTest, WithoutALaunchUrlTheProfilePageOpensInTheScaledPageArea) {
    auto& e = Make({10, 20, 640, 480}, std::nullopt);
    EXPECT_EQ(LastEntry(), Page("profile.cuid"));
    EXPECT_EQ(e.tabUrlStringForTabId("anything"), Page("profile.cuid"));
    EXPECT_EQ(e.view()->Frame(), (Rect{10, 20, 640, 480}));
    // The 320 x 320 area scaled by (2, 1.5) keeps its top-left corner at the container's.
    auto t = e._portraitPullTabView()->Transform();
    EXPECT_FLOAT_EQ(t.A, 2);
    EXPECT_FLOAT_EQ(t.D, 1.5f);
    EXPECT_EQ(e._portraitPullTabView()->Frame(), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(e._landscapePullTabView()->Frame(), (Rect{0, 0, 640, 480}));
    // The first page becomes the page on screen on the next turn.
    EXPECT_EQ(e._primaryViewController(), nullptr);
    Turn();
    EXPECT_EQ(Shown(), Page("profile.cuid"));
}

TEST_F(EmbeddedRulesTest, PushesSwapAtTheirTimeAndTheHistoryAgreesWithThePageShown) {
    auto& e = Make({0, 0, 320, 320}, Page("home.cuid"));
    Turn();
    ASSERT_EQ(Shown(), Page("home.cuid"));
    // A forward push swaps 0.4 s later.
    e.pushView(Desc(Page("news.cuid")), std::nullopt, 1);
    RunFor(0.39);
    EXPECT_EQ(Shown(), Page("home.cuid"));
    EXPECT_TRUE(e._incomingViewController());
    RunFor(0.02);
    EXPECT_EQ(Shown(), Page("news.cuid"));
    EXPECT_EQ(e._currentUIDescription(), nullptr);  // the second page replaced the first
    size_t queued = VLFetchManager::sharedInstance()._fetchQueue().size();
    e.loadUiDescription();
    EXPECT_EQ(VLFetchManager::sharedInstance()._fetchQueue().size(), queued);

    // Two pushes before a turn: the second page is shown (two swaps were queued for the one page that came in).
    e.pushView(Desc(Page("a.cuid")), std::nullopt, 0);
    e.pushView(Desc(Page("b.cuid")), std::nullopt, 0);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown(), Page("b.cuid"));
    EXPECT_EQ(LastEntry(), Shown());
    EXPECT_EQ(e.urlHistoryCount(), 4u);

    // A no-stack push replaces the last entry; going back takes the one before.
    e.pushView(Desc(Page("c.cuid")), std::nullopt, 0, true);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(e.urlHistoryCount(), 4u);
    e.popViewWithAnimation(4);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Shown(), Page("a.cuid"));
    EXPECT_EQ(LastEntry(), Shown());
    EXPECT_EQ(e.urlHistoryCount(), 3u);

    // With a leaderboard id, the leaderboard page opens on it.
    e.setLeaderboardId(std::string("lb 7"));
    e.pushView(Desc(Page("leaderboard.cuid?inTabbedView=1")), std::nullopt, 0);
    EXPECT_EQ(LastEntry(), Page("leaderboard_global.cuid?gameConfigID=lb%207&inTabbedView=1"));
}

TEST_F(EmbeddedRulesTest, ARowsLinkFromAPageAlreadyReplacedIsDropped) {
    auto& e = Make({0, 0, 320, 320}, Page("home.cuid"));
    ASSERT_TRUE(RunUntil([&] {
        auto* page = e._primaryViewController();
        return page && page->_currentUIDescription()->dataAvailable();
    }));
    Window::Top().LayoutIfNeeded();
    // The news row's link goes out 0.01 s after the tap; by then its page has been replaced and released.
    Window::Top().RouteTouch(1, Platform::UI::TouchPhase::Began, {160, 22});
    Window::Top().RouteTouch(1, Platform::UI::TouchPhase::Ended, {160, 22});
    e.pushView(Desc(Page("other.cuid")), std::nullopt, 0);
    Turn();
    Turn();
    RunFor(0.05);
    EXPECT_EQ(e.urlHistoryCount(), 2u);
    EXPECT_EQ(LastEntry(), Page("other.cuid"));
    EXPECT_EQ(Shown(), LastEntry());
}

TEST_F(EmbeddedRulesTest, LinksToPagesAreMarkedAsTabbedAndOthersRoutedUnchanged) {
    auto& e = Make({0, 0, 320, 320}, Page("home.cuid"));
    Turn();
    Platform::OpenUrl::Reset();
    struct Case {
        std::string link, entry, opened;
    } cases[] = {
        {Page("news.cuid"), Page("news.cuid") + "?inTabbedView=1", ""},
        {Page("news.cuid?x=1"), Page("news.cuid") + "?x=1&inTabbedView=1", ""},
        {Page("go.cuid?to=https://elsewhere/"), Page("go.cuid?to=https://elsewhere/"), ""},
        {"vellumin-http://example.com/a", "", "http://example.com/a"},
    };
    for (const auto& c : cases) {
        size_t before = e.urlHistoryCount();
        VLTableLink link;
        link.url = c.link;
        VLTableLinkCenter::post(link);
        if (!c.entry.empty()) {
            EXPECT_EQ(e.urlHistoryCount(), before + 1) << c.link;
            EXPECT_EQ(LastEntry(), c.entry) << c.link;
        } else {
            EXPECT_EQ(e.urlHistoryCount(), before) << c.link;
            ASSERT_FALSE(Platform::OpenUrl::Opened().empty()) << c.link;
            EXPECT_EQ(Platform::OpenUrl::Opened().back(), c.opened) << c.link;
        }
    }
}

TEST_F(EmbeddedRulesTest, DeactivationWaitsForTheFirstPageTellsOnceAndNothingReachesTheDelegateAfter) {
    auto& e = Make({0, 0, 320, 320}, Page("home.cuid"));
    e.doDeactivation();  // before the first page is on screen: nothing
    EXPECT_EQ(recorder.deactivated, 0);
    EXPECT_TRUE(e._incomingViewController());
    Turn();
    auto* page = e._primaryViewController();
    ASSERT_TRUE(page);
    e.genericTableViewControllerFailedToLoadPage(page);  // only page on a phone: reported
    EXPECT_EQ(recorder.failed, 1);
    e.doDeactivation();
    EXPECT_EQ(recorder.deactivated, 1);
    EXPECT_EQ(e._primaryViewController(), nullptr);
    EXPECT_TRUE(e.view()->Subviews().empty());
    e.doDeactivation();
    e.genericTableViewControllerFailedToLoadPage(nullptr);
    EXPECT_EQ(recorder.deactivated, 1);
    EXPECT_EQ(recorder.failed, 1);
    embedded.reset();
    EXPECT_TRUE(host->Subviews().empty());
}

TEST_F(EmbeddedRulesTest, RotationHidesTheContainerAndShowsThePageAreaOfTheNewOrientation) {
    auto& e = Make({0, 0, 320, 320}, Page("home.cuid"));
    Turn();
    auto& center = Platform::NotificationCenter::Default();
    center.Post("VLOrientationWillChangeNotification", session);
    EXPECT_TRUE(e.view()->IsHidden());
    session->setCurrentDeviceOrientation(3);
    center.Post("VLOrientationDidChangeNotification", session);
    EXPECT_FALSE(e.view()->IsHidden());
    EXPECT_FALSE(e._landscapePullTabView()->IsHidden());
    EXPECT_TRUE(e._portraitPullTabView()->IsHidden());
    ASSERT_FALSE(e._landscapePullTabView()->Subviews().empty());
    EXPECT_EQ(e._landscapePullTabView()->Subviews().front(), e._primaryViewController()->view());
    // Another sender's notice is not the session's.
    int other = 0;
    center.Post("VLOrientationWillChangeNotification", &other);
    EXPECT_FALSE(e.view()->IsHidden());
}

TEST_F(EmbeddedRulesTest, FetchAnswersOpenTheirFlowsAndRefreshOnlyTheFirstPage) {
    auto& e = Make({0, 0, 320, 320}, Page("home.cuid"));
    Turn();
    // The first page's fresh answer becomes the current description; a cached-only answer does not.
    auto fresh = Cache(Page("home.cuid"), {{"title", "Fresh"}, {"uitype", "table"}});
    Fetched(Page("home.cuid"), 2);
    EXPECT_NE(e._currentUIDescription(), fresh);
    Fetched(Page("home.cuid"), 1);
    EXPECT_EQ(e._currentUIDescription(), fresh);

    // Earn virtual currency: without an affiliate link it ends quietly, with one the link is followed once.
    e.set_earnVCRedirectUrl(Page("earn"));
    Fetched(Page("earn"), 1);
    EXPECT_FALSE(e._earnVCRedirectUrl());
    EXPECT_FALSE(e._redirectViewController());
    Cache(Page("earn"), {{"vellumin-affiliate", Page("offer")}});
    e.set_earnVCRedirectUrl(Page("earn"));
    Fetched(Page("earn"), 1);
    auto* redirect = e._redirectViewController();
    ASSERT_TRUE(redirect);
    EXPECT_EQ(redirect->view()->Superview(), &Window::Top());
    e.initiateAffiliateRedirect(Page("other"));
    EXPECT_EQ(e._redirectViewController(), redirect);
    e.affiliateRedirectComplete();
    EXPECT_FALSE(e._redirectViewController());

    // A challenge start answered without data counts as confirmed.
    e.set_startChallengeUrl(Page("challenge_start"));
    Fetched(Page("challenge_start"), 3);
    EXPECT_FALSE(e._startChallengeUrl());
    EXPECT_TRUE(Logged("challenge start confirmed: no data came back"));

    // A create-SMS answer with recipients opens the composer; a second request while it is open is ignored.
    Cache(Page("invite/sms"), {{"createsms", {{"recipients", {"5551234"}}, {"sms-text", "Race me"}}}});
    e.set_createSmsUrl(Page("invite/sms"));
    Fetched(Page("invite/sms"), 1);
    auto* composer = e._smsViewController();
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->_smsBody(), "Race me");
    EXPECT_EQ(composer->_smsRecipients(), std::vector<std::string>{"5551234"});
    e.initiateSendSMSMessage("again", {"1"});
    EXPECT_EQ(e._smsViewController(), composer);

    // Its result goes to the page's "sms-redirect-url" and replaces the page without a new history entry; the
    // recipients stay out of the log.
    Cache(Page("home.cuid"), {{"createsms", {{"sms-redirect-url", Page("sms_done.cuid")}, {"formId", "invite"}}}});
    size_t entries = e.urlHistoryCount();
    e.SMSCompletedWithResult(2);
    EXPECT_FALSE(e._smsViewController());
    ASSERT_TRUE(Top());
    EXPECT_EQ(Top()->_currentUIDescription()->_url(), Page("sms_done.cuid"));
    Json body = *VLValueJson::parse(*Top()->_currentUIDescription()->_postData());
    EXPECT_EQ(body["smsSent"], (Json{{"result", 2}, {"recipients", {"5551234"}}}));
    EXPECT_EQ(e.urlHistoryCount(), entries);
    EXPECT_EQ(LastEntry(), Page("sms_done.cuid"));
    for (const auto& line : log) EXPECT_EQ(line.find("5551234\""), std::string::npos) << line;
    Settle();
    EXPECT_EQ(Shown(), Page("sms_done.cuid"));
    EXPECT_EQ(e._currentUIDescription(), nullptr);  // the answer replaced the first page
}

TEST_F(EmbeddedRulesTest, APickedPhotoIsPostedSmallAndItsAnswerReplacesThePage) {
    auto& e = Make({0, 0, 320, 320}, Page("home.cuid"));
    Turn();
    e.initiateImagePickerWithType(2, Page("photo_upload"), {}, nullptr);
    ASSERT_TRUE(e._imagePickerUnderlay());
    EXPECT_EQ(e._imagePickerUnderlay()->view()->Superview(), &Window::Top());
    EXPECT_EQ(e._imagePickerUnderlay()->view()->Frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(e._pendingImagePickerType(), 2);
    e.imagePickerFinished(Photo());
    ASSERT_TRUE(Top());
    EXPECT_EQ(Top()->_currentUIDescription()->_url(), Page("photo_upload"));
    std::string jpeg = *Top()->_currentUIDescription()->_postData();
    auto image = Platform::UI::Image::FromData(std::vector<uint8_t>(jpeg.begin(), jpeg.end()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->PixelWidth(), 114);
    EXPECT_EQ(image->PixelHeight(), 114);
    EXPECT_EQ(e.urlHistoryCount(), 1u);
    EXPECT_EQ(LastEntry(), Page("photo_upload"));
    // The underlay goes 2 s after the picker closed.
    RunFor(1.9);
    EXPECT_TRUE(e._imagePickerUnderlay());
    RunFor(0.2);
    EXPECT_FALSE(e._imagePickerUnderlay());

    // A cancelled picker posts nothing; a picture without a place to go is refused.
    e.initiateImagePickerWithType(0, Page("photo_upload2"), {}, nullptr);
    e.imagePickerFinished(nullptr);
    EXPECT_EQ(LastEntry(), Page("photo_upload"));
    RunFor(2.1);
    EXPECT_FALSE(e._imagePickerUnderlay());
}

TEST_F(EmbeddedTabletRulesTest, ThePickerPopoverComesOutOfTheNarrowedRectangleAndARotationClosesIt) {
    auto& e = Make({0, 0, 600, 600}, Page("home.cuid"));
    Turn();
    e.initiateImagePickerWithType(0, Page("photo_upload"), {100, 50, 400, 300}, nullptr);
    EXPECT_FALSE(e._imagePickerUnderlay());
    ASSERT_TRUE(e._imagePickerPopover());
    EXPECT_EQ(e._imagePickerPopover()->fromRect, (Rect{100, 50, 130, 300}));
    EXPECT_EQ(e._imagePickerPopover()->arrowDirection, 4u);
    // The picture is posted and the popover closed.
    e.imagePickerFinished(Photo());
    EXPECT_FALSE(e._imagePickerPopover());
    EXPECT_EQ(LastEntry(), Page("photo_upload"));
    e.initiateImagePickerWithType(0, Page("photo_upload"), {100, 50, 400, 300}, nullptr);
    Platform::NotificationCenter::Default().Post("VLOrientationWillChangeNotification", session);
    EXPECT_FALSE(e._imagePickerPopover());
    // A failed page stays on a tablet when there is nothing to go back to.
    e.genericTableViewControllerFailedToLoadPage(e._primaryViewController());
    EXPECT_EQ(recorder.failed, 0);
    EXPECT_EQ(e.urlHistoryCount(), 1u);
}

TEST_F(EmbeddedRulesTest, TabsActivationsAndTheBackButtonFollowTheirOwnRules) {
    auto& e = Make({0, 0, 320, 320}, Page("home.cuid"));
    Turn();
    // A tab empties the history and opens its page on a later turn.
    e.skinnedView(nullptr, "newstab", "tab", std::string("news.cuid"));
    EXPECT_TRUE(e._backgroundThreadRunning());
    EXPECT_EQ(e.urlHistoryCount(), 0u);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(e.urlHistoryCount(), 1u);
    EXPECT_EQ(LastEntry(), Page("news.cuid?inTabbedView=1"));
    EXPECT_EQ(Shown(), LastEntry());
    // The same tab again with one page does nothing; the back button with one page is refused.
    e.skinnedView(nullptr, "newstab", "tab", std::string("news.cuid"));
    EXPECT_FALSE(e._backgroundThreadRunning());
    e.skinnedView(nullptr, "backbutton", "button", std::nullopt);
    EXPECT_TRUE(Logged("Back too far"));
    EXPECT_EQ(Shown(), Page("news.cuid?inTabbedView=1"));
    // A tab without a page path opens nothing and keeps the history of the page shown.
    e.skinnedView(nullptr, "othertab", "tab", std::nullopt);
    EXPECT_FALSE(e._backgroundThreadRunning());
    EXPECT_TRUE(Logged("no page path string given"));
    EXPECT_EQ(e.urlHistoryCount(), 1u);
    EXPECT_EQ(LastEntry(), Shown());

    // Activation: the default-tab form is refused; a change of user reopens the profile page; the basic UI opens
    // the logout page on a fetch manager emptied of its caches.
    e.activateWithDefaultTabId("newstab", std::nullopt, false);
    EXPECT_TRUE(Logged("[VLEmbeddedViewController] activateWithDefaultTabId not implemented"));
    e.userSignedInChange();
    EXPECT_EQ(e.urlHistoryCount(), 1u);
    EXPECT_EQ(LastEntry(), Page("profile.cuid"));
    Cache(Page("profile.cuid?inTabbedView=1"), {{"title", "Held"}});
    e.activateBasicNavUiWithTab(true);
    EXPECT_EQ(e.urlHistoryCount(), 1u);
    EXPECT_EQ(LastEntry(), Page("logout"));
    EXPECT_TRUE(VLFetchManager::sharedInstance()._temporaryDataCache().empty());
    Settle();
    EXPECT_EQ(Shown(), Page("logout"));
    // A dialog or a push without a description is refused.
    e.displayDialogWithUiDescription(nullptr, nullptr);
    e.pushView(nullptr, std::nullopt, 0);
    EXPECT_EQ(e.urlHistoryCount(), 1u);
}

TEST_F(EmbeddedRulesTest, TheSessionsFactoryWantsTheToolkitsWindowAndAFiniteFrame) {
    struct Case {
        VLWindow* window;
        VLRect frame;
        bool made;
    } cases[] = {
        {&VLToolkitWindow::top(), {10, 20, 300, 200}, true},
        {&VLToolkitWindow::top(), {0, 0, 0, 0}, true},
        {&window, {10, 20, 300, 200}, false},
        {nullptr, {10, 20, 300, 200}, false},
        {&VLToolkitWindow::top(), {0, 0, -1, 200}, false},
        {&VLToolkitWindow::top(), {std::nan(""), 0, 300, 200}, false},
        {&VLToolkitWindow::top(), {0, 0, 1e9, 200}, false},
    };
    for (const auto& c : cases) {
        auto made = VLEmbeddedUI::make(&recorder, c.frame, c.window, Page("home.cuid"));
        EXPECT_EQ(made != nullptr, c.made) << c.frame.x << " " << c.frame.width;
        if (!made) continue;
        auto& e = static_cast<VLEmbeddedUI&>(*made).controller();
        EXPECT_EQ(e.view()->Superview(), &Window::Top());
        EXPECT_EQ(e.view()->Frame(), (Rect{float(c.frame.x), float(c.frame.y), float(c.frame.width), float(c.frame.height)}));
        made.reset();
        EXPECT_EQ(Window::Top().Subviews().size(), 1u);  // the container went with its controller: the host stays
    }
}

}  // namespace

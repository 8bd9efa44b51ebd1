// The pull tab's container with the sample theme and the local test server: its theme lookups and views, its
// page history and links, and the services that leave the page (input blocking, dialogs, picture posts, text
// messages, affiliate redirects).
#include "platform/foundation/MessageComposer.h"

#include "sdk/data/VLJson.h"
#include "sdk/data/VLValueJson.h"

#include "platform/image/ImageDecoder.h"
#include "platform/userdata/ImagePicker.h"
#include "sdk/network/VLFetchManager.h"
#include "tests/sdk/pulltab/PullTabLiveSupport.h"

using Json = VLJson;

// The fixture owns the container instead of letting the session open it. Make builds one without
// waiting and Open also waits for its first page; both set direct, which Tab() and Shows() of the
// base class then use.
class PullTabContainerTest : public PullTabLiveTest {
protected:
    void TearDown() override {
        // The pointer goes first because Tab() returns it unchecked. The container must be gone
        // before the base class releases the singletons and resets the top window it stands on.
        direct = nullptr;
        container.reset();
        PullTabLiveTest::TearDown();
    }
    // A container made directly on the window from the sample theme's bottom-edge descriptions.
    VLPullTabContainer& Make(int initialState, VLPullTabSessionHooks hooks = {}, const std::string& skin = "news",
                             std::optional<Json> frames = std::nullopt) {
        VLPrivateSession& s = Live();
        s.setCurrentDeviceOrientation(1);
        auto& theming = VLTheming::sharedInstance();
        Json position = frames ? *frames : theming.getSkinDescription("pulltab/bottom/overlay_position").value_or(Json());
        Json config = theming.getSkinDescription("pulltab/config").value_or(Json());
        hooks.session = &s;
        // A second call would build the new container before the assignment destroys the old one,
        // so tests call container.reset() in between. The callback's count carries on from one
        // container to the next.
        container = std::make_unique<VLPullTabContainer>([this] { ++deactivated; }, "pulltab/bottom/" + skin + "_landscape",
                                                         "pulltab/bottom/" + skin + "_portrait", &Window::Top(), 0,
                                                         initialState, position, config, hooks);
        direct = container.get();
        return *container;
    }
    bool Logged(const std::string& text) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    // The first page of an open pull tab, arrived and in its place.
    VLPullTabContainer& Open(bool twoStage = false) {
        auto& c = Make(twoStage ? VLPullTabStateFull : VLPullTabStateBanner);
        c.tab().setTwoStageMode(twoStage);
        // An expectation, since gtest's ASSERT macros need a function that returns void. After ten
        // virtual seconds without a page the test goes on with a tab that isn't ready.
        EXPECT_TRUE(RunUntil([&] { return c.primaryController() && !c.incomingController() && c.tab()._state() != 0; }));
        RunFor(0.5);
        return c;
    }
    VLTableLink Link(const std::string& url) {
        VLTableLink link;
        link.url = url;
        return link;
    }

    std::unique_ptr<VLPullTabContainer> container;
    int deactivated = 0;
};

// Each frame is centred and starts just past the bottom edge: x is (320 - 300) / 2 = 10 and y is
// 480 in portrait, (480 - 300) / 2 = 90 and 320 in landscape. An unknown orientation such as 7
// gets the portrait frame, an unknown frame name an empty rectangle.
TEST_F(PullTabContainerTest, TheThemeGivesTheFramesByDeviceAndOrientationAndTheTabItsImagesByState) {
    auto& c = Make(VLPullTabStateTab);
    EXPECT_EQ(c.rectForOrientation(1), (Rect{10, 480, 300, 272}));
    EXPECT_EQ(c.rectForOrientation(2), c.rectFromThemeFileWithOrientation("portraitup"));
    EXPECT_EQ(c.rectForOrientation(3), (Rect{90, 320, 300, 272}));
    EXPECT_EQ(c.rectForOrientation(7), c.rectForOrientation(1));
    EXPECT_EQ(c.rectFromThemeFileWithOrientation("sideways"), (Rect{0, 0, 0, 0}));
    EXPECT_EQ(c.findFirstTabUrlAndId(), (Json{{"href", "newsfeed.cuid"}, {"id", "newstab"}}));
    EXPECT_FALSE(c.findTabUrlForId("profiletab"));
    EXPECT_FALSE(c.iPadNewsBannersSupported());

    // The foreground overlays lie in their pull-tab views; the closed tab opened no page.
    ASSERT_TRUE(c._portraitOverlay() && c._landscapeOverlay());
    EXPECT_EQ(c._portraitOverlay()->Superview(), c._portraitPullTabView());
    // The page area lies under the 32-point tab strip: 32 + 240 makes up the view's 272.
    EXPECT_EQ(c._portraitOverlay()->Frame(), (Rect{0, 32, 300, 240}));
    RunFor(0.5);
    EXPECT_EQ(c.tab()._state(), VLPullTabStateTab);
    EXPECT_EQ(server->Count("/lite/newsfeed.cuid"), 0u);

    // The selected tab opens from the tab state and closes from the others.
    const Json item = {{"image", "plain.png"}, {"expandimage", "open.png"}, {"contractimage", "close.png"}};
    // The theme's first tab, newstab, counts as the selected one, so it gets expandimage while
    // closed and contractimage once the page is full. The other tab gets its plain image.
    EXPECT_EQ(c.normalImageForTabOrButton(item, "newstab"), "open.png");
    EXPECT_EQ(c.normalImageForTabOrButton(item, "othertab"), "plain.png");
    c.tab().changeStateFrom(1, VLPullTabStateFull, 0.1f, "pull_expand_2");
    EXPECT_EQ(c.normalImageForTabOrButton(item, "newstab"), "close.png");

    // A 4-inch phone reads its own frames; a theme without the device's frames reports it.
    container.reset();
    VLPullTabSessionHooks tall;
    tall.retina4 = true;
    EXPECT_EQ(Make(VLPullTabStateTab, tall).rectForOrientation(1), (Rect{10, 568, 300, 272}));
    container.reset();
    // These frames have an entry for the tablet only, so the phone finds none of its own.
    EXPECT_EQ(Make(VLPullTabStateTab, {}, "news", Json{{"iPadFrames", Json::array()}}).rectForOrientation(1), (Rect{0, 0, 0, 0}));
    EXPECT_TRUE(Logged("Failed to find frame items for device.  Please check your theme is up to date."));
}

// Without views the state stays hidden, although the closed tab was asked for. The touch at y 470
// falls where a closed tab's strip would stand, from 448 to 480, and has to reach the game.
TEST_F(PullTabContainerTest, WithoutItsSkinsThePullTabReportsItAndTakesNoTouch) {
    auto& c = Make(VLPullTabStateTab, {}, "nosuchskin");
    EXPECT_TRUE(Logged("Unable to find Vellumin tab overlay portrait skin in theme"));
    EXPECT_TRUE(Logged("Failed to find Vellumin tab overlay data in theme"));
    EXPECT_FALSE(c._portraitPullTabView());
    RunFor(0.5);
    EXPECT_EQ(c.tab()._state(), VLPullTabStateHidden);
    EXPECT_FALSE(Taken(160, 470));
}

// The history's length tells the moves apart: a link takes it from 1 to 2, a replacing push leaves
// it at 2 and the back gesture brings it back to 1.
TEST_F(PullTabContainerTest, PagesArePushedReplacedAndPoppedWithTheHistoryAndTheBackButton) {
    auto& c = Open();
    ASSERT_EQ(c.urlHistoryCount(), 1u);
    const std::string feed = c.lastUrlHistoryItem()->_url();
    c.popViewWithAnimation(4);  // nothing below the first page
    EXPECT_EQ(c.urlHistoryCount(), 1u);

    // An App Store link leaves the pull tab where it is; a page link opens the full page and gets the tab's mark.
    c.pullTabLinkSelected(Link("itms://itunes.apple.com/app/id1"));
    EXPECT_EQ(c.tab()._state(), VLPullTabStateBanner);
    c.pullTabLinkSelected(Link(Page("inbox.cuid")));
    EXPECT_EQ(c.tab()._state(), VLPullTabStateFull);
    ASSERT_TRUE(RunUntil([&] { return Shows("Inbox"); }));
    EXPECT_EQ(c.urlHistoryCount(), 2u);
    EXPECT_EQ(c.lastUrlHistoryItem()->_url(), Page("inbox.cuid?inTabbedView=1"));
    EXPECT_EQ(c._portraitPullTabView()->Subviews().back().get(), c._portraitOverlay());  // the frame stays in front

    // A push that replaces the page keeps the history's length.
    c.pushView(std::make_shared<VLUIDescription>(Page("race_tips.cuid"), 10, 0, 2), std::nullopt, 0, true);
    ASSERT_TRUE(RunUntil([&] { return Shows("Racing tips"); }));
    EXPECT_EQ(c.urlHistoryCount(), 2u);
    // Once a later page's slide is over the pull tab forgets it: a failure reported for it changes nothing.
    EXPECT_FALSE(c._currentUIDescription());
    // A fetch failure is a notification named by the page's address and sent by the shared fetch
    // manager. For a shown first page such a post closes the pull tab, as the next test checks.
    Platform::NotificationCenter::Default().Post(Page("race_tips.cuid"), &VLFetchManager::sharedInstance(),
                                                 {{"url", Page("race_tips.cuid")}, {"status", int64_t(0)}});
    RunFor(0.3);
    EXPECT_EQ(c.tab()._state(), VLPullTabStateFull);
    EXPECT_EQ(deactivated, 0);

    // The back gesture to the first page disables the back button and, outside two-stage mode, closes the full
    // page to the banner strip.
    c.genericTableViewControllerGotBackNav();
    EXPECT_EQ(c.urlHistoryCount(), 1u);
    EXPECT_EQ(c._portraitPullTabView()->disabledItem(), "backbutton");
    EXPECT_EQ(c.tab()._state(), VLPullTabStateBanner);
    ASSERT_TRUE(RunUntil([&] { return Shows("News"); }));
    EXPECT_EQ(c.lastUrlHistoryItem()->_url(), feed);
}

// Unlike a later page, the first one is still the current description after it has arrived, so a
// failure can reach it. A post for some other address changes nothing.
TEST_F(PullTabContainerTest, TheShownFirstPageFailingClosesThePullTabOrOpensItInTwoStageMode) {
    auto& c = Open();
    ASSERT_TRUE(c._currentUIDescription());
    const std::string url = c._currentUIDescription()->_url();
    auto& center = Platform::NotificationCenter::Default();
    center.Post("https://elsewhere/lite/x.cuid", &VLFetchManager::sharedInstance(), {{"url", std::string("https://elsewhere/lite/x.cuid")}, {"status", int64_t(0)}});
    RunFor(0.3);
    EXPECT_EQ(c.tab()._state(), VLPullTabStateBanner);
    center.Post(url, &VLFetchManager::sharedInstance(), {{"url", url}, {"status", int64_t(3)}});
    RunFor(0.3);
    EXPECT_EQ(deactivated, 1);
    EXPECT_TRUE(c.view()->Subviews().empty());
    EXPECT_FALSE(c.view()->Superview());

    container.reset();
    auto& two = Open(true);
    ASSERT_EQ(two.tab()._state(), VLPullTabStateFull);
    // The reset closes the full page, so that the failure has something to open. Without it the
    // state expected below would already hold before the post.
    two.tab().resetVelluminPullTabState();
    RunFor(0.3);
    ASSERT_TRUE(two._currentUIDescription());
    const std::string first = two._currentUIDescription()->_url();
    center.Post(first, &VLFetchManager::sharedInstance(), {{"url", first}, {"status", int64_t(0)}});
    // Checked without running the loop, because the state changes while the notification is
    // delivered. The count is still the 1 left by the first container: this failure deactivated
    // nothing.
    EXPECT_EQ(two.tab()._state(), VLPullTabStateFull);
    EXPECT_EQ(deactivated, 1);
}

// The point (160, 100) lies far above the banner strip, which starts at 404, so the touch belongs
// to the game. Trying it before, during and after shows that the blocker alone takes it.
TEST_F(PullTabContainerTest, TheInputBlockerTakesEveryTouchUntilLifted) {
    auto& c = Open();
    EXPECT_FALSE(Taken(160, 100));
    c.blockUserInput(true);
    ASSERT_TRUE(c._blockUiViewController());
    EXPECT_TRUE(Taken(160, 100));
    c.blockUserInput(false);
    EXPECT_FALSE(c._blockUiViewController());
    EXPECT_FALSE(Taken(160, 100));

    c.displayDialogWithUiDescription(nullptr, nullptr);
    EXPECT_TRUE(Logged("[VLPullTabViewController] no uiDescription in displayDialogWithUiDescription"));
}

TEST_F(PullTabContainerTest, APickedPictureIsPostedAsASquareJpegAndItsAnswerReplacesTheFormPage) {
    auto& c = Open();
    const unsigned before = c.urlHistoryCount();
    c.initiateImagePickerWithType(0, Page("profile.cuid"), {0, 0, 10, 10}, nullptr);
    ASSERT_TRUE(c._imagePickerUnderlay());
    EXPECT_EQ(c._imagePickerUnderlay()->view()->Superview(), &Window::Top());

    auto picture = std::make_shared<Platform::DecodedImage>();
    picture->PixelWidth = 300;
    picture->PixelHeight = 200;
    picture->Rgba.assign(size_t(300) * 200 * 4, 0x80);
    c.doImagePickerWithImage(picture);
    ASSERT_TRUE(c._currentUIDescription());
    // The body is read before the loop turns again, as the description the container holds can
    // change once the answer arrives.
    const auto& posted = c._currentUIDescription()->_postData();
    ASSERT_TRUE(posted);
    Platform::DecodedImage jpeg;
    ASSERT_TRUE(Platform::ImageDecoder::DecodeBytes(std::vector<uint8_t>(posted->begin(), posted->end()), jpeg, nullptr));
    EXPECT_EQ(jpeg.PixelWidth, 114);
    EXPECT_EQ(jpeg.PixelHeight, 114);
    // Decoding alone doesn't tell the format, so the two bytes that begin a JPEG, FF D8, are
    // checked as well.
    EXPECT_EQ(posted->substr(0, 2), "\xFF\xD8");
    ASSERT_TRUE(RunUntil([&] { return server->Count("/lite/profile.cuid") > 0 && Shows("Profile"); }));
    EXPECT_EQ(c.urlHistoryCount(), before);
    EXPECT_EQ(c.lastUrlHistoryItem()->_url(), Page("profile.cuid"));
}

TEST_F(PullTabContainerTest, ATextMessageRunsOnceAtATimeAndItsResultIsPostedToThePage) {
    auto& c = Open();
    c.initiateSendSMSMessage("Race me", {"555-0100"});
    auto* sms = c._smsViewController();
    ASSERT_TRUE(sms);
    // The second message is refused while the first is held: the host stays the same, and so do
    // its text and, in the report below, its recipient.
    c.initiateSendSMSMessage("Again", {"555-0199"});
    EXPECT_EQ(c._smsViewController(), sms);
    EXPECT_EQ(sms->_smsBody(), "Race me");

    const std::string page = c.primaryController()->_currentUIDescription()->_url();
    const size_t path = page.find("/lite/");
    // The server counts by path, so the query is cut off: /lite/newsfeed.cuid?maxWidth=600 becomes
    // /lite/newsfeed.cuid. Without a question mark find gives npos and substr runs to the end.
    const std::string served = page.substr(path, page.find('?') - path);
    // The page was already fetched when the tab opened, so only a higher count proves that the
    // report went out.
    const size_t seen = server->Count(served);
    c.SMSCompletedWithResult(1);
    ASSERT_TRUE(c._currentUIDescription());
    const auto body = VLValueJson::parse(c._currentUIDescription()->_postData().value_or("{}")).value_or(Json());
    EXPECT_EQ(body["smsSent"], (Json{{"result", 1}, {"recipients", {"555-0100"}}}));
    EXPECT_FALSE(body.contains("contacts"));  // the address book is empty
    ASSERT_TRUE(RunUntil([&] { return server->Count(served) > seen; }));
    RunFor(0.3);
    EXPECT_FALSE(c._smsViewController());
}

// In the test above the report goes to the shown page itself; here it goes to another page,
// race_tips. The history stays at one entry throughout, since the invite page replaced the feed.
TEST_F(PullTabContainerTest, ATextMessageFromAnInvitePageIsReportedWhereThePageSays) {
    auto& c = Open();
    c.pushView(std::make_shared<VLUIDescription>(Page("invite_friends.cuid"), 10, 0, 2), std::nullopt, 0, true);
    ASSERT_TRUE(RunUntil([&] { return Shows("Invite"); }));
    c.initiateSendSMSMessage("Race me in Zell!", {"555-0100"});
    const size_t seen = server->Count("/lite/race_tips.cuid");
    c.SMSCompletedWithResult(0);
    ASSERT_TRUE(c._currentUIDescription());
    EXPECT_EQ(c._currentUIDescription()->_url(), Page("race_tips.cuid"));
    ASSERT_TRUE(RunUntil([&] { return Shows("Racing tips"); }));
    EXPECT_GT(server->Count("/lite/race_tips.cuid"), seen);
    EXPECT_EQ(c.urlHistoryCount(), 1u);  // the answer replaced the invite page
}

// The loop doesn't turn between start and completion, so the first redirect is still held when the
// second is asked for. The unchanged pointer shows that no new controller took its place.
TEST_F(PullTabContainerTest, AnAffiliateRedirectRunsOnceAtATime) {
    auto& c = Open();
    c.initiateAffiliateRedirect(Page("moved.cuid"));
    auto* redirect = c._redirectViewController();
    ASSERT_TRUE(redirect);
    c.initiateAffiliateRedirect(Page("profile.cuid"));
    EXPECT_EQ(c._redirectViewController(), redirect);
    c.affiliateRedirectComplete();
    EXPECT_FALSE(c._redirectViewController());
    RunFor(0.3);
    c.affiliateRedirectComplete();  // nothing held: nothing to do
}

TEST_F(PullTabContainerTest, OnATabletThePickerShowsInAPopoverBesideTheNarrowedAnchorUntilCancelled) {
    struct Pad : VLViewServices {
        bool isRunningOniPad() override { return true; }
    };
    // Set before the container is made, so that it sees a tablet from the start. The setting is
    // global; should an assertion end the test early, the next SetUp clears it.
    VLViewServices::set(std::make_shared<Pad>());
    auto& c = Open();
    // The next picker cancels itself, but not before the loop turns, so the popover can be
    // examined first.
    Platform::ImagePicker::SetCancelNext(true);
    c.initiateImagePickerWithType(2, Page("profile.cuid"), {0, 100, 300, 44}, nullptr);
    auto* popover = c._imagePickerPopover();
    ASSERT_TRUE(popover && popover->IsPopoverVisible());
    EXPECT_FLOAT_EQ(popover->ArrowTip().X, 30);  // the anchor's right edge, 270 points in
    EXPECT_FALSE(c._imagePickerUnderlay());
    RunFor(0.3);
    EXPECT_FALSE(c._imagePickerPopover());  // cancelled: nothing posted, the popover gone
    EXPECT_EQ(server->Count("/lite/profile.cuid"), 0u);

    // A rotation takes a shown picker popover down too.
    c.initiateImagePickerWithType(0, Page("profile.cuid"), {0, 100, 300, 44}, nullptr);
    ASSERT_TRUE(c._imagePickerPopover());
    // The popover has to be gone when willRotate returns. That call also hides the pull tab's view
    // until didRotate, so the two belong together.
    c.tab().willRotate();
    EXPECT_FALSE(c._imagePickerPopover());
    c.tab().didRotate();
    VLViewServices::set(nullptr);
}

TEST_F(PullTabContainerTest, ATabletThemeWithBannerSkinsUsesItsTabletSkinsAndFrames) {
    struct Pad : VLViewServices {
        bool isRunningOniPad() override { return true; }
    };
    VLViewServices::set(std::make_shared<Pad>());
    // The session comes first because the loop below reads the theme's descriptions and
    // dereferences them unchecked. Make asks for the session again, and the replaced descriptions
    // have to survive that.
    Live();
    auto& theming = VLTheming::sharedInstance();
    for (const char* o : {"portrait", "landscape"}) {
        const std::string base = std::string("pulltab/bottom/news_") + o;
        theming.replaceSkinDescription("pulltab/bottom/vellumintrimlet_" + std::string(o) + "_ipad", Json{{"items", Json::array()}});
        theming.replaceSkinDescription(base + "_ipad", *theming.getSkinDescription(base));
        Json overlay = *theming.getSkinDescription(base + "_overlay");
        // The phone's portrait overlay starts at x 0, so a 5 in the checks below can only come
        // from the tablet's skin.
        overlay["items"][0]["x"] = 5;
        theming.replaceSkinDescription(base + "_overlay_ipad", overlay);
    }
    auto& c = Make(VLPullTabStateTab);
    EXPECT_TRUE(c.iPadNewsBannersSupported());
    // Centred on a tablet screen 768 points wide, (768 - 300) / 2 = 234, and just past its bottom
    // edge at 1024.
    EXPECT_EQ(c.rectForOrientation(1), (Rect{234, 1024, 300, 272}));
    ASSERT_TRUE(c._portraitOverlay() && c._landscapeOverlay());
    EXPECT_EQ(c._portraitOverlay()->Frame().X, 5);  // from the tablet's overlay skin
    EXPECT_EQ(c._landscapeOverlay()->Frame().X, 5);
    EXPECT_EQ(c.tab().paramDictionary("newsfeed.cuid")["minWidth"], "300");
    VLViewServices::set(nullptr);
}

// The container is destroyed before the loop turns, so the host's failure comes when no one is
// left to hear it. The log line proves that the host did take its turn.
TEST_F(PullTabContainerTest, ATextMessageHostOutlivingItsPullTabReportsToNoOne) {
    Platform::MessageComposer::SetCanSendText(false);  // the host reports its failure on its first turn
    auto& c = Open();
    c.initiateSendSMSMessage("Race me", {"555-0100"});
    ASSERT_TRUE(c._smsViewController());
    // From here direct holds a stale address until TearDown clears it, so Tab() and Shows() must
    // not be called.
    container.reset();
    RunFor(0.3);
    EXPECT_TRUE(Logged("Failed to create SMS view controller"));
    Platform::MessageComposer::SetCanSendText(true);
}

// Make is used because Open would wait for the first page. The deactivation is kept until that
// page arrives; then the callback runs once and the view and page go.
TEST_F(PullTabContainerTest, ADeactivationBeforeTheFirstPageInTwoStageModeTearsDownWhenThePageComes) {
    auto& c = Make(VLPullTabStateFull);
    c.tab().setTwoStageMode(true);
    c.tab().deactivateWithAnimation(true);  // no page yet: put off until the pull tab would show
    EXPECT_TRUE(RunUntil([&] { return deactivated == 1; }));
    RunFor(0.5);
    EXPECT_FALSE(c.view()->Superview());
    EXPECT_FALSE(c.primaryController());
}

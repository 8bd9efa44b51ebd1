/*
 * Opens and closes the main and embedded interface, and routes launch URLs and push messages to
 * the right tab. An incoming URL is first accepted or refused and stored as pending; opening the
 * interface from it is a separate step that turns it into a server page and clears it. Pushes
 * become popups while the interface is closed and go to the root controller while it is open. The
 * fakes record these steps as strings, with a dash where no URL was given.
 */
#include "tests/sdk/support/SessionFakes.h"

class FullEditionTest : public SessionTest {};

TEST_F(FullEditionTest, MainUiOpensOnceAndClearsTheFetchCachesOnceWhenReachable) {
    VLPrivateSession& s = Activated();
    // The first opening happens offline and leaves the caches as they are; clearing waits for the
    // first activation with a connection.
    FakeReachability::status = 0;
    s.activateMainUIOnTabId("profiletab");
    EXPECT_EQ(calls.count("fetch clear"), 0);
    EXPECT_TRUE(window.keyAndVisible);
    EXPECT_EQ(calls.count("root created profiletab -"), 1);
    FakeReachability::status = 2;
    s.activateMainUIOnTabId("challengestab", std::string("u"));
    // Still open and reachable, so this activation reuses the root controller and does not clear
    // the caches again.
    s.activateMainUIOnTabId("challengestab");
    EXPECT_EQ(calls.count("fetch clear"), 1);
    EXPECT_EQ(calls.count("root activate challengestab u"), 1);
    s.deactivateVelluminUI();
    EXPECT_FALSE(s.isVelluminUIActive());
    EXPECT_EQ(calls.count("root view removed"), 1);
    EXPECT_EQ(calls.count("analytics post current"), 1);
    // With no window to attach to, opening throws.
    windowList.clear();
    EXPECT_THROW(s.activateMainUIOnTabId("profiletab"), VLInternalInconsistency);
}

TEST_F(FullEditionTest, PadControllerSlidesItsBarOutFirst) {
    VLPrivateSession& s = Activated();
    VLSessionServices::current().makeRootController = [this](bool, const std::string&, const std::optional<std::string>&, bool) {
        return std::make_unique<FakeRoot>(calls, true, true);
    };
    s.activateMainUIOnTabId("profiletab");
    s.deactivateVelluminUI();
    ASSERT_GE(calls.list.size(), 2u);
    auto bar = std::find(calls.list.begin(), calls.list.end(), "root pad bar out");
    auto removed = std::find(calls.list.begin(), calls.list.end(), "root view removed");
    EXPECT_LT(bar, removed);
}

TEST_F(FullEditionTest, LaunchUrlsOnlyForTheSdkSchemeOrServer) {
    VLPrivateSession& s = Activated();
    // The refused ones are a foreign host with a familiar path, another scheme, and the SDK scheme
    // with a path that climbs upwards.
    struct Case {
        std::string url;
        bool accepted;
    } cases[] = {{"vellumin://specific_challenge.cuid?challengeID=1", true},
                 {VLServerConfig::pageBase() + "leaderboard_global.cuid", true},
                 {"https://elsewhere.test/lite/x", false},
                 {"javascript://alert(1)", false},
                 {"vellumin://../etc", false}};
    for (const auto& c : cases) {
        // Cleared for each case, so a value left by the previous URL cannot pass for this one.
        s.set_pendingIncomingUrlString(std::nullopt);
        EXPECT_EQ(s.applicationHandleOpenURL(c.url), c.accepted) << c.url;
        EXPECT_EQ(s._pendingIncomingUrlString().has_value(), c.accepted) << c.url;
        EXPECT_EQ(s.applicationDidFinishLaunchingWithOptions(std::nullopt, c.url), c.accepted) << c.url;
    }
    EXPECT_FALSE(s.applicationOpenURL(std::nullopt, "app"));
    // A pending text that is not a usable URL neither counts as a start from a link nor opens the
    // interface.
    s.set_pendingIncomingUrlString(std::string("x"));
    EXPECT_FALSE(s.appWasStartedFromPendingUrl());
    s.activateVelluminUIFromPendingUrl();
    EXPECT_FALSE(s.isVelluminUIActive());
}

TEST_F(FullEditionTest, PendingUrlsOpenTheirTabs) {
    VLPrivateSession& s = Activated();
    s.applicationHandleOpenURL(std::string("vellumin://specific_challenge.cuid?challengeID=4"));
    s.activateVelluminUIFromPendingUrl();
    // The SDK scheme is replaced by the server's page base, and the rest of the URL is kept.
    EXPECT_EQ(calls.count("root created challengestab " + VLServerConfig::pageBase() + "specific_challenge.cuid?challengeID=4"), 1);
    EXPECT_FALSE(s._pendingIncomingUrlString());
    s.deactivateVelluminUI();
    // This URL is refused when it is opened, because of the second parameter x.
    s.applicationHandleOpenURL(std::string("vellumin://leaderboard_global.cuid?gameConfigID=g&x=1"));
    s.activateVelluminUIFromPendingUrl();
    EXPECT_TRUE(Logged("started from an email link or push notification with invalid url"));
    s.applicationHandleOpenURL(std::string("vellumin://leaderboard_global.cuid?gameConfigID=g 1"));
    EXPECT_FALSE(s._pendingIncomingUrlString());  // a space: not a URL the SDK takes
    // Here the ampersand is followed by no name=value pair, so it counts as part of the id and
    // comes out as %26, where &x=1 above was refused.
    s.applicationHandleOpenURL(std::string("vellumin://leaderboard_global.cuid?gameConfigID=g&1"));
    s.activateVelluminUIFromPendingUrl();
    EXPECT_EQ(calls.count("root created leaderboardtab " + VLServerConfig::pageBase() + "leaderboard_global.cuid?gameConfigID=g%261"), 1);
}

TEST_F(FullEditionTest, PushNotices) {
    VLPrivateSession& s = Activated();
    s.applicationDidReceiveRemoteNotification(std::string("challenge_results.cuid?id=1"), std::string("You won"));
    // The second push waits until the first popup is finished, so one title is listed at first. It
    // needs no message text here, unlike with the interface open.
    s.applicationDidReceiveRemoteNotification(std::string("specific_challenge.cuid"), std::nullopt);
    EXPECT_EQ(popupTitles, (std::vector<std::string>{"Incoming Challenge Result"}));
    s.modalPopupFinished(popups[0]);
    EXPECT_EQ(popupTitles.back(), "Incoming Challenge");
    s.activateMainUIOnTabId("profiletab");
    s.applicationDidReceiveRemoteNotification(std::string("specific_challenge.cuid"), std::nullopt);  // logged, ignored
    EXPECT_TRUE(Logged("need a url and message in the incoming push"));
    s.applicationDidReceiveRemoteNotification(std::string("https://elsewhere.test/x"), std::string("hi"));  // refused
    // A relative address is completed with the page base before it reaches the root controller.
    s.applicationDidReceiveRemoteNotification(std::string("specific_challenge.cuid"), std::string("hi"));
    EXPECT_EQ(calls.count("root push hi " + VLServerConfig::pageBase() + "specific_challenge.cuid challengestab"), 1);
    EXPECT_EQ(calls.list.end(), std::find_if(calls.list.begin(), calls.list.end(),
                                             [](const std::string& c) { return c.find("elsewhere") != std::string::npos; }));
    EXPECT_FALSE(s.applicationDidFinishLaunchingWithOptions(std::map<std::string, std::string>{{"alert", "x"}}, std::nullopt));
    EXPECT_TRUE(Logged("didn't get an incoming href for the push"));
}

TEST_F(FullEditionTest, PushRegistrationSplashAndEmbedded) {
    VLPrivateSession& s = Activated();
    s.postDeviceToken(std::string("tok"), true);
    // Turning pushes off goes to a different page and leaves the token out.
    s.postDeviceToken(std::string("tok"), false);
    ASSERT_EQ(FakePostManager::scheduled.size(), 2u);
    EXPECT_EQ(FakePostManager::scheduled[0]->url(), VLServerConfig::pushBase() + "apns_device_token.apns");
    EXPECT_EQ(FakePostManager::scheduled[0]->token, "tok");
    EXPECT_EQ(FakePostManager::scheduled[1]->url(), VLServerConfig::pushBase() + "apns_off.apns");
    EXPECT_FALSE(FakePostManager::scheduled[1]->token);
    s.activateSplashDialog();
    EXPECT_EQ(s.dialogState(), 1);
    s.modalViewController(dialog, "okbutton");
    EXPECT_EQ(calls.count("root created profiletab -"), 1);
    FakeWindow host;
    s.activateVelluminEmbeddedUIOnPage("inbox.cuid", nullptr, {});
    EXPECT_TRUE(Logged("Invalid view specified for the Vellumin embedded UI"));
    s.activateVelluminEmbeddedUIOnPage("inbox.cuid", &host, {});
    // The second call finds the embedded interface open and is logged, not stacked.
    s.activateVelluminEmbeddedUIOnPage("inbox.cuid", &host, {});
    EXPECT_TRUE(Logged("Vellumin embedded UI is already active"));
    s.deactivateVelluminEmbeddedUI();
    // The test plays the controller's part and reports the closing itself.
    s.onEmbeddedViewControllerDeactivated();
    EXPECT_FALSE(s.isVelluminEmbeddedUIActive());
    EXPECT_EQ(calls.count("embedded deactivate"), 1);
}

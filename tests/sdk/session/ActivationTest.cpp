/*
 * Runs the session through activation, settings, user identity, notifications and the time it was
 * last viewed. The outcome is read from the call log of the fake services, the text log and the
 * data store. Activation writes identity and store entries at once and leaves analytics to the run
 * loop, so a test has to turn the loop before it looks for those calls. ReleaseSingletons() and
 * Restart() let a test meet the stored data with a new session.
 */
#include "sdk/session/VelluminTrimletSession.h"
#include "tests/sdk/support/SessionFakes.h"

class ActivationTest : public SessionTest {};

TEST_F(ActivationTest, OpeningTheSessionEndToEnd) {
    struct GameDelegate : VelluminTrimletSessionDelegate {} game;
    VelluminTrimletSession::initWithAppID(std::string("app-1"), &game, 1.0, std::string("classic"), "game-secret");
    VLPrivateSession& s = Session();
    // Identity, theme, first run, post managers, install date and setting 9, before the run loop turns.
    EXPECT_EQ(s._appId(), "app-1");
    EXPECT_EQ(s._version(), 1.0);
    EXPECT_EQ(s._currentTheme(), "classic");
    // Two delegates are chained: the trimlet session holds the game's, and is itself the delegate
    // of the private session.
    EXPECT_EQ(VLPrivateVelluminTrimletSession::sharedInstance().delegate(), &game);
    EXPECT_EQ(s._delegate(), &VLPrivateVelluminTrimletSession::sharedInstance());
    EXPECT_TRUE(s.userID().has_value());
    auto& store = VLDataStore::sharedInstance();
    EXPECT_EQ(store.stringForKey("firstrun"), "YES");
    EXPECT_TRUE(store.valueForKey("appinstalldate")->get<VLDate>());
    EXPECT_TRUE(store.valueForKey("userid")->get<VLUniqueId>());
    EXPECT_TRUE(s.settingIsYes(9));
    EXPECT_TRUE(s.alwaysPostAnalytics());
    EXPECT_EQ(calls.count("setCurrentTheme classic"), 1);
    EXPECT_EQ(calls.count("post startPosting"), 1);
    EXPECT_EQ(calls.count("gc start post manager"), 1);
    EXPECT_EQ(calls.count("analytics prepare"), 0);
    EXPECT_EQ(calls.count("analytics begin new session"), 0);
    EXPECT_TRUE(Logged("*** Vellumin Session Started ***"));
    EXPECT_TRUE(Logged("*** appId app-1 version 1.000000 theme classic vellumin-trimlet 0.4 build 95 ***"));
    // The secret passed to initWithAppID must stay out of the log.
    EXPECT_FALSE(Logged("game-secret"));
    // The next run-loop turns begin analytics: the new session first, then the posting preparation.
    RunLoopTurns();
    auto begin = std::find(calls.list.begin(), calls.list.end(), "analytics begin new session");
    auto prepare = std::find(calls.list.begin(), calls.list.end(), "analytics prepare");
    // find() returns end() for a missing call, and the order check below could pass on that, so
    // both have to be present first.
    ASSERT_NE(begin, calls.list.end());
    ASSERT_NE(prepare, calls.list.end());
    EXPECT_LT(begin, prepare);
    EXPECT_EQ(s._newstabActivationDelay(), -1);
    EXPECT_EQ(store.valueForKey("lastviewedtime")->doubleValue(), now);
}

TEST_F(ActivationTest, SecondActivationReplacesIdentityKeepsFirstRunAndPostManager) {
    VLPrivateSession& s = Activated();
    // A marker other than YES shows whether the second activation writes the key again.
    VLDataStore::sharedInstance().setValue("firstrun", "kept");
    auto installed = *VLDataStore::sharedInstance().valueForKey("appinstalldate");
    // Ten minutes pass, so an install date written anew would differ from the saved copy.
    now += 600;
    VelluminTrimletSession::initWithAppID(std::string("app-2"), nullptr, 2.0, std::string("classic"), "k2");
    EXPECT_EQ(s._appId(), "app-2");
    EXPECT_EQ(VLDataStore::sharedInstance().stringForKey("firstrun"), "kept");
    EXPECT_EQ(*VLDataStore::sharedInstance().valueForKey("appinstalldate"), installed);
    EXPECT_EQ(calls.count("post startPosting"), 0);  // kept, not created again
}

TEST_F(ActivationTest, FirstRunIsNotMarkedWhileALaunchUrlIsPending) {
    VLPrivateSession& s = Session();
    s.set_pendingIncomingUrlString(std::string("vellumin://specific_challenge.cuid"));
    s.sessionActivatedWithAppID(std::string("app"), nullptr, 1, std::string("classic"), "k");
    EXPECT_FALSE(VLDataStore::sharedInstance().valueForKey("firstrun"));
}

TEST_F(ActivationTest, ActivationFailuresCarryTheErrorText) {
    struct Case {
        std::optional<std::string> appId, theme;
        const char* text;
    } cases[] = {{std::nullopt, std::string("classic"), "Session activation failed - The application ID is unset"},
                 {std::string("app"), std::nullopt, "Session activation failed - The theme is not setup"}};
    for (const auto& c : cases) {
        try {
            Session().sessionActivatedWithAppID(c.appId, nullptr, 1, c.theme, "k");
            ADD_FAILURE() << c.text;
        } catch (const VLInternalInconsistency& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        // A refused activation must leave neither the first-run mark nor a started post manager
        // behind.
        EXPECT_FALSE(VLDataStore::sharedInstance().valueForKey("firstrun"));
        EXPECT_EQ(calls.count("post startPosting"), 0);
        // The next case gets a new session, so the first failure cannot influence it.
        ReleaseSingletons();
    }
}

TEST_F(ActivationTest, NoReachabilityMonitorMeansNoSession) {
    // The factory returns null and is replaced before the session is first asked for, since the
    // instance is built on that request.
    VLSessionServices::current().makeReachability = [](const std::string&) { return std::unique_ptr<VLReachabilityService>(); };
    EXPECT_EQ(VLPrivateSession::sharedInstance(), nullptr);
    EXPECT_TRUE(Logged("Failed to create reachability object"));
}

TEST_F(ActivationTest, Settings) {
    VLPrivateSession& s = Activated();
    EXPECT_EQ(s.valueForWorkaroundSetting(4), nullptr);
    // With setting 2 on YES no posting has started. Disabling it starts both post managers and
    // stores NO.
    s.activateVelluminSetting(2, VLValue("YES"));
    EXPECT_EQ(calls.count("post startPosting"), 0);
    s.disableAvoidBackgroundActivity();
    EXPECT_EQ(calls.count("post startPosting"), 1);
    EXPECT_EQ(calls.count("gcpost startPosting"), 1);
    EXPECT_EQ(*s.valueForWorkaroundSetting(2), VLValue("NO"));
    s.activateVelluminSetting(9, VLValue(int32_t(1)));  // wrong kind: not YES
    EXPECT_FALSE(s.alwaysPostAnalytics());
    // Passing no value removes the setting, so the lookup gives a null pointer again.
    s.activateVelluminSetting(9, std::nullopt);
    EXPECT_EQ(s.valueForWorkaroundSetting(9), nullptr);
    // The public setting maps 1 to 8 only.
    VelluminTrimletSession::activateVelluminSetting(1, VLValue("on"));
    EXPECT_EQ(*s.valueForWorkaroundSetting(8), VLValue("on"));
    VelluminTrimletSession::activateVelluminSetting(1, std::nullopt);
    EXPECT_EQ(s.valueForWorkaroundSetting(8), nullptr);
    // Public setting 2 keeps its number. It already reads NO, so posting is not started a second
    // time and the count stays at 1.
    VelluminTrimletSession::activateVelluminSetting(2, VLValue("NO"));
    EXPECT_EQ(*s.valueForWorkaroundSetting(2), VLValue("NO"));
    EXPECT_EQ(calls.count("post startPosting"), 1);
}

TEST_F(ActivationTest, UserIdSurvivesRestartsAndIsRenewedWhenStoredWrong) {
    Session().initialiseUserIdUsingDataStore();
    std::string first = *Session().userID();
    ReleaseSingletons();
    // Dropping the singletons and restarting forces the id to come from the stored data, not from
    // memory.
    Restart();
    Session().initialiseUserIdUsingDataStore();
    EXPECT_EQ(Session().userID(), first);
    // One value is of the wrong kind, the other is of the right kind but holds no id; both have to
    // be replaced by a new one.
    for (VLValue wrong : {VLValue("a string"), VLValue(VLUniqueId::Decoded(std::nullopt))}) {
        VLDataStore::sharedInstance().setValue("userid", wrong);
        Session().initialiseUserIdUsingDataStore();
        EXPECT_NE(Session().userID(), first);
        // A UUID in text form has 32 hex digits and 4 hyphens.
        EXPECT_EQ(Session().userID()->size(), 36u);
        EXPECT_TRUE(VLDataStore::sharedInstance().valueForKey("userid")->get<VLUniqueId>()->hasId());
    }
}

TEST_F(ActivationTest, IdentityOverrideClearsSecretAndServerCookies) {
    VLPrivateSession& s = Activated();
    // r1 keeps the headers from before the identity change and r2 takes those after it, so the
    // secrets can be compared at the end.
    VLMutableURLRequest r1("https://x/"), r2("https://x/");
    s.addHeadersToURLRequest(&r1);
    auto& jar = Platform::CookieStore::Shared();
    // Both cookies belong to the server's host, so what separates them is the name: JSESSIONID
    // goes and other stays.
    jar.SetCookie(*Platform::HttpCookie::FromProperties(
        {{"Name", "JSESSIONID"}, {"Value", "tok"}, {"Domain", VLServerConfig::host()}, {"Expires", "2e9"}}));
    jar.SetCookie(*Platform::HttpCookie::FromProperties(
        {{"Name", "other"}, {"Value", "v"}, {"Domain", VLServerConfig::host()}, {"Expires", "2e9"}}));
    s.activateVelluminSetting(-1005, VLValue("spoofed-user"));
    EXPECT_EQ(s.userID(), "spoofed-user");
    EXPECT_FALSE(s.hasCachedSecret());
    EXPECT_TRUE(Logged("Using user instance Id: spoofed-user"));
    EXPECT_EQ(calls.count("fetch stop"), 1);
    EXPECT_EQ(calls.count("fetch clear complete"), 1);
    EXPECT_EQ(calls.count("gc update secret"), 1);
    ASSERT_EQ(jar.Cookies().size(), 1u);
    EXPECT_EQ(jar.Cookies()[0].name(), "other");
    s.addHeadersToURLRequest(&r2);
    EXPECT_NE(r1.valueForHTTPHeaderField("x-vellumin-secret"), r2.valueForHTTPHeaderField("x-vellumin-secret"));
    // UUID switch: off keeps cookies.
    s.activateVelluminSetting(-1004, VLValue("NO"));
    EXPECT_FALSE(VLDataStore::sharedInstance().UUIDEnabled());
    EXPECT_EQ(jar.Cookies().size(), 1u);
    // The UUID is enabled again before -1002 supplies one, because the step above switched it off.
    s.activateVelluminSetting(-1004, VLValue("YES"));
    s.activateVelluminSetting(-1002, VLValue("U-1"));
    EXPECT_EQ(s.UUID(), "U-1");
}

TEST_F(ActivationTest, FetchNotificationsAndApplicationNotifications) {
    VLPrivateSession& s = Activated();
    int updates = 0;
    // The callback writes to a local variable, so the observer has to be removed before the test
    // returns. The fixture's this pointer serves as its key.
    Platform::NotificationCenter::Default().AddObserver(this, "updateplayerinfo", &s,
                                                        [&](const Platform::Notification&) { ++updates; });
    auto& center = Platform::NotificationCenter::Default();
    // An update needs both the update.cuid page and status 1. This post has the page with status
    // 2, the next has status 1 for another page, and neither counts.
    center.Post("https://h/lite/update.cuid", fetch.get(), {{"url", std::string("https://h/lite/update.cuid")}, {"status", int64_t(2)}});
    center.Post("https://h/lite/page.cuid", fetch.get(), {{"url", std::string("https://h/lite/page.cuid")}, {"status", int64_t(1)}});
    EXPECT_EQ(updates, 0);
    center.Post("https://h/lite/update.cuid", fetch.get(), {{"url", std::string("https://h/lite/update.cuid")}, {"status", int64_t(1)}});
    EXPECT_EQ(updates, 1);
    // A notification without a url entry throws instead of being ignored.
    EXPECT_THROW(center.Post("x", fetch.get(), {{"status", int64_t(1)}}), VLInternalInconsistency);
    center.RemoveObserver(this);
    center.Post("UIApplicationDidEnterBackgroundNotification", nullptr);
    center.Post("UIApplicationWillTerminateNotification", nullptr);
    EXPECT_EQ(calls.count("analytics background"), 1);
    EXPECT_EQ(calls.count("analytics terminate"), 1);
}

TEST_F(ActivationTest, LastViewedAndManagers) {
    VLPrivateSession& s = Activated();
    now += 90;
    // Activation set the timestamp, and 90 seconds later that is 90 / 60 = 1.5 minutes.
    EXPECT_DOUBLE_EQ(s.minsSinceVelluminLastViewed(), 1.5);
    s.updateVelluminLastViewedTimestamp();
    EXPECT_DOUBLE_EQ(s.minsSinceVelluminLastViewed(), 0);
    EXPECT_EQ(s.managerForService("twitter"), nullptr);
    EXPECT_FALSE(s.postAchievement("a1", true, "d", false));
    EXPECT_THROW(s.postAchievement("", true, "d", false), VLInternalInconsistency);
    EXPECT_TRUE(s.isReadyForNetworkTransfers());
}

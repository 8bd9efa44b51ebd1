/*
 * Lets the session core run with no network, windows or real services behind it. SessionTest fills
 * VLSessionServices with shared fakes and with hooks that build controllers on demand; the session
 * owns what a hook returns, while the fixture keeps a raw pointer or a title to check. Fakes that
 * record write plain text lines to the fixture's one Calls list, so order and number can be
 * compared across services. Singletons are released before each test, and again after it before
 * the services are cleared.
 */
#pragma once
// Recording fakes of the services the session core calls, and a fixture that installs them.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/login/VLLoginHandler.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/session/VLPrivateSession.h"
#include "sdk/session/VelluminTrimletSession.h"
#include "tests/sdk/support/SdkTestSupport.h"

struct Calls {
    std::vector<std::string> list;
    void add(std::string s) { list.push_back(std::move(s)); }
    // Matches whole lines only: "fetch clear" does not count "fetch clear complete".
    int count(const std::string& s) const { return int(std::count(list.begin(), list.end(), s)); }
};

// Keeps the skins in a plain map from path to description. Tests erase entries to imitate missing
// theme data and read back what the session has replaced.
class FakeTheme : public VLThemeService {
public:
    explicit FakeTheme(Calls& c) : calls(c) {
        // Each edge gets one position entry and five skins in two orientations, so 4 x 11 entries,
        // and the config entry makes 45. In every skin the second of the five items is a label, so
        // code that fills tabs must go by type and not by index.
        for (const char* edge : {"bottom", "top", "left", "right"}) {
            skins[std::string("pulltab/") + edge + "/overlay_position"] = {{"edge", edge}};
            for (const char* skin : {"vellumintrimlet", "news", "leaderboard", "vellumin_4tab", "vellumin_2tab"})
                for (const char* o : {"_landscape", "_portrait"})
                    skins[std::string("pulltab/") + edge + "/" + skin + o] = {
                        {"items", VLValue::Array{VLValue::Dictionary{{"type", "tab"}}, VLValue::Dictionary{{"type", "label"}},
                                                 VLValue::Dictionary{{"type", "tab"}}, VLValue::Dictionary{{"type", "tab"}},
                                                 VLValue::Dictionary{{"type", "tab"}}}}};
        }
        skins["pulltab/config"] = {{"config", true}};
    }
    std::string setCurrentTheme(const std::string& name) override {
        calls.add("setCurrentTheme " + name);
        current = name;
        return name;
    }
    // Succeeds once a non-empty theme name has been set; the error text is written only on
    // failure.
    bool validateTheme(std::string& error) override {
        if (current.empty()) {
            error = "The theme is not setup";
            return false;
        }
        return true;
    }
    // Returns a copy, so a caller's changes reach the theme only through replaceSkinDescription.
    // An unknown path gives nullopt, and the flag is ignored.
    std::optional<VLValue::Dictionary> getSkinDescription(const std::string& path, bool) override {
        auto it = skins.find(path);
        if (it == skins.end()) return std::nullopt;
        return it->second;
    }
    void replaceSkinDescription(const std::string& path, const VLValue::Dictionary& d) override { skins[path] = d; }
    std::string themeCapsString() override { return caps; }
    // The title key is needed: the makePopup hook in SetUp reads it to record the order of popups.
    VLDialogDescription uiDescriptionForPopup(const std::string& t, const std::string& b) override {
        return {{"type", "popup"}, {"title", t}, {"body", b}};
    }
    VLDialogDescription uiDescriptionForSplashDialog() override { return {{"type", "dialog_splash"}}; }
    VLDialogDescription uiDescriptionForTwoButtonDialog(const std::string& t, const std::string& b, const std::string& b1,
                                                        const std::string& b2) override {
        return {{"type", "dialog_twobutton"}, {"title", t}, {"body", b}, {"buttontext1", b1}, {"buttontext2", b2}};
    }
    VLDialogDescription uiDescriptionForOneButtonDialog(const std::string& t, const std::string& b, const std::string& b1) override {
        return {{"type", "dialog_onebutton"}, {"title", t}, {"body", b}, {"buttontext1", b1}};
    }
    Calls& calls;
    std::string current, caps;
    std::map<std::string, VLValue::Dictionary> skins;
};

// Stands in for both kinds of post item the session can ask for. The kind tells them apart, and
// the token is filled only for a device token.
struct RecordedData : VLServerData {
    RecordedData(std::string k, std::string u, std::optional<std::string> t = std::nullopt)
        : kind(std::move(k)), address(std::move(u)), token(std::move(t)) {}
    std::string url() const override { return address; }
    std::string kind, address;
    std::optional<std::string> token;
};

class FakePostManager : public VLPostManagerService {
public:
    explicit FakePostManager(Calls& c) : calls(c) {}
    void startPosting() override { calls.add("post startPosting"); }
    void retryAllPosts() override { calls.add("post retryAllPosts"); }
    void scheduleDataForPost(std::shared_ptr<VLServerData> d) override {
        calls.add("post schedule");
        // The cast is unchecked. It holds because both item hooks in SetUp return RecordedData; a
        // hook that returns another type would make it invalid.
        scheduled.push_back(std::static_pointer_cast<RecordedData>(d));
    }
    void clearPostsWithPartialUrlString(const std::string&) override {}
    Calls& calls;
    // Static because the session builds the manager itself and a test has no pointer to it. It
    // outlives the test, so SetUp empties it.
    static inline std::vector<std::shared_ptr<RecordedData>> scheduled;
};

// Uses the prefix "gcpost" so that its lines are not counted with those of the ordinary post
// manager.
class FakeGameCenterPost : public VLGameCenterPostService {
public:
    explicit FakeGameCenterPost(Calls& c) : calls(c) {}
    void startPosting() override { calls.add("gcpost startPosting"); }
    void retryAllPosts() override { calls.add("gcpost retryAllPosts"); }
    Calls& calls;
};

class FakeFetch : public VLFetchService {
public:
    explicit FakeFetch(Calls& c) : calls(c) {}
    // The fake's own address is the sender's identity, so a test that posts a fetch notification
    // has to name this object as the sender.
    const void* notificationSender() const override { return this; }
    // An address that contains "update" anywhere counts as one that changes player data.
    bool isUIDescriptionUpdatingPlayerData(const std::string& url) override { return url.find("update") != std::string::npos; }
    void clearDataWithCompleteClean(bool complete) override { calls.add(complete ? "fetch clear complete" : "fetch clear"); }
    void stopFetching() override { calls.add("fetch stop"); }
    void startFetching() override { calls.add("fetch start"); }
    Calls& calls;
};

class FakeAnalytics : public VLAnalyticsService {
public:
    explicit FakeAnalytics(Calls& c) : calls(c) {}
    void initialiseAnalyticsDataAndBeginNewSession(bool b) override { calls.add(b ? "analytics begin new session" : "analytics begin"); }
    void prepareAnalyticsDataForPosting() override { calls.add("analytics prepare"); }
    // The flag is not recorded, so a count shows that the call was made but not with which value.
    void setPostCurrentSessionAnalytics(bool) override { calls.add("analytics post current"); }
    void analyticsSignificantTimeChange() override { calls.add("analytics time change"); }
    void analyticsDidEnterBackground() override { calls.add("analytics background"); }
    void analyticsWillEnterForeground() override { calls.add("analytics foreground"); }
    void analyticsDidBecomeActive() override { calls.add("analytics active"); }
    void analyticsWillResignActive() override { calls.add("analytics resign"); }
    void analyticsWillTerminate() override { calls.add("analytics terminate"); }
    Calls& calls;
};

class FakeGameCenter : public VLGameCenterService {
public:
    explicit FakeGameCenter(Calls& c) : calls(c) {}
    // Always available, so tests with this fake follow the path where Game Center exists.
    bool isGameCenterAvailable() override { return true; }
    void startGameCenterPostManager() override { calls.add("gc start post manager"); }
    void updateSecretForGameCenterPlayerId() override { calls.add("gc update secret"); }
    void requestHistoricLeaderboardAndAchievementData() override { calls.add("gc historic"); }
    Calls& calls;
};

class FakeReachability : public VLReachabilityService {
public:
    int currentReachabilityStatus() override { return status; }
    // Shared by all instances, since the session gets its own through makeReachability. Set it
    // before the session reads it; SetUp puts it back to 2.
    static inline int status = 2;
};

class FakeWindow : public VLWindow {
public:
    std::string delegateClassName() const override { return delegateClass; }
    bool hasDelegateAccessors() const override { return true; }
    // An empty class name stands for a window without a delegate.
    void clearDelegate() override { delegateClass.clear(); }
    void makeKeyAndVisible() override { keyAndVisible = true; }
    std::string delegateClass;
    bool keyAndVisible = false;
};

class FakePullTab : public VLPullTabController {
public:
    FakePullTab(Calls& c, const VLPullTabParameters& p) : calls(c), params(p) {}
    void setTwoStageMode(bool on) override { twoStage = on; }
    void setLeaderboardId(const std::string& id) override { leaderboardId = id; }
    // Only records the request. The fake never reports its removal, so a test that needs the
    // overlay gone must call onPullTabViewControllerDeactivated on the session.
    void deactivateWithAnimation(bool a) override { calls.add(a ? "pulltab deactivate animated" : "pulltab deactivate"); }
    void resetVelluminPullTabState() override { calls.add("pulltab reset"); }
    void userSignedInChange() override { calls.add("pulltab user change"); }
    Calls& calls;
    VLPullTabParameters params;
    // Optional, so that a mode never set differs from one set to false: a comparison with false
    // fails if the session skipped the call.
    std::optional<bool> twoStage;
    std::string leaderboardId;
};

// Has no behaviour of its own; a test ends it by calling modalPopupFinished on the session.
class FakePopup : public VLModalPopupController {
public:
    explicit FakePopup(VLPopupParameters p) : params(std::move(p)) {}
    VLPopupParameters params;
};

class FakeDialog : public VLModalViewController {
public:
    FakeDialog(Calls& c, VLDialogParameters p) : calls(c), params(std::move(p)) {}
    void removeViewFromSuperview() override { calls.add("dialog removed"); }
    Calls& calls;
    VLDialogParameters params;
};

// Its two kinds are fixed when it is built: pad comes from the session's request, navBase from the
// fixture's rootIsNavBase.
class FakeRoot : public VLRootController {
public:
    FakeRoot(Calls& c, bool pad, bool navBase) : calls(c), pad_(pad), navBase_(navBase) {}
    bool isPadTabController() const override { return pad_; }
    bool isNavControllerBase() const override { return navBase_; }
    void activateWithDefaultTabId(const std::string& tab, const std::optional<std::string>& url, bool) override {
        // A missing address is written as a dash, so tab "news" without one gives "root activate
        // news -".
        calls.add("root activate " + tab + " " + url.value_or("-"));
    }
    void willRotateToInterfaceOrientation(int o, double) override { calls.add("root will rotate " + std::to_string(o)); }
    void didRotateFromInterfaceOrientation(int o) override { calls.add("root did rotate " + std::to_string(o)); }
    void displayIncomingPushNotice(const std::string& alert, const std::string& url, const std::string& tab) override {
        calls.add("root push " + alert + " " + url + " " + tab);
    }
    void animatePadBarOutOfViewAndTell(std::function<void()> done) override {
        calls.add("root pad bar out");
        // Runs the callback before returning, so whatever the session does after the animation
        // happens inside its own call, with no run loop turn between.
        done();
    }
    void addViewToWindow(VLWindow*) override { calls.add("root view added"); }
    void removeViewFromSuperview() override { calls.add("root view removed"); }
    Calls& calls;
    bool pad_, navBase_;
};

class FakeEmbedded : public VLEmbeddedController {
public:
    // Keeps the address that the session asked for and records only the deactivation.
    FakeEmbedded(Calls& c, std::string u) : calls(c), url(std::move(u)) {}
    void doDeactivation() override { calls.add("embedded deactivate"); }
    Calls& calls;
    std::string url;
};

class SessionTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        // The static members survive from one test to the next, so they are reset by hand here.
        FakeReachability::status = 2;
        FakePostManager::scheduled.clear();
        theme = std::make_shared<FakeTheme>(calls);
        fetch = std::make_shared<FakeFetch>(calls);
        auto& s = VLSessionServices::current();
        // Starts from empty services, so a hook that an earlier test replaced cannot carry over.
        s = VLSessionServices{};
        s.theming = theme;
        s.fetch = fetch;
        s.analytics = std::make_shared<FakeAnalytics>(calls);
        s.gameCenter = std::make_shared<FakeGameCenter>(calls);
        s.makeReachability = [](const std::string&) { return std::make_unique<FakeReachability>(); };
        s.makePostManager = [this] { return std::make_unique<FakePostManager>(calls); };
        // One object is captured and returned on each call, whereas makePostManager builds a new
        // manager every time.
        auto gcPost = std::make_shared<FakeGameCenterPost>(calls);
        s.gameCenterPostManager = [gcPost] { return gcPost; };
        s.makeNullPost = [](const std::string& url) { return std::make_shared<RecordedData>("nullpost", url); };
        s.makeDeviceToken = [](const std::optional<std::string>& t, const std::string& url) {
            return std::make_shared<RecordedData>("devicetoken", url, t);
        };
        // Reads the list when asked, so a test that clears windowList is seen at the session's
        // next query.
        s.windows = [this] { return windowList; };
        windowList = {&window};
        s.makePullTab = [this](const VLPullTabParameters& p) {
            auto tab = std::make_unique<FakePullTab>(calls, p);
            // The raw pointer is taken before ownership passes to the session. It is valid only
            // while the session keeps the controller, and it names the tab built last.
            pullTab = tab.get();
            return tab;
        };
        s.makePopup = [this](const VLPopupParameters& p) {
            auto popup = std::make_unique<FakePopup>(p);
            popups.push_back(popup.get());
            // Titles are copied because the popup itself may be gone by the time a test checks the
            // order.
            popupTitles.push_back(*p.uiDescription.at("title").string());
            return popup;
        };
        s.makeDialog = [this](const VLDialogParameters& p) {
            auto d = std::make_unique<FakeDialog>(calls, p);
            dialog = d.get();
            return d;
        };
        // rootIsNavBase is read when the hook runs, so a test has to change it before the root
        // controller is requested.
        s.makeRootController = [this](bool pad, const std::string& tab, const std::optional<std::string>& url, bool) {
            calls.add("root created " + tab + " " + url.value_or("-"));
            return std::make_unique<FakeRoot>(calls, pad, rootIsNavBase);
        };
        // The delegate, the frame and the window are ignored; only the address is kept.
        s.makeEmbedded = [this](VLEmbeddedDelegate*, const VLRect&, VLWindow*, const std::string& url) {
            return std::make_unique<FakeEmbedded>(calls, url);
        };
        ReleaseSingletons();
    }
    void TearDown() override {
        // The session's controllers refer to the calls member and the hooks capture this fixture,
        // so the singletons go first, then the services, and the base class last.
        ReleaseSingletons();
        VLSessionServices::current() = VLSessionServices{};
        SdkTest::TearDown();
    }
    // Leaves the data store alone; Restart drops that one. A test can therefore replace the
    // session with or without reading the store again.
    static void ReleaseSingletons() {
        VLPrivateVelluminTrimletSession::releaseSharedInstance();
        VLPrivateSession::releaseSharedInstance();
        VLLoginHandler::releaseSharedInstance();
    }
    // The reference ends with ReleaseSingletons, so fetch it again after a release.
    VLPrivateSession& Session() { return *VLPrivateSession::sharedInstance(); }
    // A session activated with the test identity, its start-up turns run.
    VLPrivateSession& Activated(const std::string& appId = "app-1", const std::string& key = "game-secret") {
        // The user id is set up from the data store before activation, the same order the header
        // tests use by hand.
        VLPrivateSession& s = Session();
        s.initialiseUserIdUsingDataStore();
        s.sessionActivatedWithAppID(appId, nullptr, 1.0, std::string("classic"), key);
        RunLoopTurns();
        // Start-up calls are dropped so that counts begin at zero for the test's own steps. The
        // log lines are kept.
        calls.list.clear();
        return s;
    }

    // Declared before theme, which holds a reference to it. Members are destroyed in reverse
    // order, so the list outlives the fixture's own pointers to the fakes.
    Calls calls;
    std::shared_ptr<FakeTheme> theme;
    std::shared_ptr<FakeFetch> fetch;
    FakeWindow window;
    std::vector<VLWindow*> windowList;
    // Null until the first tab is built, so a test can assert that one was made.
    FakePullTab* pullTab = nullptr;
    std::vector<FakePopup*> popups;  // released once finished: compare, never read
    std::vector<std::string> popupTitles;
    FakeDialog* dialog = nullptr;
    bool rootIsNavBase = true;
};

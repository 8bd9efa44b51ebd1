/*
 * Creates and destroys the one session object, activates it for a game and keeps its settings,
 * user identity and links to the other services. Creation only registers observers and sets
 * defaults; starting analytics and reading the last viewed time wait for a later turn of the main
 * run loop. Activation then stores the game's identity, validates it and starts posting. Setting
 * changes act at once and, where they alter the identity, drop what was cached for the old one.
 * The collaborators come from the shared VLSessionServices table and may be absent, so their calls
 * are guarded by null tests.
 */
#include "sdk/session/VLPrivateSession.h"

#include <cmath>

#include "platform/cookies/CookieStore.h"
#include "platform/foundation/WallClock.h"
#include "platform/host/RunLoop.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/KeychainWrapper.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/datasharing/VLDataSharing.h"
#include "sdk/login/VLCookie.h"
#include "sdk/login/VLLoginHandler.h"

namespace {

// Guards g_session, not the session's own fields. It is not recursive, so code that runs while it
// is held must not call sharedInstance.
std::mutex g_sessionMutex;
// Owns the session. sharedInstance hands out a plain pointer to it, which dangles once
// releaseSharedInstance has run.
std::unique_ptr<VLPrivateSession> g_session;

// Without a reachability watcher of the server protocol, the server counts as reachable over Wi-Fi.
class AlwaysReachable : public VLReachabilityService {
public:
    int currentReachabilityStatus() override { return 2; }
};

// The order matters: observeNotifications picks the analytics call by index into this array and
// treats the last entry as the remaining case. A new name needs its own branch there, or it would
// be reported as termination.
const char* const ApplicationNotifications[] = {
    "UIApplicationSignificantTimeChangeNotification", "UIApplicationDidEnterBackgroundNotification",
    "UIApplicationWillEnterForegroundNotification",   "UIApplicationDidBecomeActiveNotification",
    "UIApplicationWillResignActiveNotification",      "UIApplicationWillTerminateNotification"};

}  // namespace

// One table for the whole process, built on first use. Callers read it at the moment of the call,
// so a service installed or removed later takes effect without rebuilding the session.
VLSessionServices& VLSessionServices::current() {
    static VLSessionServices services;
    return services;
}

// The lookup is exact and setValue does not change case, so a value stored under "user-agent" is
// not found as "User-Agent". A missing header gives nullopt, which differs from a header set to
// empty text.
std::optional<std::string> VLMutableURLRequest::valueForHTTPHeaderField(const std::string& header) const {
    auto it = headers_.find(header);
    if (it == headers_.end()) return std::nullopt;
    return it->second;
}

// The object is published only after init succeeds. On failure it is destroyed and null is
// returned, and the next call tries again from the start. Init runs under the lock, so nothing it
// calls may come back here.
VLPrivateSession* VLPrivateSession::sharedInstance() {
    std::lock_guard lock(g_sessionMutex);
    if (!g_session) {
        std::unique_ptr<VLPrivateSession> s(new VLPrivateSession());
        if (s->init()) g_session = std::move(s);
    }
    return g_session.get();
}

void VLPrivateSession::releaseSharedInstance() {
    std::unique_ptr<VLPrivateSession> old;
    {
        // Only the pointer is moved out under the lock; the session dies when old leaves scope,
        // after the lock is released. Its destructor calls into the view controllers, and a call
        // from there to sharedInstance would otherwise deadlock.
        std::lock_guard lock(g_sessionMutex);
        old = std::move(g_session);
    }
}

VLPrivateSession::VLPrivateSession() = default;

bool VLPrivateSession::init() {
    auto& services = VLSessionServices::current();
    if (services.fetch)
        Platform::NotificationCenter::Default().AddObserver(this, "", services.fetch->notificationSender(),
                                                            [this](const Platform::Notification& n) { fetchUpdateNotification(n); });
    if (services.makeReachability)
        reachability_ = services.makeReachability(VLServerConfig::host());
    else
        reachability_ = std::make_unique<AlwaysReachable>();
    // A factory that returns null makes creation fail. The fetch observer added above captures
    // this, so it is removed before the object is discarded.
    if (!reachability_) {
        VLLog("Failed to create reachability object");
        Platform::NotificationCenter::Default().RemoveObserver(this);
        return false;
    }
    currentDeviceOrientation_ = 0;
    deviceOrientationLockList_ = {3, 4, 1, 2};
    popupInfoQueue_.reserve(4);
    observeNotifications();
    VLPrivateSession* self = this;
    // The block may run after the session was released, so it first checks that self is still the
    // current session. The inner scope frees the mutex before postInitialisation, whose calls may
    // need sharedInstance.
    Platform::RunLoop::Main().PerformAfter(0, [self] {
        {
            std::lock_guard lock(g_sessionMutex);
            if (g_session.get() != self) return;
        }
        self->postInitialisation();
    });
    return true;
}

void VLPrivateSession::observeNotifications() {
    auto& center = Platform::NotificationCenter::Default();
    for (const char* name : ApplicationNotifications) {
        std::string n = name;
        // The name is captured by value because the handler outlives the loop. The service is
        // looked up when the notification arrives, so analytics may be installed after the session
        // is made.
        center.AddObserver(this, n, nullptr, [n](const Platform::Notification&) {
            auto analytics = VLSessionServices::current().analytics;
            if (!analytics) return;
            if (n == ApplicationNotifications[0]) analytics->analyticsSignificantTimeChange();
            else if (n == ApplicationNotifications[1]) analytics->analyticsDidEnterBackground();
            else if (n == ApplicationNotifications[2]) analytics->analyticsWillEnterForeground();
            else if (n == ApplicationNotifications[3]) analytics->analyticsDidBecomeActive();
            else if (n == ApplicationNotifications[4]) analytics->analyticsWillResignActive();
            else analytics->analyticsWillTerminate();
        });
    }
}

VLPrivateSession::~VLPrivateSession() {
    // Observers go first, since their handlers hold this and must not fire while the controllers
    // are being shut down.
    Platform::NotificationCenter::Default().RemoveObserver(this);
    if (pullTabController_) pullTabController_->deactivateWithAnimation(false);
    if (embeddedViewController_) embeddedViewController_->doDeactivation();
}

void VLPrivateSession::postInitialisation() {
    if (auto analytics = VLSessionServices::current().analytics) analytics->initialiseAnalyticsDataAndBeginNewSession(true);
    const VLValue* last = VLDataStore::sharedInstance().valueForKey("lastviewedtime");
    // A stored time that is absent, not a number, or not finite is replaced by the present time.
    // Accepting a NaN would make every later result of minsSinceVelluminLastViewed NaN as well.
    if (last && last->isNumber() && std::isfinite(*last->doubleValue()))
        lastViewedVelluminTimestamp_ = *last->doubleValue();
    else
        updateVelluminLastViewedTimestamp();
    newstabActivationDelay_ = -1;
}

// ---- activation ----

void VLPrivateSession::sessionActivatedWithAppID(const std::optional<std::string>& appId, VLPrivateSessionDelegate* delegate,
                                                 double version, const std::optional<std::string>& theme,
                                                 const std::string& secretKey) {
    // The fields are stored before validation, so an activation that raises leaves the new values
    // in place. The delegate is a plain pointer that the session does not own; it must outlive its
    // use here.
    delegate_ = delegate;
    // The cached session secret belongs to one pair of application ID and secret key. The
    // comparison has to come before the assignments below, which overwrite the old pair; repeating
    // an activation with the same pair keeps the secret.
    if (appId != appId_ || secretKey != secretKey_) secret_.reset();
    appId_ = appId;
    version_ = version;
    secretKey_ = secretKey;
    VLLog("*** Vellumin Session Started ***");
    VLLog("*** appId %s version %f theme %s %s %s ***", appId.value_or("(null)").c_str(), version,
          theme.value_or("(null)").c_str(), SdkName, SdkVersion);
    shouldClearFetchManagerOnStartup_ = true;
    auto theming = VLSessionServices::current().theming;
    if (theme && theming)
        currentTheme_ = theming->setCurrentTheme(*theme);
    else
        currentTheme_ = theme;
    std::string error;
    if (!validateSession(&error)) VLRaise("Session activation failed - " + error);
    // Without a theming service the requested name is stored unchecked and passes validateSession,
    // so this separate test is what stops the activation.
    if (!theming) VLRaise("Session activation failed - The theme is not setup");
    if (!theming->validateTheme(error)) VLRaise("Session activation failed - " + error);
    // The block captures nothing and looks the service up when it runs, so it does not depend on
    // this session still existing.
    Platform::RunLoop::Main().PerformAfter(0, [] {
        if (auto analytics = VLSessionServices::current().analytics) analytics->prepareAnalyticsDataForPosting();
    });
    auto& store = VLDataStore::sharedInstance();
    // A launch with a pending incoming URL leaves the first-run mark unset, so a later activation
    // without one still finds it missing and writes it.
    if (!store.valueForKey("firstrun") && !pendingIncomingUrlString_) {
        store.setValue("firstrun", "YES");
        store.writeToFile();
    }
    startPostManager();
    store.setAppInstallDate();
}

// Error is written only on failure and may be null. When both values are missing, the application
// ID is the one reported.
bool VLPrivateSession::validateSession(std::string* error) {
    if (appId_ && currentTheme_) return true;
    if (error) *error = !appId_ ? "The application ID is unset" : "The theme is not setup";
    return false;
}

// ---- settings ----

void VLPrivateSession::activateVelluminSetting(int number, std::optional<VLValue> value) {
    // The value is stored before the switch acts on it, so code called from a case already reads
    // the new setting. Passing no value erases the entry, but the case below still runs.
    if (!velluminWorkaroundSettings_) velluminWorkaroundSettings_.emplace();
    if (value)
        (*velluminWorkaroundSettings_)[number] = *value;
    else
        velluminWorkaroundSettings_->erase(number);
    auto& store = VLDataStore::sharedInstance();
    // Stays null for no value and for a value that is not a string. The spoof settings then clear
    // their override, and the two enabling settings count it as off.
    const std::string* text = value ? value->string() : nullptr;
    auto textOrNone = text ? std::optional<std::string>(*text) : std::nullopt;
    switch (number) {
        case 2:
            if (text && *text == "NO") {
                if (postManager_) postManager_->startPosting();
                auto& services = VLSessionServices::current();
                if (services.gameCenterPostManager)
                    if (auto gc = services.gameCenterPostManager()) gc->startPosting();
            }
            break;
        // The override is changed before the clearing, so whatever asks for the identity during
        // the clearing gets the new one. The three spoof settings also delete the server's
        // cookies; the two enabling settings below keep them.
        case -1001:
            store.setSpoofUdid(textOrNone);
            clearDataForUniqueIDChangeAndClearCloudStores(true);
            break;
        case -1002:
            store.setSpoofUUID(textOrNone);
            clearDataForUniqueIDChangeAndClearCloudStores(true);
            break;
        case -1005:
            store.setSpoofUserId(textOrNone);
            clearDataForUniqueIDChangeAndClearCloudStores(true);
            VLLog("Using user instance Id: %s", userID().value_or("(null)").c_str());
            break;
        case -1003:
            store.setUDIDEnabled(text && *text == "YES");
            clearDataForUniqueIDChangeAndClearCloudStores(false);
            break;
        case -1004:
            store.setUUIDEnabled(text && *text == "YES");
            clearDataForUniqueIDChangeAndClearCloudStores(false);
            break;
        case 6: {
            auto list = value ? value->get<VLValue::Array>() : nullptr;
            if (list && !list->empty()) {
                std::vector<std::string> ids;
                // Entries that are not strings are skipped: a list of "a", 5, "b" passes on "a"
                // and "b". The store service is still started when no entry is a string.
                for (const auto& e : *list)
                    if (e.string()) ids.push_back(*e.string());
                if (auto storeKit = VLSessionServices::current().storeKit) {
                    storeKit->startProductInformationUpdate(ids);
                    storeKit->createTransactionHandler();
                }
            }
            break;
        }
        default: break;
    }
}

// The pointer refers to the stored map entry. It stays valid when other settings change, but not
// once this setting is erased.
const VLValue* VLPrivateSession::valueForWorkaroundSetting(int number) const {
    if (!velluminWorkaroundSettings_) return nullptr;
    auto it = velluminWorkaroundSettings_->find(number);
    return it == velluminWorkaroundSettings_->end() ? nullptr : &it->second;
}

// Only the exact string "YES" counts; "yes", other kinds of value and an unset number all give
// false.
bool VLPrivateSession::settingIsYes(int number) const {
    const VLValue* v = valueForWorkaroundSetting(number);
    return v && v->string() && *v->string() == "YES";
}

void VLPrivateSession::disableAvoidBackgroundActivity() {
    // Going through activateVelluminSetting, not just changing the map, is what restarts the post
    // managers. Setting 2 is then "NO", so a second call does nothing.
    if (settingIsYes(2)) activateVelluminSetting(2, VLValue("NO"));
}

// ---- identity ----

void VLPrivateSession::initialiseUserIdUsingDataStore() {
    auto& store = VLDataStore::sharedInstance();
    const VLValue* stored = store.valueForKey("userid");
    const VLUniqueId* id = stored ? stored->get<VLUniqueId>() : nullptr;
    if (id && id->hasId()) {
        userUID_ = *id;
    } else {
        // Absent, of another kind, or decoded without its identifier: a new identity.
        userUID_ = VLUniqueId();
        // The new identity is written to disk at once; if it were lost before the next start, that
        // start would create a different user.
        store.setValue("userid", *userUID_);
        store.writeToFile();
    }
    VLLog("Using application instance Id: %s", userID().value_or("(null)").c_str());
}

// Same rule as the data store variant, but the identity lives in the keychain under the given
// access group and the data store is left untouched.
void VLPrivateSession::initialiseUserIdUsingKeychain(const std::string& accessGroup) {
    KeychainWrapper wrapper("ostrand", "uniqueid", accessGroup);
    const VLValue* stored = wrapper.myObjectForKey("userid");
    const VLUniqueId* id = stored ? stored->get<VLUniqueId>() : nullptr;
    if (id && id->hasId()) {
        userUID_ = *id;
    } else {
        userUID_ = VLUniqueId();
        wrapper.mySetObject(*userUID_, "userid");
    }
    VLLog("Using application instance Id: %s", userID().value_or("(null)").c_str());
}

// The enabling switch outranks everything: when it is off, even a spoofed value is withheld. When
// on, the spoof replaces the shared value, which is used only once data sharing has finished
// updating.
std::optional<std::string> VLPrivateSession::UUID() {
    auto& store = VLDataStore::sharedInstance();
    if (!store.UUIDEnabled()) return std::nullopt;
    std::optional<std::string> uuid;
    if (dataSharing_ && dataSharing_->isUpdated()) uuid = dataSharing_->uuid();
    if (auto spoof = store.spoofUUID()) uuid = spoof;
    return uuid;
}

// The spoof covers the real identifier without changing userUID_, so clearing the spoof brings the
// real one back.
std::optional<std::string> VLPrivateSession::userID() {
    std::optional<std::string> id;
    if (userUID_ && userUID_->hasId()) id = userUID_->uid();
    if (auto spoof = VLDataStore::sharedInstance().spoofUserId()) id = spoof;
    return id;
}

void VLPrivateSession::clearDataForUniqueIDChangeAndClearCloudStores(bool clearCookies) {
    secret_.reset();
    auto& services = VLSessionServices::current();
    if (services.gameCenter) services.gameCenter->updateSecretForGameCenterPlayerId();
    if (services.fetch) {
        // Fetching stops before its data is cleared and is not restarted here; dataSharingUpdated
        // starts it again.
        services.fetch->stopFetching();
        services.fetch->clearDataWithCompleteClean(true);
    }
    VLLoginHandler::sharedInstance().setIsFirstUiActivationToday(true);
    if (clearCookies) {
        auto& jar = Platform::CookieStore::Shared();
        for (const auto& c : jar.Cookies())
            if (VLCookie::isServerCookie(c, VLServerConfig::host())) jar.DeleteCookie(c);
    }
}

bool VLPrivateSession::isUserSignedIn() { return VLLoginHandler::sharedInstance().isUserLoggedIn(); }

// ---- services ----

bool VLPrivateSession::isReadyForNetworkTransfers() { return !dataSharing_ || dataSharing_->isUpdated(); }

void VLPrivateSession::dataSharingUpdated() {
    if (!isReadyForNetworkTransfers()) return;
    if (auto fetch = VLSessionServices::current().fetch) fetch->startFetching();
    if (postManager_) postManager_->startPosting();
}

void VLPrivateSession::startPostManager() {
    // Repeated activations reuse the existing manager and do not start it again. If the factory is
    // absent or returns null, the next call tries once more. The Game Center part below runs on
    // every call.
    if (!postManager_) {
        auto& services = VLSessionServices::current();
        if (services.makePostManager) postManager_ = services.makePostManager();
        if (postManager_) postManager_->startPosting();
    }
    startGameCenterPostManager();
}

void VLPrivateSession::startGameCenterPostManager() {
    if (auto gc = VLSessionServices::current().gameCenter) gc->startGameCenterPostManager();
}

void VLPrivateSession::updateVelluminLastViewedTimestamp() {
    lastViewedVelluminTimestamp_ = Platform::WallClock::SecondsSince1970();
    auto& store = VLDataStore::sharedInstance();
    store.setValue("lastviewedtime", lastViewedVelluminTimestamp_);
    store.writeToFile();
}

double VLPrivateSession::minsSinceVelluminLastViewed() const {
    // With 1000 stored and a clock of 1090 the result is 90 / 60 = 1.5. A clock set back after the
    // last view gives a negative number.
    return (Platform::WallClock::SecondsSince1970() - lastViewedVelluminTimestamp_) / 60.0;
}

void VLPrivateSession::fetchUpdateNotification(const Platform::Notification& n) {
    auto url = n.String("url");
    if (!url) VLRaise("[VLPrivateSession] fetchUpdateNotification with no URL");
    VLLog("[VLPrivateSession] fetchUpdateNotification Incoming URL '%s'", url->c_str());
    auto status = n.Integer("status");
    auto fetch = VLSessionServices::current().fetch;
    // The player update is announced only when the status is 1 and the fetch service recognises
    // the URL as one that changes player data; a notification without a status is ignored.
    if (status && *status == 1 && fetch && fetch->isUIDescriptionUpdatingPlayerData(*url)) sendUpdatePlayerNotification();
}

void VLPrivateSession::sendUpdatePlayerNotification() {
    Platform::NotificationCenter::Default().Post("updateplayerinfo", this);
}

std::shared_ptr<void> VLPrivateSession::managerForService(const std::string& service) const {
    // Uses find because operator[] would add an empty entry for each unknown service name.
    auto it = serviceManagers.find(service);
    return it == serviceManagers.end() ? nullptr : it->second;
}

bool VLPrivateSession::postAchievement(const std::string& id, bool obtained, const std::string& description, bool alwaysPopup) {
    // An empty ID raises even when there is no buffer. Without a buffer the result is false and
    // the achievement is not kept for later, so the buffer must be set first.
    if (id.empty()) VLRaise("[VLPrivateSession] no achievement ID supplied in postAchievement:");
    if (!achievementBuffer_) return false;
    return achievementBuffer_->postAchievement(id, obtained, description, alwaysPopup, "");
}

bool VLPrivateSession::isGameCenterSupportEnabled() {
    auto gc = VLSessionServices::current().gameCenter;
    return gc && gc->isGameCenterAvailable() && settingIsYes(5);
}

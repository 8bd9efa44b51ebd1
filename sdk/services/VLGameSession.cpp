/*
 * Holds one named game configuration, which comes from the keychain cache, from a download or from
 * the game itself; the game's own data is accepted only while none is held. A download is queued
 * with VLServiceFetch and answered by a notification, after which the new configuration is made
 * current, saved and announced to listeners. The time of the last download is kept in VLDataStore,
 * while the configuration is kept in the keychain and only while access to it is enabled. Usage
 * events are appended to the same data store.
 */
#include "sdk/services/VLGameSession.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include "sdk/data/VLJson.h"

#include "platform/foundation/WallClock.h"
#include "platform/host/RunLoop.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/core/VLUrl.h"
#include "sdk/data/VLValueJson.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/services/VLServiceNetwork.h"
#include "sdk/session/VLPrivateSession.h"

namespace {

// Guards the pointer below, not the state of the object it holds.
std::mutex g_gameSessionMutex;
std::unique_ptr<VLGameSession> g_gameSession;

// A missing key and a value that is not text both give nothing, so callers need only one test for
// a usable field.
std::optional<std::string> TextAt(const VLValue::Dictionary& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end() || !it->second.string()) return std::nullopt;
    return *it->second.string();
}

}  // namespace

// The constructor runs with the mutex held, so nothing it calls may come back here: the mutex is
// not recursive. The returned reference is valid until releaseSharedInstance.
VLGameSession& VLGameSession::sharedInstance() {
    std::lock_guard lock(g_gameSessionMutex);
    if (!g_gameSession) g_gameSession.reset(new VLGameSession());
    return *g_gameSession;
}

void VLGameSession::releaseSharedInstance() {
    // Declared outside the locked block so that the old session is destroyed after the mutex is
    // released, and its destructor does not run under the lock.
    std::unique_ptr<VLGameSession> old;
    {
        std::lock_guard lock(g_gameSessionMutex);
        old = std::move(g_gameSession);
    }
}

// Restores only the download time, because no keychain wrapper exists yet. A cached configuration
// is read when keychain access is enabled.
VLGameSession::VLGameSession() { readFromFile(); }

VLGameSession::~VLGameSession() {
    *alive_ = false;
    // The download observers capture a raw this and must not outlive it. The call deferred by
    // readFromKeychain is held back by alive_ instead.
    Platform::NotificationCenter::Default().RemoveObserver(this);
}

std::optional<std::string> VLGameSession::configName(const VLValue::Dictionary& config) { return TextAt(config, "name"); }

// Enabling creates the wrapper before reading, since the read does nothing without one, and a
// cached configuration then replaces the one in memory. Disabling saves before the wrapper is
// dropped, so the current configuration can be read back later. Repeating the present state does
// nothing.
void VLGameSession::setEnableKeychainAccess(bool on) {
    if (on) {
        if (keychainWrapper_) return;
        keychainWrapper_ = std::make_unique<KeychainWrapper>("ostrand", "gameconfig");
        readFromKeychain();
    } else if (keychainWrapper_) {
        writeToKeychain();
        keychainWrapper_.reset();
    }
}

// The signature covers the app id followed by the secret key. For the same app, key and server
// base the URL stays the same, which lets it serve as the cache key and as the name of the
// notification to observe.
std::string VLGameSession::urlForConfigurationData() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    std::string values = (s ? s->_appId().value_or("") + s->_secretKey() : std::string());
    std::string url = VLServerConfig::pageBase() + "abconfigurations/request?sig=" + VLPrivateSession::signatureForString(values);
    if (!VLUrl::isValidUrl(url)) VLRaise("[VLGameSession] urlForConfigurationData didn't get a URL from " + url);
    return url;
}

void VLGameSession::downloadConfiguration() {
    if (!downloadConfigurationsEnabled()) {
        VLLog("[VLGameSession] Game configurations are not enabled");
        return;
    }
    double now = Platform::WallClock::SecondsSince1970();
    // Close to the last successful download no request is made, and listeners are answered at once
    // with what is held. Success is then false if the time was restored but no configuration was.
    // The distance is absolute, so a saved time far ahead of the clock does not hold back
    // downloads.
    if (std::fabs(now - timeStamp_) <= DownloadInterval) {
        postConfigurationUpdatedNotificationWithSuccess(gameConfig_.has_value());
        return;
    }
    auto fetch = VLServiceFetch::current();
    if (!fetch) return;
    std::string url = urlForConfigurationData();
    // A cached answer is dropped first, so that the request brings the server's present
    // configuration.
    fetch->clearUrlFromCache(url);
    fetch->queueForFetch(VLServerDataType::ConfigurationData, url, 700, 0);
    auto& center = Platform::NotificationCenter::Default();
    // Keeps a single observer for the URL; repeated downloads would otherwise handle each answer
    // several times.
    center.RemoveObserver(this, url, fetch->notificationSender());
    center.AddObserver(this, url, fetch->notificationSender(), [this](const Platform::Notification& n) { fetchUpdateNotification(n); });
    writeToFile();
}

// Past the URL check, each outcome posts exactly one notification. On failure the held
// configuration and its time are untouched, so the next downloadConfiguration is not held back by
// this attempt, and listeners still receive the old configuration along with the failure.
void VLGameSession::fetchUpdateNotification(const Platform::Notification& n) {
    auto url = n.String("url");
    if (!url) VLRaise("[VLGameSession] fetchUpdateNotification with no URL");
    auto status = n.Integer("status");
    if (status && *status == 1) {
        auto fetch = VLServiceFetch::current();
        auto held = fetch ? fetch->serverDataForURL(*url) : std::nullopt;
        // A text name is required because the keychain cache is ignored without one.
        if (held && held->type == VLServerDataType::ConfigurationData && held->hasData && TextAt(held->mainData, "name")) {
            VLLog("[VLGameSession] got a new configuration data for %s\n(%s)", url->c_str(), TextAt(held->mainData, "name")->c_str());
            // Configuration and time are both set before writeToFile, which saves them, and before
            // the notification, which carries the current configuration.
            makeCurrent(held->mainData);
            timeStamp_ = Platform::WallClock::SecondsSince1970();
            writeToFile();
            postConfigurationUpdatedNotificationWithSuccess(true);
            return;
        }
        VLLog("[VLGameSession] No configuration data available");
    } else {
        VLLog("[VLGameSession] Error fetching configuration data %s [error %d]", url->c_str(), int(status.value_or(0)));
    }
    postConfigurationUpdatedNotificationWithSuccess(false);
}

void VLGameSession::makeCurrent(VLValue::Dictionary config) { gameConfig_ = std::move(config); }

// The dictionary is turned into text and stored as text. Only json gets through: xml raises at
// once, and another type such as csv leaves the text empty and raises at the check below.
void VLGameSession::initialiseConfigurationWithData(const VLValue::Dictionary& data, const std::string& type) {
    if (gameConfig_) {
        VLLog("Failed to initialise configuration data - configuration data already exists");
        postConfigurationUpdatedNotificationWithSuccess(false);
        return;
    }
    std::string text;
    if (type == "json")
        text = VLValueJson::toJson(VLValue(data)).dump(2);
    else if (type == "xml")
        VLRaise("XML writing from dictionary not yet supported");
    if (text.empty()) VLRaise("[VLGameSession] Unable to convert configuration data to " + type + " format");
    initialiseConfigurationWithDataString(text, type);
}

void VLGameSession::initialiseConfigurationWithDataString(const std::string& text, const std::string& type) {
    if (gameConfig_) {
        VLLog("Failed to initialise configuration data - configuration data already exists");
        postConfigurationUpdatedNotificationWithSuccess(false);
        return;
    }
    // Stored under the fixed name default. The download time is left alone, so this does not count
    // as a download, and a downloaded configuration later replaces it.
    makeCurrent({{"name", "default"}, {"type", type}, {"configuration", text}});
    writeToFile();
    postConfigurationUpdatedNotificationWithSuccess(true);
}

void VLGameSession::postConfigurationUpdatedNotificationWithSuccess(bool success) {
    std::map<std::string, Platform::NotificationValue> info{{"success", success}};
    // Listeners get their own copy of the text fields, so a later change of configuration does not
    // alter a notification they kept. With none held the entry is absent, and listeners must allow
    // for that.
    if (gameConfig_) {
        auto config = std::make_shared<Platform::NotificationDictionary>();
        for (const char* field : {"name", "type", "configuration"})
            if (auto text = TextAt(*gameConfig_, field)) (*config)[field] = *text;
        info[VLGameSessionConfigKey] = std::shared_ptr<const Platform::NotificationDictionary>(std::move(config));
    }
    Platform::NotificationCenter::Default().Post(VLGameSessionConfigurationUpdateNotification, this, std::move(info));
}

void VLGameSession::writeToFile() {
    auto& store = VLDataStore::sharedInstance();
    store.setValue("gameconfigtimestamp", timeStamp_);
    store.writeToFile();
    if (keychainWrapper_) writeToKeychain();
}

void VLGameSession::readFromFile() {
    auto& store = VLDataStore::sharedInstance();
    {
        // The lock is held while the pointer into the store is in use; the number is copied out
        // before it is released.
        std::lock_guard lock(store.lock());
        const VLValue* v = store.valueForKey("gameconfigtimestamp");
        auto d = v && v->isNumber() ? v->doubleValue() : std::nullopt;
        // An absent, non-numeric or non-finite value becomes 0, which stands for no download so
        // far.
        timeStamp_ = d && std::isfinite(*d) ? *d : 0;
    }
    if (keychainWrapper_) readFromKeychain();
}

void VLGameSession::writeToKeychain() {
    if (!gameConfig_ || !keychainWrapper_) return;
    // The keychain names must match those in readFromKeychain, or a saved configuration will not
    // be found again.
    for (const auto& [from, to] : {std::pair{"name", "gameconfigname"}, {"type", "gameconfigtype"}, {"configuration", "gameconfigdata"}})
        if (auto text = TextAt(*gameConfig_, from)) keychainWrapper_->mySetObject(*text, to);
}

void VLGameSession::readFromKeychain() {
    if (!keychainWrapper_) return;
    auto text = [&](const char* key) -> std::optional<std::string> {
        const VLValue* v = keychainWrapper_->myObjectForKey(key);
        return v && v->string() ? std::optional<std::string>(*v->string()) : std::nullopt;
    };
    auto name = text("gameconfigname");
    if (!name) return;  // nothing stored, or of another kind
    auto type = text("gameconfigtype"), data = text("gameconfigdata");
    VLLog("GameConfig data from cache: %s %s %s", name->c_str(), type.value_or("(null)").c_str(), data.value_or("(null)").c_str());
    // Only the name is required; a missing type or text is replaced by an empty string.
    makeCurrent({{"name", *name}, {"type", type.value_or("")}, {"configuration", data.value_or("")}});
    std::weak_ptr<bool> alive = alive_;
    // Handed to the main run loop so that listeners are not called from inside
    // setEnableKeychainAccess. The session may be released before it runs, hence the test before
    // this is used.
    Platform::RunLoop::Main().PerformAfter(0, [this, alive] {
        if (!alive.expired()) postConfigurationUpdatedNotificationWithSuccess(true);
    });
}

void VLGameSession::setDownloadConfigurationsEnabled(bool on) {
    // The setting is stored before the download, which checks it first. Without a session it
    // cannot be stored, and the download then ends with a log line.
    if (VLPrivateSession* s = VLPrivateSession::sharedInstance()) s->activateVelluminSetting(10, VLValue(on ? "YES" : "NO"));
    if (on) downloadConfiguration();
}

bool VLGameSession::downloadConfigurationsEnabled() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s && s->settingIsYes(10);
}

VLValue::Dictionary VLGameSession::gameSessionAnalytics() const {
    auto name = gameConfig_ ? TextAt(*gameConfig_, "name") : std::nullopt;
    return {{"configuration", name.value_or("none")}};
}

void VLGameSession::logUsageForId(const std::optional<VLValue>& usageId, const std::optional<VLValue>& data) {
    // A missing or empty id and one that is not text all raise; only an id that is too long is
    // repaired.
    if (!usageId || (usageId->string() && usageId->string()->empty())) VLRaise("[VLGameSession] usageId is invalid");
    if (!usageId->string()) VLRaise("[VLGameSession] usageId is not a string");
    std::string id = *usageId->string();
    // Counted and cut in characters, never inside one (the bytes after a lead byte belong to its character).
    size_t characters = 0, cutAt = id.size();
    for (size_t i = 0; i < id.size(); ++i) {
        // In UTF-8 the bytes after a lead byte have the top bits 10, so they are passed over and
        // only whole characters are counted. With a limit of 3, the text abéd has five bytes and
        // four characters; the cut falls at byte 4, before the d, and leaves abé.
        if ((static_cast<unsigned char>(id[i]) & 0xC0) == 0x80) continue;
        // True at the first character past the limit. Counting goes on after it, so that the log
        // can give the full length.
        if (characters == MaxUsageIdLength) cutAt = std::min(cutAt, i);
        ++characters;
    }
    if (characters > MaxUsageIdLength) {
        VLLog("Usage Id is too long - %d characters.  Trimming usage Id", int(characters));
        id.resize(cutAt);
    }
    if (data && !data->get<VLValue::Dictionary>()) VLRaise("[VLGameSession] usage data is not a dictionary");
    // Absent data is stored as null rather than left out, so a record always has three places:
    // time, id and payload.
    VLValue payload = data ? *data : VLNull;
    VLLog("Logging analytics id '%s' with usage data: %s", id.c_str(), data ? "(dictionary)" : "(null)");
    auto& store = VLDataStore::sharedInstance();
    store.appendRecord("gameusagedata", VLValue(VLValue::Array{store.intervalSince1970WithAnalyticOffset(), id, payload}));
    store.writeToFile();
}

void VLGameSession::logApplicationInstallEvent() {
    auto& store = VLDataStore::sharedInstance();
    if (store.appInstalled()) return;
    // The flag is set before the event is logged, and later calls return above, so the install is
    // recorded once.
    store.setAppInstalled();
    logUsageForId(VLValue("GAME_APP_INSTALL"), std::nullopt);
}

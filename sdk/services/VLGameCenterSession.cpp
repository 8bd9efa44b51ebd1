/*
 * Connects the session to the game service held in VLGameKit::current(): authentication
 * notifications update the player's id, alias and secret on VLPrivateSession, and results leave
 * through the session's achievement buffer. Sign-in starts the post queue first, so it exists
 * before a player is known. The historic sync queues up to two downloads, observes their URLs,
 * feeds the arriving entries to the buffer and then sets a flag in VLDataStore that stops the same
 * list from being requested again until doGameCenterSync clears it. Where VLGameKit::current() is
 * dereferenced without a null test, an earlier isGameCenterSupportEnabled check guarantees it is
 * set.
 */
#include "sdk/services/VLGameCenterSession.h"

#include <cmath>

#include "platform/foundation/WallClock.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/login/VLLoginHandler.h"
#include "sdk/services/VLAchievementBuffer.h"
#include "sdk/services/VLServiceNetwork.h"
#include "sdk/session/VLPrivateSession.h"

namespace {
VLPrivateSession* PrivateSession() { return VLPrivateSession::sharedInstance(); }
// Null when there is no session, no buffer, or a buffer of another class, so callers test the
// result before use.
VLAchievementBuffer* Buffer() {
    VLPrivateSession* s = PrivateSession();
    return s ? dynamic_cast<VLAchievementBuffer*>(s->_achievementBuffer()) : nullptr;
}
}  // namespace

// Hands out the slot itself by reference, so a service is installed or replaced by assigning to
// it. It is empty until then, which is why callers test for null. The function-local static is
// built on first use and does not depend on the initialisation order of other source files.
std::shared_ptr<VLServiceFetch>& VLServiceFetch::current() {
    static std::shared_ptr<VLServiceFetch> fetch;
    return fetch;
}

std::shared_ptr<VLGameKit>& VLGameKit::current() {
    static std::shared_ptr<VLGameKit> kit;
    return kit;
}

VLGameCenterSession::VLGameCenterSession() = default;

// The notification observers capture a raw this and must be gone before the object is. An
// authentication callback still pending in the kit cannot be removed that way; it watches alive_,
// which expires together with this object's members.
VLGameCenterSession::~VLGameCenterSession() {
    *alive_ = false;
    unregisterFromGameCenterNotifications();
}

// The cast gives null both when no service is registered and when the registered one is another
// implementation.
VLGameCenterSession* VLGameCenterSession::shared() {
    return dynamic_cast<VLGameCenterSession*>(VLSessionServices::current().gameCenter.get());
}

bool VLGameCenterSession::isGameCenterAvailable() { return VLGameKit::current() != nullptr; }

// Needs a kit, a session and the private setting together. The session is tested before the
// setting is read, so calls made before a session exists count as disabled instead of failing.
bool VLGameCenterSession::isGameCenterSupportEnabled() {
    VLPrivateSession* s = PrivateSession();
    return isGameCenterAvailable() && s && s->settingIsYes(5);
}

// A kit has to be installed before this call: without one it returns and registers nothing, and
// installing a kit later does not make up for it.
void VLGameCenterSession::registerForGameCenterNotifications() {
    if (!isGameCenterAvailable()) return;
    auto& center = Platform::NotificationCenter::Default();
    center.AddObserver(this, "GKPlayerDidChangeNotificationName", nullptr,
                       [this](const Platform::Notification&) { doGameCenterLocalPlayerChanged(); });
    center.AddObserver(this, "GKPlayerAuthenticationDidChangeNotificationName", nullptr,
                       [this](const Platform::Notification&) { doGameCenterLocalPlayerAuthenticationChanged(); });
}

void VLGameCenterSession::unregisterFromGameCenterNotifications() { Platform::NotificationCenter::Default().RemoveObserver(this); }

// The handler gets no error on success. It runs before this method returns when there is no local
// player or the player is already signed in, and otherwise from the kit's callback. With support
// disabled it is not called at all.
void VLGameCenterSession::authenticateLocalPlayerWithCompletionHandler(Handler handler) {
    if (!isGameCenterSupportEnabled()) return;
    authenticating_ = true;
    startGameCenterPostManager();
    // The copy of the shared pointer keeps the kit alive to the end of this method, even if a
    // handler replaces the current one.
    auto kit = VLGameKit::current();
    if (!kit->hasLocalPlayer()) {
        if (handler) handler(std::string("vellumin -1"));
        return;
    }
    if (kit->isAuthenticated()) {
        if (handler) handler(std::nullopt);
        return;
    }
    // The callback may run after this session is destroyed, when the captured this would dangle.
    // The weak pointer has expired by then, so it is tested before a member is touched, and the
    // caller's handler is dropped in that case too.
    std::weak_ptr<bool> alive = alive_;
    kit->authenticate([this, alive, handler](const std::optional<std::string>& error) {
        if (alive.expired()) return;
        authenticating_ = false;
        // The friend list is requested with a handler that ignores both results, so a failure to
        // load it does not reach the caller, who learns only the outcome of the sign-in.
        if (!error) getGameCenterLocalPlayerFriendIDsListWithCompletionHandler([](auto, const auto&) {});
        if (handler) handler(error);
    });
}

bool VLGameCenterSession::isLocalPlayerAuthenticated() {
    return isGameCenterSupportEnabled() && VLGameKit::current()->isAuthenticated();
}

// Empty both when support is disabled and when the kit itself reports no id.
std::optional<std::string> VLGameCenterSession::getGameCenterLocalPlayerID() {
    return isGameCenterSupportEnabled() ? VLGameKit::current()->playerID() : std::nullopt;
}

std::optional<std::string> VLGameCenterSession::getGameCenterLocalPlayerAlias() {
    return isGameCenterSupportEnabled() ? VLGameKit::current()->alias() : std::nullopt;
}

bool VLGameCenterSession::isGameCenterLocalPlayerUnderAge() {
    // The stand-in service knows no ages: an existing local player is not under age.
    return !isGameCenterSupportEnabled() || !VLGameKit::current()->hasLocalPlayer();
}

void VLGameCenterSession::getGameCenterLocalPlayerFriendIDsListWithCompletionHandler(
    std::function<void(std::optional<std::vector<std::string>>, const std::optional<std::string>&)> handler) {
    // Disabled support gives neither a list nor an error, while a missing local player gives an
    // error, so callers can tell the two apart. The handler is called without an empty test, so a
    // real callable must be passed.
    if (!isGameCenterSupportEnabled()) return handler(std::nullopt, std::nullopt);
    auto kit = VLGameKit::current();
    if (!kit->hasLocalPlayer()) return handler(std::nullopt, std::string("vellumin -1"));
    kit->loadFriendIDs(std::move(handler));
}

// Only asks for the historic data again. The stored id, alias and secret are not touched here;
// they follow the authentication notification.
void VLGameCenterSession::doGameCenterLocalPlayerChanged() {
    VLLog("%s:%d [VLPrivateSession+GameCenter] Local Player Changed", __func__, __LINE__);
    requestHistoricLeaderboardAndAchievementData();
}

void VLGameCenterSession::doGameCenterLocalPlayerAuthenticationChanged() {
    VLLog("%s:%d [VLPrivateSession+GameCenter] Local Player Authentication State Changed", __func__, __LINE__);
    auto kit = VLGameKit::current();
    // Being authenticated is not enough: without a player id the change is handled as a logout,
    // because the id is what the secret is built on.
    if (kit && kit->isAuthenticated() && kit->playerID()) {
        VLLog("%s:%d [VLPrivateSession+GameCenter] Player authenticated: %s", __func__, __LINE__,
              kit->alias().value_or("(null)").c_str());
        handleGameCenterUserLoginWithID(*kit->playerID(), kit->alias());
        // Runs after the player has been stored on the session. There is no queue to convert if
        // the post manager was not started.
        if (postManager_) postManager_->convertNullUserDataToUseCurrentGameCenterUser();
    } else {
        VLLog("%s:%d [VLPrivateSession+GameCenter] Player not authenticated", __func__, __LINE__);
        handleGameCenterUserLogout();
    }
}

void VLGameCenterSession::handleGameCenterUserLoginWithID(const std::string& playerId, const std::optional<std::string>& alias) {
    VLPrivateSession* s = PrivateSession();
    // A repeated notification for the same player stops here and leaves the alias and secret as
    // they are. With no stored id the comparison fails, so a first login goes through.
    if (!s || s->_gcPlayerID() == playerId) return;
    VLLog("[VLPrivateSession+GameCenter] Player ID: %s", playerId.c_str());
    s->set_gcPlayerID(playerId);
    s->set_gcPlayerAlias(alias);
    // Has to follow set_gcPlayerID, since the secret is computed from the id read back from the
    // session.
    updateSecretForGameCenterPlayerId();
}

// Signs the player id, one identity, the app id and the secret key joined in that order. The
// identity is the first one present of user id, UUID and UDID: for player G1 with no user id, UUID
// u7 and app 42, the signed text is G1u742 followed by the key. The result therefore goes stale
// when the user id changes, and this must run again then.
void VLGameCenterSession::updateSecretForGameCenterPlayerId() {
    VLPrivateSession* s = PrivateSession();
    if (!s) return;
    if (!s->_gcPlayerID()) {
        s->set_gcSecret(std::nullopt);
        return;
    }
    auto identity = s->userID();
    if (!identity) identity = s->UUID();
    if (!identity) identity = s->UDID();
    s->set_gcSecret(VLPrivateSession::signatureForString(*s->_gcPlayerID() + identity.value_or("") +
                                                         s->_appId().value_or("") + s->_secretKey()));
}

void VLGameCenterSession::handleGameCenterUserLogout() {
    VLPrivateSession* s = PrivateSession();
    // With no stored player there is nothing to undo, so repeated logout notifications end here.
    // Otherwise id, alias and secret are cleared together, so that no secret outlives the player
    // it was made for.
    if (!s || !s->_gcPlayerID()) return;
    s->set_gcPlayerID(std::nullopt);
    s->set_gcPlayerAlias(std::nullopt);
    s->set_gcSecret(std::nullopt);
}

// ---- results forwarded to the buffer ----

bool VLGameCenterSession::postAchievement(const std::string& id, bool obtained, const std::string& description,
                                          bool alwaysPopup, const std::string& gameCenterId) {
    if (id.empty()) VLRaise("[VLPrivateSession] no achievement ID supplied in postAchievement:");
    if (obtained) VLDataStore::sharedInstance().removeTextForToken(gameCenterId);
    VLAchievementBuffer* buffer = Buffer();
    // Without a buffer the result is not kept for later, and the caller sees false.
    return buffer ? buffer->postAchievement(id, obtained, description, alwaysPopup, gameCenterId) : false;
}

void VLGameCenterSession::postAchievementProgress(const std::string& velluminId, const std::string& gameCenterId,
                                                  double percent, const std::string& description) {
    if (velluminId.empty()) VLRaise("[VLPrivateSession] no vellumin achievement ID in postAchievementProgressWithVelluminId:");
    if (gameCenterId.empty()) VLRaise("[VLPrivateSession] no Game Center ID in postAchievementProgressWithVelluminId:");
    if (description.empty()) VLRaise("[VLPrivateSession] no achievementDescription in postAchievementProgressWithVelluminId:");
    // Exactly 100 counts as completion and takes the full achievement path with both ids and no
    // forced popup. A value such as 99.5 is sent as progress, where the buffer receives the Game
    // Center id alone.
    if (percent == 100.0)
        postAchievement(velluminId, true, description, false, gameCenterId);
    else if (VLAchievementBuffer* buffer = Buffer())
        buffer->doPostGameCenterAchievementProgress(percent, gameCenterId);
    VLDataStore::sharedInstance().setText(description, velluminId);
}

void VLGameCenterSession::postLeaderboardResult(double value, const std::string& id, bool lowestValFirst,
                                                const std::string& gameCenterCategory, bool isTimeBased) {
    if (id.empty()) VLRaise("[VLPrivateSession] no leaderboard ID supplied in postLeaderboardResult:");
    if (VLAchievementBuffer* buffer = Buffer()) buffer->postLeaderboardResult(value, id, lowestValFirst, gameCenterCategory, isTimeBased);
}

// ---- historic sync ----

bool VLGameCenterSession::canSyncGameCenterData() {
    auto& store = VLDataStore::sharedInstance();
    const VLValue* v = store.valueForKey("gcsync");
    auto last = v && v->isNumber() ? v->doubleValue() : std::nullopt;
    // A missing, non-numeric or non-finite date counts as never synced. A NaN has to be caught
    // here: the elapsed time would be NaN too, its comparison with the interval would be false,
    // and the sync would stay blocked.
    if (!last || !std::isfinite(*last)) {
        VLLog("[GameCenter] no saved Game Center sync date - first sync");
        return true;
    }
    // Converted to seconds since the reference date, the form in which doGameCenterSync stores the
    // value; the two must keep the same epoch.
    double now = Platform::WallClock::SecondsSince1970() - Platform::WallClock::ReferenceDateOffset;
    // Absolute elapsed time: a clock set back never blocks the sync.
    double elapsed = std::fabs(now - *last);
    // The interval itself is still too soon: 3600 seconds are refused and 3601 accepted. A saved
    // date 7200 seconds ahead of the clock gives minus 7200, becomes 7200 and passes.
    if (elapsed > SyncInterval) {
        VLLog("[GameCenter] From save info - not synced within the last hour %f", elapsed);
        return true;
    }
    VLLog("[GameCenter] From save info - already synced within the last hour %f", elapsed);
    return false;
}

void VLGameCenterSession::doGameCenterSync() {
    VLLog("[GameCenter] Performing Vellumin to Game Center sync");
    VLPrivateSession* s = PrivateSession();
    if (canSyncGameCenterData()) {
        auto& store = VLDataStore::sharedInstance();
        // Both flags must be cleared before the request below, which skips a list whose flag is
        // YES. The date records that a sync was asked for, not that its downloads succeeded.
        store.removeValue("postedhistoricleaderboarddata");
        store.removeValue("postedhistoricachievementdata");
        store.setValue("gcsync", Platform::WallClock::SecondsSince1970() - Platform::WallClock::ReferenceDateOffset);
        store.writeToFile();
        requestHistoricLeaderboardAndAchievementData();
    } else if (s && !s->popupIsActive()) {
        s->presentPopupNotificationWithTitle("Game Center Sync", "Too soon since last sync, please try again in the future");
    }
}

// The support check comes first because the later one dereferences the kit. Each early return
// leaves the posted flags alone, so a later call, for example after a login, can still fetch what
// is missing.
void VLGameCenterSession::requestHistoricLeaderboardAndAchievementData() {
    if (!isGameCenterSupportEnabled()) return;
    if (!VLLoginHandler::sharedInstance().isUserLoggedIn()) {
        VLLog("[GameCenter] requesting post of achievements and leaderboard histroric data when the user is logged out of Vellumin");
        return;
    }
    if (!VLGameKit::current()->isAuthenticated()) {
        VLLog("[GameCenter] requesting post of achievements and leaderboard histroric data when the user is logged out of Game Center");
        return;
    }
    auto fetch = VLServiceFetch::current();
    if (!fetch) return;
    auto& store = VLDataStore::sharedInstance();
    bool queued = false;
    // The first pass handles leaderboards and the second achievements. Each has its own flag and
    // URL, so when one list has already been posted only the other is fetched.
    for (bool leaderboards : {true, false}) {
        if (store.stringForKey(leaderboards ? "postedhistoricleaderboarddata" : "postedhistoricachievementdata") == "YES")
            continue;
        std::string url = VLServerConfig::pageBase() + (leaderboards ? "game_center_leaderboards" : "game_center_achievements");
        fetch->queueForFetch(leaderboards ? VLServerDataType::GameCenterLeaderboard : VLServerDataType::GameCenterAchievement,
                             url, 500, 0);
        auto& center = Platform::NotificationCenter::Default();
        // A second request may come before the first is answered. Removing the earlier observer
        // keeps one per URL; with two, the same entries would be posted twice.
        center.RemoveObserver(this, url, fetch->notificationSender());
        center.AddObserver(this, url, fetch->notificationSender(), [this, leaderboards](const Platform::Notification& n) {
            postHistoricDataToGameCenter(n, leaderboards);
        });
        queued = true;
    }
    VLPrivateSession* s = PrivateSession();
    // Shown once even when both lists were queued, and not at all when both had been posted
    // before.
    if (queued && s) s->presentPopupNotificationWithTitle("Game Center Sync", "Syncronising with Game Center");
}

// Takes one notification for one of the two lists. When nothing is held for the URL, or the data
// is of the wrong type, it returns with the observer still registered, so a later notification for
// the same URL can still deliver the list.
void VLGameCenterSession::postHistoricDataToGameCenter(const Platform::Notification& n, bool leaderboards) {
    if (!isGameCenterSupportEnabled()) return;
    auto url = n.String("url");
    if (!url) VLRaise("[GameCenter] fetchUpdateNotification with no URL");
    auto fetch = VLServiceFetch::current();
    auto held = fetch ? fetch->serverDataForURL(*url) : std::nullopt;
    if (!held) {
        VLLog(leaderboards ? "[GameCenter] Didn't manage to get leaderboard data for resource available %s"
                           : "[GameCenter] Didn't manage to get acheivement data for resource available %s",
              url->c_str());
        return;
    }
    auto expected = leaderboards ? VLServerDataType::GameCenterLeaderboard : VLServerDataType::GameCenterAchievement;
    if (held->type != expected) {
        VLLog("[GameCenter] Data from sever is incorrect type");
        return;
    }
    VLLog(leaderboards ? "[GameCenter] Got leaderboard data for %s\n(%zu entries)" : "[GameCenter] Got achievement data for %s\n(%zu entries)",
          url->c_str(), held->mainData.size());
    VLAchievementBuffer* buffer = Buffer();
    bool arrived = held->hasData;
    if (arrived)
        for (const auto& [key, value] : held->mainData) {
            // The meta key is not an entry to post. The number test also guards the next line,
            // which dereferences the converted value.
            if (key == "meta" || !value.isNumber()) continue;
            double number = *value.doubleValue();
            // For leaderboards the number is the score, whatever its value. For achievements only
            // 1 counts as obtained: with a at 1 and b at 0, only a is posted.
            if (leaderboards) {
                VLLog("--> Posting historic game center data for leaderbaord %s with value %f", key.c_str(), number);
                if (buffer) buffer->doPostGameCenterLeaderboardResult(number, key);
            } else if (number == 1) {
                VLLog("--> Posting historic game center data for achievement %s ", key.c_str());
                if (buffer) buffer->doPostGameCenterAchievement(key, true);
            }
        }
    // The fetch service cannot be null here, because held data could only have come from it.
    Platform::NotificationCenter::Default().RemoveObserver(this, *url, fetch->notificationSender());
    // The flag is set after the entries have been passed on, and only if data arrived. Otherwise
    // the list stays unposted and the next request downloads it again.
    if (arrived) {
        auto& store = VLDataStore::sharedInstance();
        store.setValue(leaderboards ? "postedhistoricleaderboarddata" : "postedhistoricachievementdata", "YES");
        store.writeToFile();
    }
}

// ---- the service's screens ----

void VLGameCenterSession::displayGKLeaderboardViewControllerWithCategory(const std::optional<std::string>& category) {
    if (!isGameCenterSupportEnabled()) return;
    VLPrivateSession* s = PrivateSession();
    if (!s || !s->rootViewController()) {
        VLLog("%s:%d [VLPrivateSession+GameCenter] No root view controller", __FILE__, __LINE__);
        return;
    }
    // One flag covers both the leaderboard and the achievement screen, so only one is open at a
    // time. It takes the kit's answer, so a screen that could not be presented does not block the
    // next attempt.
    if (screenShown_) return;
    screenShown_ = VLGameKit::current()->presentLeaderboard(category);
}

void VLGameCenterSession::displayGKAchievementViewController() {
    if (!isGameCenterSupportEnabled()) return;
    VLPrivateSession* s = PrivateSession();
    if (!s || !s->rootViewController()) {
        VLLog("%s:%d [VLPrivateSession+GameCenter] No root view controller", __FILE__, __LINE__);
        return;
    }
    if (screenShown_) return;
    screenShown_ = VLGameKit::current()->presentAchievements();
}

void VLGameCenterSession::viewControllerDidFinish() {
    VLPrivateSession* s = PrivateSession();
    if (!s || !s->rootViewController()) {
        VLLog("%s:%d [VLPrivateSession+GameCenter] No root view controller", __FILE__, __LINE__);
        return;
    }
    // The kit may have been removed while its screen was open; the flag is cleared even then, so
    // that another screen can be shown.
    if (auto kit = VLGameKit::current()) kit->dismiss();
    screenShown_ = false;
}

void VLGameCenterSession::startGameCenterPostManager() {
    // At most one manager is created, so each sign-in attempt can call this freely. While support
    // is disabled nothing is created, and a later call can still do it.
    if (!isGameCenterSupportEnabled() || postManager_) return;
    postManager_ = std::make_shared<VLGameCenterPostManager>();
    postManager_->startPosting();
}

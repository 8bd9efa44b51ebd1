/*
 * Follows the user's login state and sets off what each change calls for. Fetch notifications
 * reach it through the observer added in the constructor and are read for accepted or declined
 * terms. A user switch or sign-out clears the result buffers, withdraws the acceptance and then
 * tells observers through "velluminuserchange". The time of the day's first UI activation is kept
 * in the data store. The mutex covers making and releasing the single instance, not the work done
 * on it.
 */
#include "sdk/login/VLLoginHandler.h"

#include <memory>
#include <mutex>

#include "platform/cookies/CookieStore.h"
#include "platform/foundation/WallClock.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/datasharing/VLDataSharing.h"
#include "sdk/login/VLCookie.h"
#include "sdk/session/VLPrivateSession.h"

namespace {
// Not recursive: the constructor and releaseSharedInstance() run with it held, so neither
// construction nor destruction may call sharedInstance().
std::mutex g_loginMutex;
std::unique_ptr<VLLoginHandler> g_loginHandler;
constexpr const char* TimerKey = "loginHandlerUiActivatedTimer";
// The activation stamp is written and compared in this time base; mixing it with seconds since
// 1970 would put the elapsed time off by the offset.
double NowSinceReferenceDate() { return Platform::WallClock::SecondsSince1970() - Platform::WallClock::ReferenceDateOffset; }
}  // namespace

VLLoginHandler& VLLoginHandler::sharedInstance() {
    std::lock_guard lock(g_loginMutex);
    if (!g_loginHandler) g_loginHandler.reset(new VLLoginHandler());
    return *g_loginHandler;
}

bool VLLoginHandler::checkForSharedInstance() {
    std::lock_guard lock(g_loginMutex);
    return g_loginHandler != nullptr;
}

void VLLoginHandler::releaseSharedInstance() {
    std::lock_guard lock(g_loginMutex);
    g_loginHandler.reset();
}

VLLoginHandler::VLLoginHandler() {
    // Without a fetch object no observer is added, and accepted or declined terms are not picked
    // up from fetches.
    auto fetch = VLSessionServices::current().fetch;
    if (fetch)
        Platform::NotificationCenter::Default().AddObserver(this, "", fetch->notificationSender(),
                                                            [this](const Platform::Notification& n) { fetchUpdateNotification(n); });
}

// The observer's lambda holds this, so it must be removed before the object goes.
VLLoginHandler::~VLLoginHandler() { Platform::NotificationCenter::Default().RemoveObserver(this); }

// The cache holds 0 for not read yet, 1 for false and 2 for true. An absent value is cached as 1,
// so the store is asked only once.
bool VLLoginHandler::getCachedBoolFrom(int* cache, const char* key) {
    if (!cache || !key) VLRaise("[VLLoginHandler] invalid params in getCachedBoolFrom:");
    if (*cache == 0) {
        const VLValue* v = VLDataStore::sharedInstance().valueForKey(key);
        if (v && !v->isNumber()) {
            // A value of another kind counts as absent.
            VLLog("[VLLoginHandler] Wrong class in data store in activatedUiProxy");
            v = nullptr;
        }
        *cache = v && v->boolValue().value_or(false) ? 2 : 1;
    }
    return *cache == 2;
}

void VLLoginHandler::setCachedBoolTo(bool value, int* cache, const char* key) {
    // Skips the write only when the cache is known and agrees. With cache 0 and value false the
    // comparison matches too, but the value is still stored.
    if (value == (*cache == 2) && *cache != 0) return;
    VLDataStore::sharedInstance().setValue(key, value);
    *cache = value ? 2 : 1;
    VLDataStore::sharedInstance().writeToFile();
}

void VLLoginHandler::kickOffRetryOnCommsManagers() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    if (s && s->_postManager()) {
        s->_postManager()->retryAllPosts();
        s->_postManager()->startPosting();
    }
    auto& services = VLSessionServices::current();
    if (services.gameCenterPostManager)
        if (auto gc = services.gameCenterPostManager()) {
            gc->retryAllPosts();
            gc->startPosting();
        }
}

void VLLoginHandler::resolveDataSharing() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    if (s && s->_dataSharing()) s->_dataSharing()->resolveDssImplementations();
}

void VLLoginHandler::uiHasBeenActivated() {
    // The retries and the history request run only while the flag is unset; data sharing is
    // resolved on every activation.
    if (!activatedUiProxy()) {
        kickOffRetryOnCommsManagers();
        if (auto gc = VLSessionServices::current().gameCenter) gc->requestHistoricLeaderboardAndAchievementData();
        setActivatedUiProxy(true);
    }
    resolveDataSharing();
}

void VLLoginHandler::uiHasBeenDeactivated() { resolveDataSharing(); }

void VLLoginHandler::tosWereAccepted() {
    // Set before the retries, so that code they run already finds the terms accepted.
    setTosAcceptedProxy(true);
    kickOffRetryOnCommsManagers();
}

void VLLoginHandler::tosWereDeclined() { setTosAcceptedProxy(false); }

void VLLoginHandler::fetchUpdateNotification(const Platform::Notification& n) {
    auto status = n.Integer("status");
    if (!status || *status != 1) return;
    std::string url = n.String("url").value_or("");
    // The marker may stand anywhere in the address, and acceptance is looked for first. An address
    // with neither leaves the terms as they were.
    if (url.find("termsAccepted=true") != std::string::npos)
        tosWereAccepted();
    else if (url.find("termsAccepted=false") != std::string::npos)
        tosWereDeclined();
}

void VLLoginHandler::clearBuffers() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    if (!s) return;
    for (VLResultBuffer* b : {s->_achievementBuffer(), s->_offerBuffer(), s->_leaderboardBuffer()})
        if (b) b->clearBuffer();
}

void VLLoginHandler::userWasSwitched() {
    clearBuffers();
    if (auto gc = VLSessionServices::current().gameCenter) gc->requestHistoricLeaderboardAndAchievementData();
    // The acceptance on record is not carried over to the new user.
    setTosAcceptedProxy(false);
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    if (s && s->pullTabController()) s->pullTabController()->userSignedInChange();
    // Leaves a fresh stamp in the store, so the new user's next activation does not count as the
    // first of the day.
    setIsFirstUiActivationToday(false);
    resolveDataSharing();
    // Posted last, so observers find the buffers, terms and data sharing already updated.
    Platform::NotificationCenter::Default().Post("velluminuserchange", this, {{"status", std::string("switched")}});
}

// Unlike a switch, this leaves the activation stamp alone and requests no leaderboard or
// achievement history.
void VLLoginHandler::userWasSignedOut() {
    clearBuffers();
    setTosAcceptedProxy(false);
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    if (s) s->sendUpdatePlayerNotification();
    if (s && s->pullTabController()) s->pullTabController()->userSignedInChange();
    resolveDataSharing();
    Platform::NotificationCenter::Default().Post("velluminuserchange", this, {{"status", std::string("signout")}});
}

bool VLLoginHandler::hasValidLoginCookie() {
    double now = Platform::WallClock::SecondsSince1970();
    for (const auto& c : Platform::CookieStore::Shared().CookiesForUrl(VLServerConfig::pageBase())) {
        if (c.name() != VLCookie::LoginCookieName) continue;
        auto expires = c.expiresDate();
        // A login cookie without an expiry date does not count here. An expired one does not end
        // the search, as another may follow.
        if (expires && *expires - now > 0) return true;
    }
    return false;
}

bool VLLoginHandler::isFirstUiActivationToday() {
    const VLValue* v = VLDataStore::sharedInstance().valueForKey(TimerKey);
    auto stamp = v && v->isNumber() ? v->doubleValue() : std::nullopt;
    if (!stamp) {
        VLLog("[VLLoginHandler] no saved UI activation - first one");
        return true;
    }
    double elapsed = NowSinceReferenceDate() - *stamp;
    // 43200 seconds are 12 hours, so "today" is a span and not a calendar day. After an activation
    // at 20:00, one at 07:00 (39600) is not the first, one at 09:00 (46800) is. A clock set back
    // gives a negative span, which counts as already activated.
    if (elapsed > 43200) {
        VLLog("[VLLoginHandler] From saved info - not activated UI today %f", elapsed);
        return true;
    }
    VLLog("[VLLoginHandler] From saved info - already activated UI today %f", elapsed);
    return false;
}

void VLLoginHandler::setIsFirstUiActivationToday(bool first) {
    bool current = isFirstUiActivationToday();
    auto& store = VLDataStore::sharedInstance();
    // A stamp that is still fresh is not renewed, so the 12 hours run from the first activation.
    // Stamped at 08:00, a call at 15:00 changes nothing, and after 20:00 the next activation is a
    // first one again.
    if (!first && current) {
        store.setValue(TimerKey, NowSinceReferenceDate());
        store.writeToFile();
    } else if (first && !current) {
        // With no stamp in the store isFirstUiActivationToday() answers true.
        store.removeValue(TimerKey);
        store.writeToFile();
    }
}

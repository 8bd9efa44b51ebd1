/*
 * Answers the page UI's questions by passing each call to the live session, the login handler, the
 * data store, the store handling or the platform. Callers go through current(), which makes the
 * default set on first use unless set() has installed another. Session calls look the session up
 * afresh every time and fall back to a fixed answer when there is none, so a caller needs no
 * session check of its own. Purchase reports travel the other way: the transaction handler calls
 * the forwarder, which calls the observer set last.
 */
#include "sdk/views/VLViewServices.h"

#include "sdk/data/VLJson.h"

#include "platform/openurl/OpenUrl.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/data/VLValueJson.h"
#include "sdk/login/VLLoginHandler.h"
#include "sdk/services/VLStoreKitHandling.h"
#include "sdk/session/VLPrivateSession.h"

namespace {

// Holds the one installed set. It stays empty until current() fills it or set() stores one, so
// other code reads it through current().
std::shared_ptr<VLViewServices>& installedViewServices() {
    static std::shared_ptr<VLViewServices> services;
    return services;
}

// JSON that does not convert to an array gives an empty array, so the log calls below still reach
// the data store, with no entries. The result is a copy because the converted value dies with this
// function.
VLValue::Array asArray(const VLJson& json) {
    VLValue v = VLValueJson::toValue(json);
    auto* a = v.get<VLValue::Array>();
    return a ? *a : VLValue::Array{};
}

// Hands the store handling's report to the page UI's observer.
class TransactionForwarder : public VLSKTransactionObserver {
public:
    void transactionFinishedWithError(const std::optional<std::string>& error, bool wasCancelled, const std::string& productId,
                                      const std::optional<std::string>& receipt) override {
        // A report that comes in while no observer is set is dropped here.
        if (target) target->transactionFinishedWithError(error, wasCancelled, productId, receipt);
    }
    // Not owned. The observer has to be taken out with setTransactionObserver(nullptr) before it
    // is destroyed, or the next report goes to a dead object.
    VLViewTransactionObserver* target = nullptr;
};

// One object for the whole run, so the delegate pointer given to the transaction handler stays
// valid and can be compared later.
TransactionForwarder& forwarder() {
    static TransactionForwarder f;
    return f;
}

}  // namespace

// The reference is good until the next set(), which may destroy the set behind it; fetch it again
// rather than keep it.
VLViewServices& VLViewServices::current() {
    auto& s = installedViewServices();
    if (!s) s = std::make_shared<VLViewServices>();
    return *s;
}

// After a null the next current() builds a new default set, so its icon badge number starts again
// at 0.
void VLViewServices::set(std::shared_ptr<VLViewServices> services) { installedViewServices() = std::move(services); }

int VLViewServices::reachabilityStatus() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    // Without a session, or with one that has no reachability object, the answer is 2 (Wi-Fi), so
    // callers go on as if online.
    return s && s->getReachability() ? s->getReachability()->currentReachabilityStatus() : 2;
}

bool VLViewServices::settingIsYes(int number) {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s && s->settingIsYes(number);
}

bool VLViewServices::isRunningOniPad() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s && s->isRunningOniPad();
}

bool VLViewServices::isOnPreiOS5() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s && s->isOnPreiOS5();
}

bool VLViewServices::isSMSMessagingSupported() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s && s->isSMSMessagingSupported();
}

int VLViewServices::currentDeviceOrientation() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    // Without a session the orientation is 1, and the workaround angle below is 0, which means no
    // rotation.
    return s ? s->currentDeviceOrientation() : 1;
}

float VLViewServices::workaroundTransformAngle() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s ? s->workaroundTransformForCurrentDeviceOrientation() : 0.0f;
}

// A static function of the session class, so it works before a session exists.
std::optional<std::map<std::string, std::string>> VLViewServices::paramDictionaryFromUrlString(const std::string& url) {
    return VLPrivateSession::paramDictionaryFromUrlString(url);
}

// Nothing comes back in two cases: there is no session, or the session threw
// VLInternalInconsistency. Only the second is logged, and an exception of another type passes on
// to the caller.
std::optional<std::string> VLViewServices::notifyStartChallengeWithUrlString(const std::string& url) {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    if (!s) return std::nullopt;
    try {
        return s->notifyStartChallengeWithUrlString(url);
    } catch (const VLInternalInconsistency& e) {
        VLLog("%s", e.what());
        return std::nullopt;
    }
}

void VLViewServices::notifyStartChallengeConfirmed() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    if (!s) return;
    // The same exception is caught and logged here, but the caller gets no sign that the
    // confirmation failed.
    try {
        s->notifyStartChallengeConfirmed();
    } catch (const VLInternalInconsistency& e) {
        VLLog("%s", e.what());
    }
}

void VLViewServices::addCommonFieldsToFormModel(VLValue::Dictionary& form) {
    // Without a session the form stays as the caller filled it.
    if (VLPrivateSession* s = VLPrivateSession::sharedInstance()) s->addCommonFieldsToFormModel(form);
}

std::string VLViewServices::urlEncodedDictionary(const VLValue::Dictionary& form) {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    // An empty string can mean that there is no session as well as that there was nothing to
    // encode.
    return s ? s->urlEncodedDictionary(&form) : std::string();
}

void VLViewServices::sendUpdatePlayerNotification() {
    if (VLPrivateSession* s = VLPrivateSession::sharedInstance()) s->sendUpdatePlayerNotification();
}

void VLViewServices::userWasSwitched() { VLLoginHandler::sharedInstance().userWasSwitched(); }

bool VLViewServices::isGameCenterSupportEnabled() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s && s->isGameCenterSupportEnabled();
}

bool VLViewServices::isLocalPlayerAuthenticated() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s && s->isLocalPlayerAuthenticated();
}

void VLViewServices::authenticateLocalPlayer(std::function<void(const std::optional<std::string>&)> handler) {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    // Here the handler runs before this function returns, so a caller must have its own state
    // ready before the call. The handler must not be empty, since calling an empty std::function
    // throws.
    if (!s) return handler(std::string("no session"));
    s->authenticateLocalPlayerWithCompletionHandler(std::move(handler));
}

// Turns the session's player records into VLGameCenterFriend, so that the page UI does not need
// the session's type. Without a session the handler runs at once with an empty list and the error
// "no session".
void VLViewServices::getFriends(std::function<void(std::vector<VLGameCenterFriend>, const std::optional<std::string>&)> handler) {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    if (!s) return handler({}, std::string("no session"));
    s->getGameCenterLocalPlayerFriendsListWithCompletionHandler(
        [handler](std::optional<std::vector<VLPrivateSession::GameCenterPlayer>> players, const std::optional<std::string>& error) {
            std::vector<VLGameCenterFriend> out;
            // A missing player list becomes an empty one and the error is passed on unchanged, so
            // callers tell a failure from having no friends by the error, not by the list.
            if (players)
                for (const auto& p : *players) out.push_back({p.playerID, p.alias});
            handler(std::move(out), error);
        });
}

void VLViewServices::displayGKAchievementViewController() {
    if (VLPrivateSession* s = VLPrivateSession::sharedInstance()) s->displayGKAchievementViewController();
}

void VLViewServices::displayGKLeaderboardViewControllerWithCategory(const std::optional<std::string>& category) {
    if (VLPrivateSession* s = VLPrivateSession::sharedInstance()) s->displayGKLeaderboardViewControllerWithCategory(category);
}

void VLViewServices::doGameCenterSync() {
    if (VLPrivateSession* s = VLPrivateSession::sharedInstance()) s->doGameCenterSync();
}

bool VLViewServices::canSendTweet() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    // The test is only whether the session returns a manager for "twitter"; the manager itself is
    // asked nothing.
    return s && s->managerForService("twitter") != nullptr;
}

std::optional<std::string> VLViewServices::textForToken(const std::string& token) {
    return VLDataStore::sharedInstance().textForToken(token);
}

bool VLViewServices::isImageActivationSetForToken(const std::string& token) {
    return VLDataStore::sharedInstance().isImageActivationSetForToken(token);
}

void VLViewServices::logImpressionData(const VLJson& impression, const std::string& type) {
    VLDataStore::sharedInstance().logImpressionData(asArray(impression), type, false);
}

void VLViewServices::logUsageData(const VLJson& usage) { VLDataStore::sharedInstance().logUsageData(asArray(usage), false); }

void VLViewServices::writeDataStoreToFile() { VLDataStore::sharedInstance().writeToFile(); }

bool VLViewServices::productExists(const std::string& productId) {
    // False for an id the product info does not hold at this moment, so the answer can change once
    // it does.
    return VLSKProductInfo::sharedInstance().productForProductId(productId).has_value();
}

bool VLViewServices::canInitiateTransaction() { return VLSKTransactionHandler::sharedInstance().canInitiateTransaction(); }

void VLViewServices::initiateTransactionWithId(const std::string& productId) {
    VLSKTransactionHandler::sharedInstance().initiateTransactionWithId(productId);
}

// Setting an observer replaces the one before it; there is room for one.
void VLViewServices::setTransactionObserver(VLViewTransactionObserver* observer) {
    // The target changes before the delegate does, so a report that arrives in between already
    // goes to the new observer, or nowhere after a null.
    forwarder().target = observer;
    // On a null the delegate is cleared only if the handler already exists and still points to
    // this forwarder. A delegate that other code has set since then is left alone.
    if (observer)
        VLSKTransactionHandler::sharedInstance().setDelegate(&forwarder());
    else if (VLSKTransactionHandler::checkForSharedInstance() && VLSKTransactionHandler::sharedInstance().delegate() == &forwarder())
        VLSKTransactionHandler::sharedInstance().setDelegate(nullptr);
}

bool VLViewServices::openURL(const std::string& url) { return Platform::OpenUrl::Open(url); }

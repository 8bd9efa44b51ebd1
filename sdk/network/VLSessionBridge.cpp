/*
 * Answers questions about the shared session for code that may run before one exists or after it
 * has gone. Each answer looks the session up afresh and keeps nothing between calls, so a session
 * that appears or goes away is noticed at the next call. Most of the functions pass the question
 * straight on; identityHeaders instead has the session fill a scratch request and reads the
 * headers back from it.
 */
#include "sdk/network/VLSessionBridge.h"

#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/session/VLPrivateSession.h"

namespace VLSessionBridge {

bool isReadyForNetworkTransfers() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return !s || s->isReadyForNetworkTransfers();
}

void startReachabilityNotifier() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    if (s && s->getReachability()) s->getReachability()->startNotifier();
}

// The match is exact: "yes", "1" or a value that is not a string all count as off.
bool settingIsYes(int number) {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    const VLValue* v = s ? s->valueForWorkaroundSetting(number) : nullptr;
    return v && v->string() && *v->string() == "YES";
}

bool alwaysPostAnalytics() { return settingIsYes(9); }

double minsSinceVelluminLastViewed() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    // 1e9 minutes is about 1,900 years, so without a session the last viewing counts as long past.
    return s ? s->minsSinceVelluminLastViewed() : 1e9;
}

bool is2dotXOSVersion() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s && s->is2dotXOSVersion();
}

bool isRunningOniPad() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s && s->isRunningOniPad();
}

int currentDeviceOrientation() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s ? s->currentDeviceOrientation() : 1;
}

int currentInterfaceOrientation() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s ? s->currentInterfaceOrientation() : 1;
}

std::vector<int> deviceOrientationLockList() {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    return s ? s->deviceOrientationLockList() : std::vector<int>{};
}

std::optional<std::vector<std::pair<std::string, std::string>>> identityHeaders(const std::string& url) {
    std::vector<std::pair<std::string, std::string>> out;
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    // An empty list means there is no session, while nullopt below means the session refused.
    // Callers can tell the two apart.
    if (!s) return out;
    try {
        VLMutableURLRequest request(url);
        s->addHeadersToURLRequest(&request);
        for (const auto& [name, value] : request.allHTTPHeaderFields()) out.emplace_back(name, value);
        return out;
    } catch (const VLInternalInconsistency& e) {
        VLLog("%s", e.what());
        return std::nullopt;
    }
}

}  // namespace VLSessionBridge

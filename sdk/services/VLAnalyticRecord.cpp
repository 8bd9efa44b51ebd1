// The analytic record a VLAnalyticData carries (the protocol's kind; its filling needs the SDK's own sessions).
#include <cstdlib>

#include "sdk/data/VLJson.h"

#include <memory>

#include "platform/host/DeviceFacts.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/network/VLProtocolServices.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/services/VLAnalyticsSession.h"
#include "sdk/services/VLGameSession.h"
#include "sdk/services/VLServiceNetwork.h"
#include "sdk/session/VLPrivateSession.h"

namespace {

// The first of the user's languages ("LANGUAGE", else "LANG"), as a language code; nothing for C or POSIX.
std::optional<std::string> PreferredLanguage() {
    // LC_ALL is asked between the two, and a variable that is unset, empty or names C or POSIX
    // hands the question on to the next one.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        std::string text = v;
        // LANGUAGE may hold a colon-separated list, of which only the first entry counts:
        // "de_AT:en" is cut to "de_AT" here and to "de" below, and "en_GB.UTF-8" becomes "en".
        text = text.substr(0, text.find(':'));
        text = text.substr(0, text.find_first_of("_.@"));
        // "C.UTF-8" has already been cut to "C" at this point, so it is passed over as well.
        if (text.empty() || text == "C" || text == "POSIX") continue;
        return text;
    }
    return std::nullopt;
}

}  // namespace

// Filling a record uses things up: the ready-to-go blocks are cleared once copied and the post
// index moves on. A second call therefore yields a record without those blocks and with the next
// index.
void VLAnalyticData::populateWithCurrentData() {
    auto record = std::make_shared<VLJson>(VLJson::object());
    VLJson& r = *record;
    const auto& device = Platform::DeviceFacts::Current();
    r["osversion"] = device.SystemVersion;
    r["devicemodel"] = device.Model;
    r["deviceuname"] = device.MachineName;
    if (auto language = PreferredLanguage()) r["preferredlang"] = *language;

    VLPrivateSession* session = VLPrivateSession::sharedInstance();
    // Null when the service is absent or of another type; the session fields are then left out and
    // the rest of the record is still filled.
    auto analytics = std::dynamic_pointer_cast<VLAnalyticsSession>(VLSessionServices::current().analytics);
    VLJson extra = VLJson::object();
    std::optional<std::string> sessionId;
    if (analytics) {
        // The id getter raises when there is neither a previous nor a current id. The record then
        // goes without "clientsessionid" instead of failing as a whole.
        try {
            sessionId = analytics->analyticsSessionId();
        } catch (const VLInternalInconsistency&) {
        }
        extra["clientSessionPostIndex"] = analytics->analyticsSessionPostIndex();
        extra["clientSessionTimestamp"] = analytics->analyticsSessionCurrentTimestamp();
        extra["currentSessionDuration"] = analytics->analyticsSessionDuration();
        extra["minsSinceLastSessionDataPosted"] = analytics->analyticsMinutesSinceLastSessionData();
        extra["clientSessionStartTimestamp"] = analytics->analyticsSessionStartTimestamp();
        extra["minsSinceClientSessionStart"] = analytics->analyticsSessionTimeSinceStart();
        extra["clientSessionFinalPost"] = analytics->analyticsIsFinalSessionPost();
    }
    extra["sdkVersion"] = VLPrivateSession::SdkVersion;
    if (auto level = VLDataStore::sharedInstance().lastUserLevel()) extra["lastUserLevel"] = *level;

    if (sessionId) r["clientsessionid"] = *sessionId;
    r["extrasessiondata"] = std::move(extra);
    r["analyticsversion"] = 3;
    if (session && session->_appId()) r["appid"] = *session->_appId();
    if (session) r["appversion"] = session->_version();
    if (analytics) {
        r["lastsessionlength"] = analytics->analyticsLastSessionDuration();
        r["minssincelast"] = analytics->analyticsMinutesSinceLastSession();
    }
    r["gamesession"] = VLProtocolServices::toJson(VLValue(VLGameSession::sharedInstance().gameSessionAnalytics()));

    // A missing session or reachability object counts as status 0 and is reported as "none".
    int reach = session && session->getReachability() ? session->getReachability()->currentReachabilityStatus() : 0;
    r["connection"] = reach == 1 ? "cell" : reach == 2 ? "wifi" : "none";

    auto& store = VLDataStore::sharedInstance();
    // The block is turned into JSON before the store's own is cleared, so it is carried by one
    // record and not repeated in the next. The two blocks below follow the same order.
    if (auto usage = store.readyToGoVelluminUsageData()) {
        r["usage"] = VLProtocolServices::toJson(VLValue(*usage));
        store.clearReadyToGoVelluminUsageData();
    }
    if (auto impressions = store.readyToGoImpressionData()) {
        r["impression"] = VLProtocolServices::toJson(VLValue(*impressions));
        store.clearReadyToGoImpressionData();
    }
    if (auto gameUsage = store.readyToGoGameUsageData()) {
        r["gameusage"] = VLProtocolServices::toJson(VLValue(*gameUsage));
        store.clearReadyToGoGameUsageData();
    }
    if (session && session->isGameCenterSupportEnabled())
        if (auto kit = VLGameKit::current())
            if (auto player = kit->playerID()) r["gkplayerid"] = *player;

    // Has to come after the session fields were read: it stamps the time of this post and raises
    // the index. Done earlier, the record would measure the minutes since the last post from
    // itself and carry an index one too high.
    if (analytics) analytics->analyticsUpdateCurrentSessionDataForNextPost();
    // The record is shared from here on; r stays valid because the local pointer still holds it.
    set_mainDataDictionary(record);
    // The record holds ids: only its keys are logged.
    std::string keys;
    for (const auto& [k, v] : r.items()) keys += (keys.empty() ? "" : ", ") + k;
    VLLog("[VLAnalyticData] created data with keys %s", keys.c_str());
}

// Request headers, the signature rule and the URL helpers of the session.
#include <cctype>
#include <cstdio>

#include "platform/foundation/Identifiers.h"
#include "platform/host/DeviceFacts.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/core/VLUrl.h"
#include "sdk/session/VLPrivateSession.h"

namespace {
// A byte above 127 may be negative as a char, and tolower is undefined for such values, hence the
// cast.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

std::string VLPrivateSession::hexHashForString(const std::string& text) {
    // The string's bytes up to the first zero byte.
    return Platform::Md5::HexUpper(text.substr(0, text.find('\0')));
}

// Lowercases the text before hashing and the digest after it, so "Ab" and "aB" give the same
// signature. The order of values, constant A, constant B is part of the result and must stay.
std::string VLPrivateSession::signatureForString(const std::string& values) {
    return Lower(hexHashForString(Lower(values + VLBuildKeys::signatureConstantA() + VLBuildKeys::signatureConstantB())));
}

std::string VLPrivateSession::formatReal(double v) {
    // The largest double prints 309 digits before the point and six after it, which 512 bytes hold
    // with room to spare.
    char text[512];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

// Needs at least one of UUID, UDID and user id. The test for that comes after some headers are
// set, so a request that raises is left partly filled.
void VLPrivateSession::addHeadersToURLRequest(VLMutableURLRequest* request) {
    if (!request) VLRaise("[VLPrivateSession] no request supplied to addHeadersToURLRequest");
    request->setValue(appId_.value_or(""), "x-vellumin-appid");
    auto uuid = UUID(), udid = UDID(), user = userID();
    if (uuid) request->setValue(*uuid, "x-vellumin-uuid");
    VLLog("Added UUID to request: %s", uuid.value_or("(null)").c_str());
    if (udid) request->setValue(*udid, "x-vellumin-udid");
    VLLog("Added UDID to request: %s", udid.value_or("(null)").c_str());
    if (user) request->setValue(*user, "x-vellumin-userid");
    VLLog("Added userID to request: %s", user.value_or("(null)").c_str());
    if (!uuid && !udid && !user) VLRaise("Missing unique ID for request");
    request->setValue(Platform::DeviceFacts::Current().MachineName, "x-vellumin-uname");
    // The signature is made from the first identity present, in the order user, UUID, UDID, and
    // then reused. Code that changes the user, the app id or the key has to clear secret_, or
    // requests keep the old signature. The raise above ensures that udid holds a value when the
    // other two are missing.
    if (!secret_) {
        std::string identity = user ? *user : uuid ? *uuid : *udid;
        secret_ = signatureForString(identity + appId_.value_or("") + secretKey_);
    }
    request->setValue(*secret_, "x-vellumin-secret");
    char version[64];
    // Four decimals are written whatever the value: 1.2 goes out as "1.2000".
    std::snprintf(version, sizeof version, "%4.4f", version_);
    request->setValue(version, "x-vellumin-appversion");
    request->setValue(SdkName, "x-vellumin-sdkname");
    request->setValue(SdkVersion, "x-vellumin-velluminversion");
    if (isGameCenterSupportEnabled() && gcPlayerID_) {
        request->setValue(*gcPlayerID_, "x-vellumin-gcid");
        request->setValue(VLUrl::percentEncode(gcPlayerAlias_.value_or("")), "x-vellumin-gcalias");
        request->setValue(gcSecret_.value_or(""), "x-vellumin-gcsecret");
    }
    if (auto theming = VLSessionServices::current().theming) {
        std::string caps = theming->themeCapsString();
        if (!caps.empty()) request->setValue(caps, "x-vellumin-themecaps");
    }
    int status = reachability_ ? reachability_->currentReachabilityStatus() : 0;
    request->setValue(status == 1 ? "cell" : status == 2 ? "wifi" : "none", "x-vellumin-connection");
}

std::string VLPrivateSession::urlEncodedDictionary(const VLValue::Dictionary* dictionary) {
    if (!dictionary) VLRaise("[VLPrivateSession] no dictionary in urlEncodedDictionary");
    std::string out;
    out.reserve(1024);
    bool first = true;
    for (const auto& [key, value] : *dictionary) {
        std::string text;
        // A number passes through float and is written with six decimals: 3 becomes "3.000000" and
        // 16777217 becomes "16777216.000000". Other kinds of value are left out.
        if (value.string())
            text = *value.string();
        else if (value.isNumber())
            text = formatReal(double(float(*value.doubleValue())));
        else
            continue;
        // The flag changes only for fields that are written, so a skipped value leaves no stray
        // "&".
        if (!first) out += '&';
        first = false;
        out += VLUrl::percentEncode(key) + "=" + VLUrl::percentEncode(text);
    }
    // Form values may carry what the user typed: the body itself is not logged.
    VLLog("[VLPrivateSession] generated url encoded string (%zu fields, %zu characters)", dictionary->size(), out.size());
    return out;
}

// Gives nothing when there is no URL or no "?", but an empty map for "page?". Values are kept as
// they stand, without percent decoding, and a repeated name keeps its last value.
std::optional<std::map<std::string, std::string>> VLPrivateSession::paramDictionaryFromUrlString(
    const std::optional<std::string>& url) {
    if (!url) return std::nullopt;
    auto q = url->find('?');
    if (q == std::string::npos) return std::nullopt;
    std::string query = url->substr(q + 1);
    std::map<std::string, std::string> params;
    size_t start = 0;
    bool any = false;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        std::string part = query.substr(start, end - start);
        any = true;
        // Exactly one "=" is needed: "a=1&b&c=2=3" yields only a with the value "1".
        auto eq = part.find('=');
        if (eq != std::string::npos && part.find('=', eq + 1) == std::string::npos)
            params[part.substr(0, eq)] = part.substr(eq + 1);
        // More than two pieces are skipped; a part without "=" names no value and is skipped too.
        start = end + 1;
    }
    if (!any) return std::nullopt;
    return params;
}

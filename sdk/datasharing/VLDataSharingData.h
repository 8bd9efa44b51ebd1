#pragma once
// The record that the publisher's applications share: a UUID with the time it was made, and the SDK server's
// cookies with the time the server's session token last changed. Stores merge records so that the oldest UUID
// and the newest sign-in spread to every store. Its description never shows cookie values or the token.
#include <optional>
#include <string>
#include <vector>

#include "platform/cookies/CookieStore.h"

// A cookie that can be archived: it is its property dictionary.
class VLStorableCookie : public Platform::HttpCookie {
public:
    VLStorableCookie() = default;
    explicit VLStorableCookie(const Platform::HttpCookie& c) : Platform::HttpCookie(c) {}
    static VLStorableCookie storableCookieFromHTTPCookie(const Platform::HttpCookie& c) { return VLStorableCookie(c); }
    bool operator==(const VLStorableCookie& o) const { return properties() == o.properties(); }
};

class VLDataSharingData {
public:
    std::optional<std::string> uuid;
    std::optional<double> uuidTimestamp;  // seconds since 1970
    std::optional<std::vector<VLStorableCookie>> cookies;
    std::optional<double> cookieTimestamp;

    // Takes the other record's UUID pair and cookie pair where the merge rules say so; YES when a rule decided.
    bool mergeWithSharingStore(const VLDataSharingData& other);
    bool isEqual(const VLDataSharingData* other) const;
    std::optional<std::string> securityTokenFromCookies() const;
    std::string description() const;

    bool operator==(const VLDataSharingData&) const = default;
};

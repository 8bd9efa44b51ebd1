/*
 * Compares and classifies platform cookies by their properties, name, host, secure flag and
 * expiry, without changing them.
 */
#include "sdk/login/VLCookie.h"

namespace VLCookie {

bool isEqual(const Platform::HttpCookie& a, const Platform::HttpCookie& b) {
    // These are copies, so the erasing below leaves the cookies themselves untouched.
    auto pa = a.properties(), pb = b.properties();
    pa.erase("Created");
    pb.erase("Created");
    return pa == pb;
}

std::optional<std::string> securityToken(const Platform::HttpCookie& cookie) {
    if (cookie.name() == SessionCookieName) return cookie.value();
    return std::nullopt;
}

bool isServerCookie(const Platform::HttpCookie& cookie, const std::string& host) {
    std::string n = cookie.name();
    return (n == SessionCookieName || n == RememberMeName || n == LoginCookieName) && cookie.domain() == host;
}

bool isAcceptableSharedCookie(const Platform::HttpCookie& cookie, const std::string& host, double now) {
    auto expires = cookie.expiresDate();
    // A cookie without an expiry date passes; one that expires exactly at now does not.
    return isServerCookie(cookie, host) && cookie.isSecure() && (!expires || *expires > now);
}

}  // namespace VLCookie

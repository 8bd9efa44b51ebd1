#pragma once
// What the SDK adds to the platform's cookies: equality that ignores the creation time, the server's session
// token, and the names and checks of the SDK server's own cookies.
#include <optional>
#include <string>

#include "platform/cookies/CookieStore.h"

namespace VLCookie {

inline constexpr const char* SessionCookieName = "JSESSIONID";
inline constexpr const char* RememberMeName = "REMEMBER_ME";
inline constexpr const char* LoginCookieName = "SPRING_SECURITY_REMEMBER_ME_COOKIE";

// Equal property dictionaries once "Created" is left out of both.
bool isEqual(const Platform::HttpCookie& a, const Platform::HttpCookie& b);
// The value of a cookie named exactly "JSESSIONID", else nothing.
std::optional<std::string> securityToken(const Platform::HttpCookie& cookie);
// One of the three names, on the SDK server's host exactly.
bool isServerCookie(const Platform::HttpCookie& cookie, const std::string& host);
// A server cookie that may be put back from a shared store: one of the three names, the host exactly, secure and
// unexpired.
bool isAcceptableSharedCookie(const Platform::HttpCookie& cookie, const std::string& host, double now);

}  // namespace VLCookie

#pragma once
// Cookies a server sets: each Set-Cookie header of an answer becomes a cookie of the shared store, as the platform's
// URL loading does. The header's name and value, and its Expires, Max-Age (which wins over Expires), Domain, Path,
// Secure and HttpOnly attributes are read the way browsers read them; other attributes are ignored. A cookie whose
// Domain does not cover the answering host, a secure one set over plain HTTP, or one without a name is refused. A
// cookie that has already expired removes the stored one of its name.
#include <optional>
#include <string>
#include <vector>

#include "platform/cookies/CookieStore.h"

namespace VLSetCookie {

// The cookie one header value sets for the answer from url, at now (seconds since 1970); nothing when refused.
std::optional<Platform::HttpCookie> parse(const std::string& header, const std::string& url, double now);
// Puts every accepted cookie of the headers into the shared store.
void store(const std::vector<std::string>& headers, const std::string& url);

}  // namespace VLSetCookie

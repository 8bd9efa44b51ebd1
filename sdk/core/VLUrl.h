#pragma once
// URL text helpers of the SDK: full percent-encoding of form values and ids (only unreserved characters and
// existing %XX escapes pass, so "&", "=", "?" and "#" in a value can never add fields or rewrite a query), and the
// checks that launch URLs and push links point at the SDK's own scheme or server.
#include <string>
#include <vector>

namespace VLUrl {

inline constexpr const char* SdkScheme = "vellumin";

std::string percentEncode(const std::string& text);
// %XX escapes turned back into their bytes; a "%" not followed by two hexadecimal digits stays as it is.
std::string percentDecode(const std::string& text);
// An absolute http(s) URL without spaces or control characters.
bool isValidUrl(const std::string& url);
// "vellumin://..." or a page on the configured server.
bool isAcceptedLaunchUrl(const std::string& url);
// A page path relative to the server's page base (no scheme, host, leading "/", ".." or control characters), or an
// absolute page on the configured server.
bool isAcceptedPushHref(const std::string& href);
// The pieces of the text between the separators, as componentsSeparatedByString: "a//b" by "//" is {"a", "b"},
// "" is {""}, a separator at an end gives an empty piece there.
std::vector<std::string> split(const std::string& text, const std::string& separator);

}  // namespace VLUrl

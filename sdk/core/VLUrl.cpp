/*
 * Encodes, decodes and splits URL text and decides which addresses are accepted. The launch and
 * push checks share one character filter and compare absolute addresses with the page and push
 * bases that VLServerConfig gives at the time of the call, so a change of server takes effect at
 * once. Both turn down text containing two dots in a row.
 */
#include "sdk/core/VLUrl.h"

#include <cctype>

#include "sdk/core/VLBuildKeys.h"

namespace VLUrl {
namespace {

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

bool HasBadCharacters(const std::string& s) {
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7F || c == '\\' || c == '"' || c == '<' || c == '>') return true;
    return false;
}

bool OnServer(const std::string& url) {
    // Each base ends in a slash after its path, so the match covers the whole host and port, and a
    // longer host name with the same beginning does not pass.
    for (const std::string& base : {VLServerConfig::pageBase(), VLServerConfig::pushBase()})
        if (url.compare(0, base.size(), base) == 0) return true;
    return false;
}

}  // namespace

std::string percentEncode(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else if (c == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
            // Only the percent sign is copied here; the two digits pass as letters or digits on
            // the next rounds, so "%2f" stays as it is while "5%" becomes "5%25".
            out += '%';  // an existing escape stays as it is
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

bool isValidUrl(const std::string& url) {
    auto sep = url.find("://");
    if (sep == std::string::npos || sep == 0 || HasBadCharacters(url)) return false;
    std::string scheme = url.substr(0, sep);
    for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return false;
    size_t hostEnd = url.find_first_of("/?#", sep + 3);
    // Equal positions mean an empty host, with a slash right after the separator; the length test
    // catches a URL that ends there.
    return hostEnd != sep + 3 && url.size() > sep + 3;
}

bool isAcceptedLaunchUrl(const std::string& url) {
    if (HasBadCharacters(url)) return false;
    std::string prefix = std::string(SdkScheme) + "://";
    if (url.compare(0, prefix.size(), prefix) == 0) return url.find("..") == std::string::npos;
    return OnServer(url) && url.find("..") == std::string::npos;
}

bool isAcceptedPushHref(const std::string& href) {
    if (href.empty() || HasBadCharacters(href) || href.find("..") != std::string::npos) return false;
    if (href.find("://") != std::string::npos) return OnServer(href);
    return href.front() != '/' && href.find("//") == std::string::npos && href.find(':') == std::string::npos;
}

std::string percentDecode(const std::string& text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            // Skipping the digits makes the text decode once only: "%2541" becomes "%41", not "A".
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    // An empty separator would match forever without advancing, so the test before find leaves the
    // text as one piece.
    for (size_t at; !separator.empty() && (at = text.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

}  // namespace VLUrl

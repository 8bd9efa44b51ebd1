/*
 * Turns the Set-Cookie headers of one HTTP answer into cookies of the platform's shared store.
 * store reads the clock once and hands each header to parse, which splits off the name and value,
 * walks the attributes, and then checks them against the answering URL. Nothing is written unless
 * parse returns a cookie, so a refused header leaves the store as it was. The helpers hold no
 * state.
 */
#include "sdk/network/VLSetCookie.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>

#include "platform/foundation/WallClock.h"
#include "sdk/core/VLLog.h"
#include "sdk/network/VLHttpConnection.h"

namespace VLSetCookie {
namespace {

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The bytes are read as unsigned so that UTF-8 bytes above 0x7F are not taken for controls. A tab
// is below 0x20, so it counts as one too.
bool HasControl(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

std::optional<VLUrlParts> Split(const std::string& url) {
    VLUrlParts parts = VLHttpConnection::partsOf(url);
    if (parts.host.empty() || (parts.scheme != "http" && parts.scheme != "https")) return std::nullopt;
    return parts;
}

// The request path up to its last "/" ("/" when that leaves nothing).
std::string DefaultPath(const std::string& path) {
    // "/a/b" gives "/a", while "/a" and an empty path both give "/".
    if (path.empty() || path[0] != '/') return "/";
    size_t last = path.rfind('/');
    return last == 0 ? "/" : path.substr(0, last);
}

bool IsAddress(const std::string& host) {
    return host.find(':') != std::string::npos || host.find_first_not_of("0123456789.") == std::string::npos;
}

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", s);
    return text;
}

}  // namespace

std::optional<Platform::HttpCookie> parse(const std::string& header, const std::string& url, double now) {
    auto target = Split(url);
    if (!target || HasControl(header)) return std::nullopt;
    size_t semi = header.find(';');
    // Without a semicolon semi is npos, so the whole header is the pair and the attribute loop
    // below never runs.
    std::string pair = header.substr(0, semi);
    // Only the first "=" splits: "a=b=c" gives the name "a" and the value "b=c".
    size_t eq = pair.find('=');
    if (eq == std::string::npos) return std::nullopt;
    std::string name = Trim(pair.substr(0, eq)), value = Trim(pair.substr(eq + 1));
    if (name.empty()) return std::nullopt;

    std::optional<double> expires, maxAge;
    std::optional<std::string> domain, path;
    bool secure = false, httpOnly = false;
    while (semi != std::string::npos) {
        size_t next = header.find(';', semi + 1);
        std::string attribute = header.substr(semi + 1, next == std::string::npos ? std::string::npos : next - semi - 1);
        semi = next;
        size_t aeq = attribute.find('=');
        std::string key = Lower(Trim(attribute.substr(0, aeq)));
        std::string arg = aeq == std::string::npos ? std::string() : Trim(attribute.substr(aeq + 1));
        if (key == "expires") {
            time_t t = curl_getdate(arg.c_str(), nullptr);
            // curl_getdate answers -1 for a date it cannot read; the attribute is then ignored.
            if (t != -1) expires = double(t);
        } else if (key == "max-age") {
            // One leading minus is allowed, but "-" alone, "+5" and "1.5" are ignored. The empty
            // test must come first because arg[0] is read after it.
            bool digits = !arg.empty() && arg.find_first_not_of("0123456789", arg[0] == '-' ? 1 : 0) == std::string::npos &&
                          arg != "-";
            if (digits) {
                double delta = std::strtod(arg.c_str(), nullptr);
                // Zero or less becomes 0, the start of 1970, which has long expired. With now at
                // 1000, Max-Age=60 gives 1060.
                maxAge = delta <= 0 ? 0.0 : now + delta;
            }
        } else if (key == "domain") {
            std::string d = Lower(arg);
            if (!d.empty() && d[0] == '.') d.erase(0, 1);
            // A lone "." is empty once its dot is dropped, and leaves the domain as it was.
            if (!d.empty()) domain = d;
        } else if (key == "path") {
            if (!arg.empty() && arg[0] == '/') path = arg;
        } else if (key == "secure") {
            secure = true;
        } else if (key == "httponly") {
            httpOnly = true;
        }
    }

    Platform::HttpCookie::Properties p;
    p["Name"] = name;
    p["Value"] = value;
    if (domain) {
        const std::string& host = target->host;
        // The character before the matching suffix must be a dot: "example.com" covers
        // "shop.example.com" but not "myexample.com".
        bool covers = host == *domain || (!IsAddress(host) && host.size() > domain->size() &&
                                          host.compare(host.size() - domain->size(), domain->size(), *domain) == 0 &&
                                          host[host.size() - domain->size() - 1] == '.');
        if (!covers) {
            VLLog("[VLSetCookie] cookie %s refused: domain %s does not cover %s", name.c_str(), domain->c_str(), host.c_str());
            return std::nullopt;
        }
        // The leading dot is kept only for a cookie that named a Domain; one without is filed
        // under the bare host.
        p["Domain"] = "." + *domain;
    } else {
        p["Domain"] = target->host;
    }
    if (secure && target->scheme != "https") return std::nullopt;
    p["Path"] = path.value_or(DefaultPath(target->path));
    if (maxAge)
        p["Expires"] = Seconds(*maxAge);
    else if (expires)
        p["Expires"] = Seconds(*expires);
    if (secure) p["Secure"] = "TRUE";
    if (httpOnly) p["HttpOnly"] = "TRUE";
    return Platform::HttpCookie::FromProperties(std::move(p));
}

void store(const std::vector<std::string>& headers, const std::string& url) {
    // One reading of the clock makes the Max-Age of all headers count from the same instant.
    const double now = Platform::WallClock::SecondsSince1970();
    for (const auto& h : headers)
        if (auto cookie = parse(h, url, now)) Platform::CookieStore::Shared().SetCookie(*cookie);
}

}  // namespace VLSetCookie

/*
 * Holds cookies in memory, backed by a JSON file that is read on first use and rewritten whole
 * after each change. Setting, deleting and clearing follow one path: take the mutex, EnsureLoaded,
 * change the list, Save. Lookups by URL filter the copy that Cookies returns, so matching runs
 * outside the lock. Cookies from the file pass through the same FromProperties checks as new ones.
 */
#include "platform/cookies/CookieStore.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/WallClock.h"
#include "platform/host/Folders.h"

namespace Platform {
namespace {

// Guards the store's list and path; EnsureLoaded and Save do not lock, so their caller must hold
// it.
std::recursive_mutex g_mutex;

std::optional<double> ParseSeconds(const std::string& text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a number: "12x" and empty text are refused, and v != v catches NaN.
    if (ec != std::errc() || end != text.data() + text.size() || v != v) return std::nullopt;
    return v;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool SameCookie(const HttpCookie& a, const HttpCookie& b) {
    return a.name() == b.name() && Lower(a.domain()) == Lower(b.domain()) && a.path() == b.path();
}

// A session cookie never expires here; an expiry equal to the current second count is already
// past.
bool Expired(const HttpCookie& c) {
    auto e = c.expiresDate();
    return e && *e <= WallClock::SecondsSince1970();
}

// Expects host in lower case. ".example.com" matches "example.com" and "a.example.com" but not
// "badexample.com", because the compared ending includes the dot. Without a leading dot only the
// exact host matches.
bool DomainMatches(const std::string& host, std::string domain) {
    domain = Lower(domain);
    if (!domain.empty() && domain.front() == '.') {
        std::string bare = domain.substr(1);
        return host == bare || (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0);
    }
    return host == domain;
}

}  // namespace

std::optional<HttpCookie> HttpCookie::FromProperties(Properties properties) {
    for (const char* key : {"Name", "Value", "Domain"})
        if (!properties.count(key)) return std::nullopt;
    // An empty value is allowed, an empty name or domain is not.
    if (properties["Name"].empty() || properties["Domain"].empty()) return std::nullopt;
    if (!properties.count("Path") || properties["Path"].empty()) properties["Path"] = "/";
    if (!properties.count("Created")) {
        char text[40];
        std::snprintf(text, sizeof text, "%.6f", WallClock::SecondsSince1970());
        properties["Created"] = text;
    }
    // Refused here because expiresDate gives nothing for unreadable text, which would make the
    // cookie pass for a session one.
    if (properties.count("Expires") && !ParseSeconds(properties["Expires"])) return std::nullopt;
    HttpCookie c;
    c.properties_ = std::move(properties);
    return c;
}

std::string HttpCookie::Get(const std::string& key) const {
    auto it = properties_.find(key);
    return it == properties_.end() ? std::string() : it->second;
}

std::optional<double> HttpCookie::expiresDate() const {
    auto it = properties_.find("Expires");
    if (it == properties_.end()) return std::nullopt;
    return ParseSeconds(it->second);
}

CookieStore& CookieStore::Shared() {
    static CookieStore store;
    return store;
}

namespace {

// The cookies of a cookie file's text, expired ones too; nothing (with why) for text that is not one.
std::optional<std::vector<HttpCookie>> ParseCookies(const std::string& text, std::string* why) {
    // Parse errors, wrong JSON types and the throws below all end in the catch, so one bad cookie
    // rejects the whole file.
    try {
        std::vector<HttpCookie> cookies;
        auto root = nlohmann::json::parse(text);
        if (!root.is_object() || root.value("format", "") != "cookies" || !root["cookies"].is_array())
            throw std::runtime_error("not a cookie file");
        for (const auto& j : root["cookies"]) {
            auto c = HttpCookie::FromProperties(j.get<HttpCookie::Properties>());
            // Save leaves session cookies out, so one found in the file counts as damage.
            if (!c || c->isSessionOnly()) throw std::runtime_error("bad cookie");
            cookies.push_back(*c);
        }
        return cookies;
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        return std::nullopt;
    }
}

}  // namespace

bool CookieStore::Takes(const std::string& text) { return ParseCookies(text, nullptr).has_value(); }

void CookieStore::EnsureLoaded() {
    std::string path = Folders::Documents() + Folders::DirectorySeparator + FileName;
    if (path == loadedFrom_) return;
    // Set before reading, so a missing or damaged file is not read again at each call. A changed
    // Documents folder gives another path, which drops the cookies in memory, session ones
    // included, and loads anew.
    loadedFrom_ = path;
    cookies_.clear();
    auto text = AtomicFile::ReadKeptOrLog("Cookies", path, MaxFileBytes);
    if (!text) return;
    std::string why;
    const std::optional<std::vector<HttpCookie>> cookies = ParseCookies(*text, &why);
    if (!cookies) {
        // A damaged file counts as no cookies; it is kept aside, not overwritten in place.
        AtomicFile::SetAsideOrLog("Cookies", path, why);
        return;
    }
    for (const HttpCookie& c : *cookies)
        if (!Expired(c)) cookies_.push_back(c);
}

// Writes to loadedFrom_, so EnsureLoaded must have run first.
void CookieStore::Save() {
    nlohmann::json list = nlohmann::json::array();
    for (const HttpCookie& c : cookies_)
        if (!c.isSessionOnly()) list.push_back(c.properties());
    AtomicFile::Write(loadedFrom_, nlohmann::json({{"format", "cookies"}, {"version", 1}, {"cookies", list}}).dump(), 0600);
}

void CookieStore::SetCookie(const HttpCookie& cookie) {
    std::lock_guard lock(g_mutex);
    EnsureLoaded();
    // Erasing and then appending moves a replaced cookie to the end of the order.
    std::erase_if(cookies_, [&](const HttpCookie& c) { return SameCookie(c, cookie); });
    if (!Expired(cookie)) cookies_.push_back(cookie);
    Save();
}

void CookieStore::DeleteCookie(const HttpCookie& cookie) {
    std::lock_guard lock(g_mutex);
    EnsureLoaded();
    // Only name, domain and path decide the match; the value and other properties may differ.
    std::erase_if(cookies_, [&](const HttpCookie& c) { return SameCookie(c, cookie); });
    Save();
}

std::vector<HttpCookie> CookieStore::Cookies() {
    std::lock_guard lock(g_mutex);
    EnsureLoaded();
    std::vector<HttpCookie> live;
    for (const HttpCookie& c : cookies_)
        if (!Expired(c)) live.push_back(c);
    return live;
}

std::vector<HttpCookie> CookieStore::CookiesForUrl(const std::string& url) {
    std::string scheme, rest;
    auto sep = url.find("://");
    if (sep == std::string::npos) return {};
    scheme = Lower(url.substr(0, sep));
    if (scheme != "http" && scheme != "https") return {};
    rest = url.substr(sep + 3);
    auto slash = rest.find_first_of("/?#");
    std::string host = Lower(rest.substr(0, slash));
    // The user part goes before the port is cut, since it may hold a colon of its own.
    if (auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    if (auto colon = host.find(':'); colon != std::string::npos) host = host.substr(0, colon);
    std::string path = slash == std::string::npos || rest[slash] != '/' ? "/" : rest.substr(slash, rest.find_first_of("?#", slash) - slash);
    std::vector<HttpCookie> out;
    for (const HttpCookie& c : Cookies()) {
        if (!DomainMatches(host, c.domain())) continue;
        if (c.isSecure() && scheme != "https") continue;
        std::string p = c.path();
        if (path.compare(0, p.size(), p) != 0) continue;
        // A prefix must end at a segment boundary: "/a" covers "/a" and "/a/b" but not "/ab".
        if (p.size() < path.size() && p.back() != '/' && path[p.size()] != '/') continue;
        out.push_back(c);
    }
    return out;
}

void CookieStore::Clear() {
    std::lock_guard lock(g_mutex);
    // Needed even though the list is emptied next: it sets the path that Save writes to.
    EnsureLoaded();
    cookies_.clear();
    Save();
}

}  // namespace Platform

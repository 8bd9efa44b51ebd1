#pragma once
// HTTP cookies and the shared cookie store. A cookie is its property dictionary (names as the phone platform
// spells them: "Name", "Value", "Domain", "Path", "Expires", "Secure", "HttpOnly", "Created"; times are seconds
// since 1970 written as decimal text). The store keeps cookies with an expiry date in "Cookies" in the Documents
// folder (mode 0600, written crash-safely) and session cookies in memory only. It does not parse Set-Cookie
// headers, apply public-suffix rules or limit cookie counts.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class HttpCookie {
public:
    using Properties = std::map<std::string, std::string>;

    HttpCookie() = default;
    // Needs at least a name, a value and a domain; sets "Path" to "/" and "Created" to now when missing.
    static std::optional<HttpCookie> FromProperties(Properties properties);

    const Properties& properties() const { return properties_; }
    std::string name() const { return Get("Name"); }
    std::string value() const { return Get("Value"); }
    std::string domain() const { return Get("Domain"); }
    std::string path() const { return Get("Path"); }
    bool isSecure() const { return Get("Secure") == "TRUE"; }
    // Seconds since 1970, or nothing for a session cookie.
    std::optional<double> expiresDate() const;
    bool isSessionOnly() const { return !expiresDate().has_value(); }

    bool operator==(const HttpCookie& other) const { return properties_ == other.properties_; }

private:
    std::string Get(const std::string& key) const;
    Properties properties_;
};

class CookieStore {
public:
    // The file of the cookies, in the Documents folder.
    static constexpr const char* FileName = "Cookies";
    // The cookies of the game's few servers are a few kilobytes: a file past this is no cookie file of this game's.
    static constexpr std::uint64_t MaxFileBytes = 4 << 20;

    // Whether text is a cookie file the reader takes (one it does not set aside as damaged).
    static bool Takes(const std::string& text);

    static CookieStore& Shared();

    // Replaces a cookie of the same name, domain and path. An expired cookie deletes that cookie.
    void SetCookie(const HttpCookie& cookie);
    void DeleteCookie(const HttpCookie& cookie);
    // Every live cookie, in the order they were set.
    std::vector<HttpCookie> Cookies();
    // The live cookies a request to the URL would carry (scheme, host and path of an http or https URL).
    std::vector<HttpCookie> CookiesForUrl(const std::string& url);
    // Drops every cookie, in memory and on disk.
    void Clear();

private:
    void EnsureLoaded();
    void Save();

    std::string loadedFrom_;
    std::vector<HttpCookie> cookies_;
};

}  // namespace Platform

#pragma once
// Stand-ins for the social services: the system's compose sheets (tweet and Facebook), the older social
// network client (a login session and its feed dialog); a login comes back to the application through
// the open-URL entry point (platform/openurl). Each records what it is asked (Requests, and a log line)
// and completes as the real one does: a sheet or dialog is a platform alert ("Post" or "Cancel"; headless the input script answers);
// a login alert ("Log In" or "Cancel") that logs in comes back to the application as the opened URL
// "fb<app id>://authorize#access_token=...&expires_in=..."; a posted feed dialog completes with
// "fbconnect://success?post_id=...", a cancelled one with "fbconnect://success".
//
// What it does not do: nothing leaves this machine; no account settings, no pictures are loaded, no text
// limits are checked. An account of each service is taken to exist unless a test says otherwise.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Platform {

class SocialRecord {
public:
    static void Add(const std::string& line);
    static const std::vector<std::string>& Requests() { return requests_; }
    static void Clear() { requests_.clear(); }

private:
    static inline std::vector<std::string> requests_;
};

class ComposeSheet {
public:
    enum class Service { Twitter, Facebook };
    static constexpr int ResultCancelled = 0;
    static constexpr int ResultDone = 1;
    static constexpr const char* PostButton = "Post";
    static constexpr const char* CancelButton = "Cancel";

    static bool IsAvailable(Service service);
    static void SetAvailable(Service service, bool available);
    // Shows the sheet; the completion gets ResultDone or ResultCancelled. The frame loop keeps running.
    static void Present(Service service, const std::string& text, const std::string& url, const std::string& image,
                        std::function<void(int result)> completion);
    static void Reset();

private:
    static inline std::map<Service, bool> unavailable_;
};

// The social network client: a session of one application id, with an access token and its expiry.
class SocialSession {
public:
    static constexpr const char* LoginButton = "Log In";
    static constexpr const char* CancelButton = "Cancel";

    explicit SocialSession(std::string appId) : appId(std::move(appId)) {}

    const std::string& AppId() const { return appId; }
    std::string AccessToken;
    double ExpirationDate = 0.0;  // seconds since 1970; 0: none
    bool IsSessionValid() const;
    // Asks the player to log in; a login comes back as an opened URL (see above).
    void Authorize(const std::vector<std::string>& permissions);
    // Reads the token from a login URL; false when it is not one for this session's app id.
    bool HandleOpenUrl(const std::string& url);
    void Logout();

    // The feed dialog; the completion gets the URL the dialog ended on, or "" when it failed.
    void Dialog(const std::string& action, const std::map<std::string, std::string>& parameters,
                std::function<void(const std::string& url)> completion);

private:
    std::string appId;
};

}  // namespace Platform

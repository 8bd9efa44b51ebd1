/*
 * Puts sheets, dialogs and logins before the player as alerts and notes requests and outcomes in
 * the one record that SocialRecord holds. A sheet or dialog hands its outcome to a completion. A
 * login goes a longer way: Authorize only opens a URL, and the session changes when that URL
 * reaches HandleOpenUrl. A cancelled login opens no URL and calls nothing back.
 */
#include "platform/social/SocialServices.h"

#include <cstdio>

#include "platform/alerts/AlertView.h"
#include "platform/foundation/Identifiers.h"
#include "platform/foundation/WallClock.h"
#include "platform/openurl/OpenUrl.h"

namespace Platform {

void SocialRecord::Add(const std::string& line) {
    requests_.push_back(line);
    std::fprintf(stderr, "Social: %s\n", line.c_str());
}

// Looking up a service that was never set inserts false, so a service counts as available until
// SetAvailable says otherwise.
bool ComposeSheet::IsAvailable(Service service) { return !unavailable_[service]; }
void ComposeSheet::SetAvailable(Service service, bool available) { unavailable_[service] = !available; }
void ComposeSheet::Reset() { unavailable_.clear(); }

void ComposeSheet::Present(Service service, const std::string& text, const std::string& url, const std::string& image,
                           std::function<void(int)> completion) {
    const std::string name = service == Service::Twitter ? "tweet sheet" : "facebook sheet";
    SocialRecord::Add(name + " text=\"" + text + "\" url=\"" + url + "\" image=\"" + image + "\"");
    AlertView::Alert alert;
    alert.Title = service == Service::Twitter ? "Tweet" : "Facebook";
    alert.Message = text + (url.empty() ? "" : " " + url);
    alert.Buttons = {CancelButton, PostButton};
    // The lambda owns the name and the completion because the alert may be answered after Present
    // has returned. Button 1 is Post in the list above; any other index counts as a cancel.
    alert.Done = [name, completion = std::move(completion)](int button) {
        SocialRecord::Add(name + (button == 1 ? " posted" : " cancelled"));
        if (completion) completion(button == 1 ? ResultDone : ResultCancelled);
    };
    AlertView::Show(std::move(alert));
}

// An expiry equal to the present time is already over, and the 0 that Logout sets fails as well.
bool SocialSession::IsSessionValid() const {
    return !AccessToken.empty() && ExpirationDate > WallClock::SecondsSince1970();
}

void SocialSession::Authorize(const std::vector<std::string>& permissions) {
    std::string list;
    for (const auto& p : permissions) list += (list.empty() ? "" : ",") + p;
    SocialRecord::Add("authorize app=" + appId + " permissions=" + list);
    AlertView::Alert alert;
    alert.Title = "Facebook";
    alert.Message = "Log in to let this game post to your feed.";
    alert.Buttons = {CancelButton, LoginButton};
    // Captures the app id by value, not the session, so the answer may come after the session is
    // gone.
    alert.Done = [id = appId](int button) {
        if (button != 1) {
            SocialRecord::Add("authorize cancelled");
            return;
        }
        std::string token = Uuid::NewString();
        for (char& c : token)
            if (c == '-') c = 'x';
        UrlRouter::OpenIntoApplication("fb" + id + "://authorize#access_token=" + token + "&expires_in=5184000");
    };
    AlertView::Show(std::move(alert));
}

bool SocialSession::HandleOpenUrl(const std::string& url) {
    const std::string prefix = "fb" + appId + "://authorize#";
    if (url.rfind(prefix, 0) != 0) return false;
    std::string token;
    double expiresIn = 0.0;
    // Walks the pairs after the prefix. For app id 123 the first pair starts at 18 and ends at the
    // next '&'; the last one runs to the end of the URL. Unknown keys and pairs without '=' are
    // passed over, and of a repeated key the last counts.
    size_t at = prefix.size();
    while (at < url.size()) {
        size_t end = url.find('&', at);
        if (end == std::string::npos) end = url.size();
        const std::string pair = url.substr(at, end - at);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos) {
            const std::string key = pair.substr(0, equals), value = pair.substr(equals + 1);
            if (key == "access_token") token = value;
            if (key == "expires_in") expiresIn = std::strtod(value.c_str(), nullptr);
        }
        at = end + 1;
    }
    // Checked before either field is written, so a refused URL leaves an existing session intact.
    // A missing or unreadable expiry is 0 and refused; the negated test also refuses NaN.
    if (token.empty() || !(expiresIn > 0.0)) return false;
    AccessToken = token;
    ExpirationDate = WallClock::SecondsSince1970() + expiresIn;
    SocialRecord::Add("logged in app=" + appId);
    return true;
}

void SocialSession::Logout() {
    AccessToken.clear();
    ExpirationDate = 0.0;
    SocialRecord::Add("logged out app=" + appId);
}

void SocialSession::Dialog(const std::string& action, const std::map<std::string, std::string>& parameters,
                           std::function<void(const std::string&)> completion) {
    std::string line = "dialog " + action;
    for (const auto& [key, value] : parameters) line += " " + key + "=\"" + value + "\"";
    SocialRecord::Add(line);
    AlertView::Alert alert;
    alert.Title = "Facebook";
    auto name = parameters.find("name");
    alert.Message = "Share " + (name == parameters.end() ? std::string("this") : "\"" + name->second + "\"") + "?";
    alert.Buttons = {ComposeSheet::CancelButton, ComposeSheet::PostButton};
    // Both outcomes end on a success URL; the post_id alone tells a post from a cancel.
    alert.Done = [completion = std::move(completion)](int button) {
        std::string url = "fbconnect://success";
        if (button == 1) url += "?post_id=" + Uuid::NewString();
        SocialRecord::Add("dialog ended " + url);
        if (completion) completion(url);
    };
    AlertView::Show(std::move(alert));
}

}  // namespace Platform

/*
 * Sends a feed post down one of two paths chosen by the OS version and reports through the one
 * stored callback. From OS 6 on the compose sheet does the work and no session exists. Below that,
 * Init makes the session, restores its token from the keychain and registers the URL handler, so
 * it has to run before a post. A post without a valid session starts a login; the URL that comes
 * back goes through HandleOpenUrl, which has the new token stored.
 */
#include "services/Social/FBHelper.h"

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/Platform/DeviceInfo.h"
#include "framework/host/CorbelTouchGameView.h"
#include "framework/host/GraphicsDeviceManager.h"
#include "services/Alerts/QBAlert.h"
#include "platform/keychain/Keychain.h"
#include "platform/openurl/OpenUrl.h"
#include "platform/social/SocialServices.h"
#include "services/Net/Reachability.h"
#include "services/ServiceTexts.h"

namespace Quenby::APIs::Facebook {

namespace {
using ::Platform::ComposeSheet;
using Quenby::UI::Alerts::QBAlert;
using ZellCore::ServiceFailed;

::Platform::KeychainQuery TokenItem(const std::string& appId) { return {FBHelper::TokenKey, appId, std::nullopt}; }

// PostToFeed pauses the view while the feed dialog is up. Both dialog results come through here
// before their callback, or the game would stay paused.
void ResumeFrameLoop() {
    if (auto* view = Corbel::Framework::GraphicsDeviceManager::CurrentGameView) view->Resume();
}
}  // namespace

void FBHelper::SessionDelegate::DidLogin() {
    if (!session) return;
    // Token and expiry share one keychain entry, split by a newline, and Init reads them back in
    // this order. Changing the format here means changing it there too.
    const std::string data = session->AccessToken + "\n" + std::to_string(session->ExpirationDate);
    const auto item = TokenItem(session->AppId());
    // Add runs just when the update finds no entry, so a later login replaces the stored token.
    if (::Platform::Keychain::Update(item, data) == ::Platform::Keychain::ItemNotFound) ::Platform::Keychain::Add(item, data);
}

void FBHelper::SessionDelegate::DidLogout() {
    if (session) ::Platform::Keychain::Delete(TokenItem(session->AppId()));
}

// Steps through the query one parameter at a time, so the name matches only at a parameter's
// start. In "x?a=1&post_id=42" the first pass covers "a=1" (2 to 5), the second starts at 6,
// matches the 8 characters of "post_id=" and returns the 2 left, "42". A parameter named
// "xpost_id" is passed over.
std::string FBHelper::DialogHandler::PostIdOf(const std::string& url) {
    const size_t query = url.find('?');
    if (query == std::string::npos) return "";
    size_t at = query + 1;
    const std::string key = std::string(PostIdParameter) + "=";
    while (at < url.size()) {
        size_t end = url.find('&', at);
        // The last parameter has no "&" after it; its end becomes the URL's size, and the step
        // past it ends the loop.
        if (end == std::string::npos) end = url.size();
        if (url.compare(at, key.size(), key) == 0) return url.substr(at + key.size(), end - at - key.size());
        at = end + 1;
    }
    return "";
}

void FBHelper::DialogHandler::DialogCompleteWithUrl(const std::string& url) {
    ResumeFrameLoop();
    // A finished dialog counts as a post only if its URL carries a non-empty post id. The callback
    // is copied before the call, so it may start another post, which replaces postCallback,
    // without destroying the function that is running.
    if (auto callback = postCallback) callback(PostIdOf(url).empty() ? ServiceFailed() : std::nullopt);
}

void FBHelper::DialogHandler::DialogDidNotComplete() {
    ResumeFrameLoop();
    if (auto callback = postCallback) callback(ServiceFailed());
}

void FBHelper::Init(const std::string& appId) {
    if (Quenby::Platform::DeviceInfo::OSMajorVersion >= 6) return;
    sessionDelegate = std::make_unique<SessionDelegate>();
    session = std::make_unique<::Platform::SocialSession>(appId);
    std::string data;
    if (::Platform::Keychain::CopyMatching(TokenItem(appId), data) == ::Platform::Keychain::Success) {
        const size_t newline = data.find('\n');
        // With no newline in the entry, substr takes the whole text as the token and the expiry
        // stays as the session set it.
        session->AccessToken = data.substr(0, newline);
        if (newline != std::string::npos) {
            char* end = nullptr;
            const double expiry = std::strtod(data.c_str() + newline + 1, &end);
            // The number has to run to the end of the text: for "12x" strtod stops at the "x" and
            // the value is dropped.
            if (end && *end == '\0') session->ExpirationDate = expiry;
        }
    }
    ::Platform::UrlRouter::SetApplicationHandler([](const std::string& url) { return HandleOpenUrl(url); });
}

bool FBHelper::HandleOpenUrl(const std::string& url) {
    if (!session || !loginPending) return false;
    const std::string expected = "fb" + session->AppId() + "://authorize";
    // The host name has to end right here: "authorize#" or "authorize?" goes on, while
    // "authorized" or a bare "authorize" is refused.
    if (url.compare(0, expected.size(), expected) != 0 || url.size() == expected.size() ||
        (url[expected.size()] != '#' && url[expected.size()] != '?' && url[expected.size()] != '/'))
        return false;
    // The pending flag falls after the session accepts the URL, so a refused one leaves the login
    // open for another try.
    if (!session->HandleOpenUrl(url)) return false;
    loginPending = false;
    if (sessionDelegate) sessionDelegate->DidLogin();
    return true;
}

void FBHelper::PostToFeed(ZellCore::ServiceCallback callback, const std::string& name, const std::string& caption,
                          const std::string& description, const std::string& link, const std::string& picture,
                          const std::string& actionName, const std::string& actionLink) {
    // Stored before the checks, because the paths below and the later sheet or dialog result
    // report through this member. A new post therefore takes over from one still open.
    postCallback = std::move(callback);
    if (!ZellCore::Net::Reachability::IsOnline()) {
        QBAlert::ShowSimple(nullptr, ZellCore::ServiceTexts::OfflineTitle, ZellCore::ServiceTexts::FacebookOffline,
                            ZellCore::ServiceTexts::Button);
        if (postCallback) postCallback(ServiceFailed());
        return;
    }
    if (Quenby::Platform::DeviceInfo::OSMajorVersion >= 6) {
        if (!ComposeSheet::IsAvailable(ComposeSheet::Service::Facebook)) {
            QBAlert::ShowSimple(nullptr, UnavailableTitle, UnavailableMessage, ZellCore::ServiceTexts::Button);
            return;
        }
        // The sheet gets the description, the link and the game's own picture; name, caption,
        // picture and the action are used by the feed dialog alone.
        ComposeSheet::Present(ComposeSheet::Service::Facebook, description, link, ShareImage,
                              [](int result) { OnComposeFinished(result); });
        return;
    }
    if (!session) {
        if (postCallback) postCallback(ServiceFailed());
        return;
    }
    if (session->IsSessionValid()) {
        if (auto* view = Corbel::Framework::GraphicsDeviceManager::CurrentGameView) view->Pause();
        // The pairs begin with strings, so the library builds a JSON object from them; the dialog
        // receives it as text.
        const nlohmann::json action = {{"name", actionName}, {"link", actionLink}};
        if (!dialogHandler) dialogHandler = std::make_unique<DialogHandler>();
        session->Dialog("feed",
                        {{"name", name}, {"caption", caption}, {"description", description}, {"link", link},
                         {"picture", picture}, {"actions", action.dump()}},
                        [](const std::string& url) {
                            // An empty URL stands for a dialog that ended without a result.
                            if (url.empty())
                                dialogHandler->DialogDidNotComplete();
                            else
                                dialogHandler->DialogCompleteWithUrl(url);
                        });
        return;
    }
    // Set before Authorize, since HandleOpenUrl turns away any URL while no login is pending. The
    // post itself is not kept: the caller hears failure now and has to post again after the login.
    loginPending = true;
    session->Authorize({PublishPermission});
    if (postCallback) postCallback(ServiceFailed());
}

void FBHelper::OnComposeFinished(int result) {
    if (auto callback = postCallback) callback(result == ComposeSheet::ResultDone ? std::nullopt : ServiceFailed());
}

void FBHelper::Reset() {
    session.reset();
    sessionDelegate.reset();
    dialogHandler.reset();
    postCallback = nullptr;
    loginPending = false;
    ::Platform::UrlRouter::SetApplicationHandler(nullptr);
}

}  // namespace Quenby::APIs::Facebook

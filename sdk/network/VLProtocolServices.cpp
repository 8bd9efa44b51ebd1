/*
 * Connects the session core's service slots to the theming, fetch and post code. install() puts
 * two shared adapters and four factories into VLSessionServices::current(), and callers then reach
 * the managers through those slots. The adapters keep no state: each call goes straight to the
 * static theme facade or to the shared fetch manager. Descriptions are VLValue dictionaries on the
 * session's side and JSON on the theme's side, so they are converted here as they pass.
 */
#include "sdk/network/VLProtocolServices.h"

#include "sdk/data/VLJson.h"

#include "sdk/core/VLBuildKeys.h"
#include "sdk/data/VLValueJson.h"
#include "sdk/network/VLAsyncPostManager.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/network/VLHttpConnection.h"
#include "sdk/network/VLReachability.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/session/VLServices.h"
#include "sdk/themes/VLThemeDialogs.h"
#include "sdk/themes/VLThemeFacade.h"

namespace {

using VLValueJson::toDictionary;
using VLValueJson::toJson;

// Where the facade answers with an optional string, the adapter gives "" for nothing, so its
// callers cannot tell a missing value from an empty one.
class ThemeService : public VLThemeService {
public:
    std::string setCurrentTheme(const std::string& name) override { return VLThemeFacade::setCurrentTheme(name).value_or(""); }
    bool validateTheme(std::string& errorDescription) override { return VLThemeFacade::validateTheme(errorDescription); }
    std::optional<VLValue::Dictionary> getSkinDescription(const std::string& path, bool reportErrors) override {
        auto skin = VLThemeFacade::getSkinDescription(path, reportErrors);
        // Tested before the conversion, since toDictionary also gives an empty dictionary for JSON
        // that is not an object: nothing here means no skin, while an empty dictionary means a
        // skin without entries.
        if (!skin) return std::nullopt;
        return toDictionary(*skin);
    }
    void replaceSkinDescription(const std::string& path, const VLValue::Dictionary& description) override {
        VLThemeFacade::replaceSkinDescription(path, toJson(VLValue(description)));
    }
    std::string themeCapsString() override { return VLThemeFacade::themeCapsString().value_or(""); }
    VLDialogDescription uiDescriptionForPopup(const std::string& title, const std::string& body) override {
        return toDictionary(VLThemeDialogs::popup(title, body));
    }
    VLDialogDescription uiDescriptionForSplashDialog() override { return toDictionary(VLThemeDialogs::splashDialog()); }
    VLDialogDescription uiDescriptionForTwoButtonDialog(const std::string& title, const std::string& body, const std::string& b1,
                                                        const std::string& b2) override {
        return toDictionary(VLThemeDialogs::twoButtonDialog(title, body, b1, b2));
    }
    VLDialogDescription uiDescriptionForOneButtonDialog(const std::string& title, const std::string& body,
                                                        const std::string& b1) override {
        return toDictionary(VLThemeDialogs::oneButtonDialog(title, body, b1));
    }
};

class FetchService : public VLFetchService {
public:
    VLFetchManager& f() { return VLFetchManager::sharedInstance(); }
    // The manager's own address, not this adapter's, so a sender must be compared with the
    // manager. It names the singleton directly because f() is not const and cannot be called from
    // here.
    const void* notificationSender() const override { return &VLFetchManager::sharedInstance(); }
    bool isUIDescriptionUpdatingPlayerData(const std::string& url) override { return f().isUIDescriptionUpdatingPlayerData(url); }
    void clearDataWithCompleteClean(bool complete) override { f().clearDataWithCompleteClean(complete); }
    void stopFetching() override { f().stopFetching(); }
    void startFetching() override { f().startFetching(); }
};

}  // namespace

// The namespace must be spelled out: inside a member, a plain toJson would find this same function
// first and call itself without end. The same holds for toDictionary below.
VLJson VLProtocolServices::toJson(const VLValue& value) { return VLValueJson::toJson(value); }

VLValue::Dictionary VLProtocolServices::toDictionary(const VLJson& json) { return VLValueJson::toDictionary(json); }

// The host is compared as exact text, so "localhost" counts as another host and clears the pinned
// certificate file just as a remote name does.
void VLProtocolServices::setServerAddress(const std::string& host, int port) {
    VLServerConfig::setServer(host, port);
    // The build's local server answers on the loopback address with the build's certificate.
    if (host != "127.0.0.1") VLNetworkConfig::setServerCertificateFile("");
}

// A second call replaces the slots with fresh adapters, which behave alike because they hold
// nothing. The factories capture nothing either, and make a new object on each call.
void VLProtocolServices::install() {
    auto& s = VLSessionServices::current();
    s.theming = std::make_shared<ThemeService>();
    s.fetch = std::make_shared<FetchService>();
    s.makeReachability = [](const std::string& host) { return std::make_unique<VLReachability>(host); };
    s.makePostManager = [] { return std::make_unique<VLAsyncPostManager>(); };
    s.makeNullPost = [](const std::string& url) { return std::make_shared<VLNullPost>(url); };
    s.makeDeviceToken = [](const std::optional<std::string>& token, const std::string& url) {
        // An absent token becomes an empty string, and the URL is set before the object is handed
        // out, so the caller gets it ready to send.
        auto d = std::make_shared<VLDeviceToken>(token.value_or(""));
        d->set_url(url);
        return d;
    };
}

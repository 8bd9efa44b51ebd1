#include "sdk/network/VLProtocolServices.h"

#include "sdk/core/VLBuildKeys.h"
#include "sdk/network/VLAsyncPostManager.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/network/VLHttpConnection.h"
#include "sdk/network/VLReachability.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/session/VLServices.h"
#include "sdk/themes/VLThemeDialogs.h"
#include "sdk/themes/VLThemeFacade.h"

namespace {

VLValue ToValue(const VLJson& j) {
    switch (j.type()) {
        case VLJson::value_t::boolean: return VLValue(j.get<bool>());
        case VLJson::value_t::number_integer:
        case VLJson::value_t::number_unsigned: {
            auto i = j.get<int64_t>();
            if (i >= INT32_MIN && i <= INT32_MAX) return VLValue(int32_t(i));
            return VLValue(double(i));
        }
        case VLJson::value_t::number_float: return VLValue(j.get<double>());
        case VLJson::value_t::string: return VLValue(j.get<std::string>());
        case VLJson::value_t::array: {
            VLValue::Array a;
            for (const auto& e : j) a.push_back(ToValue(e));
            return VLValue(std::move(a));
        }
        case VLJson::value_t::object: {
            VLValue::Dictionary d;
            for (const auto& [k, v] : j.items()) d[k] = ToValue(v);
            return VLValue(std::move(d));
        }
        default: return VLValue();
    }
}

VLJson ToJson(const VLValue& v) {
    switch (v.kind()) {
        case VLValue::Kind::Int: return *v.get<int32_t>();
        case VLValue::Kind::Double: return *v.get<double>();
        case VLValue::Kind::Bool: return *v.get<bool>();
        case VLValue::Kind::String: return *v.string();
        case VLValue::Kind::Array: {
            VLJson a = VLJson::array();
            for (const auto& e : *v.get<VLValue::Array>()) a.push_back(ToJson(e));
            return a;
        }
        case VLValue::Kind::Dictionary: {
            VLJson o = VLJson::object();
            for (const auto& [k, e] : *v.get<VLValue::Dictionary>()) o[k] = ToJson(e);
            return o;
        }
        default: return nullptr;
    }
}

VLValue::Dictionary ToDictionary(const VLJson& j) {
    VLValue v = ToValue(j);
    auto* d = v.get<VLValue::Dictionary>();
    return d ? *d : VLValue::Dictionary{};
}

class ThemeService : public VLThemeService {
public:
    std::string setCurrentTheme(const std::string& name) override { return VLThemeFacade::setCurrentTheme(name).value_or(""); }
    bool validateTheme(std::string& errorDescription) override { return VLThemeFacade::validateTheme(errorDescription); }
    std::optional<VLValue::Dictionary> getSkinDescription(const std::string& path, bool reportErrors) override {
        auto skin = VLThemeFacade::getSkinDescription(path, reportErrors);
        if (!skin) return std::nullopt;
        return ToDictionary(*skin);
    }
    void replaceSkinDescription(const std::string& path, const VLValue::Dictionary& description) override {
        VLThemeFacade::replaceSkinDescription(path, ToJson(VLValue(description)));
    }
    std::string themeCapsString() override { return VLThemeFacade::themeCapsString().value_or(""); }
    VLDialogDescription uiDescriptionForPopup(const std::string& title, const std::string& body) override {
        return ToDictionary(VLThemeDialogs::popup(title, body));
    }
    VLDialogDescription uiDescriptionForSplashDialog() override { return ToDictionary(VLThemeDialogs::splashDialog()); }
    VLDialogDescription uiDescriptionForTwoButtonDialog(const std::string& title, const std::string& body, const std::string& b1,
                                                        const std::string& b2) override {
        return ToDictionary(VLThemeDialogs::twoButtonDialog(title, body, b1, b2));
    }
    VLDialogDescription uiDescriptionForOneButtonDialog(const std::string& title, const std::string& body,
                                                        const std::string& b1) override {
        return ToDictionary(VLThemeDialogs::oneButtonDialog(title, body, b1));
    }
};

class FetchService : public VLFetchService {
public:
    VLFetchManager& f() { return VLFetchManager::sharedInstance(); }
    const void* notificationSender() const override { return &VLFetchManager::sharedInstance(); }
    bool isUIDescriptionUpdatingPlayerData(const std::string& url) override { return f().isUIDescriptionUpdatingPlayerData(url); }
    void clearDataWithCompleteClean(bool complete) override { f().clearDataWithCompleteClean(complete); }
    void stopFetching() override { f().stopFetching(); }
    void startFetching() override { f().startFetching(); }
};

}  // namespace

VLJson VLProtocolServices::toJson(const VLValue& value) { return ToJson(value); }

VLValue::Dictionary VLProtocolServices::toDictionary(const VLJson& json) { return ToDictionary(json); }

void VLProtocolServices::setServerAddress(const std::string& host, int port) {
    VLServerConfig::setServer(host, port);
    // The build's local server answers on the loopback address with the build's certificate.
    if (host != "127.0.0.1") VLNetworkConfig::setServerCertificateFile("");
}

void VLProtocolServices::install() {
    auto& s = VLSessionServices::current();
    s.theming = std::make_shared<ThemeService>();
    s.fetch = std::make_shared<FetchService>();
    s.makeReachability = [](const std::string& host) { return std::make_unique<VLReachability>(host); };
    s.makePostManager = [] { return std::make_unique<VLAsyncPostManager>(); };
    s.makeNullPost = [](const std::string& url) { return std::make_shared<VLNullPost>(url); };
    s.makeDeviceToken = [](const std::optional<std::string>& token, const std::string& url) {
        auto d = std::make_shared<VLDeviceToken>(token.value_or(""));
        d->set_url(url);
        return d;
    };
}

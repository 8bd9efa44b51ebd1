// The full edition's entry points: the main, splash and embedded UI, push registration and notices, launch URLs.
// Launch URLs are taken only for the SDK's scheme or pages of the configured server; push links likewise.
#include "platform/cookies/CookieStore.h"
#include "platform/host/Application.h"
#include "platform/host/RunLoop.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/core/VLUrl.h"
#include "sdk/data/KeychainWrapper.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/datasharing/VLDataSharing.h"
#include "sdk/login/VLLoginHandler.h"
#include "sdk/session/VLPrivateSession.h"

namespace {

// Checks the session first, then that a theme service exists, then the theme itself, and raises
// with the caller's prefix plus the first reason found. The callers use the theme service
// afterwards without a null test, so this has to run before they touch it.
void Validate(VLPrivateSession& s, const std::string& failure) {
    std::string error;
    auto theming = VLSessionServices::current().theming;
    if (!s.validateSession(&error)) VLRaise(failure + error);
    if (!theming) VLRaise(failure + "The theme is not setup");
    if (!theming->validateTheme(error)) VLRaise(failure + error);
}

}  // namespace

// Brings up the main UI or, when a root controller already exists, only moves it to the wanted
// tab. The login handler is told first in both cases; deactivateVelluminUISecondStage gives the
// matching deactivation.
void VLPrivateSession::activateMainUIOnTabId(const std::string& tab, const std::optional<std::string>& url, bool loginRequired) {
    VLLoginHandler::sharedInstance().uiHasBeenActivated();
    updateVelluminLastViewedTimestamp();
    auto& services = VLSessionServices::current();
    // The cleaning runs once and only with a network: status 0 stands for no connection, as in
    // addHeadersToURLRequest. While offline the flag stays set, so the next activation tries
    // again.
    if (shouldClearFetchManagerOnStartup_ && reachability_ && reachability_->currentReachabilityStatus() != 0) {
        if (services.fetch) services.fetch->clearDataWithCompleteClean(false);
        shouldClearFetchManagerOnStartup_ = false;
    }
    disableAvoidBackgroundActivity();
    if (rootViewController_) {
        rootViewController_->activateWithDefaultTabId(tab, url, loginRequired);
        return;
    }
    VLWindow* window = getTopApplicationWindow();
    if (!window) VLRaise("[VLPrivateSession] application must have at least one UIWindow before launching Vellumin");
    if (!services.makeRootController) {
        VLLog("[VLPrivateSession] no full-edition controllers: main UI not shown");
        return;
    }
    rootViewController_ = services.makeRootController(isRunningOniPad(), tab, url, loginRequired);
    if (!rootViewController_) return;
    startPostManager();
    rootViewController_->addViewToWindow(window);
    window->makeKeyAndVisible();
}

// A pending launch or push URL outranks the url argument: when one is set, the page is built from
// it and the argument is not used. Without one the call passes straight through to
// activateMainUIOnTabId.
void VLPrivateSession::openMainUiWithPendingUrl(const std::string& tab, const std::optional<std::string>& url, bool loginRequired) {
    const std::string base = VLServerConfig::pageBase();
    if (!pendingIncomingUrlString_) {
        activateMainUIOnTabId(tab, url, loginRequired);
        return;
    }
    std::string pending = *pendingIncomingUrlString_;
    if (tab == "challengestab") {
        auto parts = VLUrl::split(pending, "//");
        std::string page = base + (parts.size() == 2 ? parts[1] : pending);
        VLLog("[VLPrivateSession] started from an email link or push notification with URL string %s", page.c_str());
        activateMainUIOnTabId("challengestab", page, loginRequired);
    } else if (tab == "leaderboardtab") {
        auto parts = VLUrl::split(pending, "//");
        std::optional<std::string> id;
        if (parts.size() == 2) {
            auto kv = VLUrl::split(parts[1], "=");
            if (kv.size() == 2) id = kv[1];
        }
        if (id) {
            // The page is built anew from the id alone, encoded so that a character such as &
            // stays inside the value. This tab asks for login whatever loginRequired says.
            std::string page = base + "leaderboard_global.cuid?gameConfigID=" + VLUrl::percentEncode(*id);
            VLLog("[VLPrivateSession] started from an email link or push notification with URL string %s", page.c_str());
            activateMainUIOnTabId("leaderboardtab", page, true);
        } else {
            VLLog("[VLPrivateSession] started from an email link or push notification with invalid url");
        }
    }
    // The pending URL serves one activation. Left set, it would override the URL given to the next
    // opening of the UI.
    pendingIncomingUrlString_.reset();
}

void VLPrivateSession::activateVelluminUIOnTabId(const std::string& tab, const std::optional<std::string>& url,
                                                 bool loginRequired) {
    Validate(*this, "Unable to show Vellumin UI - ");
    VLLog("[VLPrivateSession] activateVelluminUIOnTabId %s pendingURL %s urlParam %s", tab.c_str(),
          pendingIncomingUrlString_.value_or("(null)").c_str(), url.value_or("(null)").c_str());
    Platform::Application::Shared().StatusBarHidden = true;
    if (currentTheme_) VLSessionServices::current().theming->setCurrentTheme(*currentTheme_);
    openMainUiWithPendingUrl(tab, url, loginRequired);
    startLocationManager();
}

void VLPrivateSession::activateVelluminUIAtLeaderboardWithId(const std::string& id) {
    activateVelluminUIOnTabId("leaderboardtab",
                              VLServerConfig::pageBase() + "leaderboard_global.cuid?gameConfigID=" + VLUrl::percentEncode(id),
                              true);
}

// Closing has two stages. With the iPad tab controller the second waits for the bar's animation,
// so the controller has to stay alive until the callback. Otherwise, even with no controller at
// all, the second stage runs at once and the clean-up is still done.
void VLPrivateSession::deactivateVelluminUI() {
    if (auto analytics = VLSessionServices::current().analytics) analytics->setPostCurrentSessionAnalytics(true);
    if (rootViewController_ && rootViewController_->isPadTabController())
        rootViewController_->animatePadBarOutOfViewAndTell([this] { deactivateVelluminUISecondStage(); });
    else
        deactivateVelluminUISecondStage();
}

// Does the actual teardown, directly or from the animation callback. The delegate is told last,
// when the controllers and the pending URL are gone, so it finds the session's UI state already
// cleared.
void VLPrivateSession::deactivateVelluminUISecondStage() {
    VLLoginHandler::sharedInstance().uiHasBeenDeactivated();
    stopLocationManager();
    if (rootViewController_) {
        rootViewController_->removeViewFromSuperview();
        // In the iPad case the controller's own animation led here, so destroying it now could
        // pull it from under running code. The move empties rootViewController_ at once, and the
        // empty task holds the object until a later run-loop turn.
        std::shared_ptr<VLRootController> gone(std::move(rootViewController_));
        Platform::RunLoop::Main().PerformAfter(0, [gone] {});
    }
    ensureNotTopWindowDelegate();
    if (modalViewController_) {
        modalViewController_->removeViewFromSuperview();
        modalViewController_.reset();
    }
    pendingIncomingUrlString_.reset();
    if (delegate_ && delegate_->implementsUiDeactivated()) delegate_->velluminUiDeactivated();
}

void VLPrivateSession::activateSplashDialog() {
    Validate(*this, "Unable to show Vellumin splash dialog - ");
    auto theming = VLSessionServices::current().theming;
    if (currentTheme_) theming->setCurrentTheme(*currentTheme_);
    dialogState_ = 1;
    showDialog(theming->uiDescriptionForSplashDialog());
}

void VLPrivateSession::tellClientiPadPopoversActivated(bool on) {
    if (delegate_ && delegate_->implementsPadPopoversActivated()) delegate_->velluminiPadPopoversActivated(on);
}

void VLPrivateSession::activateVelluminEmbeddedUIOnPage(const std::string& page, VLWindow* view, const VLRect& frame) {
    Validate(*this, "Unable to show Vellumin embedded UI - ");
    if (embeddedViewController_) {
        VLLog("Vellumin embedded UI is already active");
        return;
    }
    if (!view) {
        VLLog("Invalid view specified for the Vellumin embedded UI");
        return;
    }
    VLLoginHandler::sharedInstance().uiHasBeenActivated();
    // The query is appended as it stands, so page must not carry one of its own: "inbox.cuid"
    // becomes base plus "inbox.cuid?inTabbedView=1".
    std::string url = VLServerConfig::pageBase() + page + "?inTabbedView=1";
    auto& services = VLSessionServices::current();
    if (services.makeEmbedded) embeddedViewController_ = services.makeEmbedded(this, frame, view, url);
}

void VLPrivateSession::deactivateVelluminEmbeddedUI() {
    if (embeddedViewController_) embeddedViewController_->doDeactivation();
}

void VLPrivateSession::onEmbeddedViewControllerDeactivated() {
    VLLog("Vellumin embedded UI deactivated");
    // As with the root controller, the object may be further up the call stack, so the member is
    // emptied now and the object released on a later run-loop turn.
    std::shared_ptr<VLEmbeddedController> gone(std::move(embeddedViewController_));
    Platform::RunLoop::Main().PerformAfter(0, [gone] {});
}

// Returns true only if a URL was accepted and kept as pending. Nothing is opened here:
// activateVelluminUIFromPendingUrl works later from the stored text.
bool VLPrivateSession::applicationDidFinishLaunchingWithOptions(
    const std::optional<std::map<std::string, std::string>>& remoteNotification, const std::optional<std::string>& launchUrl) {
    VLLog("[VLPrivateSession] didFinishLaunchingWithOptions 02: %s",
          remoteNotification || launchUrl ? "(options)" : "(null)");
    Platform::Application::Shared().StatusBarHidden = true;
    VLLog("[VLPrivateSession] UIApplicationLaunchOptionsRemoteNotificationKey %s", remoteNotification ? "(present)" : "(null)");
    // A notification takes precedence: once present, it decides the result, and launchUrl is not
    // looked at even if the href is missing or refused.
    if (remoteNotification) {
        auto href = remoteNotification->find("href");
        if (href == remoteNotification->end()) {
            VLLog("[VLPrivateSession] didn't get an incoming href for the push");
            return false;
        }
        // The check has to stand before the store, since openMainUiWithPendingUrl builds its page
        // from the pending text without testing it again.
        if (!VLUrl::isAcceptedPushHref(href->second)) {
            VLLog("[VLPrivateSession] push href refused: not a page of the SDK server");
            return false;
        }
        pendingIncomingUrlString_ = href->second;
        VLLog("[VLPrivateSession] didFinishLaunchingWithOptions got href %s", href->second.c_str());
        return true;
    }
    if (launchUrl) {
        if (!VLUrl::isAcceptedLaunchUrl(*launchUrl)) {
            VLLog("[VLPrivateSession] launch URL refused: not the SDK's scheme or server");
            return false;
        }
        pendingIncomingUrlString_ = *launchUrl;
        VLLog("[VLPrivateSession] didFinishLaunchingWithOptions got UIApplicationLaunchOptionsURLKey %s", launchUrl->c_str());
        return true;
    }
    return false;
}

bool VLPrivateSession::applicationHandleOpenURL(const std::optional<std::string>& url) {
    if (!url) return false;
    // The test is made for the log line as well, so that the text of a refused URL is not written
    // out. An accepted URL replaces an earlier pending one.
    VLLog("[VLPrivateSession] handleOpenURL: %s", VLUrl::isAcceptedLaunchUrl(*url) ? url->c_str() : "(refused)");
    if (!VLUrl::isAcceptedLaunchUrl(*url)) return false;
    pendingIncomingUrlString_ = *url;
    return true;
}

bool VLPrivateSession::applicationOpenURL(const std::optional<std::string>& url, const std::string&) {
    if (!url) return false;
    VLLog("[VLPrivateSession] openURL: %s", VLUrl::isAcceptedLaunchUrl(*url) ? url->c_str() : "(refused)");
    if (!VLUrl::isAcceptedLaunchUrl(*url)) return false;
    pendingIncomingUrlString_ = *url;
    return true;
}

// Ends in a refusal, a popup while the UI is closed, an ignored push, or a notice within the open
// UI. Unlike the launch path it leaves pendingIncomingUrlString_ alone.
void VLPrivateSession::applicationDidReceiveRemoteNotification(const std::optional<std::string>& href,
                                                               const std::optional<std::string>& alert) {
    VLLog("[VLPrivateSession] didReceiveRemoteNotification [href %s]", href.value_or("(null)").c_str());
    if (href && !VLUrl::isAcceptedPushHref(*href)) {
        VLLog("[VLPrivateSession] push href refused: not a page of the SDK server");
        return;
    }
    if (!rootViewController_) {
        VLLog("[VLPrivateSession] Vellumin is not open - displaying popup");
        // Searching back from position 0 tests the start only: "challenge_results.cuid?id=7"
        // counts as a result, while "x/challenge_results.cuid" and a missing href count as a plain
        // challenge.
        bool result = href && href->rfind("challenge_results", 0) == 0;
        presentPopupNotificationWithTitle(result ? "Incoming Challenge Result" : "Incoming Challenge",
                                          "Please open Vellumin for more information");
        return;
    }
    if (!rootViewController_->isNavControllerBase()) {
        VLLog("[VLPrivateSession] Vellumin is open but the rootcontroller is the wrong class");
        return;
    }
    if (!href || !alert) {
        // The push came from outside: a missing part is logged and the push ignored.
        VLLog("[VLPrivateSession] need a url and message in the incoming push in didReceiveRemoteNotification [%s][%s]",
              href.value_or("(null)").c_str(), alert.value_or("(null)").c_str());
        return;
    }
    VLLog("[VLPrivateSession] Vellumin is open - opening nav controller UI...");
    std::string url = href->find("://") != std::string::npos ? *href : VLServerConfig::pageBase() + *href;
    rootViewController_->displayIncomingPushNotice(*alert, url, "challengestab");
}

// Reports push as on or off to the push server. On needs both a token and success: a token with
// success false still goes to the off address, and then no token is sent.
void VLPrivateSession::postDeviceToken(const std::optional<std::string>& token, bool success) {
    startPostManager();
    if (!postManager_) VLRaise("[VLPrivateSession] no post manager in postDeviceToken");
    std::string url;
    std::optional<std::string> sent;
    if (token && success) {
        url = VLServerConfig::pushBase() + "apns_device_token.apns";
        sent = token;
        VLLog("[VLPrivateSession] posting for push with url %s", url.c_str());
    } else {
        url = VLServerConfig::pushBase() + "apns_off.apns";
        VLLog("[VLPrivateSession] posting for push turned off with %s", url.c_str());
    }
    auto& services = VLSessionServices::current();
    if (services.makeDeviceToken) postManager_->scheduleDataForPost(services.makeDeviceToken(sent, url));
}

bool VLPrivateSession::appWasStartedFromPendingUrl() const {
    return pendingIncomingUrlString_ && pendingIncomingUrlString_->size() > 1;
}

void VLPrivateSession::activateVelluminUIFromPendingUrl() {
    if (!appWasStartedFromPendingUrl()) return;
    // This refers to the member itself, which openMainUiWithPendingUrl resets during the
    // activation, so it must not be read after either activation call below.
    const std::string& pending = *pendingIncomingUrlString_;
    // The names are searched anywhere in the text, so scheme URLs and relative hrefs both match. A
    // pending URL with neither name opens nothing and stays pending.
    if (pending.find("specific_challenge.cuid") != std::string::npos) {
        VLLog("[VLPrivateSession] activateVelluminUIFromPendingUrl: Challenge");
        VLDataStore::sharedInstance().logUsageDataForUiActivatedWithType("CHALLENGES_PENDINGURL");
        activateVelluminUIOnTabId("challengestab", VLServerConfig::pageBase() + "challenges.cuid");
    } else if (pending.find("leaderboard_global.cuid") != std::string::npos) {
        VLLog("[VLPrivateSession] activateVelluminUIFromPendingUrl: Leaderboard");
        VLDataStore::sharedInstance().logUsageDataForUiActivatedWithType("LEADERBOARDS_PENDINGURL");
        activateVelluminUIOnTabId("leaderboardtab");
    }
}

void VLPrivateSession::TEST_velluminPrintSessionCookies() {
    auto cookies = Platform::CookieStore::Shared().CookiesForUrl(VLServerConfig::pageBase());
    if (cookies.empty()) VLLog("--------------> No cookies found");
    // Names and domains only: cookie values sign the user in.
    for (const auto& c : cookies)
        VLLog("---> Cookie %p properties {Name = %s; Domain = %s; Value = <redacted>}", static_cast<const void*>(&c),
              c.name().c_str(), c.domain().c_str());
}

// Empties the whole store and writes it out at once, so that file and memory agree. The news tab's
// activation date lives there too, so activateNewsTab starts its delay again.
void VLPrivateSession::TEST_deleteVelluminUserData() {
    VLDataStore::sharedInstance().set_dictionary({});
    VLDataStore::sharedInstance().writeToFile();
}

namespace {

// A dictionary's entries for the diagnostic log (texts and numbers; other kinds by name).
std::string DescribeDictionary(const VLValue::Dictionary& d) {
    std::string out = "{";
    for (const auto& [key, value] : d) {
        out += "\n    " + key + " = ";
        if (value.string())
            out += *value.string();
        else if (value.isNumber())
            out += VLPrivateSession::formatReal(*value.doubleValue());
        else
            out += "<object>";
        out += ";";
    }
    return out + "\n}";
}

}  // namespace

void VLPrivateSession::TEST_keyChain() {
    KeychainWrapper test("ostrand", "test");
    VLLog("[do_runTest] inDict->");
    VLLog("%s", DescribeDictionary(test.keychainData()).c_str());
    // The test values are written only when the item is empty, so a first run logs an empty
    // dictionary and then a filled one, and later runs log the stored entries twice.
    if (test.keychainData().empty()) {
        test.mySetObject(VLValue("value1"), "testkey1");
        test.mySetObject(VLValue(int32_t(2)), "testkey2");
    }
    VLLog("[do_runTest] outDict->");
    VLLog("%s", DescribeDictionary(test.keychainData()).c_str());
    KeychainWrapper config("ostrand", "gameconfig");
    auto text = [&](const char* key) {
        const VLValue* v = config.myObjectForKey(key);
        return v && v->string() ? *v->string() : std::string("(null)");
    };
    VLLog("Data from Keychain: %s %s %s", text("gameconfigname").c_str(), text("gameconfigtype").c_str(),
          text("gameconfigdata").c_str());
}

bool VLPrivateSession::TEST_dataSharing() {
    // One resolution over the stores this device has; every ready store must end with the resolved UUID.
    std::vector<VLDataSharing::Entry> list{std::string("VLLocalDataSharingStore"), std::string("VLKeychainDataSharingStore"),
                                           std::string("VLCookieDataSharingStore")};
    VLDataSharing sharing(list);
    auto uuid = sharing.uuid();
    // Starts false without a UUID, and the loop can only lower it, so a failed resolution cannot
    // pass even if no store is ready.
    bool ok = uuid.has_value();
    for (const auto& store : sharing.stores()) {
        if (!store->isReady() || store->className() == "VLCookieDataSharingStore") continue;  // cookies carry no UUID
        auto record = store->dataFromStore();
        bool same = record && record->uuid == uuid;
        VLLog("[VLDataSharing] self-test %s [ready %d][same uuid %d]", store->className().c_str(), 1, same ? 1 : 0);
        ok = ok && same;
    }
    VLLog("[VLDataSharing] self-test %s", ok ? "passed" : "FAILED");
    return ok;
}

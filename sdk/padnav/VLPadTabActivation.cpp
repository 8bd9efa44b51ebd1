// The pad tab controller's activations (full and basic UI), the bar's own page, bar presses and the fetch
// manager's notifications.
#include "platform/host/RunLoop.h"

#include "sdk/data/VLJson.h"

#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/login/VLLoginHandler.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/padnav/VLPadTabController.h"
#include "sdk/protocol/VLUIDescription.h"

using Json = VLJson;

namespace {
// A relative page path such as "home.cuid" has no "://" and does not count as a URL.
bool MakesUrl(const std::optional<std::string>& url) { return url && url->find("://") != std::string::npos; }
// The result points into data, so it must not be used after the document is released.
const Json* DataMember(const std::shared_ptr<VLJson>& data, const char* key) {
    if (!data || !data->is_object()) return nullptr;
    auto it = data->find(key);
    return it == data->end() ? nullptr : &*it;
}
}  // namespace

// Opens a tab from outside the bar. The URL is looked for in order: the argument, the skin of the
// bar on show, then the full UI's left and bottom skins. After that the full UI gets the page, or
// the basic UI gets the splash page.
void VLPadTabController::activateWithDefaultTabId(const std::string& tab, const std::optional<std::string>& url, bool loginRequired) {
    auto& theming = VLTheming::sharedInstance();
    std::optional<std::string> urlString = url;
    if (!urlString) urlString = tabUrlStringForTabId(tab);
    // The bar on show may be the basic one, whose skin need not hold this tab, so the full skins
    // are asked as well.
    if (!urlString) urlString = tabUrlStringForTabId(tab, theming.getSkinDescription("padnav_left", false));
    if (!urlString) urlString = tabUrlStringForTabId(tab, theming.getSkinDescription("padnav_bottom", false));
    // Leaving here, before the selection and the launch URLs are touched, keeps the current page
    // and tab when no URL is found.
    if (!MakesUrl(urlString)) return;
    VLDataStore::sharedInstance().logUsageDataForTabActivated(tab);
    selectedTabId_ = tab;
    // The URL is also remembered for later: activateGlobalNavUiAsGuest takes up the main one, so a
    // page that needs a login can open after the splash page.
    if (loginRequired) launchUrlStringMainNav_ = urlString;
    else launchUrlStringBasicNav_ = urlString;
    // This call changes state: it may clear the first-activation flag or set uiHasBeenActivated_.
    // Ask once and keep the answer.
    bool full = activationModeIsFull();
    defaultTabId_ = tab;
    auto& login = VLLoginHandler::sharedInstance();
    // A URL containing "logout" takes the basic path even when the full UI is allowed.
    if (full && urlString->find("logout") == std::string::npos) {
        if (defaultTabId_) pushView(pageForUrl(*urlString), defaultTabId_, 0);
        uiHasBeenActivated_ = true;
        setBackButtonDisabled(true, false);
        loadUiDescription();
        return;
    }
    // activationModeIsFull may just have cleared this flag. Setting it again makes the next check
    // answer basic while the network is reachable.
    login.setIsFirstUiActivationToday(true);
    clearAllPopoversAndTellClient(true);
    auto& fetcher = VLFetchManager::sharedInstance();
    // Held data is dropped and fetching stopped before the splash page is asked for, so pageForUrl
    // does not work from the old login's data. Fetching starts again later through
    // startFetchingTimerMethod.
    fetcher.clearDataWithCompleteClean(true);
    fetcher.stopFetching();
    pushView(pageForUrl(VLServerConfig::pageBase() + "splash.cuid"), std::string("splashtab"), 0);
    uiHasBeenActivated_ = false;
    login.setIsFirstUiActivationToday(true);
    setBackButtonDisabled(false, false);
    later([this] { startFetchingTimerMethod(); }, 1000000);
}

void VLPadTabController::activateGlobalNavUiAsGuest(bool guest, const std::string& tab) {
    activateGlobalNavUiAsGuest(guest, std::optional<std::string>(tab), std::nullopt);
}

void VLPadTabController::activateGlobalNavUiAsGuest(bool guest, const std::string& tab, const std::string& url) {
    activateGlobalNavUiAsGuest(guest, std::optional<std::string>(tab), std::optional<std::string>(url));
}

// Switches to the full UI. The new bar must be built first, because the default tab is checked
// against its skin. Then a start page is chosen and pushed, and last the bar's own page is loaded.
void VLPadTabController::activateGlobalNavUiAsGuest(bool, const std::optional<std::string>& tab, const std::optional<std::string>& url) {
    clearAllPopoversAndTellClient(!tab);
    useNavBarWithLeftSkin("padnav_left", "padnav_bottom");
    auto& theming = VLTheming::sharedInstance();
    const Json* skin = leftBarSkin_ ? &*leftBarSkin_ : nullptr;
    // A tab that the new skin has no item for falls back to "profiletab".
    if (defaultTabId_ && !theming.itemForId(*defaultTabId_, skin)) defaultTabId_ = std::string("profiletab");
    if (defaultTabId_ == std::optional<std::string>("splashtab")) defaultTabId_ = std::string("profiletab");
    // The caller's tab only fills a gap; a default tab that is already set wins over it.
    if (!defaultTabId_ && tab) defaultTabId_ = tab;
    std::optional<std::string> urlString;
    // A waiting launch URL wins over the argument and is used once, so the next activation does
    // not open it again. The default tab's own href comes last.
    if (launchUrlStringMainNav_) {
        urlString = launchUrlStringMainNav_;
        launchUrlStringMainNav_.reset();
    } else if (url) {
        urlString = url;
    } else {
        urlString = defaultTabUrlString();
    }
    std::shared_ptr<VLUIDescription> page = MakesUrl(urlString) ? pageForUrl(*urlString) : nullptr;
    // Only the tab argument can still bring in "splashtab" here, since a stored one was replaced
    // above. Clearing it means no page is pushed.
    if (defaultTabId_ == std::optional<std::string>("splashtab")) defaultTabId_.reset();
    if (selectedTabId_ == std::optional<std::string>("splashtab")) selectedTabId_.reset();
    if (defaultTabId_ && page) pushView(page, defaultTabId_, 0);
    uiHasBeenActivated_ = true;
    setBackButtonDisabled(true, false);
    loadUiDescription();
}

void VLPadTabController::activateBasicNavUiWithTab(bool tab) { activateBasicNavUiWithTab(tab, VLServerConfig::pageBase() + "logout"); }

// Switches to the basic UI. The flag tab is passed on when the popovers are cleared and also
// decides whether the URL is opened; when it is false only the bar changes.
void VLPadTabController::activateBasicNavUiWithTab(bool tab, const std::string& url) {
    clearAllPopoversAndTellClient(tab);
    auto& fetcher = VLFetchManager::sharedInstance();
    fetcher.clearDataWithCompleteClean(true);
    fetcher.stopFetching();
    // Must come before the new bar is built, because the bar takes its depressed button from the
    // default tab.
    defaultTabId_.reset();
    useNavBarWithLeftSkin("padnav_basic_left", "padnav_basic_bottom");
    if (tab && MakesUrl(url)) pushView(pageForUrl(url), std::string("splashtab"), 0);
    uiHasBeenActivated_ = false;
    VLLoginHandler::sharedInstance().setIsFirstUiActivationToday(true);
    setBackButtonDisabled(false, false);
    later([this] { startFetchingTimerMethod(); }, 1000000);
}

void VLPadTabController::startFetchingTimerMethod() { VLFetchManager::sharedInstance().startFetching(); }

// The first call creates the bar's page and fetches it only if its data is absent or its cache
// control is mutable. Later calls keep the page and queue it again; fetchUpdateNotification then
// refreshes the bar.
void VLPadTabController::loadUiDescription() {
    auto& fetcher = VLFetchManager::sharedInstance();
    if (!currentUIDescription_) {
        currentUIDescription_ = pageForUrl(VLServerConfig::pageBase() + "globalnav.cuid");
        bool data = currentUIDescription_->dataAvailable();
        if (!data || currentUIDescription_->isCacheControlMutable()) fetcher.queueServerDataForFetch(currentUIDescription_, 1, 0);
    } else {
        fetcher.queueServerDataForFetch(currentUIDescription_, 400, 0);
    }
}

// Receives the bar's button presses as its delegate. They come from direct touches and from
// do_bigButton, which replays a touch that landed on the bar.
void VLPadTabController::skinnedView(VLSkinnedView* view, const std::string& buttonId, const std::string& itemType,
                                     const std::optional<std::string>& themeUrl) {
    // Set before any early return, so that do_bigButton learns a button was hit even if the press
    // is then ignored.
    tabViewGotButton_ = true;
    // Set from doOpenUrlOnTab until the page is pushed; presses in between are dropped so that two
    // openings cannot overlap.
    if (backgroundThreadRunning_) return;
    if (itemType == "tab") {
        // Pressing the selected tab again does nothing while at most one page is stacked. With two
        // or more it goes on and reopens the tab from its first page.
        if (selectedTabId_ == std::optional<std::string>(buttonId) && popoverInfoStack_.size() <= 1) return;
        redrawBar(view);
        if (view) view->setDepressedButton(buttonId);
        selectedTabId_ = buttonId;
        // The user has chosen another page, so a waiting launch URL must not open at a later
        // activation.
        launchUrlStringMainNav_.reset();
        clearAllPopoversAndTellClient(false);
        _formModelHeap().clear();
        doOpenUrlOnTab(themeUrl);
        VLDataStore::sharedInstance().logUsageDataForTabActivated(buttonId);
    } else if (buttonId == "backbutton") {
        // In the basic UI, back on the first page leaves the UI altogether. Otherwise it pops one
        // page.
        if (popoverInfoStack_.size() <= 1 && !uiHasBeenActivated_) {
            if (session().deactivateVelluminUI) session().deactivateVelluminUI();
        } else {
            popViewWithAnimation(0);
        }
    } else if (buttonId == "closebutton") {
        // Put off through later so that the press has returned before the UI is taken down.
        later([] {
            if (session().deactivateVelluminUI) session().deactivateVelluminUI();
        });
    } else {
        updateMainViewShouldIntercept(false, false);
    }
}

void VLPadTabController::doOpenUrlOnTab(const std::optional<std::string>& path) {
    // The hop to a worker thread only marks the opening and hands the path back to the main loop.
    backgroundThreadRunning_ = true;
    later([this, path] { doDoOpenUrlOnTab(path); });
}

void VLPadTabController::doDoOpenUrlOnTab(const std::optional<std::string>& path) {
    if (!path) {
        VLLog("[VLPadTabController] didn't get a string on doOpenUrlOnTab");
    } else {
        // The path is an href relative to the page base, as the skin items hold them. No tab id is
        // passed, since skinnedView has already set the selection.
        pushView(pageForUrl(VLServerConfig::pageBase() + *path), std::nullopt, 0);
    }
    // Cleared for a missing path too; otherwise the bar would ignore every later press.
    backgroundThreadRunning_ = false;
}

// Sorts a fetch result by its URL. The three one-shot requests (start challenge, earn redirect,
// SMS) come first, then the bar's own page, then redirects. A branch that does not return lets the
// later checks see the same notification.
void VLPadTabController::fetchUpdateNotification(const Platform::Notification& notification) {
    std::optional<std::string> url = notification.String("url");
    if (!url) {
        VLLog("[VLPadTabController] fetchUpdateNotification with no URL");
        // Without a URL the notification is taken to be about the bar's own page.
        if (currentUIDescription_) url = currentUIDescription_->_url();
    }
    if (!url) return;
    // A missing status counts as 0, which does not refresh the bar below.
    int status = int(notification.Integer("status").value_or(0));
    std::optional<std::string> redirect = notification.String("redirecturl");
    auto& fetcher = VLFetchManager::sharedInstance();

    if (_startChallengeUrl() && *url == *_startChallengeUrl()) {
        VLLog("[VLPadTabController] got start challenge status %d with URL %s", status, url->c_str());
        auto data = fetcher.serverDataForURL(*url);
        // Forgotten as soon as it is matched, so that a repeated notification for this URL is not
        // handled twice. The other two requests do the same.
        set_startChallengeUrl(std::nullopt);
        // An answer without data is taken as confirmation. One with data goes on to the checks
        // below.
        if (!data || !data->_mainDataDictionary()) {
            VLLog("[VLPadTabController] got no received data so assuming start challenge confirmed");
            if (session().notifyStartChallengeConfirmed) session().notifyStartChallengeConfirmed();
            return;
        }
    }
    if (_earnVCRedirectUrl() && *url == *_earnVCRedirectUrl()) {
        VLLog("[VLPadTabController] got earn virtual currency status %d with URL %s", status, url->c_str());
        auto data = fetcher.serverDataForURL(*url);
        set_earnVCRedirectUrl(std::nullopt);
        // link points into the page's dictionary, so data has to stay in scope until the redirect
        // has been started.
        if (const Json* link = data ? DataMember(data->_mainDataDictionary(), "vellumin-affiliate") : nullptr; link && link->is_string())
            initiateAffiliateRedirect(link->get<std::string>());
        return;
    }
    if (_createSmsUrl() && *url == *_createSmsUrl()) {
        VLLog("[VLPadTabController] got create SMS status %d with URL %s", status, url->c_str());
        auto data = fetcher.serverDataForURL(*url);
        set_createSmsUrl(std::nullopt);
        const Json* sms = data ? DataMember(data->_mainDataDictionary(), "createsms") : nullptr;
        // Without a recipients member no message is started and the checks go on. Recipients that
        // are not strings are skipped, and a missing text becomes an empty one.
        if (sms && sms->is_object() && sms->contains("recipients")) {
            std::vector<std::string> recipients;
            if ((*sms)["recipients"].is_array())
                for (const auto& r : (*sms)["recipients"])
                    if (r.is_string()) recipients.push_back(r.get<std::string>());
            std::string text = sms->contains("sms-text") && (*sms)["sms-text"].is_string() ? (*sms)["sms-text"].get<std::string>() : "";
            initiateSendSMSMessage(text, recipients);
            return;
        }
    }
    if (currentUIDescription_ && *url == currentUIDescription_->_url() && status == 1) {
        // A held entry of another type, or none, casts to null and leaves the old page in place.
        if (auto page = std::dynamic_pointer_cast<VLUIDescription>(fetcher.serverDataForURL(*url))) {
            currentUIDescription_ = page;
            if (leftBarView_) {
                // The existing bar takes the new element in place; going through
                // useNavBarWithLeftSkin would slide in a new bar.
                leftBarView_->updateWithUIElement(page->flatUIElement().value_or(Json::object()), VLFormModel{}, true);
                redrawBar(leftBarView_.get());
            }
        }
    }
    if (redirect) {
        // The history is rewritten only for a page whose cache control asks for the redirect to be
        // used.
        auto page = std::dynamic_pointer_cast<VLUIDescription>(fetcher.serverDataForURL(*url));
        if (page && page->isCacheControlViewStackUseRedirect()) updateurlHistoryForUrl(*url, *redirect);
    }
}

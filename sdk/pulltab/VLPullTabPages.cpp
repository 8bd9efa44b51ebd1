// The pull tab's pages: opening a tab's page, pushes and pops with their slide, the fetch observer, links and
// the activation operations the router calls.
#include "platform/host/RunLoop.h"

#include "sdk/data/VLJson.h"

#include "platform/ui/Animation.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/core/VLUrl.h"
#include "sdk/network/NSStringURL.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/pulltab/VLPullTabContainer.h"

using Platform::UI::Animation;
using Platform::UI::Point;
using Json = VLJson;

namespace {

constexpr const char* PagesClassTag = "[VLPullTabViewController]";


std::shared_ptr<VLUIDescription> tabPage(const std::string& url) { return std::make_shared<VLUIDescription>(url, 10, 0, 2); }

// Null both when the fetch manager holds nothing for the URL and when what it holds is not a page
// description; callers that need a page then fall back to tabPage.
std::shared_ptr<VLUIDescription> heldPage(const std::string& url) {
    return std::dynamic_pointer_cast<VLUIDescription>(VLFetchManager::sharedInstance().serverDataForURL(url));
}

NSStringURL::Params inTabbedView() { return {{"inTabbedView", "1"}}; }

// The banner settings of a newsfeed page's group 0 (nothing for other pages).
std::optional<std::vector<VLBannerOverride>> bannerOverridesOf(const VLUIDescription& page) {
    // A missing type or element still gets an entry, so an index in this list stays equal to the
    // row number that liteBannerRowHeight compares with.
    std::vector<VLBannerElement> group0;
    for (int i = 0, n = page.itemsInGroup(0); i < n; ++i)
        group0.push_back({page.elementTypeForItem(i, 0).value_or(""), page.elementForItem(i, 0).value_or(Json())});
    return VLPullTabViewController::bannerOverridesFromElements(page._url(), group0);
}

}  // namespace

// ---- opening a tab page ----

void VLPullTabContainer::openTabPage(const std::optional<std::string>& href) {
    // Raised before the work is queued and lowered on each way out of doDoOpenUrlOnTab, so a new
    // early return there must lower it too.
    backgroundThreadRunning_ = true;
    later([this, href] { doDoOpenUrlOnTab(href); });
}

void VLPullTabContainer::doDoOpenUrlOnTab(const std::optional<std::string>& path) {
    if (!path) {
        VLLog("%s didn't get a string on doOpenUrlOnTab", PagesClassTag);
        backgroundThreadRunning_ = false;
        return;
    }
    auto built = NSStringURL::urlStringUsingDomain(VLServerConfig::pageBase(), *path,
                                                   NSStringURL::paramsOf(tab_->paramDictionary(*path)));
    if (!built) {
        backgroundThreadRunning_ = false;
        return;
    }
    std::string url = *built;
    auto page = heldPage(url);
    // A held page marked as not cacheable is dropped from the cache as well as from this call, so
    // a fresh description takes its place.
    if (page && page->isCacheControlNoCache()) {
        VLFetchManager::sharedInstance().clearUrlFromCache(url);
        page.reset();
    }
    // Done before the push, since pushView may show the tab and the starting state should be right
    // by then. A fresh description says nothing yet; for it the correction comes from
    // fetchUpdateNotification once the page has arrived.
    if (page) correctInitialState(*page);
    if (!page) page = tabPage(url);
    // The first page appears without a slide (0); with earlier history it slides in forward (2).
    pushView(page, std::nullopt, urlHistoryCount() > 0 ? 2 : 0, false);
    if (hooks_.updateVelluminLastViewedTimestamp) hooks_.updateVelluminLastViewedTimestamp();
    backgroundThreadRunning_ = false;
}

// The page can overrule the starting state. If it asks to be open while the tab would start
// closed, the start becomes the full page in two-stage mode and the banner otherwise; if it asks
// to be closed, the start becomes the tab. A page that asks for neither leaves the state alone.
void VLPullTabContainer::correctInitialState(const VLUIDescription& page) {
    if (tab_->initialState() == VLPullTabStateTab && page.isUIControlOpen())
        tab_->setInitialState(tab_->twoStageMode() ? VLPullTabStateFull : VLPullTabStateBanner);
    else if (tab_->initialState() != VLPullTabStateTab && page.isUIControlClosed())
        tab_->setInitialState(VLPullTabStateTab);
}

// ---- push and pop ----

void VLPullTabContainer::pushView(std::shared_ptr<VLUIDescription> page, const std::optional<std::string>& tabId, int animation,
                                  bool noStackPush) {
    if (!page) {
        VLLog("%s no ui description on pushView:", PagesClassTag);
        return;
    }
    std::string url = page->_url();
    // With a leaderboard id set, the plain leaderboard page is swapped for the global one of that
    // id. The comparison is on the whole URL, parameter included, so a leaderboard link with other
    // parameters is left as it is. The page is replaced along with the URL, so history and content
    // agree.
    if (leaderboardId_ && url == NSStringURL::urlStringUsingDomain(VLServerConfig::pageBase(), "leaderboard.cuid", inTabbedView())) {
        url = NSStringURL::urlStringUsingDomain(VLServerConfig::pageBase(), "leaderboard_global.cuid",
                                                {{"gameConfigID", *leaderboardId_}, {"inTabbedView", "1"}})
                  .value_or(url);
        page = tabPage(url);
    }
    setDepressedButton(tabId);
    currentUIDescription_ = page;
    if (page->_mainDataDictionary())
        if (auto overrides = bannerOverridesOf(*page)) tab_->set_bannerOverrides(std::move(*overrides));
    // Replaces the top entry instead of stacking: with history A, B, a refresh of B removes B here
    // and adds it again below, leaving two entries.
    if (noStackPush && urlHistoryCount() > 0) removeLastUrlHistoryItem();
    // Animation 0 means no slide, 4 slides back, and other values slide forward.
    const bool backward = animation == 4, forward = animation != 0 && !backward;
    // The scroll position of the page being left is kept in its history entry, where
    // popViewWithAnimation reads it back. It is saved before the new entry goes in, while the page
    // being left is still the last one.
    if (forward) {
        Point offset = getCurrentRowOffset();
        updatePreviousUrlHistoryItemWithOffset({offset.X, offset.Y});
    }
    addUrlHistoryItemWithUrl(url);
    // Counted after the new entry is in, so the first page gets no back bar and the second does.
    const bool backBar = urlHistoryCount() > 1;
    VLFormModel form = formModelForUrl(url);

    // A page still sliding in from an earlier push is given up: its view leaves the screen and its
    // controller is told before it is destroyed. The primary page stays until the new transition
    // ends.
    if (incoming_) {
        incoming_->view()->RemoveFromSuperview();
        incoming_->controller().willDealloc();
        incoming_.reset();
    }
    auto controller = std::make_unique<VLGenericTableViewController>(currentUIDescription_, form, this, std::nullopt, std::nullopt, backBar);
    incoming_ = std::make_unique<VLPullTabTablePage>(std::move(controller));
    // A drag up the banner strip opens the full page; a tap still opens the row.
    std::weak_ptr<bool> dragAlive = alive_;
    // The handler belongs to the table and could run after the container has gone, so the token is
    // checked before the tab is touched.
    incoming_->controller().tableView().setDragHandler([this, dragAlive](Point from, Point to) {
        auto a = dragAlive.lock();
        return a && *a && tab_->bannerDragged(from, to);
    });
    if (currentUIDescription_->_url().find("newsfeed.cuid") != std::string::npos) tab_->disableNewsfeedScrolling();
    // In two-stage mode a hidden tab comes out at once. Otherwise the page is asked to prefetch
    // its images, and the tab appears when prefetchUrlLoaded or noPrefetchUrlsToLoad reports back.
    if (tab_->_state() == VLPullTabStateHidden) {
        if (tab_->twoStageMode()) {
            tab_->showPullTab();
            // A deactivation put off until the first page tears the pull tab down here.
            if (!incoming_) return;
        } else
            incoming_->controller().setPrefetchImageUrls(true);
    }
    auto incomingView = incoming_->view();
    incomingView->SetFrame(tab_->geometry().contentRectFromThemeFile());
    // The starting position. Going back, the new page already stands in its shown place beneath
    // the old one; going forward, or without a slide, it starts at its hidden place.
    incomingView->SetTransform(tab_->transformForAnimation(backward));
    const bool landscape = VLPullTabGeometry::isLandscape(currentDeviceOrientation());
    VLSkinnedView* shown = landscape ? landscapeView_.get() : portraitView_.get();
    if (shown) {
        // Going back, the old page has to lie on top, because it slides away and uncovers the new
        // one.
        if (backward && primary_)
            shown->InsertSubviewBelow(incomingView, primary_->view().get());
        else
            shown->AddSubview(incomingView);
    }
    // The page view was just added and could cover the overlay images, so they are raised again.
    if (landscapeOverlay_ && landscapeView_) landscapeView_->BringSubviewToFront(landscapeOverlay_.get());
    if (portraitOverlay_ && portraitView_) portraitView_->BringSubviewToFront(portraitOverlay_.get());
    if (animation != 0) {
        std::weak_ptr<bool> alive = alive_;
        Animation::Begin("incomingview");
        Animation::SetDuration(0.4);
        // The token guards against the container going away during the slide. The swap is queued
        // rather than done inside the animation's own callback, and by then doEndAnimations checks
        // again that a page is still incoming.
        Animation::SetDelegate([this, alive](const std::string&, bool, void*) {
            auto a = alive.lock();
            if (a && *a && incoming_) later([this] { doEndAnimations(); });
        });
    }
    // The end position: going back moves the old page out to its hidden place, otherwise the new
    // page moves to its shown place. These changes sit between Begin and Commit, so they are what
    // the slide animates.
    if (backward && primary_)
        primary_->view()->SetTransform(tab_->transformForAnimation(false));
    else if (!backward)
        incomingView->SetTransform(tab_->transformForAnimation(true));
    // Without a slide the swap is queued as well, so the new page is still in incoming_ when
    // pushView returns.
    if (animation != 0)
        Animation::Commit();
    else
        later([this] { doEndAnimations(); });
}

void VLPullTabContainer::doEndAnimations() {
    // A second end for the same transition finds nothing incoming and keeps the page shown.
    if (!incoming_) return;
    // The old page is taken down before its pointer is overwritten; the move then leaves incoming_
    // empty, which marks the transition as finished.
    if (primary_) removePrimaryView();
    primary_ = std::move(incoming_);
    primary_->controller().flashScrollIndicators();
}

// Goes back by pushing the earlier page again. With history A, B it removes B, reads A, removes A
// too, and pushView then adds A back, leaving one entry.
void VLPullTabContainer::popViewWithAnimation(int animation) {
    const size_t n = urlHistoryCount();
    // With fewer than two entries there is no page to return to. The test also guarantees that an
    // entry is left to read after the first removal.
    if (n < 2) return;
    removeLastUrlHistoryItem();
    if (urlHistoryCount() == 1) setBackButtonDisabled(true, true);
    // Copied, since the entry itself is removed below while its URL and row offset are still
    // needed.
    VLViewUrlHistory entry = *lastUrlHistoryItem();
    auto page = heldPage(entry._url());
    if (!page) page = tabPage(entry._url());
    removeLastUrlHistoryItem();
    pushView(page, std::nullopt, animation, false);
    const VLPointF offset = entry._rowOffset();
    // After the push the page is normally still incoming; the primary page is the fallback if
    // there is no incoming one.
    VLPullTabTablePage* target = incoming_ ? incoming_.get() : primary_.get();
    if (target) target->controller().tableView().SetContentOffset({offset.x, offset.y});
    // The count was taken before the removals, so 2 means the pop has come back to the first page.
    // Outside two-stage mode the tab then changes its state as well.
    if (!tab_->twoStageMode() && n == 2) tab_->changeState();
}

Point VLPullTabContainer::getCurrentRowOffset() const {
    return primary_ ? primary_->controller().tableView().ContentOffset() : Point{0, 0};
}

void VLPullTabContainer::setBackButtonDisabled(bool disabled, bool lazy) {
    const bool isDisabled = portraitView_ && portraitView_->disabledItem() == std::optional<std::string>("backbutton");
    // A lazy call stops when the button is already as wanted, judged by the portrait view; a call
    // that is not lazy writes the setting and redraws both views regardless.
    if (disabled ? (isDisabled && lazy) : (!isDisabled && lazy)) return;
    for (VLSkinnedView* v : {portraitView_.get(), landscapeView_.get()})
        if (v) {
            v->setDisabledItem(disabled ? "backbutton" : "");
            v->SetNeedsDisplay();
        }
}

// A tablet goes back without a slide, which does nothing on its first page. Elsewhere a failed
// first page contracts the tab, and a later one slides back to the page before it.
void VLPullTabContainer::genericTableViewControllerFailedToLoadPage(VLGenericTableViewController*) {
    if (isRunningOniPad())
        popViewWithAnimation(0);
    else if (urlHistoryCount() < 2)
        tab_->changeStateFrom(tab_->_state(), VLPullTabStateTab, 0.1f, "pull_contract");
    else
        popViewWithAnimation(4);
}

void VLPullTabContainer::loadUiDescription() {
    if (currentUIDescription_) VLFetchManager::sharedInstance().queueServerDataForFetch(currentUIDescription_, 400, 0);
}

void VLPullTabContainer::loadUiDescriptionAfterArrivalOf(const std::string& url) {
    // The pull tab's own page is the one shown: the page that just arrived is not fetched again for it.
    if (currentUIDescription_ && currentUIDescription_->_url() == url) {
        VLLog("%s not reloading %s: it has just arrived", PagesClassTag, url.c_str());
        return;
    }
    loadUiDescription();
}

// Unlike pushView, this keeps the present banner settings when the page brings an empty list.
void VLPullTabContainer::takeBannerOverridesFromPage(const VLUIDescription& page) {
    if (auto overrides = bannerOverridesOf(page); overrides && !overrides->empty()) tab_->set_bannerOverrides(std::move(*overrides));
}

// A height of 0 counts as not given, so the search goes on and may end with no value.
std::optional<float> VLPullTabContainer::liteBannerRowHeight(const VLUIDescription& page, int row) {
    if (auto overrides = bannerOverridesOf(page))
        for (const VLBannerOverride& o : *overrides)
            if (o.elementIndex == row && o.height != 0) return o.height;
    return std::nullopt;
}

// During a transition this is still the page being left, since the incoming one becomes primary at
// the end.
std::shared_ptr<VLUIDescription> VLPullTabContainer::currentDisplayedUiDescription() {
    return primary_ ? primary_->controller()._currentUIDescription() : nullptr;
}

void VLPullTabContainer::clearTopTableSelection() {
    if (primary_) primary_->controller().clearSelection();
}

// Either prefetch report, images loaded or none to load, brings out a tab that pushView left
// hidden. The work is queued, so the tab does not move inside the reporting call.
void VLPullTabContainer::prefetchUrlLoaded() {
    later([this] { tab_->showPullTab(); });
}

void VLPullTabContainer::noPrefetchUrlsToLoad() {
    later([this] { tab_->showPullTab(); });
}

// ---- fetch results ----

void VLPullTabContainer::redrawPullTabViews(const std::optional<Json>& element) {
    for (VLSkinnedView* v : {portraitView_.get(), landscapeView_.get()})
        if (v) {
            v->updateWithUIElement(element.value_or(Json()), nullptr, true);
            v->SetNeedsDisplay();
        }
}

void VLPullTabContainer::fetchUpdateNotification(const Platform::Notification& notification) {
    auto url = notification.String("url");
    if (!url) {
        VLLog("%s fetchUpdateNotification with no URL", PagesClassTag);
        return;
    }
    // A notice without a status reads as 0 and is handled like one that carries it.
    const int status = int(notification.Integer("status").value_or(0));
    auto& fetch = VLFetchManager::sharedInstance();
    // The one-off requests are tested before the shown page. Their stored URL is cleared before
    // the answer is used, so a repeated notice is not taken for a second answer, and the data is
    // fetched first.
    if (_earnVCRedirectUrl() && *url == *_earnVCRedirectUrl()) {
        VLLog("%s got earn virtual currency status %d with URL %s", PagesClassTag, status, url->c_str());
        auto data = fetch.serverDataForURL(*url);
        set_earnVCRedirectUrl(std::nullopt);
        if (const Json* d = VLJsonRead::mainObject(data))
            if (auto it = d->find("vellumin-affiliate"); it != d->end() && it->is_string()) initiateAffiliateRedirect(it->get<std::string>());
        return;
    }
    if (_createSmsUrl() && *url == *_createSmsUrl()) {
        VLLog("%s got create multiple sms status %d with URL %s", PagesClassTag, status, url->c_str());
        auto data = fetch.serverDataForURL(*url);
        set_createSmsUrl(std::nullopt);
        // An answer without a usable recipients entry does not return here; it goes on to the
        // checks below. Recipients that are not strings are skipped, and a missing text becomes an
        // empty one.
        if (const Json* d = VLJsonRead::mainObject(data)) {
            auto sms = d->find("createsms");
            if (sms != d->end() && sms->is_object() && sms->contains("recipients")) {
                std::vector<std::string> recipients;
                const Json& list = (*sms)["recipients"];
                if (list.is_array())
                    for (const Json& r : list)
                        if (r.is_string()) recipients.push_back(r.get<std::string>());
                std::string text = sms->contains("sms-text") && (*sms)["sms-text"].is_string() ? (*sms)["sms-text"].get<std::string>() : "";
                initiateSendSMSMessage(text, recipients);
                return;
            }
        }
    }
    if (_startChallengeUrl() && *url == *_startChallengeUrl()) {
        VLLog("%s got start challenge status %d with URL %s", PagesClassTag, status, url->c_str());
        auto data = fetch.serverDataForURL(*url);
        set_startChallengeUrl(std::nullopt);
        // An answer without a main object counts as confirmation and ends here; one with an object
        // goes on to the shown-page check.
        if (!VLJsonRead::mainObject(data)) {
            VLLog("%s got no received data so assuming start challenge confirmed", PagesClassTag);
            VLViewServices::current().notifyStartChallengeConfirmed();
            return;
        }
    }
    // From here on, notices for other pages, such as prefetched ones, are ignored.
    if (!currentUIDescription_ || *url != currentUIDescription_->_url()) return;
    // Two-stage mode opens the full page for these statuses. Otherwise the pull tab is torn down,
    // queued so that this does not happen within the notification that is still being delivered.
    if (status == 0 || status == 3) {
        if (tab_->twoStageMode())
            tab_->changeStateFrom(tab_->_state(), VLPullTabStateFull, 0.4f, "pull_expand_2");
        else
            later([this] { tab_->doDeactivationForCleanup(); });
    } else if (status == 1) {
        // The arrived page replaces the description used for the push, which may have had no data.
        // Banner settings, the pull-tab views and the starting state are then brought in line with
        // it.
        if (auto page = heldPage(*url)) {
            currentUIDescription_ = page;
            takeBannerOverridesFromPage(*page);
            redrawPullTabViews(page->flatUIElement());
            correctInitialState(*page);
        }
    }
}

// ---- links ----

void VLPullTabContainer::pullTabLinkSelected(const VLTableLink& link) {
    if (!isIntendedRecipientOfNotification(link)) return;
    VLTableLink copy = link;
    const std::string url = copy.url.value_or("");
    // Affiliate and store links lead away from the page, so they do not expand the tab; other
    // links open it fully first.
    if (!url.starts_with("vellumin-affiliate://") && !url.starts_with("itms://") && tab_->_state() != VLPullTabStateFull)
        tab_->changeStateFrom(tab_->_state(), VLPullTabStateFull, 0.4f, "pull_expand_2");
    size_t first = url.find("https:");
    if (first != std::string::npos && url.find("https:", first + 1) == std::string::npos)
        copy.url = NSStringURL::urlStringUsingBaseUrl(url, inTabbedView()).value_or(url);
    listItemSelectedNotification(copy);
}

// ---- social account hooks ----

std::string VLPullTabContainer::primaryUrl() const {
    const auto* page = primary_ ? primary_->controller()._currentUIDescription().get() : nullptr;
    return page ? page->_url() : std::string();
}

// The cached copy is cleared before the push so that old content is not shown again, and the page
// replaces its own history entry instead of adding one. Without a primary page nothing happens,
// which also covers the empty string primaryUrl gives then.
void VLPullTabContainer::refreshForSocialInput(const std::string& url, const char* network, int viewType) {
    if (!primary_) return;
    VLLog("%s refreshing page due to %s input URL %s", PagesClassTag, network, url.c_str());
    auto page = std::make_shared<VLUIDescription>(url, 10, 0, viewType);
    VLFetchManager::sharedInstance().clearUrlFromCache(url);
    pushView(page, std::nullopt, 0, true);
}

// Queues the fetch itself and, unlike the refresh, works without a primary page. The login page
// takes the current page's history entry, so going back does not return to the page it replaced.
void VLPullTabContainer::socialLogin(const std::string& url, int viewType) {
    auto page = std::make_shared<VLUIDescription>(url, 10, 0, viewType);
    VLFetchManager::sharedInstance().queueServerDataForFetch(page, 10, 0);
    pushView(page, std::nullopt, 0, true);
}

void VLPullTabContainer::twitterSessionRequiredPageRefresh() { twitterSessionRequiredPageRefreshWithUrl(primaryUrl()); }
void VLPullTabContainer::twitterSessionRequiredPageRefreshWithUrl(const std::string& url) { refreshForSocialInput(url, "Twitter", 2); }
void VLPullTabContainer::twitterUserLogin(const std::string& url) { socialLogin(url, 2); }
void VLPullTabContainer::facebookSessionRequiredPageRefresh() { facebookSessionRequiredPageRefreshWithUrl(primaryUrl()); }
void VLPullTabContainer::facebookSessionRequiredPageRefreshWithUrl(const std::string& url) { refreshForSocialInput(url, "Facebook", 1); }
void VLPullTabContainer::facebookUserLogin(const std::string& url) { socialLogin(url, 1); }

void VLPullTabContainer::prefetchUrls() {
    if (!portraitSkin_) return;
    VLLog("Prefetching skin urls");
    const Json* items = VLJsonRead::member(&*portraitSkin_, "items");
    if (!items || !items->is_array()) {
        VLLog("%s no items in skin", PagesClassTag);
        return;
    }
    // Items without a string href, which link to no page, are passed over.
    for (const Json& item : *items)
        if (const std::string* href = VLJsonRead::string(&item, "href")) {
            const std::string url = VLServerConfig::pageBase() + *href;
            VLLog("%s:%d concatUrlString %s", __func__, __LINE__, url.c_str());
            VLFetchManager::sharedInstance().prefetchURL(url);
        }
}

// ---- activation ----

void VLPullTabContainer::userSignedInChange() {
    // Reloads the selected tab, or the first one in the skin when none is selected.
    const auto& selected = tab_->_selectedTabId();
    auto item = selected ? findTabUrlForId(*selected) : findFirstTabUrlAndId();
    if (!item || !(*item)["href"].is_string() || !(*item)["id"].is_string()) return;
    std::string url = VLServerConfig::pageBase() + (*item)["href"].get<std::string>();
    std::string id = (*item)["id"].get<std::string>();
    // With the history emptied, the reloaded tab becomes the first page again and has no back bar.
    // Clearing the cached copy keeps a page from before the sign-in change from being reused.
    emptyUrlHistory();
    VLFetchManager::sharedInstance().clearUrlFromCache(url);
    later([this, id, url] { activateGlobalNavUiAsGuest(false, id, url); });
}

void VLPullTabContainer::activateWithDefaultTabId(const std::string&, const std::optional<std::string>&, bool) {
    VLLog("%s activateWithDefaultTabId not implemented", PagesClassTag);
}

std::optional<std::string> VLPullTabContainer::tabUrlStringForTabId(const std::string&) {
    VLLog("Shouldn't get here");
    return std::nullopt;
}

// The held copy is looked up under the URL with the tabbed-view parameter, but a fresh page is
// made with the URL as given. The guest flag has no effect here.
void VLPullTabContainer::activateGlobalNavUiAsGuest(bool, const std::string& tabId, const std::string& url) {
    auto page = heldPage(NSStringURL::urlStringUsingBaseUrl(url, inTabbedView()).value_or(url));
    if (!page) page = tabPage(url);
    pushView(page, tabId, 0, false);
}

// The tab id passed in is not used: the first tab of the skin is opened, with history and cached
// copy cleared first.
void VLPullTabContainer::activateGlobalNavUiAsGuest(bool guest, const std::string&) {
    auto item = findFirstTabUrlAndId();
    if (!item || !(*item)["href"].is_string() || !(*item)["id"].is_string()) return;
    std::string url = VLServerConfig::pageBase() + (*item)["href"].get<std::string>();
    emptyUrlHistory();
    VLFetchManager::sharedInstance().clearUrlFromCache(url);
    activateGlobalNavUiAsGuest(guest, (*item)["id"].get<std::string>(), url);
}

void VLPullTabContainer::activateBasicNavUiWithTab(bool tab) { activateBasicNavUiWithTab(tab, VLServerConfig::pageBase() + "logout"); }

// Shows the given URL while the first tab is drawn as pressed; the tab supplies just its id, not
// its page. Without such a tab nothing is cleared or shown.
void VLPullTabContainer::activateBasicNavUiWithTab(bool, const std::string& url) {
    auto item = findFirstTabUrlAndId();
    if (!item || !(*item)["id"].is_string()) return;
    clearForBasicActivation(url);
    activateGlobalNavUiAsGuest(false, (*item)["id"].get<std::string>(), url);
}

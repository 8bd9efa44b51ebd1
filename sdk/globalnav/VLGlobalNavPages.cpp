// The global navigation's page flow: the full and basic UI, presses on the bars, and the page stack.
#include "platform/host/HostClock.h"

#include "sdk/data/VLJson.h"

#include "platform/ui/Animation.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/globalnav/VLGlobalNavController.h"
#include "sdk/globalnav/VLGlobalNavServices.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/themes/VLTheming.h"
#include "sdk/views/VLViewServices.h"

using Platform::UI::Animation;
using Platform::UI::Rect;

// ---- activation ----

void VLGlobalNavController::activateGlobalNavUiAsGuest(bool guest, const std::string& tab) { activateGlobalNavUiAsGuest(guest, tab, ""); }

// Both the guest flag and the tab are ignored; only the address u has a say in which page opens.
// The steps run in order: old page and newest history entry away, bars and background set, start
// page pushed, then the back button and the UI description.
void VLGlobalNavController::activateGlobalNavUiAsGuest(bool, const std::string&, const std::string& u) {
    view();
    setPrimaryViewControllerNil();
    removeLastUrlHistoryItem();
    useNavBarWithPortraitSkin("globalnav_portrait", "globalnav_landscape");
    if (statusBarTheme_) {
        useStatusBarWithPortraitSkin("globalstatusbar_portrait", {0, 320, 320, 115}, "globalstatusbar_landscape");
        // The basic UI's banners are set up only with the status bar theme, so they are taken down
        // only here. Resetting the pointers as well lets a later basic activation start from empty
        // ones.
        for (auto* banner : {&portraitBasicNavBannerView_, &landscapeBasicNavBannerView_})
            if (*banner) {
                (*banner)->RemoveFromSuperview();
                banner->reset();
            }
    }
    showBackgroundImage(true);
    // A default tab that the current skin does not offer is replaced before it is passed to
    // pushView as the tab to press.
    if (defaultTabId_ && !VLTheming::sharedInstance().itemForId(*defaultTabId_, navBarPortraitSkin_ ? &*navBarPortraitSkin_ : nullptr))
        defaultTabId_ = "profiletab";
    std::optional<std::string> url;
    // The launch address wins over u, and u over the default tab's page. The exchange empties the
    // launch address, so it opens one activation and not the next.
    if (launchUrlStringMainNav_)
        url = std::exchange(launchUrlStringMainNav_, std::nullopt);
    else if (!u.empty())
        url = u;
    else
        url = defaultTabUrlString();
    // Without a default tab no page is pushed at all, even if an address was found. A null page
    // only makes pushView log and return.
    if (defaultTabId_) pushView(url ? pageForUrl(*url) : nullptr, defaultTabId_, 0);
    uiHasBeenActivated_ = true;
    // On a first activation the push above ran with uiHasBeenActivated_ still false and therefore
    // enabled the back button; the start page has nothing behind it, so it is disabled here.
    setBackButtonDisabled(true, false);
    loadUiDescription();
}

void VLGlobalNavController::activateBasicNavUiWithTab(bool tab) { activateBasicNavUiWithTab(tab, VLServerConfig::pageBase() + "logout"); }

void VLGlobalNavController::activateBasicNavUiWithTab(bool, const std::string& u) {
    view();
    setPrimaryViewControllerNil();
    removeLastUrlHistoryItem();
    auto& fetch = VLFetchManager::sharedInstance();
    // Fetched data is cleared and fetching stopped before the page is pushed; the timer at the end
    // starts fetching again.
    fetch.clearDataWithCompleteClean(true);
    fetch.stopFetching();
    if (statusBarTheme_) {
        useStatusBarWithPortraitSkin("basicstatusbar_portrait", {0, 320, 320, 160}, "basicstatusbar_landscape");
        useLandscapeBasicNavBannerWithPortraitSkin("basicnav_portrait", "basicnav_landscape");
        for (auto* bar : {portraitNavBarView_.get(), landscapeNavBarView_.get()})
            if (bar) bar->SetHidden(true);
    } else {
        useNavBarWithPortraitSkin("basicnav_portrait", "basicnav_landscape");
    }
    showBackgroundImage(false);
    pushView(pageForUrl(u), defaultTabId_, 0);
    // With this flag false and a single history entry, skinnedView lets the back button close the
    // UI. That is why the button is left enabled below.
    uiHasBeenActivated_ = false;
    VLGlobalNavServices::current().setIsFirstUiActivationToday(true);
    setBackButtonDisabled(false, false);
    // TicksPerSecond / 10 is a tenth of a second, so fetching resumes on a later turn, after the
    // page has been set up.
    later([this] { startFetchingTimerMethod(); }, Platform::HostClock::TicksPerSecond / 10);
}

void VLGlobalNavController::activateWithDefaultTabId(const std::string&, const std::optional<std::string>&, bool) {
    VLLog("[VLGlobalNavController] activateWithDefaultTabId not implemented");
}

void VLGlobalNavController::startFetchingTimerMethod() { VLFetchManager::sharedInstance().startFetching(); }

// The first call creates the description and fetches it, unless its data is at hand and its cache
// control is not mutable. Later calls queue the same object again whatever its state.
void VLGlobalNavController::loadUiDescription() {
    auto& fetch = VLFetchManager::sharedInstance();
    if (currentUIDescription_) {
        fetch.queueServerDataForFetch(currentUIDescription_, 400, 0);
        return;
    }
    currentUIDescription_ = pageForUrl(VLServerConfig::pageBase() + "globalnav.cuid");
    if (currentUIDescription_->dataAvailable() && !currentUIDescription_->isCacheControlMutable()) return;
    fetch.queueServerDataForFetch(currentUIDescription_, 1, 0);
}

// ---- bar presses and tabs ----

void VLGlobalNavController::skinnedView(VLSkinnedView* bar, const std::string& buttonId, const std::string& itemType,
                                        const std::optional<std::string>& themeUrl) {
    // doOpenUrlOnTab sets this flag and doDoOpenUrlOnTab clears it. In between every press is
    // dropped, back and close included.
    if (backgroundThreadRunning_) return;
    auto& session = VLGlobalNavServices::current();
    if (itemType != "tab") {
        if (buttonId == "backbutton") {
            // In the full UI with one page left the pop returns at once, so back does nothing
            // there; only the basic UI's single page closes the UI.
            if (urlHistoryCount() > 1 || uiHasBeenActivated_)
                popViewWithAnimation(VLViewServices::current().isRunningOniPad() ? 0 : 4);
            else
                session.deactivateVelluminUI();
        } else if (buttonId == "closebutton") {
            session.deactivateVelluminUI();
        }
        return;
    }
    // Pressing the selected tab again does nothing on its first page. With two or more history
    // entries it goes on and returns to that first page.
    if (selectedTabId_ == buttonId && urlHistoryCount() < 2) return;
    if (bar) bar->SetNeedsDisplay();
    setDepressedTab(buttonId);
    selectedTabId_ = buttonId;
    // With the history empty, the tab's page becomes its only entry and pushView disables the back
    // button in the full UI.
    emptyUrlHistory();
    _formModelHeap().clear();
    doOpenUrlOnTab(themeUrl);
    session.logUsageDataForTabActivated(buttonId);
}

void VLGlobalNavController::setDepressedTab(const std::string& tab) {
    // Both orientations' bars are updated, so the same tab is shown pressed after a rotation.
    for (auto* bar : {portraitNavBarView_.get(), landscapeNavBarView_.get()})
        if (bar) {
            bar->setDepressedButton(tab);
            bar->SetNeedsDisplay();
        }
}

void VLGlobalNavController::doOpenUrlOnTab(const std::optional<std::string>& path) {
    // Further presses wait until the page is pushed on a later turn of the run loop.
    backgroundThreadRunning_ = true;
    // The path is captured by copy, because the caller's string may be gone by the time this runs.
    later([this, path] { doDoOpenUrlOnTab(path); });
}

void VLGlobalNavController::doDoOpenUrlOnTab(const std::optional<std::string>& path) {
    if (!path) {
        VLLog("[VLGlobalNavController] didn't get a string on doOpenUrlOnTab");
        // The press emptied the history: the page that stays (or is coming in) becomes its one entry again.
        VLGenericTableViewController* shown = incomingViewController_ ? incomingViewController_.get() : primaryViewController_.get();
        if (shown && shown->_currentUIDescription() && urlHistoryCount() == 0) addUrlHistoryItemWithUrl(shown->_currentUIDescription()->_url());
        backgroundThreadRunning_ = false;
        return;
    }
    auto page = pageForUrl(VLServerConfig::pageBase() + *path);
    // With the status bar theme the page comes in from the right (1). Otherwise it moves in
    // portrait from y 320 to 0 (2), in landscape from x -160 to 160 (3).
    int animation = statusBarTheme_ ? 1 : landscape() ? 3 : 2;
    pushView(page, std::nullopt, animation);
    backgroundThreadRunning_ = false;
}

// ---- the page stack ----

Rect VLGlobalNavController::rectForBeforeAnimation(int animation) {
    bool l = landscape();
    // Resting x of the 320 wide page: 0 in portrait; in landscape 160, so that it ends at 480, or
    // 115 with the status bar theme.
    float rest = l ? (statusBarTheme_ ? 115.0f : 160.0f) : 0.0f;
    switch (animation) {
        case 0:
        // For 0 and 4 the new page starts where it will rest. With 0 nothing moves; with 4 the old
        // page moves away instead.
        case 4: return {rest, 0, 320, 320};
        case 2: return {l ? 160.0f : 0.0f, 320, 320, 320};
        case 3: return {l ? -160.0f : -320.0f, 0, 320, 320};
        default: return {l ? 480.0f : 320.0f, 0, 320, 320};
    }
}

// For 4 this is where the leaving page goes, off to the right; for the other values it is where
// the incoming page comes to rest.
Rect VLGlobalNavController::rectForAfterAnimation(int animation) {
    bool l = landscape();
    if (animation == 4) return {l ? 480.0f : 320.0f, 0, 320, 320};
    return {l ? (statusBarTheme_ ? 115.0f : 160.0f) : 0.0f, 0, 320, 320};
}

VLPointF VLGlobalNavController::getCurrentRowOffset() {
    if (!primaryViewController_) return {};
    Platform::UI::Point p = primaryViewController_->tableView().ContentOffset();
    return {p.X, p.Y};
}

// Takes the page d, a tab t to show as pressed (or none), the animation c, and n to replace the
// newest history entry instead of adding behind it. The page is built as incomingViewController_
// and becomes the primary one at once for c 0, otherwise when the animation stops.
void VLGlobalNavController::pushView(std::shared_ptr<VLUIDescription> d, const std::optional<std::string>& t, int c, bool n) {
    if (!d) {
        VLLog("[VLGlobalNavController] no ui description on pushView:");
        return;
    }
    view();
    isFirstPageOfSession_ = false;
    Animation::SetAnimationsEnabled(false);
    Animation::SetAnimationsEnabled(true);

    if (t && !(statusBarTheme_ && !uiHasBeenActivated_)) {
        auto& theming = VLTheming::sharedInstance();
        const Json* skin = navBarPortraitSkin_ ? &*navBarPortraitSkin_ : nullptr;
        // A tab the skin lacks falls back to "profiletab", or to "splashtab" if the skin has that
        // one but no "profiletab".
        std::string tab = "profiletab";
        if (theming.itemForId(*t, skin))
            tab = *t;
        else if (!theming.itemForId(std::string("profiletab"), skin) && theming.itemForId(std::string("splashtab"), skin))
            tab = "splashtab";
        setDepressedTab(tab);
    }
    if (n && urlHistoryCount() > 0) removeLastUrlHistoryItem();
    // The scroll position must be stored before the new entry is added, while the page being left
    // is still the newest. Pops come with 0 or 4 and have already removed that page's entry, so
    // saving then would overwrite another page's offset.
    if (c != 0 && c != 4) updatePreviousUrlHistoryItemWithOffset(getCurrentRowOffset());
    addUrlHistoryItemWithUrl(d->_url());
    if (uiHasBeenActivated_ && urlHistoryCount() == 1)
        setBackButtonDisabled(true, true);
    else
        setBackButtonDisabled(false, false);
    VLFormModel form = formModelForUrl(d->_url());

    // A page still on its way in gives way to the new one. The posted lambda keeps its controller
    // alive until a later turn of the run loop, so it is not destroyed in the middle of this call.
    if (incomingViewController_) {
        auto gone = std::move(incomingViewController_);
        gone->willDealloc();
        gone->view()->RemoveFromSuperview();
        Platform::RunLoop::Main().PerformAfter(0, [gone] {});
    }
    incomingViewController_ = std::make_shared<VLGenericTableViewController>(d, form, this, std::nullopt, std::nullopt, false);
    auto& incoming = *incomingViewController_->view();
    incoming.SetBounds({0, 0, 320, 320});
    incoming.SetFrame(rectForBeforeAnimation(c));
    incomingViewController_->setPrefetchImageUrls(true);

    Platform::UI::View& parent = pageParent();
    Platform::UI::View* current = primaryViewController_ ? primaryViewController_->view().get() : nullptr;
    // For 4 the new page goes underneath, to be uncovered as the old one moves off. That needs
    // both in the same parent; otherwise the page is simply added on top.
    if (c == 4 && current && current->Superview() == &parent)
        parent.InsertSubviewBelow(incomingViewController_->view(), current);
    else
        parent.AddSubview(incomingViewController_->view());
    if (statusBarTheme_ && c == 4) incoming.SetAlpha(0);
    // The page just added may cover the bars, so those sharing its parent are raised again.
    for (auto* bar : {portraitNavBarView_.get(), landscapeNavBarView_.get(), portraitStatusBarView_.get(), landscapeStatusBarView_.get()})
        if (bar && bar->Superview() == &parent) parent.BringSubviewToFront(bar);

    if (c != 0) {
        // The delegate can fire after this controller is gone; it checks alive_ before it touches
        // this.
        std::weak_ptr<bool> alive = alive_;
        Animation::Begin("incomingview");
        Animation::SetDelegate([this, alive](const std::string& id, bool finished, void*) {
            if (auto a = alive.lock(); a && *a) animationDidStop(id, finished);
        });
    }
    // Between Begin and Commit these changes are animated; for c 0 they take effect directly. In
    // portrait without the theme, c 4 moves the old page from x 0 to 320.
    if (statusBarTheme_) {
        if (c == 4) {
            incoming.SetAlpha(1);
            if (current) current->SetFrame(rectForAfterAnimation(4));
        } else {
            if (current) current->SetAlpha(0);
            incoming.SetFrame(rectForAfterAnimation(c));
        }
    } else if (c == 4) {
        if (current) current->SetFrame(rectForAfterAnimation(4));
    } else {
        incoming.SetFrame(rectForAfterAnimation(c));
    }
    if (c != 0) {
        Animation::Commit();
        return;
    }
    // Without an animation no stop callback comes, so the pages are swapped here.
    exchangePages();
}

// The old page is taken down first. The move leaves incomingViewController_ null, which makes a
// late animationDidStop return without swapping again.
void VLGlobalNavController::exchangePages() {
    setPrimaryViewControllerNil();
    primaryViewController_ = std::move(incomingViewController_);
}

void VLGlobalNavController::animationDidStop(const std::string& animationId, bool) {
    if (animationId != "incomingview") return;
    // The page that came in becomes the page shown (also when there was none before it).
    if (!incomingViewController_) return;
    exchangePages();
    primaryViewController_->flashScrollIndicators();
}

// Goes back by pushing the previous page anew. With history A, B it removes B, reads and removes
// A, and pushView adds A again, leaving just A. Fewer than two entries means there is nothing to
// go back to.
void VLGlobalNavController::popViewWithAnimation(int c) {
    if (urlHistoryCount() < 2) return;
    removeLastUrlHistoryItem();
    if (uiHasBeenActivated_ && urlHistoryCount() == 1) setBackButtonDisabled(true, true);
    // A copy, because the entry is removed from the history before its offset is used.
    VLViewUrlHistory entry = *lastUrlHistoryItem();
    auto page = pageForUrl(entry._url());
    removeLastUrlHistoryItem();
    pushView(page, std::nullopt, c);
    // After an animated push the page is still the incoming one; after c 0 it is already the
    // primary one.
    VLGenericTableViewController* shown = incomingViewController_ ? incomingViewController_.get() : primaryViewController_.get();
    if (shown) shown->tableView().SetContentOffset({entry._rowOffset().x, entry._rowOffset().y});
}

// The member is emptied before the view is removed, so calls made meanwhile find no primary page.
// The controller itself is released on a later turn, as in pushView.
void VLGlobalNavController::setPrimaryViewControllerNil() {
    if (!primaryViewController_) return;
    auto gone = std::move(primaryViewController_);
    gone->view()->RemoveFromSuperview();
    gone->willDealloc();
    Platform::RunLoop::Main().PerformAfter(0, [gone] {});
}

void VLGlobalNavController::genericTableViewControllerFailedToLoadPage(VLGenericTableViewController*) {
    if (isFirstPageOfSession_) return VLGlobalNavServices::current().deactivateVelluminUI();
    // With fewer than two history entries this returns at once and the current page stays.
    popViewWithAnimation(VLViewServices::current().isRunningOniPad() ? 0 : 4);
}

std::shared_ptr<VLUIDescription> VLGlobalNavController::currentDisplayedUiDescription() {
    return primaryViewController_ ? primaryViewController_->_currentUIDescription() : nullptr;
}

void VLGlobalNavController::clearTopTableSelection() {
    if (primaryViewController_) primaryViewController_->clearSelection();
}

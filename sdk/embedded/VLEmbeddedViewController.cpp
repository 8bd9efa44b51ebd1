/*
 * Runs the embedded page UI: it keeps a URL history, shows one page at a time in a portrait or a
 * landscape area, and reacts to tabs, links, fetch results and pickers. Navigation ends in
 * pushView, which records the URL and lays an incoming page on the visible area; doEndAnimations
 * makes it the primary page on a later turn of the run loop. Pages and view controllers that may
 * still be inside a call are released a turn late, and delayed work checks alive_ first. After
 * cleanUp the areas are gone and pushView refuses further pages.
 */
#include "sdk/embedded/VLEmbeddedViewController.h"

#include "sdk/data/VLJson.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "platform/host/Application.h"
#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "platform/userdata/ImagePicker.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/core/VLUrl.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/navigation/VLAddressBookUtils.h"
#include "sdk/network/NSStringURL.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/session/VLPrivateSession.h"
#include "sdk/views/VLToolkitWindow.h"
#include "sdk/views/VLViewServices.h"

using Platform::UI::Rect;
using Json = VLJson;

namespace {

constexpr const char* TabbedView = "inTabbedView";

// Precondition failures are reported and the operation stops (nothing ends the program).
void report(const std::string& text) { VLLog("[VLEmbeddedViewController] %s", text.c_str()); }

using VLJsonRead::mainObject;
using VLJsonRead::member;

// Copies the string out, so the result does not depend on how long the JSON object lives.
std::optional<std::string> stringMember(const Json* object, const char* key) {
    const std::string* v = VLJsonRead::string(object, key);
    return v ? std::optional(*v) : std::nullopt;
}

// Falls back to the URL as given when no URL with the extra parameter can be built.
std::string withTabbedView(const std::string& url) {
    return NSStringURL::urlStringUsingBaseUrl(url, {{TabbedView, "1"}}).value_or(url);
}

}  // namespace

// ---- creation and teardown ----

VLEmbeddedViewController::VLEmbeddedViewController(VLEmbeddedViewControllerDelegate* delegate, Rect launchFrame,
                                                   const std::shared_ptr<Platform::UI::View>& parentView,
                                                   std::optional<std::string> launchUrl)
    : delegate_(delegate), parentView_(parentView), launchUrlString_(std::move(launchUrl)), launchFrame_(launchFrame) {
    // Both observers capture this directly, so they must be removed before the controller goes;
    // cleanUp does that by observer. Without a parent view nothing is built, and pushView reports
    // that there is no view.
    auto& center = Platform::NotificationCenter::Default();
    const void* session = VLPrivateSession::sharedInstance();
    center.AddObserver(this, "VLOrientationWillChangeNotification", session, [this](const Platform::Notification&) { willRotate(); });
    center.AddObserver(this, "VLOrientationDidChangeNotification", session, [this](const Platform::Notification&) { didRotate(); });
    if (parentView) buildView();
}

// alive_ turns false first, so work still queued on the run loop and late picker or animation
// callbacks do nothing. cleanUp may put more objects into letGone_, whose queued release will no
// longer run; the last line therefore frees them here.
VLEmbeddedViewController::~VLEmbeddedViewController() {
    *alive_ = false;
    delegate_ = nullptr;
    if (primaryViewController_) removePrimaryView();
    cleanUp();
    if (view_) view_->RemoveFromSuperview();
    letGone_.clear();
}

void VLEmbeddedViewController::loadView() {
    VLNavControllerBase::loadView();
    // Links are prepared here before the base's router sees them.
    VLTableLinkCenter::remove(this);
    VLTableLinkCenter::observe(this, [this](const VLTableLink& link) { listItemSelectedNotification(link); });
}

void VLEmbeddedViewController::buildView() {
    loadView();
    view_ = std::make_shared<Platform::UI::View>(launchFrame_);
    view_->SetBackgroundColor(Platform::UI::Color::FromRGBA(0, 1, 0, 1));
    view_->SetAutoresizingMask(Platform::UI::FlexibleWidth | Platform::UI::FlexibleHeight);
    auto& fetch = VLFetchManager::sharedInstance();
    Platform::NotificationCenter::Default().AddObserver(this, "", &fetch,
                                                        [this](const Platform::Notification& n) { fetchUpdateNotification(n); });
    // Both areas get the same rectangle and transform, so only their hidden flags tell which one
    // is in use.
    auto makeArea = [this] {
        auto area = std::make_shared<Platform::UI::View>(primaryViewRectForOrientation(1));
        area->SetTransform(transformForOrientation(1));
        return area;
    };
    landscapePullTabView_ = makeArea();
    portraitPullTabView_ = makeArea();
    view_->AddSubview(landscapePullTabView_);
    view_->AddSubview(portraitPullTabView_);
    // Must come before the first pushView, which finds its target area through the hidden flags.
    showPageAreaOfOrientation();
    if (auto parent = parentView_.lock()) parent->AddSubview(view_);

    std::string first = launchUrlString_ ? *launchUrlString_ : *tabUrlStringForTabId("profile");
    loadUiDescription();
    Platform::NotificationCenter::Default().AddObserver(this, first, &fetch,
                                                        [this](const Platform::Notification& n) { fetchUpdateNotification(n); });
    // A description already in the cache is shown at once. Otherwise an empty one for the same URL
    // stands in, so there is a page to push either way.
    auto page = std::dynamic_pointer_cast<VLUIDescription>(fetch.serverDataForURL(first));
    if (!page) page = std::make_shared<VLUIDescription>(first, 10, 0);
    pushView(page, std::string("profile"), 0);
}

void VLEmbeddedViewController::doDeactivation() {
    // Nothing happens until a first page has been swapped in, and a second call finds no page and
    // returns, so the delegate hears of the end once.
    if (!primaryViewController_) return;
    removePrimaryView();
    cleanUp();
    // The delegate is called last, through a local copy, since it may destroy this controller from
    // inside the callback. No member may be used after that call.
    auto* delegate = delegate_;
    delegate_ = nullptr;
    deactivated_ = true;
    if (delegate) delegate->onEmbeddedViewControllerDeactivated();
}

void VLEmbeddedViewController::removePrimaryView() {
    if (!primaryViewController_) return;
    letGo(std::move(primaryViewController_));
    currentUIDescription_.reset();
}

// Runs from doDeactivation and again from the destructor, so each step has to bear finding its
// member already empty. Observers go first, so that no notification arrives while the members are
// being dropped. view_ stays in its superview until the destructor takes it out.
void VLEmbeddedViewController::cleanUp() {
    Platform::NotificationCenter::Default().RemoveObserver(this);
    VLTableLinkCenter::remove(this);
    currentUIDescription_.reset();
    parentView_.reset();
    redirectViewController_.reset();
    if (landscapePullTabView_) landscapePullTabView_->RemoveFromSuperview();
    if (portraitPullTabView_) portraitPullTabView_->RemoveFromSuperview();
    landscapePullTabView_.reset();
    portraitPullTabView_.reset();
    if (primaryViewController_) letGo(std::move(primaryViewController_));
    if (incomingViewController_) letGo(std::move(incomingViewController_));
    blockUiViewController_.reset();
    selectedTabId_.reset();
    leaderboardId_.reset();
    if (imagePickerPopover_) closeImagePicker();
    smsViewController_.reset();
}

// Takes the page off the screen at once but frees it later: the page may still be running the call
// that led here, as when a page that failed to load causes a pop. The callers move their member
// in, which leaves it null.
void VLEmbeddedViewController::letGo(std::shared_ptr<VLGenericTableViewController> page) {
    if (!page) return;
    page->view()->RemoveFromSuperview();
    page->willDealloc();
    releaseLater(std::move(page));
}

// The run loop holds only a weak handle: what is let go is released by this controller on the next turn, or by
// its teardown, never while the run loop empties its own queue.
void VLEmbeddedViewController::releaseLater(std::shared_ptr<void> object) {
    if (!object) return;
    letGone_.push_back(std::move(object));
    later([this] {
        // The list is moved to a local before anything is freed, so a destructor that lets go of
        // another object adds to an empty list and gets its own turn. When three objects are
        // queued in one turn, the first callback frees all three and the other two find nothing.
        auto gone = std::move(letGone_);
        letGone_.clear();
    });
}

// Work passed here may capture this without a check of its own: it is dropped when the flag is
// false or has gone with the controller.
void VLEmbeddedViewController::later(std::function<void()> work, int64_t ticks) {
    std::weak_ptr<bool> alive = alive_;
    Platform::RunLoop::Main().PerformAfter(ticks, [alive, work = std::move(work)] {
        if (auto a = alive.lock(); a && *a) work();
    });
}

Platform::UI::View* VLEmbeddedViewController::topWindow() const {
    VLPrivateSession* session = VLPrivateSession::sharedInstance();
    return session ? VLToolkitWindow::viewOf(session->getTopApplicationWindow()) : nullptr;
}

bool VLEmbeddedViewController::isPad() const { return VLViewServices::current().isRunningOniPad(); }

// ---- geometry and rotation ----

Platform::UI::AffineTransform VLEmbeddedViewController::transformForOrientation(int) const {
    // The scale works about the centre of the square page, so the translation moves the shrunken
    // page back to the top left corner. With a launch frame half of PageSide wide, sx is 0.5 and
    // the page would start at PageSide/4; the shift is -(0.5) * PageSide / 2, which brings it to
    // 0. The orientation plays no part.
    float sx = launchFrame_.Width / PageSide, sy = launchFrame_.Height / PageSide;
    return Platform::UI::AffineTransform::MakeScale(sx, sy).Concat(
        Platform::UI::AffineTransform::MakeTranslation(-(1 - sx) * PageSide / 2, -(1 - sy) * PageSide / 2));
}

// An empty lock list means no restriction, and so does a missing session.
bool VLEmbeddedViewController::shouldAutorotateToInterfaceOrientation(int orientation) const {
    VLPrivateSession* session = VLPrivateSession::sharedInstance();
    if (!session) return true;
    const auto& list = session->deviceOrientationLockList();
    return list.empty() || std::find(list.begin(), list.end(), orientation) != list.end();
}

// The area shown since the last rotation ended (pages coming in meanwhile go there and move with the next one).
Platform::UI::View* VLEmbeddedViewController::visiblePageArea() const {
    // Null before the view is built and after cleanUp.
    if (!portraitPullTabView_ || !landscapePullTabView_) return nullptr;
    return portraitPullTabView_->IsHidden() ? landscapePullTabView_.get() : portraitPullTabView_.get();
}

void VLEmbeddedViewController::showPageAreaOfOrientation() {
    if (!portraitPullTabView_ || !landscapePullTabView_) return;
    int o = VLViewServices::current().currentDeviceOrientation();
    // Only 3 and 4 count as landscape; any other value, an unknown one included, shows the
    // portrait area.
    bool landscape = o == 3 || o == 4;
    portraitPullTabView_->SetHidden(landscape);
    landscapePullTabView_->SetHidden(!landscape);
}

void VLEmbeddedViewController::willRotate() {
    VLLog("willRotate");
    // The view stays hidden until didRotate, so the pages change areas out of sight.
    if (view_) view_->SetHidden(true);
    if (imagePickerPopover_) closeImagePicker();
}

void VLEmbeddedViewController::didRotate() {
    if (!view_) return;
    view_->SetHidden(false);
    showPageAreaOfOrientation();
    Platform::UI::View* area = visiblePageArea();
    if (!area) return;
    // Inserting the view takes it out of the area it was in. Index 0 puts it below whatever the
    // new area holds, which keeps the order for the incoming page added next.
    if (primaryViewController_) area->InsertSubview(primaryViewController_->view(), 0);
    // A page still coming in goes along, above the page on screen: it is shown once it has come in.
    if (incomingViewController_) area->AddSubview(incomingViewController_->view());
}

// ---- pages ----

std::shared_ptr<VLUIDescription> VLEmbeddedViewController::cachedOrNewPage(const std::string& url, int viewType) {
    // The cast gives null both for a URL that is not cached and for cached data of another type;
    // either way a new description is made.
    auto page = std::dynamic_pointer_cast<VLUIDescription>(VLFetchManager::sharedInstance().serverDataForURL(url));
    return page ? page : std::make_shared<VLUIDescription>(url, 10, 0, viewType);
}

// Shows a page and records it in the history. Animation 0 swaps the page in on the next turn,
// other values after a 0.4 second animation, and 4 also lays it beneath the page on screen. The
// tab id is not used. With noStackPush the page takes the place of the newest history entry.
void VLEmbeddedViewController::pushView(std::shared_ptr<VLUIDescription> page, const std::optional<std::string>&, int animation,
                                        bool noStackPush) {
    if (!page) return report("pushView: no UI description supplied");
    if (!portraitPullTabView_) return report("pushView: the embedded UI has no view");
    std::string url = page->_url();
    const std::string base = VLServerConfig::pageBase();
    // While a leaderboard id is set, the general leaderboard page is exchanged for that
    // leaderboard's own page. The description is rebuilt along with the URL, so the history, the
    // form model and the page all speak of the same address.
    if (leaderboardId_ && url == NSStringURL::urlStringUsingDomain(base, "leaderboard.cuid", {{TabbedView, "1"}})) {
        url = NSStringURL::urlStringUsingDomain(base, "leaderboard_global.cuid", {{"gameConfigID", *leaderboardId_}, {TabbedView, "1"}})
                  .value_or(url);
        page = std::make_shared<VLUIDescription>(url, 10, 0, 2);
    }
    currentUIDescription_ = page;

    // With history A, B, a push of C without stacking leaves A, C; with stacking it leaves A, B,
    // C. An empty history has nothing to replace.
    if (noStackPush && urlHistoryCount() > 0) removeLastUrlHistoryItem();
    // The row offset belongs to the page on screen, so it may be saved only while the newest entry
    // is that page. During a pop it is not: going back from C in A, B, C leaves A as the newest
    // entry at this point, and C's offset would land on A. The pops in this class use 0 or 4 and
    // so skip the step.
    if (animation != 0 && animation != 4) updatePreviousUrlHistoryItemWithOffset(getCurrentRowOffset());
    addUrlHistoryItemWithUrl(url);
    // Counted after the new entry was added, so the first page has no back bar and the second has
    // one.
    bool backBar = urlHistoryCount() > 1;
    VLFormModel form = formModelForUrl(url);

    // A push that comes before the last one was swapped in replaces it: only the newest page ever
    // becomes primary, though the earlier URL keeps its history entry unless noStackPush took it
    // out.
    if (incomingViewController_) letGo(std::move(incomingViewController_));
    auto incoming = std::make_shared<VLGenericTableViewController>(page, form, this, std::nullopt, std::nullopt, backBar);
    incoming->view()->SetFrame({0, 0, PageSide, PageSide});
    Platform::UI::View* area = visiblePageArea();
    // The page on screen can serve as a reference only if it lies in the area now visible;
    // otherwise the new page goes on top.
    if (animation == 4 && primaryViewController_ && primaryViewController_->view()->Superview() == area)
        area->InsertSubviewBelow(incoming->view(), primaryViewController_->view().get());
    else
        area->AddSubview(incoming->view());
    incomingViewController_ = std::move(incoming);

    if (animation == 0) {
        // Even without an animation the swap waits a turn, so the page on screen is not removed
        // inside the call that asked for the push. popViewWithAnimation also counts on the new
        // page still being the incoming one when pushView returns.
        later([this] { doEndAnimations(); });
        return;
    }
    // The animation's end may come after the controller is gone, so the callback checks the flag
    // before it touches any member. The swap itself is put off one turn more, out of the
    // animation's own callback.
    std::weak_ptr<bool> alive = alive_;
    Platform::UI::Animation::Begin("incomingview");
    Platform::UI::Animation::SetDuration(0.4);
    Platform::UI::Animation::SetDelegate([this, alive](const std::string&, bool, void*) {
        if (auto a = alive.lock(); a && *a && incomingViewController_) later([this] { doEndAnimations(); });
    });
    Platform::UI::Animation::Commit();
}

void VLEmbeddedViewController::doEndAnimations() {
    // Two swaps queued for one incoming page (a push replaced an earlier incoming one): the second finds none and
    // leaves the page on screen where it is.
    if (!incomingViewController_) return;
    // The old page must leave the member before the new one moves in, because removePrimaryView
    // acts on whatever primaryViewController_ holds.
    if (primaryViewController_) removePrimaryView();
    primaryViewController_ = std::move(incomingViewController_);
    primaryViewController_->flashScrollIndicators();
}

VLPointF VLEmbeddedViewController::getCurrentRowOffset() const {
    if (!primaryViewController_) return {};
    auto p = primaryViewController_->tableView().ContentOffset();
    return {p.X, p.Y};
}

// Goes back one page; with fewer than two entries there is nowhere to go. Both the current entry
// and the target are removed, because pushView adds the target again: A, B, C becomes A, and then
// A, B.
void VLEmbeddedViewController::popViewWithAnimation(int animation) {
    if (urlHistoryCount() < 2) return;
    removeLastUrlHistoryItem();
    // A copy, since the entry is removed before its row offset is used.
    VLViewUrlHistory entry = *lastUrlHistoryItem();
    auto page = cachedOrNewPage(entry._url(), 2);
    removeLastUrlHistoryItem();
    pushView(page, std::nullopt, animation, false);
    Platform::UI::Point offset{entry._rowOffset().x, entry._rowOffset().y};
    // pushView has only queued the swap, so the page that needs the saved offset is still the
    // incoming one.
    if (incomingViewController_)
        incomingViewController_->tableView().SetContentOffset(offset);
    else if (primaryViewController_)
        primaryViewController_->tableView().SetContentOffset(offset);
}

void VLEmbeddedViewController::genericTableViewControllerFailedToLoadPage(VLGenericTableViewController*) {
    // A tablet just goes back, and on its first page stays where it is without telling the
    // delegate. Elsewhere a failed first page is reported to the delegate, while a later one
    // uncovers the previous page from beneath.
    if (isPad()) return popViewWithAnimation(0);
    if (urlHistoryCount() < 2) {
        if (delegate_) delegate_->onEmbeddedViewControllerFailedToLoadPage();
        return;
    }
    popViewWithAnimation(4);
}

void VLEmbeddedViewController::loadUiDescription() {
    if (currentUIDescription_) VLFetchManager::sharedInstance().queueServerDataForFetch(currentUIDescription_, 400, 0);
}

// A page that is still coming in does not count, so this is null until the first swap.
std::shared_ptr<VLUIDescription> VLEmbeddedViewController::currentDisplayedUiDescription() {
    return primaryViewController_ ? primaryViewController_->_currentUIDescription() : nullptr;
}

void VLEmbeddedViewController::clearTopTableSelection() {
    if (primaryViewController_) primaryViewController_->clearSelection();
}

// Gives the profile page for any id. buildView dereferences the result unchecked, so it must keep
// returning a value.
std::optional<std::string> VLEmbeddedViewController::tabUrlStringForTabId(const std::string&) {
    return VLServerConfig::pageBase() + "profile.cuid";
}

// ---- activation ----

void VLEmbeddedViewController::activateWithDefaultTabId(const std::string&, const std::optional<std::string>&, bool) {
    VLLog("[VLEmbeddedViewController] activateWithDefaultTabId not implemented");
}

void VLEmbeddedViewController::activateGlobalNavUiAsGuest(bool, const std::string& tab, const std::string& url) {
    auto& fetch = VLFetchManager::sharedInstance();
    auto page = std::dynamic_pointer_cast<VLUIDescription>(fetch.serverDataForURL(withTabbedView(url)));
    if (!page) page = std::make_shared<VLUIDescription>(url, 10, 0, 2);
    pushView(page, tab, 0, false);
}

void VLEmbeddedViewController::activateGlobalNavUiAsGuest(bool guest, const std::string&) {
    Json first = findFirstTabUrlAndId();
    std::string url = VLServerConfig::pageBase() + first["href"].get<std::string>();
    // Emptied before the push, so the first tab's page becomes the only entry and shows no back
    // bar.
    emptyUrlHistory();
    VLFetchManager::sharedInstance().clearUrlFromCache(url);
    activateGlobalNavUiAsGuest(guest, first["id"].get<std::string>(), url);
}

void VLEmbeddedViewController::activateBasicNavUiWithTab(bool tab) {
    activateBasicNavUiWithTab(tab, VLServerConfig::pageBase() + "logout");
}

void VLEmbeddedViewController::activateBasicNavUiWithTab(bool, const std::string& url) {
    Json first = findFirstTabUrlAndId();
    clearForBasicActivation(url);
    activateGlobalNavUiAsGuest(false, first["id"].get<std::string>(), url);
}

void VLEmbeddedViewController::userSignedInChange() {
    Json first = findFirstTabUrlAndId();
    std::string url = VLServerConfig::pageBase() + first["href"].get<std::string>();
    emptyUrlHistory();
    VLFetchManager::sharedInstance().clearUrlFromCache(url);
    activateGlobalNavUiAsGuest(false, first["id"].get<std::string>(), url);
}

// ---- tabs ----

void VLEmbeddedViewController::skinnedView(VLSkinnedView* view, const std::string& buttonId, const std::string& itemType,
                                           const std::optional<std::string>& themeUrl) {
    if (itemType == "tab") {
        // Pressing the selected tab again does nothing on its first page, but deeper in its
        // history it goes on and returns to that first page.
        if (selectedTabId_ == buttonId && urlHistoryCount() == 1) return;
        // A tab without a page keeps the page on screen and its history.
        if (!themeUrl) return report("doDoOpenUrlOnTab: no page path string given");
        if (view) view->SetNeedsDisplay();
        selectedTabId_ = buttonId;
        // The history and the kept form models belong to the tab being left. They are dropped
        // before the new page is queued, so its push starts from an empty history.
        emptyUrlHistory();
        _formModelHeap().clear();
        doOpenUrlOnTab(themeUrl);
        VLDataStore::sharedInstance().logUsageDataForTabActivated(buttonId);
        return;
    }
    if (buttonId == "backbutton") {
        // The first page has nothing behind it, so the press is only reported.
        if (urlHistoryCount() > 1) return popViewWithAnimation(0);
        report("Back too far");
    }
}

VLEmbeddedViewController::Json VLEmbeddedViewController::findFirstTabUrlAndId() const {
    return {{"href", "profile.cuid"}, {"id", "profile"}};
}

std::optional<std::string> VLEmbeddedViewController::normalImageForTabOrButton(const Json& item, const std::string&) {
    return stringMember(&item, "image");
}

void VLEmbeddedViewController::doOpenUrlOnTab(const std::optional<std::string>& path) {
    // The tab's page is opened on the next turn of the run loop; further presses wait for it.
    backgroundThreadRunning_ = true;
    later([this, path] { doDoOpenUrlOnTab(path); });
}

// Both ways out clear the flag that doOpenUrlOnTab set; a new early return has to do the same, or
// the flag stays up after the work is over.
void VLEmbeddedViewController::doDoOpenUrlOnTab(const std::optional<std::string>& path) {
    if (!path) {
        backgroundThreadRunning_ = false;
        return report("doDoOpenUrlOnTab: no page path string given");
    }
    std::string url = NSStringURL::urlStringUsingDomain(VLServerConfig::pageBase(), *path, {{TabbedView, "1"}}).value_or(*path);
    auto page = cachedOrNewPage(url, 2);
    // With entries in the history the push uses 2, which also saves the row offset of the page
    // being left; on an empty history there is no entry to save it in, and 0 is used.
    pushView(page, std::nullopt, urlHistoryCount() > 0 ? 2 : 0);
    if (VLPrivateSession* session = VLPrivateSession::sharedInstance()) session->updateVelluminLastViewedTimestamp();
    backgroundThreadRunning_ = false;
}

// ---- links ----

void VLEmbeddedViewController::listItemSelectedNotification(const VLTableLink& link) {
    if (!isIntendedRecipientOfNotification(link)) return;
    // Two parts mean that "https:" occurs once in the URL. Such a link gets the tabbed view
    // parameter, in a copy because the link is const; others go to the base as they came.
    if (link.url && VLUrl::split(*link.url, "https:").size() == 2) {
        VLTableLink changed = link;
        changed.url = withTabbedView(*link.url);
        return VLNavControllerBase::listItemSelectedNotification(changed);
    }
    VLNavControllerBase::listItemSelectedNotification(link);
}

// ---- fetch results ----

void VLEmbeddedViewController::fetchUpdateNotification(const Platform::Notification& n) {
    auto url = n.String("url");
    if (!url) return report("fetchUpdateNotification: a fetch notification without URL");
    int64_t status = n.Integer("status").value_or(-1);
    auto& fetch = VLFetchManager::sharedInstance();

    if (_earnVCRedirectUrl() && *_earnVCRedirectUrl() == *url) {
        VLLog("[VLEmbeddedViewController] earn virtual currency status %lld for %s", (long long)status, url->c_str());
        // The data is fetched before the pending URL is cleared, since the lookup reads that URL.
        // Clearing it before acting means that a repeated notification for the same address does
        // not start a second redirect.
        auto data = fetch.serverDataForURL(*_earnVCRedirectUrl());
        set_earnVCRedirectUrl(std::nullopt);
        if (auto affiliate = stringMember(mainObject(data), "vellumin-affiliate")) initiateAffiliateRedirect(*affiliate);
        return;
    }
    if (_createSmsUrl() && *_createSmsUrl() == *url) {
        VLLog("[VLEmbeddedViewController] create SMS status %lld for %s", (long long)status, url->c_str());
        auto data = fetch.serverDataForURL(*_createSmsUrl());
        set_createSmsUrl(std::nullopt);
        const Json* sms = member(mainObject(data), "createsms");
        const Json* recipients = member(sms, "recipients");
        // Without a recipient list no message is started and the checks below still run. Entries
        // that are not strings are left out, and a missing text becomes an empty one.
        if (recipients && recipients->is_array()) {
            std::vector<std::string> to;
            for (const auto& r : *recipients)
                if (r.is_string()) to.push_back(r.get<std::string>());
            initiateSendSMSMessage(stringMember(sms, "sms-text").value_or(""), to);
            return;
        }
    }
    if (_startChallengeUrl() && *_startChallengeUrl() == *url) {
        VLLog("[VLEmbeddedViewController] challenge start status %lld for %s", (long long)status, url->c_str());
        auto data = fetch.serverDataForURL(*_startChallengeUrl());
        set_startChallengeUrl(std::nullopt);
        // An answer without a main object is what counts as the confirmation. One that has it
        // falls through to the page check.
        if (!mainObject(data)) {
            VLLog("[VLEmbeddedViewController] challenge start confirmed: no data came back");
            VLViewServices::current().notifyStartChallengeConfirmed();
            return;
        }
    }
    if (currentUIDescription_ && *url == currentUIDescription_->_url() && status == 1) {
        // The old description stays if the cache holds nothing of the right type. Both areas are
        // marked for redrawing, so the hidden one is up to date after a turn as well.
        if (auto page = std::dynamic_pointer_cast<VLUIDescription>(fetch.serverDataForURL(*url))) {
            currentUIDescription_ = page;
            if (portraitPullTabView_) portraitPullTabView_->SetNeedsDisplay();
            if (landscapePullTabView_) landscapePullTabView_->SetNeedsDisplay();
        }
    }
}

// ---- image posting ----

void VLEmbeddedViewController::initiateImagePickerWithType(int type, const std::string& url, const VLRectF& rect, const void*) {
    // Kept in members because the picture arrives later: doImagePickerWithImage posts to this URL,
    // and the delayed start below reads the type.
    pendingUrlString_ = url;
    pendingImagePickerType_ = type;
    std::weak_ptr<bool> alive = alive_;
    auto picked = [this, alive](std::shared_ptr<Platform::DecodedImage> picture) {
        if (auto a = alive.lock(); a && *a) imagePickerFinished(picture);
    };
    if (isPad()) {
        // Set before the picker is presented, because imagePickerFinished drops a tablet result
        // that finds no popover.
        imagePickerPopover_ = VLEmbeddedPickerPopover{{rect.x, rect.y, rect.w - 270, rect.h}, 4};
        Platform::ImagePicker::Present(type, picked);
        return;
    }
    imagePickerUnderlay_ = std::make_unique<VLImagePickerUnderlay>();
    // Numbers each underlay, so that the delayed removal in imagePickerFinished can tell its own
    // from a newer one.
    ++underlayGeneration_;
    if (auto* window = topWindow()) {
        window->AddSubview(imagePickerUnderlay_->viewShared());
        imagePickerUnderlay_->view()->SetFrame(window->Bounds());
    }
    // The picker starts on the next turn, by which time the underlay may have been removed; hence
    // the check.
    later([this, picked] {
        if (imagePickerUnderlay_) imagePickerUnderlay_->initiateImagePickerWithType(pendingImagePickerType_, picked);
    });
}

void VLEmbeddedViewController::imagePickerFinished(const std::shared_ptr<Platform::DecodedImage>& picture) {
    // A tablet picker whose popover was closed (a turn, the teardown) posts nothing.
    if (isPad() && !imagePickerPopover_) return;
    // A null picture means that none was chosen: nothing is posted and only the picker is put
    // away.
    if (picture) doImagePickerWithImage(picture);
    if (isPad()) {
        if (!picture) closeImagePicker();
        return;
    }
    if (imagePickerUnderlay_) imagePickerUnderlay_->dismissModalViewControllerAnimated(true);
    // Only this picker's underlay goes: one opened again meanwhile stays.
    const int underlay = underlayGeneration_;
    // The underlay goes two seconds later. If picker 1 finishes and picker 2 opens within that
    // time, the counter reads 2 when the work for 1 runs, and the new underlay stays.
    later([this, underlay] {
        if (underlay == underlayGeneration_) clearUnderlayTimerMethod();
    }, 2 * Platform::HostClock::TicksPerSecond);
}

// Posts the picture to the pending URL and shows the answer's page. Without a URL or any JPEG
// bytes it stops before anything is queued.
void VLEmbeddedViewController::doImagePickerWithImage(const std::shared_ptr<Platform::DecodedImage>& picture) {
    if (!pendingUrlString_) return report("doImagePickerWithImage: no pending URL is set for the picture");
    const std::vector<uint8_t> jpeg = postedPictureJpeg(picture);
    if (jpeg.empty()) return report("doImagePickerWithImage: no JPEG data could be made");
    auto page = std::make_shared<VLUIDescription>(*pendingUrlString_, 10, 0);
    // The string is built from a byte range, so zero bytes inside the JPEG do not cut it short.
    // The data has to be set before the page is queued for posting.
    page->set_postData(std::string(jpeg.begin(), jpeg.end()));
    VLFetchManager::sharedInstance().queueServerDataForPost(page);
    if (isPad()) closeImagePicker();
    // The description pushed is the one that was queued. It replaces the newest history entry, so
    // going back does not lead to the page the picture was posted from.
    pushView(page, std::nullopt, 0, true);
}

void VLEmbeddedViewController::clearUnderlayTimerMethod() {
    imagePickerUnderlay_.reset();
    clearTopTableSelection();
    int o = VLViewServices::current().currentDeviceOrientation();
    // Only a landscape value is written to the status bar; in other orientations it keeps what it
    // has.
    if (o == 3 || o == 4) Platform::Application::Shared().StatusBarOrientation = o;
}

// On a tablet this also cancels the result: a picture that arrives later finds no popover and is
// ignored.
void VLEmbeddedViewController::closeImagePicker() { imagePickerPopover_.reset(); }

// ---- affiliate links and text messages ----

void VLEmbeddedViewController::initiateAffiliateRedirect(const std::string& url) {
    Platform::UI::View* window = topWindow();
    if (!window) return report("initiateAffiliateRedirect: the embedded UI found no window for the affiliate link redirect");
    // One redirect at a time: a second link is dropped while the first is still being followed.
    if (redirectViewController_) return;
    std::weak_ptr<bool> alive = alive_;
    redirectViewController_ = std::make_unique<VLRedirectViewController>(
        [this, alive] {
            if (auto a = alive.lock(); a && *a) affiliateRedirectComplete();
        },
        url);
    window->AddSubview(redirectViewController_->viewShared());
    window->BringSubviewToFront(redirectViewController_->view());
}

void VLEmbeddedViewController::affiliateRedirectComplete() {
    // The member is emptied below, so a repeated completion returns here, and a new redirect can
    // start before the old follower has been freed.
    if (!redirectViewController_) return;
    redirectViewController_->setRedirectDidComplete(nullptr);
    // The follower is inside its own completion: it goes on the next turn.
    releaseLater(std::shared_ptr<VLRedirectViewController>(std::move(redirectViewController_)));
    clearTopTableSelection();
}

void VLEmbeddedViewController::initiateSendSMSMessage(const std::string& body, const std::vector<std::string>& recipients) {
    Platform::UI::View* window = topWindow();
    if (!window) return report("initiateSendSMSMessage: the embedded UI found no window for the text message");
    // A request made while a message is already open is dropped, and the open one keeps its text
    // and recipients.
    if (smsViewController_) return;
    smsViewController_ = std::make_unique<VLSMSViewController>(this, body, recipients);
    window->AddSubview(smsViewController_->viewShared());
    window->BringSubviewToFront(smsViewController_->view());
}

void VLEmbeddedViewController::SMSCompletedWithResult(int result) {
    // The host reports from inside its own call: it is released on the next turn.
    std::shared_ptr<VLSMSViewController> host(std::move(smsViewController_));
    // The local handle keeps the recipients readable below. A null host, from a result with no
    // message open, is ignored by releaseLater.
    releaseLater(host);
    // The report is made from the URL of the page on screen, so without such a page the result is
    // not reported.
    if (!primaryViewController_ || !primaryViewController_->_currentUIDescription()) return;
    std::vector<std::string> recipients;
    if (host) recipients = host->_smsRecipients();
    auto page = textMessageReportPage(primaryViewController_->_currentUIDescription()->_url(), result, recipients,
                                      "[VLEmbeddedViewController]");
    // The report page takes the place of the newest history entry, so sending a message does not
    // add a step to the way back.
    pushView(page, std::nullopt, 0, true);
}

// ---- input blocking and dialogs ----

void VLEmbeddedViewController::blockUserInput(bool block) {
    if (!block) {
        blockUiViewController_.reset();
        return;
    }
    blockUiViewController_ = std::make_unique<VLBlockUIViewController>();
    if (auto* window = topWindow()) window->AddSubview(blockUiViewController_->viewShared());
}

void VLEmbeddedViewController::displayDialogWithUiDescription(std::shared_ptr<VLUIDescription> dialog,
                                                             VLPageUI::VLModalViewDelegate* delegate) {
    if (!dialog) return report("displayDialogWithUiDescription: no UI description supplied");
    // The dialog belongs to the page on screen. A page still coming in cannot carry it, so a
    // dialog asked for before the first swap is refused.
    if (!primaryViewController_) return report("displayDialogWithUiDescription: the dialog cannot be shown without a page");
    primaryViewController_->displayDialogWithUiDescription(std::move(dialog), delegate);
}

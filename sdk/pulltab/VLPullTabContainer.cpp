/*
 * Puts a pull tab over a parent view and serves the controller that drives it, tab_. The
 * constructor makes that controller and its notification observers, then loadView places the
 * overlay, builds a portrait and a landscape skinned view from the theme, selects the first tab
 * and opens its page or shows the tab. Button presses in the skinned views come back through the
 * delegate call and are passed on to tab_. Teardown must run removePrimaryView before cleanUp, and
 * the shared alive_ flag keeps queued work from running afterwards. The small table page methods
 * at the top answer row questions from their controller's current page and table.
 */
#include "sdk/pulltab/VLPullTabContainer.h"

#include "sdk/data/VLJson.h"

#include <cmath>

#include "platform/host/DeviceFacts.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLLog.h"
#include "sdk/core/VLUrl.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/data/VLValueJson.h"
#include "sdk/navigation/VLAddressBookUtils.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/protocol/VLProtocolFormat.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/themes/VLTheming.h"

using Platform::UI::AffineTransform;
using Platform::UI::Animation;
using Platform::UI::Point;
using Platform::UI::Rect;
using Platform::UI::View;
using Json = VLJson;

namespace {

constexpr const char* ClassTag = "[VLPullTabViewController]";

const Json* memberOf(const Json& object, const char* key) { return VLJsonRead::member(&object, key); }

// Copies the string out, so the result stays valid after the JSON it came from is gone. Null when
// there is no such string.
std::optional<std::string> stringAt(const Json& object, const char* key) {
    const std::string* v = VLJsonRead::string(&object, key);
    return v ? std::optional(*v) : std::nullopt;
}

}  // namespace

// ---- hosted table page ----

int VLPullTabTablePage::itemsInGroup0() const {
    const auto& page = controller_->_currentUIDescription();
    return page ? page->itemsInGroup(0) : 0;
}

std::optional<int> VLPullTabTablePage::firstVisibleRow() const {
    auto rows = controller_->tableView().IndexPathsForVisibleRows();
    if (rows.empty()) return std::nullopt;
    // Only the row is returned; the section of the first visible path is dropped.
    return rows.front().Row;
}

std::optional<Rect> VLPullTabTablePage::rectForRow(int row) const {
    auto& table = controller_->tableView();
    // A table loads its rows at its first layout; a page pushed with its data may be asked before that.
    if (table.NumberOfSections() < 1) table.ReloadData();
    // The section count is tested first so that the row count is not asked of a section that does
    // not exist. Any row outside section 0 gives null.
    if (table.NumberOfSections() < 1 || row < 0 || row >= table.NumberOfRowsInSection(0)) return std::nullopt;
    return table.RectForRow({0, row});
}

void VLPullTabTablePage::scrollToRowAtTop(int row, bool animated) {
    // rectForRow serves as the range check here and may load the table on the way, so a scroll
    // asked for before the first layout can still work.
    if (rectForRow(row)) controller_->tableView().ScrollToRow({0, row}, Platform::UI::TableViewScrollPosition::Top, animated);
}

void VLPullTabTablePage::prefetchImageOfRow(int row) {
    if (const auto& page = controller_->_currentUIDescription()) page->queuePrefetchImageUrlByRowIndex(row);
}

void VLPullTabTablePage::scrollRowIntoView(int row, int section) {
    auto& table = controller_->tableView();
    // Unlike rectForRow this does not load the table, so a request made before its rows are loaded
    // is dropped.
    if (section >= 0 && section < table.NumberOfSections() && row >= 0 && row < table.NumberOfRowsInSection(section))
        table.ScrollToRow({section, row}, Platform::UI::TableViewScrollPosition::Top, true);
}

// ---- creation ----

VLPullTabContainer::VLPullTabContainer(std::function<void()> onDeactivated, std::string landscapeSkin, std::string portraitSkin,
                                       View* parentView, int edge, int initialState, Json frameData, Json configData, Hooks hooks)
    : onDeactivated_(std::move(onDeactivated)), hooks_(std::move(hooks)), parentView_(parentView),
      portraitLaunchString_(std::move(portraitSkin)), landscapeLaunchString_(std::move(landscapeSkin)),
      frameData_(std::move(frameData)), configData_(std::move(configData)) {
    auto& store = VLDataStore::sharedInstance();
    // Runs in the body because configDataFromThemeFile reads configData_, which the initialiser
    // list has filled by now. Everything below, loadView included, uses tab_, so it has to exist
    // first.
    tab_ = std::make_unique<VLPullTabViewController>(*this, VLPullTabThemeGeometry::fromDeviceConfig(configDataFromThemeFile()), edge,
                                                     initialState, std::to_string(store.minsSinceAppInstallDate()),
                                                     store.lastBannerId());
    tab_->setIPadNewsBannersSupported(iPadNewsBannersSupported());
    // The callbacks capture this, so none may outlive the container. All are registered under
    // owner(), which lets cleanUp drop them with one call.
    auto& center = Platform::NotificationCenter::Default();
    center.AddObserver(owner(), "VLOrientationWillChangeNotification", hooks_.session, [this](const Platform::Notification&) {
        tab_->willRotate();
    });
    center.AddObserver(owner(), "VLOrientationDidChangeNotification", hooks_.session, [this](const Platform::Notification&) {
        tab_->didRotate();
    });
    center.AddObserver(owner(), "VL_KeyboardWillAppear", nullptr, [this](const Platform::Notification& n) {
        auto* item = const_cast<VLSkinnedView*>(static_cast<const VLSkinnedView*>(n.Sender));
        auto row = n.Integer("row"), section = n.Integer("section");
        // A notification without a row or section is passed on as null, so it is not mistaken for
        // row 0.
        tab_->keyboardWillAppearNotification(item, row ? std::optional<int>(int(*row)) : std::nullopt,
                                             section ? std::optional<int>(int(*section)) : std::nullopt);
    });
    center.AddObserver(owner(), "VL_KeyboardWillDisappear", nullptr, [this](const Platform::Notification&) {
        tab_->keyboardWillDisappearNotification();
    });
    // The tab strip's online item follows the network.
    center.AddObserver(owner(), VLProtocolFormat::ReachabilityChangedNotification, nullptr, [this](const Platform::Notification&) {
        for (VLSkinnedView* v : {portraitView_.get(), landscapeView_.get()})
            if (v) v->SetNeedsDisplay();
    });
    loadView();
}

// The flag goes down before anything is torn apart, so work queued by later() is skipped. After
// doDeactivation cleanUp returns at once here. The onDeactivated_ callback is not called from this
// path.
VLPullTabContainer::~VLPullTabContainer() {
    *alive_ = false;
    if (primary_) removePrimaryView();
    cleanUp();
    if (tab_) tab_->view()->RemoveFromSuperview();
}

// Runs work on a later turn of the main run loop. The block holds the flag weakly, so it does not
// keep the container alive, and work runs only if the flag still exists and is true. That covers
// both a destroyed container and one that is deactivated but not yet destroyed.
void VLPullTabContainer::later(std::function<void()> work) {
    std::weak_ptr<bool> alive = alive_;
    Platform::RunLoop::Main().PerformAfter(0, [alive, work = std::move(work)] {
        if (auto a = alive.lock(); a && *a) work();
    });
}

// cleanUp clears parentView_, so after teardown this answers with the top window, or null if none
// was made.
View* VLPullTabContainer::topWindow() const {
    if (parentView_) return parentView_;
    return Platform::UI::Window::TopIfMade();
}

int VLPullTabContainer::currentDeviceOrientation() const { return VLViewServices::current().currentDeviceOrientation(); }

AffineTransform VLPullTabContainer::workaroundTransform() const {
    return AffineTransform::MakeRotation(VLViewServices::current().workaroundTransformAngle());
}

Platform::UI::Size VLPullTabContainer::screenSize() const {
    // The parent view's bounds win over any window's; 320 by 480 is used only when neither exists.
    if (View* window = topWindow()) return window->Bounds().GetSize();
    return {320, 480};
}

bool VLPullTabContainer::isRunningOniPad() const { return VLViewServices::current().isRunningOniPad(); }

// Without a parent view nothing is built and no link or fetch observer is registered, though the
// controller from the constructor still exists.
void VLPullTabContainer::loadView() {
    if (!parentView_) {
        VLLog("%s no parent view for the pull tab", ClassTag);
        return;
    }
    // The router is this controller's own entry point, which expands the pull tab first.
    VLTableLinkCenter::observe(owner(), [this](const VLTableLink& link) { pullTabLinkSelected(link); });
    const bool landscape = VLPullTabGeometry::isLandscape(currentDeviceOrientation());
    Platform::UI::Size screen = screenSize();
    // The overlay is sized before rotation, so landscape swaps the sides: a 320 by 480 parent
    // gives bounds of 480 by 320. With a quarter-turn transform the frame is then 320 by 480
    // again.
    if (landscape) std::swap(screen.Width, screen.Height);
    const auto& overlay = tab_->view();
    overlay->SetTransform(workaroundTransform());
    overlay->SetBounds({0, 0, screen.Width, screen.Height});
    overlay->SetCenter({screen.Width / 2, screen.Height / 2});
    // The frame is read back after the transform and moved to the origin, since setting the centre
    // from unrotated sides can leave a turned overlay off the corner.
    Rect frame = overlay->Frame();
    overlay->SetFrame({0, 0, frame.Width, frame.Height});
    overlay->SetBackgroundColor(std::nullopt);
    reregisterFetchObserver();
    overlay->SetAutoresizingMask(Platform::UI::FlexibleWidth | Platform::UI::FlexibleHeight);
    parentView_->AddSubview(overlay);

    // Suffixes go on local copies because attachOverlay builds its own names from the bare
    // members. On an iPad with banners, "tab" gives the skin "tab_ipad" but the overlay
    // "tab_overlay_ipad".
    std::string portrait = portraitLaunchString_, landscapeName = landscapeLaunchString_;
    if (iPadNewsBannersSupported()) {
        portrait += "_ipad";
        landscapeName += "_ipad";
    }
    usePullTabWithPortraitSkin(portrait, landscapeName);
    showViewOfOrientation();
    // Must follow usePullTabWithPortraitSkin, which makes new views: the overlay pictures are
    // added as their subviews.
    attachOverlay();

    // The search reads the portrait skin, so a failed skin load above also ends here, with the
    // overlay in place but no tab selected.
    auto first = findFirstTabUrlAndId();
    if (!first) {
        VLLog("Failed to find Vellumin tab overlay data in theme");
        return;
    }
    auto href = stringAt(*first, "href"), id = stringAt(*first, "id");
    if (!href) {
        VLLog("Vellumin tab overlay failed to find tab url from theme");
        return;
    }
    if (!id) {
        VLLog("Vellumin tab overlay failed to find tab id from theme");
        return;
    }
    // Selected before the page opens or the tab shows, because normalImageForTabOrButton picks its
    // picture by comparing with this id.
    tab_->set_selectedTabId(id);
    if (tab_->initialState() == VLPullTabStateBanner || tab_->initialState() == VLPullTabStateFull)
        openTabPage(href);
    else
        tab_->showPullTab();
    VLDataStore::sharedInstance().logUsageDataForTabActivated(*id);
}

void VLPullTabContainer::showViewOfOrientation() {
    const bool landscape = VLPullTabGeometry::isLandscape(currentDeviceOrientation());
    if (landscapeView_) landscapeView_->SetHidden(!landscape);
    if (portraitView_) portraitView_->SetHidden(landscape);
}

// ---- theme ----

Json VLPullTabContainer::configDataFromThemeFile() const {
    const Json* device = memberOf(*configData_, isRunningOniPad() ? "iPad" : "iPhone");
    // A default Json stands for a theme with no entry for this kind of device.
    return device ? *device : Json();
}

// True only on an iPad whose theme capabilities contain "tabletbanners". The answer also decides
// whether skin and overlay names get "_ipad", so both lookups must see the same value.
bool VLPullTabContainer::iPadNewsBannersSupported() const {
    if (!isRunningOniPad()) return false;
    auto caps = VLTheming::sharedInstance().themeCapsString();
    return caps && caps->find("tabletbanners") != std::string::npos;
}

Rect VLPullTabContainer::rectFromThemeFileWithOrientation(const std::string& name) const {
    const char* key = isRunningOniPad() ? "iPadFrames" : hooks_.retina4 ? "iPhoneRetina4Frames" : "iPhoneFrames";
    const Json* frames = memberOf(*frameData_, key);
    if (!frames || !frames->is_array()) {
        VLLog("Failed to find frame items for device.  Please check your theme is up to date.");
        return {0, 0, 0, 0};
    }
    // The first item with a matching id wins. No match gives a zero rectangle without a log line,
    // while a missing frame list is logged.
    for (const Json& item : *frames)
        if (stringAt(item, "id") == name) {
            VLRectF r = VLTheming::dimensionsFromItem(item);
            return {r.x, r.y, r.w, r.h};
        }
    return {0, 0, 0, 0};
}

Rect VLPullTabContainer::rectForOrientation(int orientation) const {
    switch (orientation) {
        case 3: return rectFromThemeFileWithOrientation("landscapeleft");
        case 4: return rectFromThemeFileWithOrientation("landscaperight");
        case 2: return rectFromThemeFileWithOrientation("portraitup");
        // Orientation 1 and every value not listed use "portrait".
        default: return rectFromThemeFileWithOrientation("portrait");
    }
}

// Looks in the skin named by the bare launch string plus suffix, not in the skins held by this
// object. The item is returned as a copy, and null covers a missing skin, item list or id alike.
std::optional<Json> VLPullTabContainer::skinItemForId(const std::string& id, bool portrait, const std::optional<std::string>& suffix) const {
    std::string name = (portrait ? portraitLaunchString_ : landscapeLaunchString_) + suffix.value_or("");
    auto skin = VLTheming::sharedInstance().getSkinDescription(name, false);
    if (!skin) return std::nullopt;
    const Json* items = memberOf(*skin, "items");
    if (!items || !items->is_array()) {
        VLLog("%s no items in skin", ClassTag);
        return std::nullopt;
    }
    for (const Json& item : *items)
        if (stringAt(item, "id") == id) return item;
    return std::nullopt;
}

namespace {

// Finds the first item of type "tab", or the first with the given id when there is one. The result
// is a new object holding only href and id, and either may be absent, so callers must check both.
std::optional<Json> tabItem(const VLJsonHolder& skin, const std::optional<std::string>& id) {
    if (!skin) return std::nullopt;
    const Json* items = memberOf(*skin, "items");
    if (!items || !items->is_array()) return std::nullopt;
    for (const Json& item : *items) {
        if (stringAt(item, "type") != "tab") continue;
        if (id && stringAt(item, "id") != *id) continue;
        Json out = Json::object();
        if (const Json* href = memberOf(item, "href")) out["href"] = *href;
        if (const Json* itemId = memberOf(item, "id")) out["id"] = *itemId;
        return out;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Json> VLPullTabContainer::findFirstTabUrlAndId() const { return tabItem(portraitSkin_, std::nullopt); }

std::optional<Json> VLPullTabContainer::findTabUrlForId(const std::string& id) const { return tabItem(portraitSkin_, id); }

// Replaces both skinned views and their skins. Whatever was shown before is dropped first, so a
// failed lookup leaves no views at all and not a mix of old and new.
void VLPullTabContainer::usePullTabWithPortraitSkin(const std::string& portrait, const std::string& landscape) {
    Json element;
    // Read before the rebuild and handed to both new views. Without a loaded page they start with
    // a default Json.
    if (currentUIDescription_ && currentUIDescription_->dataAvailable())
        if (auto flat = currentUIDescription_->flatUIElement()) element = *flat;
    tab_->setPullTabViews(nullptr, nullptr);
    portraitView_.reset();
    landscapeView_.reset();
    portraitSkin_.reset();
    landscapeSkin_.reset();
    auto& theming = VLTheming::sharedInstance();
    auto portraitSkin = theming.getSkinDescription(portrait, false);
    if (!portraitSkin) {
        VLLog("Unable to find Vellumin tab overlay portrait skin in theme");
        return;
    }
    auto landscapeSkin = theming.getSkinDescription(landscape, false);
    if (!landscapeSkin) {
        VLLog("Unable to find Vellumin tab overlay landscape skin in theme");
        return;
    }
    // Kept only once both skins are found, so portraitSkin_ and landscapeSkin_ are either both set
    // or both null.
    portraitSkin_ = std::move(portraitSkin);
    landscapeSkin_ = std::move(landscapeSkin);
    landscapeView_ = std::make_shared<VLSkinnedView>(element, landscapeSkin_, rectForOrientation(3), nullptr, true);
    portraitView_ = std::make_shared<VLSkinnedView>(element, portraitSkin_, rectForOrientation(1), nullptr, true);
    for (VLSkinnedView* v : {landscapeView_.get(), portraitView_.get()}) {
        v->set_badgesEnabled(true);
        v->setDelegate(this);
        // The strip beside the tab is clear: the game under it keeps its touches.
        v->setTakesTouchesOnlyWhereDrawn(true);
        v->SetBackgroundColor(std::nullopt);
        v->SetOpaque(false);
    }
    tab_->setPullTabViews(portraitView_, landscapeView_);
    // The new views know nothing of the current orientation; this hides the one that does not
    // match it.
    showViewOfOrientation();
}

void VLPullTabContainer::attachOverlay() {
    // Old pictures are taken out first, so calling this again does not stack a second copy on a
    // view that stayed.
    for (auto* overlay : {&portraitOverlay_, &landscapeOverlay_}) {
        if (*overlay) (*overlay)->RemoveFromSuperview();
        overlay->reset();
    }
    std::string suffix = "_overlay";
    if (iPadNewsBannersSupported()) suffix += "_ipad";
    for (bool portrait : {true, false}) {
        auto item = skinItemForId("foreground", portrait, suffix);
        if (!item) continue;
        auto src = stringAt(*item, "themesrc");
        if (!src) continue;
        auto picture = VLTheming::sharedInstance().getImageFromPath(*src);
        // An orientation whose picture is missing or has no width is skipped, and the other one is
        // still handled.
        if (!picture || picture->PixelWidth <= 0) continue;
        auto view = std::make_shared<Platform::UI::ImageView>(
            Platform::UI::Image::FromRgba(picture->PixelWidth, picture->PixelHeight, picture->Rgba.data(), picture->Scale));
        VLRectF r = VLTheming::dimensionsFromItem(*item);
        view->SetFrame({r.x, r.y, r.w, r.h});
        VLSkinnedView* host = portrait ? portraitView_.get() : landscapeView_.get();
        // The host is null when the skins failed to load. The picture is then kept but belongs to
        // no view.
        if (host) host->AddSubview(view);
        (portrait ? portraitOverlay_ : landscapeOverlay_) = view;
    }
}

// An unselected item shows "image". The selected one shows "expandimage" while the controller is
// in the tab state and "contractimage" in any other state.
std::optional<std::string> VLPullTabContainer::normalImageForTabOrButton(const Json& item, const std::string& id) {
    const auto& selected = tab_->_selectedTabId();
    if (!selected || id != *selected) return stringAt(item, "image");
    return stringAt(item, tab_->_state() == VLPullTabStateTab ? "expandimage" : "contractimage");
}

void VLPullTabContainer::skinnedView(VLSkinnedView* view, const std::string& buttonId, const std::string& itemType,
                                     const std::optional<std::string>& themeUrl) {
    tab_->skinnedViewButtonPressed(view, buttonId, itemType, themeUrl);
}

// ---- host services ----

void VLPullTabContainer::emptyHistoryAndFormModels() {
    emptyUrlHistory();
    _formModelHeap().clear();
}

// Removes the previous registration before adding the new one, so one fetch update does not arrive
// twice. A zero fetchObserver_ means there is none to remove.
void VLPullTabContainer::reregisterFetchObserver() {
    auto& center = Platform::NotificationCenter::Default();
    auto* fetch = &VLFetchManager::sharedInstance();
    if (fetchObserver_) center.RemoveObserver(fetchObserver_);
    fetchObserver_ = center.AddObserver(owner(), "", fetch, [this](const Platform::Notification& n) { fetchUpdateNotification(n); });
}

void VLPullTabContainer::setDepressedButton(const std::optional<std::string>& id) {
    // Both orientations are updated, hidden one included, so the pressed state is still right
    // after a rotation.
    for (VLSkinnedView* v : {portraitView_.get(), landscapeView_.get()})
        if (v) {
            v->setDepressedButton(id);
            v->SetNeedsDisplay();
        }
}

void VLPullTabContainer::resignTextField(View* editingItem) {
    // A null view, a view of another class and an item without a text field are all ignored.
    auto* item = dynamic_cast<VLSkinnedView*>(editingItem);
    if (item && item->_textField()) item->_textField()->ResignFirstResponder();
}

void VLPullTabContainer::disableAvoidBackgroundActivity() {
    if (hooks_.disableAvoidBackgroundActivity) hooks_.disableAvoidBackgroundActivity();
}

void VLPullTabContainer::logUsageDataForTabActivated(const std::string& tabId) {
    VLDataStore::sharedInstance().logUsageDataForTabActivated(tabId);
}

int VLPullTabContainer::appSessionCountSinceInstall() const { return VLDataStore::sharedInstance().appSessionCountSinceInstall(); }
bool VLPullTabContainer::userOptOut() const { return VLDataStore::sharedInstance().userOptOut(); }
std::optional<std::string> VLPullTabContainer::storedLastBannerId() const { return VLDataStore::sharedInstance().lastBannerId(); }

void VLPullTabContainer::setLastBannerId(const std::string& id) {
    // Kept for the next session's newsfeed requests.
    auto& store = VLDataStore::sharedInstance();
    store.setLastBannerId(id);
    store.writeToFile();
}

// ---- teardown ----

void VLPullTabContainer::removePrimaryView() {
    // The view leaves the screen and the controller gets willDealloc while the page still exists;
    // only then is it released. The current description is dropped even when there was no page.
    if (primary_) {
        primary_->view()->RemoveFromSuperview();
        primary_->controller().willDealloc();
    }
    primary_.reset();
    currentUIDescription_.reset();
}

void VLPullTabContainer::cleanUp() {
    if (cleanedUp_) return;
    // Set before the work starts, so a call that comes back in during teardown returns at once.
    cleanedUp_ = true;
    // Done first, while the observers and skinned views are still in place.
    tab_->closeKeyboard();
    auto& center = Platform::NotificationCenter::Default();
    center.RemoveObserver(owner());
    // The owner-wide removal already took this registration. Zero keeps reregisterFetchObserver
    // from removing it a second time.
    fetchObserver_ = 0;
    VLTableLinkCenter::remove(owner());
    currentUIDescription_.reset();
    for (auto* overlay : {&portraitOverlay_, &landscapeOverlay_}) {
        if (*overlay) (*overlay)->RemoveFromSuperview();
        overlay->reset();
    }
    parentView_ = nullptr;
    // The callback is cleared before the redirect is handed over for later release, so one that
    // completes afterwards does not call into this container.
    if (redirect_) redirect_->setRedirectDidComplete(nullptr);
    VLPullTabReleaseLater(redirect_);
    // The views are shared and may outlive the resets below, so they must not keep a delegate
    // pointer to this object.
    for (VLSkinnedView* v : {portraitView_.get(), landscapeView_.get()})
        if (v) v->setDelegate(nullptr);
    tab_->setPullTabViews(nullptr, nullptr);
    portraitView_.reset();
    landscapeView_.reset();
    portraitSkin_.reset();
    landscapeSkin_.reset();
    if (incoming_) {
        incoming_->view()->RemoveFromSuperview();
        incoming_->controller().willDealloc();
    }
    incoming_.reset();
    // Both callers here run removePrimaryView first, which is where the page gets its willDealloc.
    // This reset alone would skip that step.
    primary_.reset();
    blocker_.reset();
    tab_->set_selectedTabId(std::nullopt);
    leaderboardId_.reset();
    frameData_ = Json();
    tab_->set_bannerOverrides({});
    closeImagePicker();
    VLPullTabReleaseLater(sms_, smsRelay_);
    VLPullTabReleaseLater(underlay_);
}

// Takes the pull tab down and reports it. The controller's view is removed after cleanUp, which
// still uses tab_ to close the keyboard and clear its views.
void VLPullTabContainer::doDeactivation() {
    removePrimaryView();
    cleanUp();
    // Work still queued for the pull tab finds it gone.
    *alive_ = false;
    tab_->view()->RemoveFromSuperview();
    // Moved to a local so the function object survives if the callback destroys this container. It
    // stays the last step, and no member may be used after it.
    if (auto done = std::move(onDeactivated_)) done();
}

/*
 * Slides a pull tab between hidden, tab, banner and full states, steps its banner strip, and
 * adjusts it for rotation and the keyboard. changeState picks the next state, changeStateFrom
 * starts a named animation towards it, and pullTabStateChangeComplete uses that name to choose
 * what follows, such as starting the strip. state_ and offset_ take their new values when a slide
 * starts, and offset_ must match the translation applied to both orientation views, because later
 * slides move by the difference. Pages come from the host and may be null. Timers and animation
 * callbacks check alive_ before using the controller.
 */
#include "sdk/pulltab/VLPullTabViewController.h"

#include "sdk/data/VLJson.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/host/HostClock.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "sdk/core/VLLog.h"
#include "sdk/protocol/VLAbstractServerData.h"

using Platform::RunLoop;
using Platform::UI::AffineTransform;
using Platform::UI::Animation;
using Platform::UI::Point;
using Platform::UI::Rect;
using Platform::UI::View;

// Claims a touch when a visible subview claims it, so touches on the bare parts of the overlay can
// fall through to what lies beneath. With no subviews it claims nothing.
bool VLPullTabView::PointInside(Point p, const Platform::UI::Event* event) const {
    for (const auto& subview : Subviews()) {
        if (subview->IsHidden()) continue;
        if (subview->PointInside(subview->ConvertPointFromView(p, this), event)) return true;
    }
    return false;
}

VLPullTabViewController::VLPullTabViewController(VLPullTabHost& host, const VLPullTabThemeGeometry& geometry, int fromEdge,
                                                 int initialState, std::string minsSinceInstall,
                                                 std::optional<std::string> lastBannerId)
    : host_(host), geometry_(geometry), overlay_(std::make_shared<VLPullTabView>(Rect{0, 0, 0, 0})), fromEdge_(fromEdge),
      initialState_(initialState), minsSinceInstall_(std::move(minsSinceInstall)), lastBannerId_(std::move(lastBannerId)) {
    overlay_->SetBackgroundColor(std::nullopt);
}

VLPullTabViewController::~VLPullTabViewController() {
    *alive_ = false;
    // Cancelling covers the timers kept in the two lists. Unlisted timers and animation callbacks
    // may still fire, and they find the token cleared.
    cancel(bannerScrollRequests_);
    cancel(otherRequests_);
}

void VLPullTabViewController::setPullTabViews(std::shared_ptr<View> portraitView, std::shared_ptr<View> landscapeView) {
    if (portraitPullTabView_) portraitPullTabView_->RemoveFromSuperview();
    if (landscapePullTabView_) landscapePullTabView_->RemoveFromSuperview();
    portraitPullTabView_ = std::move(portraitView);
    landscapePullTabView_ = std::move(landscapeView);
    // Both orientation views stay in the overlay and one is hidden, so turning the device swaps
    // visibility instead of rebuilding views. Either view may be null.
    const bool inLandscape = landscape();
    if (portraitPullTabView_) {
        overlay_->AddSubview(portraitPullTabView_);
        portraitPullTabView_->SetHidden(inLandscape);
    }
    if (landscapePullTabView_) {
        overlay_->AddSubview(landscapePullTabView_);
        landscapePullTabView_->SetHidden(!inLandscape);
    }
}

// Runs a call once after a delay in seconds: -3 and NaN become 0, 100000 becomes 86400. With a
// list, the timer can be cancelled until it fires. The id sits in a shared cell because the
// closure needs it before PerformAfter has returned it.
void VLPullTabViewController::performAfter(double seconds, std::function<void()> call, std::vector<RunLoop::TimerId>* list) {
    std::weak_ptr<bool> alive = alive_;
    auto id = std::make_shared<RunLoop::TimerId>(0);
    // Within a day, so that no delay a page gives overflows the clock's ticks.
    const double ticks = std::clamp(seconds, 0.0, 86400.0) * double(Platform::HostClock::TicksPerSecond);
    *id = RunLoop::Main().PerformAfter(int64_t(std::llround(std::isnan(ticks) ? 0.0 : ticks)),
                                       [alive, id, list, call = std::move(call)] {
                                           auto token = alive.lock();
                                           // Checked before the list is touched, since the lists
                                           // passed in are members of the controller.
                                           if (!token || !*token) return;
                                           // Erased before the call runs, so the call may cancel
                                           // the list or add a new timer to it without meeting
                                           // this spent id.
                                           if (list) std::erase(*list, *id);
                                           call();
                                       });
    if (list) list->push_back(*id);
}

void VLPullTabViewController::cancel(std::vector<RunLoop::TimerId>& list) {
    for (auto id : list) RunLoop::Main().Invalidate(id);
    list.clear();
}

// States and slides.

void VLPullTabViewController::showPullTab() {
    if (state_ != VLPullTabStateHidden) return;
    // Carries out a deactivation that deactivateWithAnimation had to put off because no primary
    // page existed yet.
    if (deactivateOnShow_) {
        VLLog("Pull tab flagged to deactivate on show");
        host_.doDeactivation();
        return;
    }
    changeState();
}

// Moves one step on from the current state. Hidden goes to initialState_, tab to banner (or
// straight to full in two-stage mode), banner back to tab, and full to tab or, after back
// navigation, to banner. An initialState_ other than tab, banner or full leaves the pull tab
// hidden.
void VLPullTabViewController::changeState() {
    switch (state_) {
        case VLPullTabStateHidden:
            if (initialState_ == VLPullTabStateTab) {
                changeStateFrom(state_, VLPullTabStateTab, 0.1f, "pull_expand_0");
            } else if (initialState_ == VLPullTabStateBanner) {
                host_.disableAvoidBackgroundActivity();
                changeStateFrom(state_, VLPullTabStateBanner, 0.1f, "pull_expand_1");
            } else if (initialState_ == VLPullTabStateFull) {
                host_.disableAvoidBackgroundActivity();
                changeStateFrom(state_, VLPullTabStateFull, 0.5f, "pull_expand_2");
            }
            break;
        case VLPullTabStateTab:
            if (twoStageMode_) {
                changeStateFrom(state_, VLPullTabStateFull, 0.5f, "pull_expand_2");
            } else {
                // Set before the slide starts, because the banner's slide distance can depend on
                // the height of the current row.
                currentBannerRow_ = 0;
                changeStateFrom(state_, VLPullTabStateBanner, 0.1f, "pull_expand_1");
            }
            host_.disableAvoidBackgroundActivity();
            break;
        case VLPullTabStateBanner:
            endBannerScroll();
            changeStateFrom(state_, VLPullTabStateTab, 0.1f, "pull_contract");
            break;
        case VLPullTabStateFull:
            closeKeyboard();
            // The flag counts for one closing; clearing it lets the next one go to the tab again.
            if (backButtonPressed_) {
                backButtonPressed_ = false;
                changeStateFrom(state_, VLPullTabStateBanner, 0.5f, "pull_contract_and_restart_scroll");
            } else {
                changeStateFrom(state_, VLPullTabStateTab, 0.5f, "pull_contract");
            }
            break;
        default: break;
    }
}

// Adds to the translation the views already have, with the sign turned: an offset going from 40 to
// 100 moves them by -60. The hidden view moves too, so that both stay in step with offset_.
void VLPullTabViewController::moveViews(float dx, float dy) {
    for (const auto& v : {portraitPullTabView_, landscapePullTabView_})
        if (v) v->SetTransform(v->Transform().Translate(-dx, -dy));
}

// The slide is relative: its distance is the target less offset_, so whatever offset_ holds, a
// keyboard shift included, is taken up in the same move. A slide begun while another runs measures
// from that one's target.
void VLPullTabViewController::changeStateFrom(int, int to, float duration, const std::string& animRef) {
    const Point target = offsetForState(to);
    const float dy = target.Y - offset_.Y, dx = target.X - offset_.X;
    offset_ = target;
    state_ = to;
    std::weak_ptr<bool> alive = alive_;
    Animation::Begin(animRef);
    Animation::SetDuration(duration);
    Animation::SetDelegate([this, alive](const std::string& id, bool finished, void*) {
        auto token = alive.lock();
        if (token && *token) pullTabStateChangeComplete(id, finished);
    });
    moveViews(dx, dy);
    // Set between Begin and Commit, so the page takes its full-size placement in the same
    // animation as the views.
    if (animRef == "pull_expand_2")
        if (VLPullTabPage* page = host_.primaryPage()) page->view()->SetTransform(transformForAnimation(true));
    Animation::Commit();
    for (const auto& v : {portraitPullTabView_, landscapePullTabView_})
        if (v) v->SetNeedsDisplay();
}

// Acts on the animation's name and does the same whether the slide finished or was cut short. The
// names must match those given to changeStateFrom; the others, such as pull_expand_0 and
// pull_expand_2, need no follow-up.
void VLPullTabViewController::pullTabStateChangeComplete(const std::string& animRef, bool) {
    if (animRef == "pull_expand_1") {
        bannerStateReached();
    } else if (animRef == "pull_contract") {
        // With no tab selected, the next press on any tab counts as an opening in
        // skinnedViewButtonPressed.
        selectedTabId_.reset();
    } else if (animRef == "pull_contract_and_restart_scroll") {
        initBannerScroll();
        scheduleBannerScroll();
        selectedTabId_.reset();
    } else if (animRef == "deactivate") {
        // Torn down after this callback, not inside it.
        performAfter(0, [this] { host_.doDeactivation(); }, &otherRequests_);
    }
}

// Works out how far the views are shifted in a state, as one amount that pointForEdge turns into a
// point for the tab's edge. A value the theme leaves unset counts as 0.
Point VLPullTabViewController::offsetForState(int state) {
    if (!geometry_.translations) {
        VLLog("Pull Tab translation data not found in theme");
        return {0, 0};
    }
    const VLPullTabTranslations& t = *geometry_.translations;
    const float B = geometry_.borderAndTabSizeFromThemeFile();
    float amount = 0;
    const std::optional<float>* key = nullptr;
    switch (state) {
        case VLPullTabStateHidden: key = &t.offscreen; break;
        case VLPullTabStateTab: key = &t.tabvisible; break;
        case VLPullTabStateBanner: {
            VLPullTabPage* page = host_.primaryPage();
            // A ready row sets the distance: with full visibility 300 and a border of 20, a row of
            // 100 gives 120 and a row of 300 or more gives 300. Before that, overrides lead to the
            // row height or its fallback, and without them the theme's news value is used.
            if (page && page->rowReadyForDisplay()) {
                const float full = t.fullvisibility.value_or(0);
                const float row = getHeightOfCurrentRow();
                amount = row < full ? row + B : full;
            } else if (!bannerOverrides_.empty()) {
                amount = getHeightOfCurrentRow() + B;
            } else {
                key = &t.news;
            }
            break;
        }
        case VLPullTabStateFull: {
            // The axis decides which measure applies. A bottom tab slides along Y, so it uses
            // fullvisibility in portrait and contentheight in landscape; a left or right tab has
            // it the other way round.
            const bool alongY = fromEdge_ == VLPullTabEdgeBottom || fromEdge_ == VLPullTabEdgeTop;
            const bool alongX = fromEdge_ == VLPullTabEdgeRight || fromEdge_ == VLPullTabEdgeLeft;
            if (landscape() ? alongX : alongY)
                key = &t.fullvisibility;
            else if (landscape() ? alongY : alongX)
                amount = geometry_.contentheight;
            break;
        }
        default: break;
    }
    if (key && key->has_value()) amount = **key;
    return VLPullTabGeometry::pointForEdge(fromEdge_, amount);
}

AffineTransform VLPullTabViewController::transformForAnimation(bool shown) const {
    return VLPullTabGeometry::transformForAnimation(geometry_, fromEdge_, host_.currentDeviceOrientation(), twoStageMode_, shown);
}

// Ends under the name pull_contract, so the selected tab is forgotten as in an ordinary closing.
void VLPullTabViewController::resetVelluminPullTabState() {
    changeStateFrom(state_, VLPullTabStateTab, 0.15f, "pull_contract");
}

// An animated deactivation tears down when the slide named deactivate completes. A hidden pull tab
// without a primary page just sets a flag, which showPullTab acts on.
void VLPullTabViewController::deactivateWithAnimation(bool animated) {
    if (state_ != VLPullTabStateHidden) {
        if (animated)
            changeStateFrom(state_, VLPullTabStateHidden, 0.15f, "deactivate");
        else
            host_.doDeactivation();
    } else if (host_.primaryPage()) {
        host_.doDeactivation();
    } else {
        VLLog("Trying to deactivate Vellumin pull tab when primary view does not exist... deferring");
        deactivateOnShow_ = true;
    }
}

void VLPullTabViewController::skinnedViewButtonPressed(View* view, const std::string& buttonId, const std::string& itemType,
                                                       const std::optional<std::string>& themeUrl) {
    if (itemType == "tab") {
        // Pressing another tab while the pull tab is open must not close it. With A open, pressing
        // B skips changeState and goes on to load B's page, while pressing A again closes the pull
        // tab.
        const bool proceed = !selectedTabId_ || buttonId == *selectedTabId_ || state_ == VLPullTabStateTab;
        if (proceed) {
            host_.reregisterFetchObserver();
            // Marks the opening as the player's own, so bannerStateReached won't close a single
            // lite banner by itself.
            bannerTouchActivation_ = true;
            changeState();
        }
        // The tab stays selected until its closing slide ends. A press before then opens the pull
        // tab again on the page it already has, without loading it anew.
        if (selectedTabId_ && buttonId == *selectedTabId_ && host_.urlHistoryCount() == 1) return;
        // changeState has already set state_ to its target, so this is true when the press opened
        // the pull tab and false when it closed it.
        if (state_ != VLPullTabStateTab) {
            if (view) view->SetNeedsDisplay();
            host_.setDepressedButton(buttonId);
            selectedTabId_ = buttonId;
            // Emptied before the new page opens, so going back can't lead into the previous tab's
            // pages.
            host_.emptyHistoryAndFormModels();
            host_.openTabPage(themeUrl);
            host_.logUsageDataForTabActivated(buttonId);
        }
    } else if (buttonId == "backbutton") {
        if (host_.urlHistoryCount() > 1)
            host_.popViewWithAnimation(0);
        else
            VLLog("Back too far");
    }
}

// Returns true when the strip takes the drag for itself, and false when it is too short or the
// banner isn't showing.
bool VLPullTabViewController::bannerDragged(Point from, Point to) {
    if (state_ != VLPullTabStateBanner) return false;
    const Point a = overlay_->ConvertPointFromView(from, nullptr), b = overlay_->ConvertPointFromView(to, nullptr);
    // The views open by moving against the edge's offset.
    const Point out = VLPullTabGeometry::pointForEdge(fromEdge_, -1);
    // The product with out is the distance dragged in the opening direction. If out is (0, -1), a
    // drag of -30 in Y counts as 30 and a purely sideways one as 0.
    const float dx = b.X - a.X, dy = b.Y - a.Y;
    if (std::hypot(dx, dy) <= DragToOpen) return false;
    // Any other drag is the strip's too, so its release opens no row.
    if (dx * out.X + dy * out.Y <= DragToOpen) return true;
    endBannerScroll();
    // The strip's page takes the whole page area again, from its first row.
    if (VLPullTabPage* page = host_.primaryPage()) {
        const std::shared_ptr<View> v = page->view();
        // The placement is lifted while the frame is set, so the rectangle isn't combined with the
        // strip's translation. It is then put back so that the slide starts from where the page
        // was.
        const AffineTransform placed = v->Transform();
        v->SetTransform(AffineTransform::Identity());
        v->SetFrame(geometry_.contentRectFromThemeFile());
        v->SetTransform(placed);
        page->scrollToRowAtTop(0, false);
    }
    changeStateFrom(state_, VLPullTabStateFull, 0.4f, "pull_expand_2");
    return true;
}

void VLPullTabViewController::genericTableViewControllerGotBackNav() {
    // Set before the pop, so a state change that the pop brings about already sees it and returns
    // to the banner.
    backButtonPressed_ = true;
    host_.popViewWithAnimation(4);
}

// Rotation and the keyboard.

void VLPullTabViewController::willRotate() {
    VLLog("willRotate");
    // Stops the strip so that it doesn't step in the middle of the turn. The timers in
    // otherRequests_ run on.
    cancel(bannerScrollRequests_);
    overlay_->SetTransform(host_.workaroundTransform());
    overlay_->SetHidden(true);
    // Zeroed without moving the views, because didRotate places them afresh from the state alone.
    keyboardViewOffset_ = {0, 0};
    host_.closeImagePickerPopover();
}

void VLPullTabViewController::didRotate() {
    overlay_->SetHidden(false);
    const bool inLandscape = landscape();
    const std::shared_ptr<View>& shown = inLandscape ? landscapePullTabView_ : portraitPullTabView_;
    const std::shared_ptr<View>& other = inLandscape ? portraitPullTabView_ : landscapePullTabView_;
    if (shown) shown->SetHidden(false);
    if (other) {
        other->SetHidden(true);
        other->BecomeFirstResponder();
    }
    VLPullTabPage* page = host_.primaryPage();
    if (page && shown) {
        const std::shared_ptr<View> pageView = page->view();
        // The one page view moves into the view for the new orientation and behind its other
        // subviews, so the skin's buttons stay on top.
        shown->AddSubview(pageView);
        shown->SendSubviewToBack(pageView.get());
    }
    overlay_->SetTransform(host_.workaroundTransform());
    const Platform::UI::Size screen = host_.screenSize();
    // screenSize is taken as the portrait size: 320 by 480 gives bounds of 480 by 320 in
    // landscape.
    overlay_->SetBounds(inLandscape ? Rect{0, 0, screen.Height, screen.Width} : Rect{0, 0, screen.Width, screen.Height});
    for (const auto& v : {portraitPullTabView_, landscapePullTabView_})
        if (v) v->SetTransform(AffineTransform::Identity());
    // With the transforms back at identity, the whole offset is applied from zero. This drops any
    // earlier slide or keyboard shift and takes up distances that differ by orientation.
    offset_ = offsetForState(state_);
    moveViews(offset_.X, offset_.Y);
    if (state_ == VLPullTabStateBanner)
        setHeightAndTransformForBanner();
    else if (page)
        page->view()->SetTransform(transformForAnimation(true));
    // Scheduled in whatever state the pull tab is; doBannerScroll ends the chain by itself outside
    // the banner state. willRotate has emptied the list, so no second chain arises.
    scheduleBannerScroll();
}

void VLPullTabViewController::keyboardWillAppearNotification(View* editingItem, std::optional<int> row, std::optional<int> section) {
    if (state_ != VLPullTabStateFull) return;
    currentEditingItem_ = editingItem;
    const auto& keyboard = geometry_.keyboardDataFromThemeFileForOrientation(host_.currentDeviceOrientation());
    std::optional<float> value;
    if (keyboard) {
        // The edge selects which theme value applies, but the shift itself runs along Y for every
        // edge.
        switch (fromEdge_) {
            case VLPullTabEdgeBottom: value = keyboard->offset_bottom; break;
            case VLPullTabEdgeLeft: value = keyboard->offset_left; break;
            case VLPullTabEdgeRight: value = keyboard->offset_right; break;
            case VLPullTabEdgeTop: value = keyboard->offset_top; break;
            default: break;
        }
    }
    if (!value) {
        VLLog("Failed to find keyboard offset data");
        return;
    }
    // Remembered so that keyboardWillDisappearNotification can take back exactly this shift.
    keyboardViewOffset_ = {0, *value};
    offset_.Y += *value;
    Animation::Begin("keyboardDisplay");
    Animation::SetDuration(0.3);
    Animation::SetBeginsFromCurrentState(true);
    moveViews(0, *value);
    // Measured after the shift, because the probe converts the page's lower edge to the window
    // through the views just moved.
    keyboardSquishAmount_ = keyboardSquishAmountForTableView();
    VLPullTabPage* page = host_.primaryPage();
    if (page) {
        Rect frame = page->view()->Frame();
        frame.Height -= keyboardSquishAmount_;
        page->view()->SetFrame(frame);
    }
    Animation::Commit();
    // Done after the page has been shortened, so the row is brought into the part still visible
    // above the keyboard.
    if (page && page->isTablePage() && row && section) page->scrollRowIntoView(*row, *section);
}

void VLPullTabViewController::keyboardWillDisappearNotification() {
    // closeKeyboard clears the item itself, so a notice that follows it stops here and the shift
    // isn't undone twice.
    if (state_ != VLPullTabStateFull || !currentEditingItem_) return;
    currentEditingItem_ = nullptr;
    const Point d{-keyboardViewOffset_.X, -keyboardViewOffset_.Y};
    keyboardViewOffset_ = {0, 0};
    offset_.X += d.X;
    offset_.Y += d.Y;
    Animation::Begin("keyboardDisplay");
    Animation::SetDuration(0.3);
    moveViews(d.X, d.Y);
    if (VLPullTabPage* page = host_.primaryPage()) {
        Rect frame = page->view()->Frame();
        frame.Height += keyboardSquishAmount_;
        page->view()->SetFrame(frame);
    }
    Animation::Commit();
}

// Gives up the keyboard ahead of a slide without moving the views. The shift stays in offset_, so
// the slide removes it: at 300 plus 50, going to 40 moves by 310.
void VLPullTabViewController::closeKeyboard() {
    if (keyboardViewOffset_.X > 0 || keyboardViewOffset_.Y > 0) {
        keyboardViewOffset_ = {0, 0};
        // Copied and cleared before resigning, so that a disappearance notice sent during the call
        // finds nothing being edited.
        View* item = currentEditingItem_;
        currentEditingItem_ = nullptr;
        host_.resignTextField(item);
    }
}

// Tells how much the page must shrink to clear the keyboard: the keyboard's height, less the shift
// already made, less the room found below the page. It is 0 on an iPad, without a page or without
// theme data.
float VLPullTabViewController::keyboardSquishAmountForTableView() {
    VLPullTabPage* page = host_.primaryPage();
    if (!page || host_.isRunningOniPad()) return 0;
    const std::shared_ptr<View> pageView = page->view();
    const Rect b = pageView->Bounds();
    Point p{b.X + b.Width / 2, b.Y + b.Height};
    float gap = 0;
    Platform::UI::Window* window = Platform::UI::Window::TopIfMade();
    // The probe steps down by 5, 10, 15 ... points until it leaves the window.
    while (window && window->PointInside(pageView->ConvertPointToView(p, nullptr), nullptr)) {
        gap += 5;
        p.Y += gap;
    }
    // If the first probe misses the window, or there is none, this leaves -5, and the cap below
    // keeps that from enlarging the result.
    gap -= 5;
    const auto& keyboard = geometry_.keyboardDataFromThemeFileForOrientation(host_.currentDeviceOrientation());
    if (!keyboard || !keyboard->height) {
        VLLog("Failed to find keyboard height data");
        return 0;
    }
    if (!keyboard->offset) {
        VLLog("Failed to find keyboard offset data");
        return 0;
    }
    const float a = *keyboard->height - *keyboard->offset;
    const float c = *keyboard->height - gap - *keyboard->offset;
    // With a height of 216 and an offset of 100, a is 116. A gap of 15 gives 101, a gap of -5
    // would give 121 and is cut to 116, and a large gap ends at 0.
    return c < 0 ? 0 : std::min(a, c);
}

// The banner strip.

std::map<std::string, std::string> VLPullTabViewController::paramDictionary(const std::string& path) const {
    // The path must match exactly here, whereas bannerOverridesFromElements looks for the name
    // anywhere in the URL.
    if (path != "newsfeed.cuid") return {{"inTabbedView", "1"}};
    const Rect content = geometry_.contentRectFromThemeFile();
    // Whole points, doubled for the screen's pixels; a size no int holds is cut to the nearest one (0 for NaN).
    auto whole = [](float size) {
        if (std::isnan(size)) return 0;
        if (size >= 2147483647.0f) return std::numeric_limits<int>::max();
        if (size <= -2147483648.0f) return std::numeric_limits<int>::min();
        return int(size);
    };
    // Cut to whole points before doubling: 159.7 becomes 159 and then 318, not 319.
    auto doubled = [&whole](float size) { return std::to_string(whole(float(whole(size)) * 2.0f)); };
    std::map<std::string, std::string> params{
        {"minHeight", "0"},
        {"minWidth", iPadNewsBannersSupported_ ? std::to_string(whole(content.Width)) : "0"},
        {"maxHeight", doubled(content.Height)},
        {"maxWidth", doubled(content.Width)},
        {"minsSinceInstall", minsSinceInstall_},
        {"sessionNumber", std::to_string(host_.appSessionCountSinceInstall())},
        {"optOut", host_.userOptOut() ? "1" : "0"},
    };
    // Left out altogether when no banner id is known, instead of being sent empty.
    if (lastBannerId_) params["lastBannerId"] = *lastBannerId_;
    return params;
}

std::optional<std::vector<VLBannerOverride>> VLPullTabViewController::bannerOverridesFromElements(
    const std::string& pageUrl, const std::vector<VLBannerElement>& group0) {
    // No value means the page isn't a news feed; an empty list means it is one whose banners bring
    // no height or delay.
    if (pageUrl.find("newsfeed.cuid") == std::string::npos) return std::nullopt;
    std::vector<VLBannerOverride> overrides;
    for (size_t i = 0; i < group0.size(); ++i) {
        const VLBannerElement& item = group0[i];
        if (item.type != "lite_banner" && item.type != "banner") continue;
        // The element pointer must be set for banner items, as it is followed unchecked.
        const VLJson& e = *item.element;
        const VLJson *height = VLJsonRead::member(&e, "height"), *delay = VLJsonRead::member(&e, "delay"),
                             *image = VLJsonRead::member(&e, "image");
        std::optional<std::string> bannerId;
        if (!image || !image->is_string()) {
            VLLog("[VLPullTabViewController] - bannerOverridesFromCurrentUiDescription - imageUrl invalid");
        } else if (item.type == "lite_banner") {
            const std::string& url = image->get_ref();
            const std::string marker = "liteBannerId=";
            // The id is everything after the marker up to the end of the URL. Without the marker
            // it stays unset, and bannerStateReached then stores nothing.
            if (auto at = url.find(marker); at != std::string::npos) bannerId = url.substr(at + marker.size());
        }
        float h = 0;
        double d = 0;
        if (height) {
            if (height->is_number())
                h = float(height->get<double>()) / 2;
            else
                VLLog("wrong class in elementHeight");
        }
        if (delay) {
            if (delay->is_number())
                d = delay->get<double>();
            else
                VLLog("wrong class in elementHold");
        }
        // The index is the position in the whole group, not among the banners, because it is
        // compared with currentBannerRow_. For a text followed by two banners, the entries carry 1
        // and 2.
        if (height || delay) overrides.push_back({int(i), h, d, item.type, bannerId});
        VLLog("%s:%d [VLPullTabViewController] bannerOverridesFromCurrentUiDescription - overrideItemsArray : %zu items", __func__,
              __LINE__, overrides.size());
    }
    return overrides;
}

// Looks up the time for currentBannerRow_, so the row must be set before a step is scheduled. A
// row without an override gets DefaultBannerDelay.
double VLPullTabViewController::bannerItemDelay() const {
    for (const auto& o : bannerOverrides_)
        // Only a positive time counts: a negative one would step the strip on every turn of the run loop.
        if (o.elementIndex == currentBannerRow_ && o.delay > 0) return o.delay;
    return DefaultBannerDelay;
}

// Schedules a single step, and doBannerScroll schedules the next. It cancels nothing, so the list
// should be empty beforehand or two chains would drive the strip.
void VLPullTabViewController::scheduleBannerScroll() {
    performAfter(bannerItemDelay(), [this] { doBannerScroll(); }, &bannerScrollRequests_);
}

void VLPullTabViewController::initBannerScroll() {
    cancel(bannerScrollRequests_);
    setHeightAndTransformForBanner();
}

void VLPullTabViewController::endBannerScroll() { cancel(bannerScrollRequests_); }

void VLPullTabViewController::bannerStateReached() {
    const bool singleLite = bannerOverrides_.size() == 1 && bannerOverrides_[0].bannerType == "lite_banner";
    if (singleLite && bannerOverrides_[0].bannerId) {
        const std::string& id = *bannerOverrides_[0].bannerId;
        // Written just when it differs, which spares the host a repeated store.
        if (host_.storedLastBannerId() != id) host_.setLastBannerId(id);
    }
    // A single lite banner that opened by itself is shown for its delay and then closed. Its timer
    // goes into otherRequests_, so neither endBannerScroll nor a rotation cancels it. In other
    // cases the strip starts stepping.
    if (singleLite && !bannerTouchActivation_) {
        setHeightAndTransformForBanner();
        // Closes the banner it showed; a pull tab the player has opened since stays open.
        performAfter(bannerItemDelay(), [this] {
            if (state_ == VLPullTabStateBanner) resetVelluminPullTabState();
        }, &otherRequests_);
    } else {
        initBannerScroll();
        scheduleBannerScroll();
    }
}

void VLPullTabViewController::doBannerScroll() {
    if (state_ != VLPullTabStateBanner) return;
    // While the player holds or drags the strip nothing moves, and the step is tried again after
    // the delay.
    if (canDoScroll()) {
        VLPullTabPage* page = host_.primaryPage();
        const int count = page->itemsInGroup0();
        // Starts from the row actually in view, so the strip goes on from wherever the player
        // scrolled it.
        if (auto first = page->firstVisibleRow()) currentBannerRow_ = *first;
        currentBannerRow_ += 1;
        // With three rows, row 2 steps to 3 and wraps to 0. An empty or single-row group stays at
        // 0.
        if (currentBannerRow_ >= count) currentBannerRow_ = 0;
        if (currentBannerRow_ + 1 < count) page->prefetchImageOfRow(currentBannerRow_ + 1);
        // If the page isn't ready it stays where it is, and the next step counts again from the
        // row then visible.
        if (page->rowReadyForDisplay()) {
            setHeightAndTransformForBanner();
            page->scrollToRowAtTop(currentBannerRow_, true);
            // Rows may differ in height, so the views slide by the difference. With a border of
            // 20, going from a row of 100 to one of 60 takes the distance from 120 to 80, as long
            // as both stay below full visibility.
            const Point target = offsetForState(VLPullTabStateBanner);
            const float dy = target.Y - offset_.Y, dx = target.X - offset_.X;
            offset_ = target;
            Animation::Begin("resize");
            Animation::SetDuration(0.1);
            moveViews(dx, dy);
            Animation::Commit();
        }
    }
    scheduleBannerScroll();
}

// Reports whether the strip may step by itself. Once user scrolling is disabled, touches and drags
// no longer hold it back.
bool VLPullTabViewController::canDoScroll() {
    VLPullTabPage* page = host_.primaryPage();
    if (!page || !page->isTablePage()) return false;
    // The page's table reports its drags itself; set_isDragging stands for the scroll callbacks.
    if ((isDragging_ || page->isDragging()) && userScrollEnabled_) return false;
    return !page->isTouching() || !userScrollEnabled_;
}

float VLPullTabViewController::getHeightOfCurrentRow() {
    const float fallback = geometry_.translations ? geometry_.translations->fullvisibility.value_or(0) : 0;
    // A page on its way in takes precedence, so the height already fits what is about to show.
    // Without a page or a rectangle for the row, the full visibility is used.
    VLPullTabPage* page = host_.incomingPage();
    if (!page) page = host_.primaryPage();
    if (!page) return fallback;
    if (auto rect = page->rectForRow(currentBannerRow_)) return rect->Height;
    return fallback;
}

void VLPullTabViewController::setHeightAndTransformForBanner() {
    VLPullTabPage* page = host_.primaryPage();
    if (!page) return;
    const Rect content = geometry_.contentRectFromThemeFile();
    const float rowH = getHeightOfCurrentRow(), B = geometry_.borderAndTabSizeFromThemeFile();
    const std::shared_ptr<View> v = page->view();
    // Reset first, so the new frame isn't combined with the previous translation.
    v->SetTransform(AffineTransform::Identity());
    v->SetFrame({content.X, content.Y, content.Width, rowH});
    float ty = B;
    // A top tab shows the lower end of its content, so the row is pushed down to it. With a
    // content height of 300, a row of 100 and a border of 20, that is 200 in portrait and 180 in
    // landscape.
    if (fromEdge_ == VLPullTabEdgeTop) ty = (landscape() ? content.Height - B : content.Height) - rowH;
    v->SetTransform(AffineTransform::MakeScale(1, 1).Translate(0, ty));
}

void VLPullTabViewController::disableNewsfeedScrolling() {
    // Acts on the incoming page, so it has to be called while that page is still on its way in.
    // Otherwise nothing changes, the flag included.
    VLPullTabPage* page = host_.incomingPage();
    if (!page || !page->isTablePage()) return;
    userScrollEnabled_ = false;
    page->setUserScrollingEnabled(false);
}

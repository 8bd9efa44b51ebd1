/*
 * Shows a dialog as two nested views: a dimming cover (view_) over the parent and the skinned view
 * on it. create() builds and animates them, and a button press comes back through skinnedView(),
 * which stores the button id and runs the closing step. Only when that step ends does
 * animationDidStop() tell the delegate. The creator owns the dialog, and the shared alive_ flag
 * keeps late animation and timer callbacks off a destroyed one.
 */
#include "sdk/navigation/VLModalViewController.h"

#include "sdk/data/VLJson.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "sdk/core/VLLog.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/themes/VLTheming.h"
#include "sdk/views/VLViewServices.h"

using Platform::UI::AffineTransform;
using Platform::UI::Animation;
using Platform::UI::Rect;

namespace VLPageUI {

namespace {
// Gives null for a null parent as well as for one that doesn't scroll, so callers need a single
// test.
Platform::UI::ScrollView* scrollParent(Platform::UI::View* parent) { return dynamic_cast<Platform::UI::ScrollView*>(parent); }
}  // namespace

// A dialog that isn't full screen gets a fixed 280 x 280 at the origin; loadView() then centres
// it. Orientations 3 and 4 count as landscape, anything else as portrait.
Rect VLModalViewController::rectForDeviceOrientation(int orientation, bool fullScreen, bool) {
    if (!fullScreen) return {0, 0, 280, 280};
    bool landscape = orientation == 3 || orientation == 4;
    if (VLViewServices::current().isRunningOniPad()) return landscape ? Rect{0, 0, 1024, 768} : Rect{0, 0, 768, 1024};
    return landscape ? Rect{0, 0, 480, 320} : Rect{0, 0, 320, 480};
}

std::unique_ptr<VLModalViewController> VLModalViewController::create(std::shared_ptr<VLUIDescription> description,
                                                                     Platform::UI::View* parentView, bool workarounds, bool fullScreen,
                                                                     bool inPopover) {
    if (!description || !description->dataAvailable()) {
        VLLog("[VLModalViewController] can't start the modal view controller without a complete UI description");
        return nullptr;
    }
    std::unique_ptr<VLModalViewController> c(new VLModalViewController());
    c->currentUIDescription_ = std::move(description);
    c->parentView_ = parentView;
    c->useWorkarounds_ = workarounds;
    c->isFullScreen_ = fullScreen;
    c->isInPopover_ = inPopover;
    c->isAttachedToMainWindow_ = parentView && parentView == &Platform::UI::Window::Top();
    // The parent is changed and the observer added only after loading succeeded, so a failed
    // create() leaves the parent as it was.
    if (!c->loadView()) return nullptr;
    if (parentView) parentView->AddSubview(c->view_);
    // The parent must not scroll beneath the dialog; skinnedView() turns scrolling on again when a
    // button is pressed.
    if (auto* scroll = scrollParent(parentView)) scroll->SetScrollEnabled(false);
    auto& center = Platform::NotificationCenter::Default();
    VLModalViewController* self = c.get();
    center.AddObserver(self, "VLOrientationDidChangeNotification", nullptr, [self](const Platform::Notification&) { self->didRotate(); });
    return c;
}

VLModalViewController::~VLModalViewController() {
    *alive_ = false;
    Platform::NotificationCenter::Default().RemoveObserver(this);
    // The views are shared and may outlive this object, so the skinned view must lose its pointer
    // to it.
    if (skinnedView_) {
        skinnedView_->setDelegate(nullptr);
        skinnedView_->RemoveFromSuperview();
    }
    if (view_) view_->RemoveFromSuperview();
}

bool VLModalViewController::loadView() {
    int orientation = VLViewServices::current().currentDeviceOrientation();
    // R is the cover's area: the whole screen for a full-screen or window dialog, else the
    // parent's bounds, or empty without a parent.
    Rect R = (isFullScreen_ || isAttachedToMainWindow_) ? rectForDeviceOrientation(orientation, true, useWorkarounds_)
                                                        : (parentView_ ? parentView_->Bounds() : Rect{});
    view_ = std::make_shared<Platform::UI::View>(R);
    view_->SetAutoresizingMask(Platform::UI::FlexibleWidth | Platform::UI::FlexibleHeight);
    auto element = currentUIDescription_->flatUIElement();
    const std::string* type = element ? VLJsonRead::string(&*element, "type") : nullptr;
    if (!type) {
        VLLog("[VLModalViewController] no element type specified in UI description for modal view");
        return false;
    }
    auto skin = VLTheming::sharedInstance().getSkinDescription(*type);
    if (!skin) {
        VLLog("[VLModalViewController] no skin description for element type");
        return false;
    }
    Rect S = rectForDeviceOrientation(orientation, isFullScreen_, useWorkarounds_);
    if (!isFullScreen_) {
        // Centres S in R: with R 320 x 480 and S 280 x 280, X is 20 and Y is 100. In a popover the
        // top margin is at least 20, so a height of 300 gives 20 instead of 10.
        float dy = R.Height / 2 - S.Height / 2;
        if (isInPopover_) dy = std::max(dy, 20.0f);
        S.X = R.X + (R.Width / 2 - S.Width / 2);
        S.Y = R.Y + dy;
    }
    skinnedView_ = std::make_shared<VLSkinnedView>(*element, skin, S, nullptr, false);
    view_->AddSubview(skinnedView_);
    if (useWorkarounds_ && isAttachedToMainWindow_)
        view_->SetTransform(AffineTransform::MakeRotation(VLViewServices::current().workaroundTransformAngle()));
    skinnedView_->SetTransform(AffineTransform::MakeScale(0.2f, 0.2f));
    // On the main window a landscape R has its halves swapped: 480 x 320 gives the centre (160,
    // 240), the middle of a 320 x 480 portrait area.
    if (!isAttachedToMainWindow_ || R.Width <= R.Height)
        view_->SetCenter({R.Width / 2, R.Height / 2});
    else
        view_->SetCenter({R.Height / 2, R.Width / 2});
    view_->SetBounds({0, 0, R.Width, R.Height});
    // Off the main window the cover has no rotation, so its frame can be set directly, which also
    // brings in R's origin.
    if (!isAttachedToMainWindow_) view_->SetFrame(R);
    skinnedView_->setDelegate(this);
    skinnedView_->SetAlpha(0.2f);
    view_->SetBackgroundColor(Platform::UI::Color::Black().WithAlpha(0.2f));
    run("step_1");
    return true;
}

void VLModalViewController::run(const std::string& step) {
    Animation::Begin(step);
    // Guards the callback: a step may end after the dialog is destroyed, and then this must not be
    // used.
    std::weak_ptr<bool> alive = alive_;
    Animation::SetDelegate([this, alive](const std::string& id, bool finished, void*) {
        if (auto a = alive.lock(); a && *a) animationDidStop(id, finished);
    });
    if (step == "step_1") {
        skinnedView_->SetTransform(AffineTransform::MakeScale(1.1f, 1.1f));
        skinnedView_->SetAlpha(0.5f);
        view_->SetBackgroundColor(Platform::UI::Color::Black().WithAlpha(0.5f));
    } else if (step == "step_2") {
        skinnedView_->SetTransform(AffineTransform::MakeScale(1.0f, 1.0f));
        skinnedView_->SetAlpha(1.0f);
        view_->SetBackgroundColor(Platform::UI::Color::Black().WithAlpha(0.4f));
    } else if (step == "buttonpress") {
        // Doubles the present scale instead of setting one, so a press at rest goes from 1.0 to
        // 2.0.
        skinnedView_->SetTransform(skinnedView_->Transform().Scale(2, 2));
        view_->SetAlpha(0);
        skinnedView_->SetAlpha(0);
    }
    Animation::Commit();
}

// The end of step_2 starts nothing; the dialog then waits for a button. The delegate call comes
// last and no member is used after it. The id it gets refers to this object's own member, so it
// lasts only as long as the dialog.
void VLModalViewController::animationDidStop(const std::string& animationId, bool) {
    if (animationId == "step_1") return run("step_2");
    if (animationId == "buttonpress" && delegate_ && pendingButtonId_) delegate_->modalViewController(this, *pendingButtonId_);
}

void VLModalViewController::skinnedView(VLSkinnedView*, const std::string& buttonId, const std::string&, const std::optional<std::string>&) {
    // Kept because the delegate hears of the button only after the closing animation, when this
    // call is long over.
    pendingButtonId_ = buttonId;
    if (auto* scroll = scrollParent(parentView_)) scroll->SetScrollEnabled(true);
    run("buttonpress");
}

void VLModalViewController::didRotate() {
    // Only a popover dialog that is neither full screen nor on the main window, on a system before
    // iOS 5, is resized here.
    if (!isInPopover_ || isFullScreen_ || isAttachedToMainWindow_ || !VLViewServices::current().isOnPreiOS5()) return;
    std::weak_ptr<bool> alive = alive_;
    // Waits half a second before reading the parent's bounds; the flag covers a dialog destroyed
    // in the meantime.
    Platform::RunLoop::Main().PerformAfter(5'000'000, [this, alive] {
        if (auto a = alive.lock(); a && *a) resizeViewInsidePopoverPostRotation();
    });
}

// Refits only the cover to the parent's current bounds; without a parent it just asks for a
// redraw.
void VLModalViewController::resizeViewInsidePopoverPostRotation() {
    if (parentView_) view_->SetFrame(parentView_->Bounds());
    view_->SetNeedsDisplay();
}

// Takes the skinned view off the screen too, as it is a subview of the cover. The controller
// itself lives on.
void VLModalViewController::removeViewFromSuperview() {
    if (view_) view_->RemoveFromSuperview();
}

}  // namespace VLPageUI

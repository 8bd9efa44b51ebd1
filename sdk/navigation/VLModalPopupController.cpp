/*
 * Runs a popup as a chain of named animation steps: run() starts a step, its end comes back to
 * animationDidStop(), and that picks the next one. dismissed_ switches from the opening chain to
 * the closing step_5; once it is set, ends of earlier steps are ignored. A popup owns itself
 * through self_ from a successful create() until step_5 ends or takeDown() is called. Orientation
 * notifications hide the view and place it anew. The workaround host follows the same ownership
 * pattern, waits on a timer before it builds the popup, and acts as that popup's observer.
 */
#include "sdk/navigation/VLModalPopupController.h"

#include "sdk/data/VLJson.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "sdk/core/VLLog.h"
#include "sdk/protocol/VLUIDescription.h"
#include "sdk/themes/VLTheming.h"
#include "sdk/views/VLViewServices.h"

using Platform::UI::AffineTransform;
using Platform::UI::Animation;
using Platform::UI::Rect;

namespace VLPageUI {

void VLModalPopupView::TouchesBegan(const std::vector<Platform::UI::Touch>&, const Platform::UI::Event&) {
    VLLog("Popup view touched");
    if (popupDelegate_) popupDelegate_->popupViewClose();
}

// place() uses only X and Y of the result and takes the size from the view itself. A value outside
// 2 to 4 falls to the default, so an unknown orientation still gets a position.
Rect VLModalPopupController::rectForOrientation(int orientation) {
    bool pad = VLViewServices::current().isRunningOniPad();
    switch (orientation) {
        case 3: return pad ? Rect{20, 849, 300, 50} : Rect{20, 288, 300, 50};
        case 4: return pad ? Rect{738, 125, 300, 50} : Rect{290, 128, 300, 50};
        case 2: return {128, 20, 300, 50};
        default: return pad ? Rect{576, 994, 300, 50} : Rect{128, 450, 300, 50};
    }
}

std::shared_ptr<VLModalPopupController> VLModalPopupController::create(std::shared_ptr<VLUIDescription> description,
                                                                        Platform::UI::View* parentView, bool workarounds,
                                                                        VLModalPopupObserver* observer) {
    if (!description || !description->dataAvailable()) {
        VLLog("[VLModalPopupController] can't start the modal view controller without a complete UI description");
        return nullptr;
    }
    std::shared_ptr<VLModalPopupController> c(new VLModalPopupController());
    c->currentUIDescription_ = std::move(description);
    c->parentView_ = parentView;
    c->useWorkarounds_ = workarounds;
    c->observer_ = observer;
    auto& center = Platform::NotificationCenter::Default();
    VLModalPopupController* self = c.get();
    // The callbacks hold a bare pointer, so they don't keep the popup alive; the destructor and
    // takeDown() must remove them before the object goes.
    center.AddObserver(self, "VLOrientationWillChangeNotification", nullptr, [self](const Platform::Notification&) { self->willRotate(); });
    center.AddObserver(self, "VLOrientationDidChangeNotification", nullptr, [self](const Platform::Notification&) { self->didRotate(); });
    // On failure c is the last reference, so the return destroys the popup and its destructor
    // takes the two observers out again.
    if (!c->loadView()) return nullptr;
    // Set only after loading succeeded: from here the popup holds itself, and only moving self_
    // out ends that.
    c->self_ = c;
    return c;
}

VLModalPopupController::~VLModalPopupController() {
    *alive_ = false;
    Platform::NotificationCenter::Default().RemoveObserver(this);
    // view_ is null when loadView() gave up early. Otherwise the parent may still share the view,
    // so its pointer back to this object is cleared first.
    if (view_) {
        view_->setPopupDelegate(nullptr);
        view_->RemoveFromSuperview();
    }
}

// Builds the whole transform from nothing each time, so the scales of the steps replace one
// another (0.2, 1.1, 1.0) instead of multiplying.
AffineTransform VLModalPopupController::scaled(float s) const {
    float angle = useWorkarounds_ ? VLViewServices::current().workaroundTransformAngle() : 0.0f;
    return AffineTransform::MakeRotation(angle).Scale(s, s);
}

void VLModalPopupController::place(int orientation) {
    Rect r = rectForOrientation(orientation);
    Platform::UI::Size natural = view_->SizeThatFits({});
    Rect b = view_->Bounds();
    view_->SetBounds({b.X, b.Y, natural.Width, natural.Height});
    // The on-screen box (the frame under the transform) starts at the point; the centre then stays put.
    Rect f = view_->Frame();
    view_->SetCenter({r.X + f.Width / 2, r.Y + f.Height / 2});
}

// Returns false before any view exists if the type or the skin is missing. Otherwise the small,
// faint starting state is set before attach(), as both the placing and step_1 start from it.
bool VLModalPopupController::loadView() {
    int orientation = VLViewServices::current().currentDeviceOrientation();
    auto element = currentUIDescription_->flatUIElement();
    const std::string* type = element ? VLJsonRead::string(&*element, "type") : nullptr;
    if (!type) {
        VLLog("[VLModalPopupController] no element type specified in UI description for modal view");
        return false;
    }
    auto skin = VLTheming::sharedInstance().getSkinDescription(*type);
    if (!skin) {
        VLLog("[VLModalPopupController] no skin description for element type");
        return false;
    }
    view_ = std::make_shared<VLModalPopupView>(*element, skin, Rect{}, nullptr, false);
    view_->setPopupDelegate(this);
    view_->SetOpaque(true);
    view_->SetTransform(scaled(0.2f));
    view_->SetAlpha(0.2f);
    attach(orientation);
    run("step_1");
    return true;
}

void VLModalPopupController::run(const std::string& step) {
    Animation::Begin(step);
    // The end of a step may be reported after the popup is gone or taken down. The weak pointer
    // covers the first case, the false flag the second, and this is touched only if both checks
    // pass.
    std::weak_ptr<bool> alive = alive_;
    Animation::SetDelegate([this, alive](const std::string& id, bool, void*) {
        if (auto a = alive.lock(); a && *a) animationDidStop(id);
    });
    if (step == "step_1") {
        view_->SetTransform(scaled(1.1f));
        view_->SetAlpha(0.5f);
    } else if (step == "step_2") {
        view_->SetTransform(scaled(1.0f));
        view_->SetAlpha(1.0f);
    } else if (step == "step_3") {
        // This step is the hold: alpha moves only from 1.0 to 0.99, behind a delay of two seconds,
        // and step_4 brings it back.
        Animation::SetDelay(2.0);
        view_->SetAlpha(0.99f);
    } else if (step == "step_4") {
        view_->SetAlpha(1.0f);
    } else if (step == "step_5") {
        // A touch can start this step while an earlier one is still under way, so it goes on from
        // the state reached. The shift is added to the present transform and therefore keeps the
        // popup's rotation.
        Animation::SetBeginsFromCurrentState(true);
        view_->SetTransform(view_->Transform().Translate(0, 60));
        view_->SetAlpha(1.0f);
    }
    Animation::Commit();
}

// Before dismissal each end leads to the next step. After it only step_5 counts: if a touch comes
// during step_3, the late end of step_3 finds dismissed_ set and is dropped, so the chain can't
// resume under the closing slide.
void VLModalPopupController::animationDidStop(const std::string& id) {
    if (!dismissed_) {
        if (id == "step_1") return run("step_2");
        if (id == "step_2") return run("step_3");
        if (id == "step_3") return run("step_4");
        if (id == "step_4") {
            // Must be set before step_5 runs, or its end would stop at the return below and the
            // popup would never be released.
            dismissed_ = true;
            return run("step_5");
        }
        return;
    }
    if (id != "step_5") return;
    view_->RemoveFromSuperview();
    // The local reference keeps the object alive while observer_ is read and called. If the
    // observer keeps no copy, the popup is destroyed when this method returns.
    auto self = std::move(self_);
    if (observer_) observer_->modalPopupFinished(self);
}

// Reached from the view's touch. The flag makes a second touch, or one during the closing slide,
// do nothing.
void VLModalPopupController::popupViewClose() {
    VLLog("Close popup");
    if (dismissed_) return;
    dismissed_ = true;
    run("step_5");
}

// Clears observer_ and the alive flag first, so neither the observer nor a pending step end is
// served any more. self_ goes last, as letting go of it may destroy the object.
void VLModalPopupController::takeDown() {
    observer_ = nullptr;
    dismissed_ = true;
    *alive_ = false;
    Platform::NotificationCenter::Default().RemoveObserver(this);
    if (view_) view_->RemoveFromSuperview();
    auto self = std::move(self_);
}

void VLModalPopupController::willRotate() {
    VLLog("willRotate");
    view_->SetAlpha(0);
    view_->SetHidden(true);
    VLLog("post willRotate %s", view_->Description().c_str());
}

// place() computes from the current size and transform and adds nothing up, so running it before
// and after the view joins the parent is harmless. Without a parent the view is placed but not
// shown.
void VLModalPopupController::attach(int orientation) {
    place(orientation);
    if (parentView_) {
        parentView_->AddSubview(view_);
        parentView_->BringSubviewToFront(view_.get());
    }
    view_->SetNeedsDisplay();
    place(orientation);
}

void VLModalPopupController::didRotate() {
    VLLog("didRotate");
    int orientation = VLViewServices::current().currentDeviceOrientation();
    view_->SetHidden(false);
    view_->SetAlpha(1);
    attach(orientation);
    VLLog("post didRotate %s", view_->Description().c_str());
}

// The host keeps itself alive through self_, while the timer holds it only weakly, so a host taken
// down early isn't revived by the timer.
std::shared_ptr<VLWorkaroundController> VLWorkaroundController::create(Platform::UI::View* parentView,
                                                                       std::shared_ptr<VLUIDescription> description, bool workarounds,
                                                                       VLModalPopupObserver* observer) {
    std::shared_ptr<VLWorkaroundController> c(new VLWorkaroundController());
    c->parentView_ = parentView;
    c->popupUiDescription_ = std::move(description);
    c->workarounds_ = workarounds;
    c->observer_ = observer;
    c->view_ = std::make_shared<Platform::UI::View>(Rect{10, 10, 1, 1});
    c->view_->SetAlpha(0);
    c->view_->SetUserInteractionEnabled(false);
    c->view_->SetTransform(AffineTransform::MakeRotation(VLViewServices::current().workaroundTransformAngle()));
    c->view_->SetNeedsDisplay();
    if (parentView) parentView->AddSubview(c->view_);
    std::weak_ptr<VLWorkaroundController> weak = c;
    c->timer_ = Platform::RunLoop::Main().PerformAfter(2'000'000, [weak] {
        if (auto self = weak.lock()) self->clearWorkaroundViewTimerMethod();
    });
    c->self_ = c;
    return c;
}

VLWorkaroundController::~VLWorkaroundController() {
    if (timer_) Platform::RunLoop::Main().Invalidate(timer_);
    if (view_) view_->RemoveFromSuperview();
}

void VLWorkaroundController::clearWorkaroundViewTimerMethod() {
    // The timer has fired; zero means none is pending, so the destructor and takeDown() won't
    // invalidate it.
    timer_ = 0;
    view_->RemoveFromSuperview();
    auto popup = VLModalPopupController::create(popupUiDescription_, parentView_, true, this);
    // Without a popup no end would ever be reported, so the host reports it itself; otherwise it
    // would hold itself for good.
    if (!popup) return modalPopupFinished(nullptr);
    popup_ = popup;
}

void VLWorkaroundController::modalPopupFinished(std::shared_ptr<VLModalPopupController> popup) {
    // Holds the host until the observer has been called; after that it may be destroyed.
    auto self = std::move(self_);
    if (observer_) observer_->modalPopupFinished(std::move(popup));
}

void VLWorkaroundController::takeDown() {
    observer_ = nullptr;
    if (timer_) Platform::RunLoop::Main().Invalidate(timer_);
    timer_ = 0;
    if (view_) view_->RemoveFromSuperview();
    // The popup's own takeDown() drops its observer, so it doesn't call back into this host.
    if (auto popup = popup_.lock()) popup->takeDown();
    auto self = std::move(self_);
}

}  // namespace VLPageUI

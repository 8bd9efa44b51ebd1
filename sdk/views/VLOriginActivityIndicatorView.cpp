/*
 * Turns a spinner image by chaining short linear animations: each one's end advances the angle and
 * starts the next. The text field here can also hand its touches to the next responder.
 */
#include "sdk/views/VLOriginActivityIndicatorView.h"

#include "platform/ui/Animation.h"
#include "sdk/views/VLSkinnedItemRenderer.h"

using Platform::UI::Animation;

VLOriginActivityIndicatorView::VLOriginActivityIndicatorView(Platform::UI::Rect frame) : View(frame) {
    if (auto image = VLUIConvert::themeImage("images/ipad_specific/spinner.png")) {
        spinnerView_ = std::make_shared<Platform::UI::ImageView>(image);
        spinnerView_->SetCenter(Center());
        isAnimating_ = false;
        AddSubview(spinnerView_);
    }
}

VLOriginActivityIndicatorView::~VLOriginActivityIndicatorView() {
    *alive_ = false;
    if (spinnerView_) spinnerView_->RemoveFromSuperview();
    spinnerView_.reset();
}

void VLOriginActivityIndicatorView::setAnimation() {
    Animation::Begin("origin");
    std::weak_ptr<bool> alive = alive_;
    // The delegate can outlive the view, so it checks the flag the destructor clears before
    // touching this.
    Animation::SetDelegate([this, alive](const std::string& id, bool finished, void*) {
        if (auto a = alive.lock(); a && *a) animationDidStop(id, finished);
    });
    Animation::SetCurve(Platform::UI::AnimationCurve::Linear);
    Animation::SetDuration(0.1);
    if (spinnerView_) spinnerView_->SetTransform(Platform::UI::AffineTransform::MakeRotation(angle_));
    Animation::Commit();
    isAnimating_ = true;
}

void VLOriginActivityIndicatorView::animationDidStop(const std::string& animationId, bool) {
    // One step is about 46 degrees. Seven steps reach 322; the eighth would pass a full turn, so
    // the angle returns to 0.
    double next = double(angle_) + 0.8028514559173915;
    angle_ = float(next);
    if (angle_ > 6.283185307179586) angle_ = 0;
    if (isAnimating_ && animationId == "origin") setAnimation();
}

void VLTextField::TouchesBegan(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) {
    // The next responder sees the touch first, and the field still handles it afterwards.
    if (passThroughEvents_ && NextResponder()) NextResponder()->TouchesBegan(touches, event);
    TextField::TouchesBegan(touches, event);
}

void VLTextField::TouchesEnded(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) {
    if (passThroughEvents_ && NextResponder()) NextResponder()->TouchesEnded(touches, event);
    TextField::TouchesEnded(touches, event);
}

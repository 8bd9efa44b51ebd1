#pragma once
// The theme's own spinner: the theme image "images/ipad_specific/spinner.png" turned in steps of 46 degrees, one
// step every 0.1 s, each a named view animation whose end starts the next while the spinner animates. Without
// the image it shows nothing and starting and stopping still work. Also the pass-through text field, which can
// hand its touches to the view behind it as well.
#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

class VLOriginActivityIndicatorView : public Platform::UI::View {
public:
    explicit VLOriginActivityIndicatorView(Platform::UI::Rect frame);
    ~VLOriginActivityIndicatorView() override;

    void startAnimating() { setAnimation(); }
    void stopAnimating() { isAnimating_ = false; }
    void setAnimation();
    void animationDidStop(const std::string& animationId, bool finished);

    Platform::UI::ImageView* _spinnerView() const { return spinnerView_.get(); }
    float _angle() const { return angle_; }
    void set_angle(float a) { angle_ = a; }
    bool _isAnimating() const { return isAnimating_; }
    void set_isAnimating(bool on) { isAnimating_ = on; }
    const char* ClassName() const override { return "VLOriginActivityIndicatorView"; }

private:
    std::shared_ptr<Platform::UI::ImageView> spinnerView_;
    float angle_ = 0;
    bool isAnimating_ = false;
    // Did-stop callbacks that arrive after the spinner went away do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class VLTextField : public Platform::UI::TextField {
public:
    using TextField::TextField;
    bool passThroughEvents() const { return passThroughEvents_; }
    void setPassThroughEvents(bool on) { passThroughEvents_ = on; }
    void TouchesBegan(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) override;
    void TouchesEnded(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) override;

private:
    bool passThroughEvents_ = false;
};

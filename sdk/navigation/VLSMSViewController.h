#pragma once
// The text-message host: dims the game, presents the composer (on a later turn of the run loop, once its views
// are in the window) with the body and recipients, and reports the outcome to its delegate once: 0 cancelled,
// 1 sent, 2 failed (also when no composer can be shown). Its view lies inside the rotation host, a transparent
// full-size view on the top window that turns to follow the session's orientation.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

class VLSMSDelegate {
public:
    virtual ~VLSMSDelegate() = default;
    virtual void SMSCompletedWithResult(int result) = 0;
};

// A composer host's delegate standing for a container: the host may outlive its container by a turn (it is let
// go after its own call), and then reports to no one.
class VLSMSDelegateRelay : public VLSMSDelegate {
public:
    VLSMSDelegateRelay(VLSMSDelegate* target, std::weak_ptr<bool> alive) : target_(target), alive_(std::move(alive)) {}
    void SMSCompletedWithResult(int result) override {
        if (auto a = alive_.lock(); a && *a) target_->SMSCompletedWithResult(result);
    }

private:
    VLSMSDelegate* target_;
    std::weak_ptr<bool> alive_;
};

class VLTestUIViewController {
public:
    VLTestUIViewController();
    ~VLTestUIViewController();
    Platform::UI::View* view() const { return view_.get(); }
    // The device turned (device numbering, which may also be 0, 5 or 6).
    void didRotate(int deviceOrientation);
    void didRotateFromInterfaceOrientation(int previous);
    // The rotation from the layout orientation to the session's current one, in radians.
    static float workaroundTransformForCurrentDeviceOrientation(bool layedOutInLandscape, int initialOrientation, int current);
    static Platform::UI::Rect rectForOrientation(int) { return {0, 0, 320, 480}; }
    int _currentOrientation() const { return currentOrientation_; }
    int _initialOrientation() const { return initialOrientation_; }
    // The duration of the last turn's animation.
    double lastTurnDuration() const { return lastTurnDuration_; }

private:
    std::shared_ptr<Platform::UI::View> view_;
    int currentOrientation_ = 1, initialOrientation_ = 1;
    double lastTurnDuration_ = 0;
};

class VLSMSViewController {
public:
    VLSMSViewController(VLSMSDelegate* delegate, std::string body, std::vector<std::string> recipients);
    ~VLSMSViewController();
    Platform::UI::View* view() const { return view_.get(); }
    const std::shared_ptr<Platform::UI::View>& viewShared() const { return view_; }
    void displaySMSView();
    void messageComposeViewControllerDidFinishWithResult(int result);
    VLTestUIViewController* _testViewController() const { return testViewController_.get(); }
    const std::string& _smsBody() const { return smsBody_; }
    const std::vector<std::string>& _smsRecipients() const { return smsRecipients_; }
    bool composerShown() const { return composerShown_; }
    bool composerIsFormSheet() const { return formSheet_; }

private:
    std::unique_ptr<VLTestUIViewController> testViewController_;
    std::string smsBody_;
    std::vector<std::string> smsRecipients_;
    VLSMSDelegate* smsDelegate_ = nullptr;
    std::shared_ptr<Platform::UI::View> view_;
    bool composerShown_ = false, formSheet_ = false, reported_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

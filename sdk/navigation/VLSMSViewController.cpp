#include "sdk/navigation/VLSMSViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "platform/userdata/MessageComposeSheet.h"
#include "sdk/core/VLLog.h"
#include "sdk/views/VLViewServices.h"

using Platform::UI::Rect;

namespace {
constexpr float Pi = 3.14159265358979323846f;
bool portrait(int o) { return o == 1 || o == 2; }
bool landscape(int o) { return o == 3 || o == 4; }
}  // namespace

// ---- rotation host ----

VLTestUIViewController::VLTestUIViewController() {
    currentOrientation_ = VLViewServices::current().currentDeviceOrientation();
    initialOrientation_ = currentOrientation_;
    Rect r = rectForOrientation(initialOrientation_);
    view_ = std::make_shared<Platform::UI::View>(r);
    view_->SetAutoresizingMask(Platform::UI::FlexibleWidth | Platform::UI::FlexibleHeight);
    view_->SetBackgroundColor(Platform::UI::Color{1, 0, 0, 0});
    view_->SetOpaque(false);
    view_->SetCenter({r.Width / 2, r.Height / 2});
    Platform::NotificationCenter::Default().AddObserver(this, "UIDeviceOrientationDidChangeNotification", nullptr,
                                                        [this](const Platform::Notification& n) {
                                                            didRotate(int(n.Integer("orientation").value_or(0)));
                                                        });
    auto& window = Platform::UI::Window::Top();
    window.AddSubview(view_);
    window.BringSubviewToFront(view_.get());
}

VLTestUIViewController::~VLTestUIViewController() {
    Platform::NotificationCenter::Default().RemoveObserver(this);
    view_->RemoveFromSuperview();
}

void VLTestUIViewController::didRotate(int deviceOrientation) {
    VLLog("didRotate");
    didRotateFromInterfaceOrientation(currentOrientation_);
    currentOrientation_ = deviceOrientation;
}

void VLTestUIViewController::didRotateFromInterfaceOrientation(int previous) {
    VLLog("did rotate");
    int current = VLViewServices::current().currentDeviceOrientation();
    double duration = 0.3;
    if ((portrait(previous) && portrait(current)) || (landscape(previous) && landscape(current))) duration = 0.6;
    lastTurnDuration_ = duration;
    bool layedOutInLandscape = landscape(initialOrientation_);
    float angle = workaroundTransformForCurrentDeviceOrientation(layedOutInLandscape, initialOrientation_, current);
    Rect r = rectForOrientation(initialOrientation_);
    view_->SetCenter({r.Width / 2, r.Height / 2});
    Platform::UI::Animation::Begin("test");
    Platform::UI::Animation::SetDuration(duration);
    view_->SetTransform(Platform::UI::AffineTransform::MakeRotation(angle));
    view_->SetFrame(r);
    Platform::UI::Animation::Commit();
}

float VLTestUIViewController::workaroundTransformForCurrentDeviceOrientation(bool layedOutInLandscape, int initial, int current) {
    if (layedOutInLandscape && initial == 4) {
        switch (current) {
            case 1: return Pi / 2;
            case 2: return -Pi / 2;
            case 3: return Pi;
            default: return 0;
        }
    }
    if (layedOutInLandscape && initial == 3) {
        switch (current) {
            case 1: return -Pi / 2;
            case 2: return Pi / 2;
            case 4: return Pi;
            default: return 0;
        }
    }
    switch (current) {
        case 2: return Pi;
        case 3: return Pi / 2;
        case 4: return -Pi / 2;
        default: return 0;
    }
}

// ---- text-message host ----

VLSMSViewController::VLSMSViewController(VLSMSDelegate* delegate, std::string body, std::vector<std::string> recipients)
    : smsBody_(std::move(body)), smsRecipients_(std::move(recipients)), smsDelegate_(delegate) {
    testViewController_ = std::make_unique<VLTestUIViewController>();
    view_ = std::make_shared<Platform::UI::View>(Platform::UI::Window::Top().Bounds());
    view_->SetAutoresizingMask(Platform::UI::FlexibleWidth | Platform::UI::FlexibleHeight);
    view_->SetBackgroundColor(Platform::UI::Color::Black());
    view_->SetOpaque(false);
    view_->SetAlpha(0.5f);
    testViewController_->view()->AddSubview(view_);
    testViewController_->view()->BringSubviewToFront(view_.get());
    std::weak_ptr<bool> alive = alive_;
    Platform::RunLoop::Main().PerformAfter(0, [this, alive] {
        if (auto a = alive.lock(); a && *a) displaySMSView();
    });
}

VLSMSViewController::~VLSMSViewController() {
    *alive_ = false;
    Platform::NotificationCenter::Default().RemoveObserver(this);
    view_->RemoveFromSuperview();
}

void VLSMSViewController::displaySMSView() {
    std::weak_ptr<bool> alive = alive_;
    bool shown = Platform::MessageComposeSheet::Present(smsBody_, smsRecipients_, [this, alive](int result) {
        if (auto a = alive.lock(); a && *a) messageComposeViewControllerDidFinishWithResult(result);
    });
    if (!shown) {
        VLLog("Failed to create SMS view controller");
        reported_ = true;
        if (smsDelegate_) smsDelegate_->SMSCompletedWithResult(2);
        return;
    }
    VLLog("Displaying SMS view");
    composerShown_ = true;
    formSheet_ = VLViewServices::current().isRunningOniPad();
}

void VLSMSViewController::messageComposeViewControllerDidFinishWithResult(int result) {
    VLLog("SMS view dismissed");
    composerShown_ = false;
    if (reported_) return;
    reported_ = true;
    if (smsDelegate_) smsDelegate_->SMSCompletedWithResult(result);
}

/*
 * Lays dimmed layers over the screen, two of them with a spinner in the middle, and follows a link
 * to its last address before opening it. The follower starts with the first call of view(), which
 * builds the layer and sends the request; the finished request notes where it ended and queues the
 * opening. Callbacks that may come late hold a weak reference to alive_, which the destructors set
 * to false, so an answer that arrives after its controller has gone does nothing.
 */
#include "sdk/navigation/VLHelperControllers.h"

#include "platform/host/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Window.h"
#include "platform/userdata/ImagePicker.h"
#include "sdk/core/VLLog.h"
#include "sdk/network/VLHttpConnection.h"
#include "sdk/protocol/VLServerDataKinds.h"
#include "sdk/themes/VLTheming.h"
#include "sdk/views/VLOriginActivityIndicatorView.h"
#include "sdk/views/VLViewServices.h"

using Platform::UI::Rect;

namespace {

// A layer over the whole screen (no status bar here: the application frame is the screen).
std::shared_ptr<Platform::UI::View> makeLayer(Rect frame, float alpha) {
    auto layer = std::make_shared<Platform::UI::View>(frame);
    layer->SetBackgroundColor(Platform::UI::Color::Black());
    layer->SetOpaque(false);
    layer->SetAlpha(alpha);
    layer->SetUserInteractionEnabled(true);
    return layer;
}

Rect applicationFrame() { return Platform::UI::Window::Top().Bounds(); }

}  // namespace

// The layer needs its final size beforehand, since the centre is worked out once from its bounds:
// a 320 x 480 layer puts the spinner's centre at (160, 240).
std::shared_ptr<Platform::UI::View> VLMakeLayerSpinner(Platform::UI::View& layer, int systemStyle) {
    Rect square{0, 0, 40, 40};
    std::shared_ptr<Platform::UI::View> spinner;
    if (VLTheming::sharedInstance().backgroundImageInTheme()) {
        auto origin = std::make_shared<VLOriginActivityIndicatorView>(square);
        origin->startAnimating();
        spinner = origin;
    } else {
        auto system = std::make_shared<Platform::UI::ActivityIndicatorView>(Platform::UI::ActivityIndicatorStyle(systemStyle));
        system->StartAnimating();
        spinner = system;
    }
    spinner->SetFrame(square);
    Rect b = layer.Bounds();
    spinner->SetCenter({b.X + b.Width / 2, b.Y + b.Height / 2});
    layer.AddSubview(spinner);
    return spinner;
}

// ---- image picker underlay ----

VLImagePickerUnderlay::VLImagePickerUnderlay() { view_ = makeLayer(Rect{}, 0.5f); }

VLImagePickerUnderlay::~VLImagePickerUnderlay() {
    *alive_ = false;
    view_->RemoveFromSuperview();
}

// The callback owns the delegate and drops the picture if the underlay has gone. A finished pick
// leaves presented_ true until dismissModalViewControllerAnimated is called.
void VLImagePickerUnderlay::initiateImagePickerWithType(int sourceType, Delegate delegate) {
    presented_ = true;
    std::weak_ptr<bool> alive = alive_;
    Platform::ImagePicker::Present(sourceType, [alive, delegate = std::move(delegate)](std::shared_ptr<Platform::DecodedImage> picture) {
        if (auto a = alive.lock(); a && *a && delegate) delegate(std::move(picture));
    });
}

void VLImagePickerUnderlay::implementTransformLeft() {
    view_->SetCenter({240, 160});
    // The quarter turn is added to the transform the view already has, so a second call would turn
    // it further.
    view_->SetTransform(view_->Transform().Rotate(-1.5707964f));
    view_->SetFrame({0, 0, 320, 480});
}

// ---- redirect follower ----

VLRedirectViewController::VLRedirectViewController(std::function<void()> redirectDidComplete, std::string redirectUrl)
    : redirectUrl_(std::move(redirectUrl)), redirectDidComplete_(std::move(redirectDidComplete)) {}

// load_ is shared and holds a plain pointer to this controller, so the pointer is cleared in case
// the load outlives it.
VLRedirectViewController::~VLRedirectViewController() {
    *alive_ = false;
    connection_.reset();
    if (load_) load_->set_httpDelegate(nullptr);
    if (view_) view_->RemoveFromSuperview();
}

// view_ is set before viewDidLoad runs, so the request is started once however often this is
// called.
Platform::UI::View* VLRedirectViewController::view() {
    if (!view_) {
        view_ = makeLayer(applicationFrame(), 0.8f);
        activityIndicator_ = VLMakeLayerSpinner(*view_, 1);
        viewDidLoad();
    }
    return view_.get();
}

void VLRedirectViewController::viewDidLoad() {
    if (!redirectUrl_) return;
    VLLog("[VLRedirectViewController] Redirecting url to %s", redirectUrl_->c_str());
    load_ = std::make_shared<VLAffiliateData>(*redirectUrl_);
    load_->set_httpDelegate(this);
    VLHttpRequest request;
    request.url = *redirectUrl_;
    request.protocols = "https,http";
    connection_ = VLHttpConnection::start(std::move(request), load_.get());
    // With no connection no answer will come, so the failure is reported here; the handler goes by
    // the absent response, not by the 2.
    if (!connection_) serverDataFinishedNetworkOpWithStatus(load_.get(), 2);
}

void VLRedirectViewController::serverDataFinishedNetworkOpWithStatus(VLAbstractServerData* data, int) {
    // The conditional yields a temporary optional, which the reference keeps alive until the
    // method ends.
    const auto& response = data ? data->_urlResponse() : std::nullopt;
    std::weak_ptr<bool> alive = alive_;
    if (!response) {
        VLLog("[VLRedirectViewController] %s", "the redirect chain could not be loaded");
        return complete();
    }
    if (response->url != redirectUrl_) {
        redirectUrl_ = response->url;
        VLLog("[VLRedirectViewController] Redirecting url to %s", redirectUrl_->c_str());
    }
    VLLog("[VLRedirectViewController] redirects complete");
    VLLog("[VLRedirectViewController] opening url %s", redirectUrl_ ? redirectUrl_->c_str() : "");
    Platform::RunLoop::Main().PerformAfter(0, [this, alive] {
        if (auto a = alive.lock(); a && *a) openFinalRedirectLinkUrl();
    });
}

// The callback is queued, not called directly, because a failed start gets here while view() is
// still running. It is tested again when its turn comes, as setRedirectDidComplete may have
// replaced it.
void VLRedirectViewController::complete() {
    std::weak_ptr<bool> alive = alive_;
    if (!redirectDidComplete_) return;
    Platform::RunLoop::Main().PerformAfter(0, [this, alive] {
        if (auto a = alive.lock(); a && *a && redirectDidComplete_) redirectDidComplete_();
    });
}

void VLRedirectViewController::openFinalRedirectLinkUrl() {
    VLLog("[VLRedirectViewController] open redirect url %s", redirectUrl_ ? redirectUrl_->c_str() : "");
    complete();
    if (redirectUrl_) {
        VLViewServices::current().openURL(*redirectUrl_);
        // Forgetting the address keeps a second call from opening the link again.
        redirectUrl_.reset();
    }
}

// ---- input blocker ----

VLBlockUIViewController::VLBlockUIViewController() {
    view_ = makeLayer(applicationFrame(), 0.7f);
    view_->SetAutoresizingMask(Platform::UI::FlexibleWidth | Platform::UI::FlexibleHeight);
    activityIndicator_ = VLMakeLayerSpinner(*view_, 0);
}

// Others may share the layer through viewShared(), so releasing view_ alone might leave it on the
// screen, still taking touches.
VLBlockUIViewController::~VLBlockUIViewController() { view_->RemoveFromSuperview(); }

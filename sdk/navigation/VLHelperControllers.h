#pragma once
// The small controllers the page containers lay over the top window: the image picker underlay (dims the screen
// while the picker runs), the redirect follower (loads an affiliate link, follows every redirect, opens the last
// URL and tells its delegate) and the input blocker (a full-screen layer with a spinner that takes every touch
// while a purchase runs). The follower's request carries none of the SDK's headers.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/image/ImageDecoder.h"
#include "platform/ui/View.h"
#include "sdk/protocol/VLAbstractServerData.h"

class VLHttpConnection;

// The spinner of the follower and the blocker: the theme's own when the theme has a background image, else the
// platform's of the style; 40 x 40, centred on the layer, started.
std::shared_ptr<Platform::UI::View> VLMakeLayerSpinner(Platform::UI::View& layer, int systemStyle);

class VLImagePickerUnderlay {
public:
    VLImagePickerUnderlay();
    ~VLImagePickerUnderlay();
    Platform::UI::View* view() const { return view_.get(); }
    const std::shared_ptr<Platform::UI::View>& viewShared() const { return view_; }
    // The picked picture, or null when cancelled.
    using Delegate = std::function<void(std::shared_ptr<Platform::DecodedImage> picture)>;
    void initiateImagePickerWithType(int sourceType, Delegate delegate);
    bool pickerPresented() const { return presented_; }
    void dismissModalViewControllerAnimated(bool) { presented_ = false; }
    void implementTransformLeft();
    void implementTransformRight() {}

private:
    std::shared_ptr<Platform::UI::View> view_;
    bool presented_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class VLRedirectViewController : public VLServerDataHTTPDelegate {
public:
    VLRedirectViewController(std::function<void()> redirectDidComplete, std::string redirectUrl);
    ~VLRedirectViewController() override;
    // Builds the layer and starts loading (the container adds the layer to the top window first).
    Platform::UI::View* view();
    const std::shared_ptr<Platform::UI::View>& viewShared() { return view(), view_; }
    void setRedirectDidComplete(std::function<void()> done) { redirectDidComplete_ = std::move(done); }
    const std::optional<std::string>& _redirectUrl() const { return redirectUrl_; }
    Platform::UI::View* _activityIndicator() const { return activityIndicator_.get(); }
    void openFinalRedirectLinkUrl();
    void serverDataFinishedNetworkOpWithStatus(VLAbstractServerData* data, int status) override;

private:
    void viewDidLoad();
    void complete();

    std::shared_ptr<Platform::UI::View> view_;
    std::shared_ptr<Platform::UI::View> activityIndicator_;
    std::optional<std::string> redirectUrl_;
    std::function<void()> redirectDidComplete_;
    std::shared_ptr<VLAbstractServerData> load_;
    std::unique_ptr<VLHttpConnection> connection_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class VLBlockUIViewController {
public:
    VLBlockUIViewController();
    ~VLBlockUIViewController();
    Platform::UI::View* view() const { return view_.get(); }
    const std::shared_ptr<Platform::UI::View>& viewShared() const { return view_; }
    Platform::UI::View* _activityIndicator() const { return activityIndicator_.get(); }

private:
    std::shared_ptr<Platform::UI::View> view_;
    std::shared_ptr<Platform::UI::View> activityIndicator_;
};

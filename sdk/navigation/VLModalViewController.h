#pragma once
// A dialog whose look comes from a page description: its one element drawn by one skinned view with the theme's
// skin for the element's type. It lies over a parent view and dims it, zooms in when shown ("step_1", "step_2"),
// zooms out when a button is pressed ("buttonpress") and then tells its delegate which button it was. The
// session's orientation notifications, not the platform's rotation, move it. (These classes live in their own
// namespace: the session core declares interfaces of the same names for its own use.)
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"
#include "sdk/views/VLSkinnedView.h"

class VLUIDescription;

namespace VLPageUI {

class VLModalViewController;

class VLModalViewDelegate {
public:
    virtual ~VLModalViewDelegate() = default;
    // A button was pressed and the closing animation has ended.
    virtual void modalViewController(VLModalViewController* dialog, const std::string& buttonId) = 0;
};

class VLModalViewController : public VLSkinnedViewDelegate {
public:
    // Null (reported) when the description has no data, no element type or no skin for it.
    static std::unique_ptr<VLModalViewController> create(std::shared_ptr<VLUIDescription> description, Platform::UI::View* parentView,
                                                         bool workarounds, bool fullScreen, bool inPopover);
    ~VLModalViewController() override;

    static Platform::UI::Rect rectForDeviceOrientation(int orientation, bool fullScreen, bool useWorkarounds);
    void setDelegate(VLModalViewDelegate* d) { delegate_ = d; }
    VLModalViewDelegate* _delegate() const { return delegate_; }
    void skinnedView(VLSkinnedView* view, const std::string& buttonId, const std::string& itemType,
                     const std::optional<std::string>& themeUrl) override;
    void animationDidStop(const std::string& animationId, bool finished);
    void didRotate();
    void resizeViewInsidePopoverPostRotation();
    void removeViewFromSuperview();

    Platform::UI::View* view() const { return view_.get(); }
    VLSkinnedView* _skinnedView() const { return skinnedView_.get(); }
    const std::shared_ptr<VLUIDescription>& _currentUIDescription() const { return currentUIDescription_; }
    const std::optional<std::string>& _pendingButtonId() const { return pendingButtonId_; }
    Platform::UI::View* _parentView() const { return parentView_; }
    bool _useWorkarounds() const { return useWorkarounds_; }
    bool _isFullScreen() const { return isFullScreen_; }
    bool _isInPopover() const { return isInPopover_; }
    bool _isAttachedToMainWindow() const { return isAttachedToMainWindow_; }

private:
    VLModalViewController() = default;
    bool loadView();
    void run(const std::string& step);

    std::shared_ptr<VLUIDescription> currentUIDescription_;
    std::shared_ptr<VLSkinnedView> skinnedView_;
    std::optional<std::string> pendingButtonId_;
    VLModalViewDelegate* delegate_ = nullptr;
    Platform::UI::View* parentView_ = nullptr;
    bool useWorkarounds_ = false, isFullScreen_ = false, isInPopover_ = false, isAttachedToMainWindow_ = false;
    std::shared_ptr<Platform::UI::View> view_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace VLPageUI

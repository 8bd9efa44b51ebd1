#pragma once
// A popup: a small notice (title and body in the theme's popup skin) laid over the top window. It zooms in, holds
// for two seconds, then slides 60 points down in its own orientation and goes; a touch closes it early. Each
// popup keeps itself alive until its end and then hands itself to its observer, which releases it. The
// workaround host first lays an invisible rotated 1 x 1 view on the window for 0.2 s, then creates the popup and
// passes its end on. (Their own namespace: the session core declares interfaces of the same names.)
#include <memory>
#include <string>

#include "platform/host/RunLoop.h"
#include "platform/ui/View.h"
#include "sdk/views/VLSkinnedView.h"

class VLUIDescription;

namespace VLPageUI {

class VLModalPopupController;

class VLModalPopupObserver {
public:
    virtual ~VLModalPopupObserver() = default;
    // The popup's closing step ended and its view left the parent; the observer now holds the last reference.
    virtual void modalPopupFinished(std::shared_ptr<VLModalPopupController> popup) = 0;
};

class VLModalPopupViewDelegate {
public:
    virtual ~VLModalPopupViewDelegate() = default;
    virtual void popupViewClose() = 0;
};

// The popup's skinned view: any touch is a close request.
class VLModalPopupView : public VLSkinnedView {
public:
    using VLSkinnedView::VLSkinnedView;
    VLModalPopupViewDelegate* popupDelegate() const { return popupDelegate_; }
    void setPopupDelegate(VLModalPopupViewDelegate* d) { popupDelegate_ = d; }
    void TouchesBegan(const std::vector<Platform::UI::Touch>& touches, const Platform::UI::Event& event) override;
    const char* ClassName() const override { return "VLModalPopupView"; }

private:
    VLModalPopupViewDelegate* popupDelegate_ = nullptr;
};

class VLModalPopupController : public VLModalPopupViewDelegate, public std::enable_shared_from_this<VLModalPopupController> {
public:
    // Null (reported) for a description without data, element type or skin.
    static std::shared_ptr<VLModalPopupController> create(std::shared_ptr<VLUIDescription> description, Platform::UI::View* parentView,
                                                          bool workarounds, VLModalPopupObserver* observer);
    ~VLModalPopupController() override;

    static Platform::UI::Rect rectForOrientation(int orientation);
    void popupViewClose() override;
    void animationDidStop(const std::string& animationId);
    void willRotate();
    void didRotate();
    // The popup goes now, off the parent, its steps left unfinished and nobody told (its holder let go of it).
    void takeDown();

    VLModalPopupView* view() const { return view_.get(); }
    bool _dismissed() const { return dismissed_; }
    bool _useWorkarounds() const { return useWorkarounds_; }
    Platform::UI::View* _parentView() const { return parentView_; }
    VLModalPopupObserver* _observer() const { return observer_; }
    void set_observer(VLModalPopupObserver* o) { observer_ = o; }

private:
    VLModalPopupController() = default;
    bool loadView();
    void place(int orientation);
    // Placed for the orientation, on top of the parent view, drawn again.
    void attach(int orientation);
    void run(const std::string& step);
    Platform::UI::AffineTransform scaled(float s) const;

    std::shared_ptr<VLUIDescription> currentUIDescription_;
    Platform::UI::View* parentView_ = nullptr;
    bool useWorkarounds_ = false;
    VLModalPopupObserver* observer_ = nullptr;
    bool dismissed_ = false;
    std::shared_ptr<VLModalPopupView> view_;
    std::shared_ptr<VLModalPopupController> self_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class VLWorkaroundController : public VLModalPopupObserver, public std::enable_shared_from_this<VLWorkaroundController> {
public:
    static std::shared_ptr<VLWorkaroundController> create(Platform::UI::View* parentView, std::shared_ptr<VLUIDescription> description,
                                                          bool workarounds, VLModalPopupObserver* observer);
    ~VLWorkaroundController() override;
    void clearWorkaroundViewTimerMethod();
    // A popup that cannot be built (its description lacks its type or skin) ends at once, reported with no popup.
    void modalPopupFinished(std::shared_ptr<VLModalPopupController> popup) override;
    // The host goes now, with the popup it made (its holder let go of it).
    void takeDown();
    void set_observer(VLModalPopupObserver* o) { observer_ = o; }
    Platform::UI::View* view() const { return view_.get(); }

private:
    VLWorkaroundController() = default;
    Platform::UI::View* parentView_ = nullptr;
    std::shared_ptr<VLUIDescription> popupUiDescription_;
    bool workarounds_ = false;
    VLModalPopupObserver* observer_ = nullptr;
    std::shared_ptr<Platform::UI::View> view_;
    std::shared_ptr<VLWorkaroundController> self_;
    std::weak_ptr<VLModalPopupController> popup_;
    Platform::RunLoop::TimerId timer_ = 0;
};

}  // namespace VLPageUI

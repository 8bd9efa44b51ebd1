#pragma once
// The tablet's popover stand-in: a content view in a bordered box with an arrow, laid on the top window beside
// an anchor rectangle. While it shows, a transparent layer under it takes the touches elsewhere on the screen:
// a touch that one of the passthrough views takes (asked one by one, the frontmost on the window first, whatever
// lies in front of it) goes to that view, any other asks the delegate whether the popover
// may go, and it goes when the delegate agrees (or when there is none).
//
// The on-screen view is the content's grandparent, of class name "UIPopoverView" (the content sits in a
// clipping container inside it). Only the left arrow is drawn; any other direction is placed as the left one.
// What it does not do: no arrow placement choice, no keyboard avoidance, no fade in or out.
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace Platform::UI {

class PopoverController;

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool PopoverControllerShouldDismissPopover(PopoverController&) { return true; }
    virtual void PopoverControllerDidDismissPopover(PopoverController&) {}
};

enum PopoverArrowDirection : unsigned { PopoverArrowUp = 1, PopoverArrowDown = 2, PopoverArrowLeft = 4, PopoverArrowRight = 8 };

class PopoverController {
public:
    // Border round the content and the arrow's length, in points.
    static constexpr float Border = 8, ArrowLength = 13, ArrowHalfWidth = 13;

    explicit PopoverController(std::shared_ptr<View> content);
    ~PopoverController();
    PopoverController(const PopoverController&) = delete;
    PopoverController& operator=(const PopoverController&) = delete;

    const std::shared_ptr<View>& ContentView() const { return content_; }
    void SetContentView(std::shared_ptr<View> content);
    Size ContentSize() const { return contentSize_; }
    void SetContentSize(Size size, bool animated);
    PopoverControllerDelegate* Delegate() const { return delegate_; }
    void SetDelegate(PopoverControllerDelegate* delegate) { delegate_ = delegate; }
    void SetPassthroughViews(std::vector<std::weak_ptr<View>> views) { passthrough_ = std::move(views); }
    const std::vector<std::weak_ptr<View>>& PassthroughViews() const { return passthrough_; }

    // Lays the popover on the window of the view (the top window when the view has none), its arrow at the
    // right edge of the rectangle (in the view's coordinates), vertically centred on it and kept on screen.
    void PresentFromRect(const Rect& rect, View* view, unsigned arrows, bool animated);
    void Dismiss(bool animated);
    bool IsPopoverVisible() const { return visible_; }
    // The box on screen (content, border and arrow).
    View* PopoverView() const;
    // Where the arrow points, in window coordinates (while shown).
    Point ArrowTip() const { return tip_; }

private:
    class Box;
    class Catcher;
    friend class Catcher;
    void Layout(bool animated);
    void TouchedOutside();

    std::shared_ptr<View> content_;
    std::shared_ptr<Box> box_;
    std::shared_ptr<View> container_;
    std::shared_ptr<Catcher> catcher_;
    std::vector<std::weak_ptr<View>> passthrough_;
    PopoverControllerDelegate* delegate_ = nullptr;
    Size contentSize_{320, 480};
    Point tip_;
    bool visible_ = false;
};

}  // namespace Platform::UI

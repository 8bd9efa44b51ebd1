#include <gtest/gtest.h>

#include "platform/ui/Control.h"
#include "platform/ui/PopoverController.h"
#include "UiTestSupport.h"

namespace Platform::UI {
namespace {

using Popovers = UiTest;

struct Answering : PopoverControllerDelegate {
    bool agree = false;
    int asked = 0, dismissed = 0;
    bool PopoverControllerShouldDismissPopover(PopoverController&) override {
        ++asked;
        return agree;
    }
    void PopoverControllerDidDismissPopover(PopoverController&) override { ++dismissed; }
};

void Tap(Point p) {
    static uintptr_t finger = 1;
    ++finger;
    Window::Top().RouteTouch(finger, TouchPhase::Began, p);
    Window::Top().RouteTouch(finger, TouchPhase::Ended, p);
}

// The box lies right of the anchor with the arrow at its middle, kept on screen; a touch elsewhere asks the
// delegate, which may keep the popover up; dismissing takes the box and its touch layer off the window.
TEST_F(Popovers, PlacedBesideTheAnchorKeptOnScreenAndTakenDownOnlyWhenTheDelegateAgrees) {
    auto& window = Window::Top();
    const float h = window.Bounds().Height;
    auto anchorView = std::make_shared<View>(Rect{0, 0, 80, h});
    window.AddSubview(anchorView);
    PopoverController popover(std::make_shared<View>());
    popover.SetContentSize({200, 100}, false);
    Answering delegate;
    popover.SetDelegate(&delegate);
    popover.PresentFromRect({10, 100, 50, 40}, anchorView.get(), PopoverArrowLeft, true);
    ASSERT_TRUE(popover.IsPopoverVisible());
    EXPECT_EQ(popover.ArrowTip(), (Point{60, 120}));
    const float boxW = 200 + 2 * PopoverController::Border + PopoverController::ArrowLength, boxH = 100 + 2 * PopoverController::Border;
    EXPECT_EQ(popover.PopoverView()->Frame(), (Rect{60, 120 - boxH / 2, boxW, boxH}));
    EXPECT_EQ(popover.ContentView()->ConvertRectToView(popover.ContentView()->Bounds(), nullptr),
              (Rect{60 + PopoverController::ArrowLength + PopoverController::Border, 120 - boxH / 2 + PopoverController::Border, 200, 100}));

    // Near the bottom edge the box stays on screen; a taller content grows it, still in place.
    popover.Dismiss(false);
    popover.PresentFromRect({0, h - 10, 10, 10}, anchorView.get(), PopoverArrowLeft, true);
    EXPECT_EQ(popover.PopoverView()->Frame().MaxY(), h - PopoverController::Border);
    popover.SetContentSize({200, 150}, false);
    EXPECT_EQ(popover.PopoverView()->Frame().Height, 150 + 2 * PopoverController::Border);
    EXPECT_EQ(popover.PopoverView()->Frame().MaxY(), h - PopoverController::Border);

    Tap({300, 10});
    EXPECT_EQ(delegate.asked, 1);
    EXPECT_TRUE(popover.IsPopoverVisible());
    delegate.agree = true;
    Tap({300, 10});
    EXPECT_FALSE(popover.IsPopoverVisible());
    EXPECT_EQ(delegate.dismissed, 1);
    EXPECT_EQ(window.Subviews().size(), 1u);  // only the anchor's view is left
}

// Passthrough views take their touches even under a view in front of them; of two that would, the frontmost
// on the window does; a touch they do not take stays with the popover.
TEST_F(Popovers, PassthroughViewsTakeTheirTouchesAndTheFrontmostWins) {
    auto& window = Window::Top();
    auto back = std::make_shared<Control>(Rect{0, 0, 300, 300});
    auto cover = std::make_shared<View>(Rect{0, 0, 100, 100});  // in front of the back control, not passthrough
    auto front = std::make_shared<Control>(Rect{150, 150, 100, 100});
    window.AddSubview(back);
    window.AddSubview(cover);
    window.AddSubview(front);
    int backTaps = 0, frontTaps = 0;
    back->AddTarget([&](Control&, unsigned) { ++backTaps; }, ControlEventTouchUpInside);
    front->AddTarget([&](Control&, unsigned) { ++frontTaps; }, ControlEventTouchUpInside);
    PopoverController popover(std::make_shared<View>());
    Answering delegate;
    popover.SetDelegate(&delegate);
    popover.SetPassthroughViews({front, back});
    popover.SetContentSize({20, 20}, false);
    popover.PresentFromRect({280, 400, 10, 10}, back.get(), PopoverArrowLeft, false);  // clear of the taps
    Tap({50, 50});  // under the cover: the back control takes it
    Tap({200, 200});  // both would: the front one, frontmost on the window
    EXPECT_EQ(backTaps, 1);
    EXPECT_EQ(frontTaps, 1);
    EXPECT_EQ(delegate.asked, 0);
    popover.SetPassthroughViews({front});
    Tap({50, 50});
    EXPECT_EQ(backTaps, 1);
    EXPECT_EQ(delegate.asked, 1);
}

}  // namespace
}  // namespace Platform::UI

/*
 * Follows touches from the host's hook or straight from Window::Top() to the view that should get
 * them, and checks which ones are left for the game. The answer of each routing call matters as
 * much as the delivery: true means the UI took the touch, false that the game may have it. A touch
 * id ties the phases together, so whoever takes the beginning keeps the rest, wherever the finger
 * goes.
 */
#include <gtest/gtest.h>

#include "platform/host/WindowEvents.h"
#include "platform/ui/Button.h"
#include "UiTestSupport.h"

namespace Platform::UI {
namespace {

// Records what reaches it.
class TouchRecorder : public View {
public:
    using View::View;
    // Phases in order of arrival, so a test can check both the count and the sequence.
    std::vector<TouchPhase> seen;
    // The place of the latest touch in this view's own coordinates, not the window's.
    Point lastLocal;
    // None of these overrides calls the View version, so a touch that gets here climbs no further.
    void TouchesBegan(const std::vector<Touch>& t, const Event&) override { Note(t, TouchPhase::Began); }
    void TouchesMoved(const std::vector<Touch>& t, const Event&) override { Note(t, TouchPhase::Moved); }
    void TouchesEnded(const std::vector<Touch>& t, const Event&) override { Note(t, TouchPhase::Ended); }
    void TouchesCancelled(const std::vector<Touch>& t, const Event&) override { Note(t, TouchPhase::Cancelled); }

private:
    void Note(const std::vector<Touch>& t, TouchPhase p) {
        seen.push_back(p);
        // Reads only the first touch, and needs the list not to be empty.
        lastLocal = t.front().LocationInView(this);
    }
};

using TouchRouting = UiTest;

TEST_F(TouchRouting, ATouchOnAShownViewGoesToItAndOutsideItToTheGame) {
    auto page = std::make_shared<TouchRecorder>(Rect{20, 40, 200, 100});
    Window::Top().AddSubview(page);
    // The host's hook, as the window and the input script call it (interface points).
    EXPECT_TRUE(WindowEvents::TakesTouch(2, Platform::TouchPhase::Began, 30, 50));
    EXPECT_TRUE(WindowEvents::TakesTouch(2, Platform::TouchPhase::Moved, 400, 400));  // the view keeps its touch
    EXPECT_TRUE(WindowEvents::TakesTouch(2, Platform::TouchPhase::Ended, 400, 400));
    EXPECT_EQ(page->seen, (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended}));
    // 400 less the page's origin of (20, 40); a kept touch may lie far outside the bounds.
    EXPECT_EQ(page->lastLocal, (Point{380, 360}));

    // Left of and above the page, so no view takes it and the id belongs to the game until it
    // ends.
    EXPECT_FALSE(WindowEvents::TakesTouch(3, Platform::TouchPhase::Began, 10, 10));
    EXPECT_FALSE(WindowEvents::TakesTouch(3, Platform::TouchPhase::Moved, 30, 50));  // it began on the game
    EXPECT_FALSE(WindowEvents::TakesTouch(3, Platform::TouchPhase::Ended, 30, 50));
    EXPECT_EQ(page->seen.size(), 3u);
}

TEST_F(TouchRouting, HiddenFadedAndInertViewsTakeNoTouches) {
    // Each setting is put on the parent alone; its child stays visible and enabled, yet must be
    // shut off with it.
    struct Case {
        const char* name;
        void (*set)(View&);
    } cases[] = {
        {"hidden", [](View& v) { v.SetHidden(true); }},
        {"alpha 0.01", [](View& v) { v.SetAlpha(0.01f); }},
        {"no user interaction", [](View& v) { v.SetUserInteractionEnabled(false); }},
    };
    for (const Case& c : cases) {
        // The parent is still on the window when a pass ends, so the next pass has to start from a
        // clean one.
        Clean();
        auto back = std::make_shared<TouchRecorder>(Rect{0, 0, 320, 480});
        auto parent = std::make_shared<TouchRecorder>(Rect{0, 0, 100, 100});
        auto child = std::make_shared<TouchRecorder>(Rect{0, 0, 50, 50});
        parent->AddSubview(child);
        Window::Top().AddSubview(back);
        Window::Top().AddSubview(parent);
        c.set(*parent);
        EXPECT_TRUE(Window::Top().RouteTouch(5, TouchPhase::Began, {10, 10})) << c.name;
        EXPECT_TRUE(child->seen.empty()) << c.name;
        EXPECT_EQ(back->seen.size(), 1u) << c.name << ": the view behind takes it";
        back->RemoveFromSuperview();
        // A new id is needed: touch 5 has not ended and still belongs to the view just removed.
        EXPECT_FALSE(Window::Top().RouteTouch(6, TouchPhase::Began, {10, 10})) << c.name << ": then the game";
    }
}

TEST_F(TouchRouting, FrontmostTakesAndUnhandledTouchesClimbTheResponders) {
    auto back = std::make_shared<TouchRecorder>(Rect{0, 0, 200, 200});
    auto front = std::make_shared<View>(Rect{50, 50, 100, 100});  // handles nothing itself
    Window::Top().AddSubview(back);
    back->AddSubview(front);
    EXPECT_TRUE(Window::Top().RouteTouch(7, TouchPhase::Began, {60, 60}));
    EXPECT_EQ(back->seen.size(), 1u);
    // Measured in back, which took the touch; in front, which was hit, it would be (10, 10).
    EXPECT_EQ(back->lastLocal, (Point{60, 60}));
}

TEST_F(TouchRouting, LandscapeTouchesArriveInThePortraitWindow) {
    Application::Shared().StatusBarOrientation = OrientationLandscapeRight;
    auto page = std::make_shared<TouchRecorder>(Rect{0, 0, 100, 100});
    Window::Top().AddSubview(page);
    // Interface (50, 300) is portrait (320 - 300, 50).
    EXPECT_TRUE(WindowEvents::TakesTouch(2, Platform::TouchPhase::Began, 50, 300));
    EXPECT_EQ(page->lastLocal, (Point{20, 50}));
    // Turned, this is portrait (220, 50), to the right of the page.
    EXPECT_FALSE(WindowEvents::TakesTouch(3, Platform::TouchPhase::Began, 50, 100));
}

TEST_F(TouchRouting, ButtonsSendTouchUpInsideAndDisabledOnesLetTouchesThrough) {
    auto button = std::make_shared<Button>(Rect{10, 10, 80, 40});
    int ups = 0, downs = 0;
    button->AddTarget([&](Control&, unsigned) { ++ups; }, ControlEventTouchUpInside);
    button->AddTarget([&](Control&, unsigned) { ++downs; }, ControlEventTouchDown);
    Window::Top().AddSubview(button);
    Window::Top().RouteTouch(2, TouchPhase::Began, {20, 20});
    EXPECT_TRUE(button->IsHighlighted());
    Window::Top().RouteTouch(2, TouchPhase::Ended, {22, 22});
    // Checked before the second touch, which presses the button again.
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_FALSE(button->IsHighlighted());
    Window::Top().RouteTouch(3, TouchPhase::Began, {20, 20});
    Window::Top().RouteTouch(3, TouchPhase::Ended, {300, 400});  // lifted far away
    // The button had the touch from its beginning, but a lift outside its bounds is no touch up
    // inside.
    EXPECT_EQ(ups, 1);
    button->SetEnabled(false);
    // Nothing lies behind the button, so the touch it lets through goes to the game.
    EXPECT_FALSE(Window::Top().RouteTouch(4, TouchPhase::Began, {20, 20}));
}

TEST_F(TouchRouting, AViewRemovedWhileTouchedStillSwallowsItsTouch) {
    auto page = std::make_shared<TouchRecorder>(Rect{0, 0, 100, 100});
    Window::Top().AddSubview(page);
    EXPECT_TRUE(Window::Top().RouteTouch(2, TouchPhase::Began, {10, 10}));
    page->RemoveFromSuperview();
    // Drops the test's own reference too, so the end of the touch must not depend on the view
    // still being there.
    page.reset();
    EXPECT_TRUE(Window::Top().RouteTouch(2, TouchPhase::Ended, {10, 10}));  // not a stray end for the game
    // The end frees the id, so a later touch with the same number starts anew.
    EXPECT_FALSE(Window::Top().HoldsTouch(2));
}

}  // namespace
}  // namespace Platform::UI

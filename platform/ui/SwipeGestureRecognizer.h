#pragma once
// A swipe recogniser: one finger that moves far enough, fast enough and mostly along the recogniser's direction
// before it lifts calls the action once, on the lift.
//
// What it does not do: it is not attached to views by the window — the view it is added to feeds it the touches
// it gets itself (so touches taken by a subview never reach it); it cancels none of the view's own touch handling,
// knows no failure requirements and recognises nothing with more than one finger.
#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace Platform::UI {

// The platform's direction bits.
enum SwipeDirection : unsigned { SwipeDirectionRight = 1, SwipeDirectionLeft = 2, SwipeDirectionUp = 4, SwipeDirectionDown = 8 };

class SwipeGestureRecognizer {
public:
    using Action = std::function<void(SwipeGestureRecognizer&)>;
    // A swipe covers at least this many points along its direction, within this time.
    static constexpr float MinimumDistance = 50.0f;
    static constexpr int64_t MaximumTicks = 5'000'000;  // 0.5 s

    SwipeGestureRecognizer(unsigned direction, Action action) : direction_(direction), action_(std::move(action)) {}

    unsigned Direction() const { return direction_; }

    // The view's touches, fed by the view it is added to.
    void TouchesBegan(const std::vector<Touch>& touches, const Event& event);
    void TouchesEnded(const std::vector<Touch>& touches);
    void TouchesCancelled();

private:
    bool Matches(Point from, Point to) const;

    unsigned direction_;
    Action action_;
    bool tracking_ = false;
    uintptr_t handle_ = 0;
    Point start_;
    int64_t startTicks_ = 0;
};

}  // namespace Platform::UI

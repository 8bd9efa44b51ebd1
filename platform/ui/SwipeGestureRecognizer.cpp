/*
 * Judges a swipe from its two ends: the touch-down stores the finger's handle, place and time, and
 * the lift of that same finger is compared with them. Moves in between are not looked at.
 */
#include "platform/ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace Platform::UI {

void SwipeGestureRecognizer::TouchesBegan(const std::vector<Touch>& touches, const Event& event) {
    // A second finger ends the attempt.
    if (tracking_ || event.AllTouches.size() != 1 || touches.size() != 1) {
        tracking_ = false;
        return;
    }
    tracking_ = true;
    handle_ = touches[0].Handle;
    start_ = touches[0].WindowLocation;
    startTicks_ = touches[0].TimestampTicks;
}

void SwipeGestureRecognizer::TouchesEnded(const std::vector<Touch>& touches) {
    if (!tracking_) return;
    for (const Touch& t : touches) {
        if (t.Handle != handle_) continue;
        // Cleared before the action runs, so the attempt is already over inside it.
        tracking_ = false;
        if (t.TimestampTicks - startTicks_ <= MaximumTicks && Matches(start_, t.WindowLocation) && action_) action_(*this);
        return;
    }
}

void SwipeGestureRecognizer::TouchesCancelled() { tracking_ = false; }

bool SwipeGestureRecognizer::Matches(Point from, Point to) const {
    const float dx = to.X - from.X, dy = to.Y - from.Y;
    // Mostly along one axis: the other moves less than half as far.
    const bool horizontal = std::fabs(dx) >= MinimumDistance && std::fabs(dy) * 2 < std::fabs(dx);
    // At most one of the two can hold: 60 across and 20 down is horizontal, 60 across and 40 down
    // is neither and matches nothing.
    const bool vertical = std::fabs(dy) >= MinimumDistance && std::fabs(dx) * 2 < std::fabs(dy);
    if (horizontal) return (direction_ & (dx > 0 ? SwipeDirectionRight : SwipeDirectionLeft)) != 0;
    if (vertical) return (direction_ & (dy > 0 ? SwipeDirectionDown : SwipeDirectionUp)) != 0;
    return false;
}

}  // namespace Platform::UI

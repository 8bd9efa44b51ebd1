/*
 * Turns the touches given to a control into control events and passes them to the registered
 * callbacks. A touch starts tracking, moves compare its position with an enlarged area, and an end
 * or cancel stops tracking. The handlers update the control's state before they send, so a
 * callback that reads it sees the new values.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace Platform::UI {

Control::Control(Rect frame) : View(frame) {}

int Control::AddTarget(Action action, unsigned events) {
    // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
    // target.
    const int id = nextId_++;
    targets_.push_back({id, std::move(action), events});
    return id;
}

void Control::RemoveTarget(int id) {
    std::erase_if(targets_, [id](const Target& t) { return t.Id == id; });
}

void Control::SendActionsForControlEvents(unsigned events) {
    // Holds a shared reference so that an action may drop the last outside one without destroying
    // the control during the loop.
    auto keep = weak_from_this().lock();
    // A copy: an action may add or remove targets.
    const std::vector<Target> targets = targets_;
    for (const Target& t : targets)
        if ((t.Events & events) && t.Call) t.Call(*this, events & t.Events);
}

void Control::SetEnabled(bool on) {
    enabled_ = on;
    SetNeedsDisplay();
}
void Control::SetHighlighted(bool on) {
    // Moves call this repeatedly during a drag, so an unchanged value must not cause a redraw.
    if (highlighted_ == on) return;
    highlighted_ = on;
    SetNeedsDisplay();
}
void Control::SetSelected(bool on) {
    selected_ = on;
    SetNeedsDisplay();
}

unsigned Control::State() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

View* Control::HitTest(Point p, const Event* event) {
    // Returning here also keeps touches from the control's subviews.
    if (!enabled_) return nullptr;
    return View::HitTest(p, event);
}

void Control::TouchesBegan(const std::vector<Touch>& touches, const Event&) {
    if (touches.empty()) return;
    tracking_ = inside_ = true;
    SetHighlighted(true);
    SendActionsForControlEvents(touches.front().TapCount > 1 ? ControlEventTouchDown | ControlEventTouchDownRepeat
                                                             : ControlEventTouchDown);
}

void Control::TouchesMoved(const std::vector<Touch>& touches, const Event&) {
    if (!tracking_ || touches.empty()) return;
    // The platform keeps a touch "inside" within 70 points around the control.
    const bool inside = Bounds().Inset(-70, -70).Contains(touches.front().LocationInView(this));
    unsigned events = inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside;
    // Enter and exit are sent only on a crossing, together with the drag event: moving from inside
    // to x = 180 in that example sends DragOutside and DragExit in one call.
    if (inside != inside_) events |= inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit;
    inside_ = inside;
    SetHighlighted(inside);
    SendActionsForControlEvents(events);
}

void Control::TouchesEnded(const std::vector<Touch>& touches, const Event&) {
    if (!tracking_ || touches.empty()) return;
    tracking_ = false;
    const bool inside = Bounds().Inset(-70, -70).Contains(touches.front().LocationInView(this));
    SetHighlighted(false);
    SendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside);
}

void Control::TouchesCancelled(const std::vector<Touch>&, const Event&) {
    if (!tracking_) return;
    tracking_ = false;
    SetHighlighted(false);
    SendActionsForControlEvents(ControlEventTouchCancel);
}

}  // namespace Platform::UI

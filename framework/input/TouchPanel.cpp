#include "framework/input/TouchPanel.h"

#include "framework/input/Mouse.h"

namespace Corbel::Framework::Input {

MouseState Mouse::state_;

MouseState Mouse::GetState() {
    std::lock_guard lock(Touch::TouchPanel::TouchLock);
    return state_;
}

}  // namespace Corbel::Framework::Input

namespace Corbel::Framework::Input::Touch {

TouchCollection TouchPanel::live_;
std::optional<int> TouchPanel::primary_;

namespace {
Vector2 At(int x, int y) { return Vector2(float(x), float(y)); }
}  // namespace

int TouchPanel::FindTouchIndex(int id) {
    for (int i = 0; i < live_.Count(); ++i)
        if (live_[i].Id() == id) return i;
    return -1;
}

void TouchPanel::TouchPressed(int id, int x, int y, double time) {
    if (FindTouchIndex(id) == -1 && live_.Count() < TouchCollection::kCapacity)
        live_.Add(TouchLocation(id, TouchLocationState::Pressed, At(x, y), TouchLocationState::Invalid, Vector2(), time,
                                TouchLocation::NoTime));
    if (!primary_) {
        primary_ = id;
        Mouse::state_.X = x;
        Mouse::state_.Y = y;
        Mouse::state_.LeftButton = 1;
    }
}

void TouchPanel::TouchMoved(int id, int x, int y, double time) {
    const int index = FindTouchIndex(id);
    if (index != -1) {
        const TouchLocation current = live_[index];
        // A touch not yet seen pressed keeps its press position; its moves are kept all the same.
        const TouchLocation moved =
            current.State() == TouchLocationState::Pressed
                ? current
                : TouchLocation(id, TouchLocationState::Moved, At(x, y), current.State(), current.Position(), time,
                                current.Time())
                      .WithMovesOf(current);
        live_[index] = moved.WithMove(At(x, y), time);
    }
    if (primary_ == id) {
        Mouse::state_.X = x;
        Mouse::state_.Y = y;
    }
}

void TouchPanel::TouchReleased(int id, int x, int y, bool cancelled, double time) {
    const int index = FindTouchIndex(id);
    if (index != -1) {
        const TouchLocation current = live_[index];
        live_[index] = TouchLocation(id, cancelled ? TouchLocationState::Invalid : TouchLocationState::Released,
                                     At(x, y), current.State(), current.Position(), time, current.Time())
                           .WithMovesOf(current);
    }
    if (primary_ == id) {
        if (!cancelled) Mouse::state_.LeftButton = 0;
        primary_.reset();
    }
}

TouchCollection TouchPanel::GetState() {
    std::lock_guard lock(TouchLock);
    const TouchCollection result = live_;
    int i = 0;
    while (i < live_.Count()) {
        const TouchLocation entry = live_[i];
        switch (entry.State()) {
        case TouchLocationState::Pressed: {
            // Moves made before the press was seen are read after it: they are kept.
            live_[i] = TouchLocation(entry.Id(), TouchLocationState::Moved, entry.Position(),
                                     TouchLocationState::Pressed, entry.Position(), entry.Time(), entry.Time())
                           .WithMovesOf(entry);
            ++i;
            break;
        }
        case TouchLocationState::Released:
        case TouchLocationState::Invalid:
            live_.RemoveAt(i);  // the last entry moved into i: look at it next
            break;
        default: {
            // Read: its moves go, unless no move has come since the press was seen (then the moves before that
            // are still to be read).
            TouchLocation previous;
            if (!entry.TryGetPreviousLocation(previous) || previous.State() != TouchLocationState::Pressed)
                live_[i] = entry.WithoutMoves();
            ++i;
        }
        }
    }
    return result;
}

}  // namespace Corbel::Framework::Input::Touch

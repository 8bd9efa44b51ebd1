/*
 * Turns touch events into per-update snapshots and mirrors one finger as the mouse. The event
 * calls edit live_, or waiting_ when an id is pressed again too soon; GetState copies live_, then
 * advances it and moves waiting touches in for a later call. One finger at a time, held in
 * primary_, drives the mouse state. GetState and Mouse::GetState lock TouchLock themselves,
 * whereas the event methods expect it to be held already.
 */
#include "framework/input/TouchPanel.h"

#include "framework/input/Mouse.h"

namespace Corbel::Framework::Input {

MouseState Mouse::state_;

MouseState Mouse::GetState() {
    // Uses the touch lock because the touch events write state_. std::mutex is not recursive, so a
    // thread that already holds TouchLock must not call this.
    std::lock_guard lock(Touch::TouchPanel::TouchLock);
    return state_;
}

}  // namespace Corbel::Framework::Input

namespace Corbel::Framework::Input::Touch {

TouchCollection TouchPanel::live_;
std::optional<int> TouchPanel::primary_;
std::array<TouchLocation, TouchCollection::kCapacity> TouchPanel::waiting_;
int TouchPanel::waitingCount_ = 0;
std::array<int, TouchCollection::kCapacity> TouchPanel::ended_;
int TouchPanel::endedCount_ = 0;

namespace {
Vector2 At(int x, int y) { return Vector2(float(x), float(y)); }
bool Ended(const TouchLocation& touch) {
    return touch.State() == TouchLocationState::Released || touch.State() == TouchLocationState::Invalid;
}
}  // namespace

int TouchPanel::FindTouchIndex(int id) {
    // Touches that have ended stay in live_ until GetState removes them, so a hit may be an ended
    // one and callers check its state.
    for (int i = 0; i < live_.Count(); ++i)
        if (live_[i].Id() == id) return i;
    return -1;
}

TouchLocation* TouchPanel::FindWaiting(int id) {
    // Newest first: one id can wait several times, but a further press is queued only once the
    // last has ended, so moves and releases belong to the newest.
    for (int i = waitingCount_ - 1; i >= 0; --i)
        if (waiting_[size_t(i)].Id() == id) return &waiting_[size_t(i)];
    return nullptr;
}

void TouchPanel::TouchPressed(int id, int x, int y, double time) {
    const TouchLocation pressed(id, TouchLocationState::Pressed, At(x, y), TouchLocationState::Invalid, Vector2(), time,
                                TouchLocation::NoTime);
    const int index = FindTouchIndex(id);
    const TouchLocation* waiting = FindWaiting(id);
    bool justRead = false;
    for (int i = 0; i < endedCount_; ++i) justRead = justRead || ended_[size_t(i)] == id;
    // live_ and waiting_ share one capacity, so moving a waiting touch into live_ later cannot
    // exceed it. A press beyond it is not stored, nor is a second press of an id still down.
    if (live_.Count() + waitingCount_ < TouchCollection::kCapacity) {
        if (index == -1 && !waiting && !justRead)
            live_.Add(pressed);
        else if (waiting ? Ended(*waiting) : index == -1 || Ended(live_[index]))
            waiting_[size_t(waitingCount_++)] = pressed;
    }
    // The first finger down becomes the mouse; others leave it alone, and after it lifts the next
    // press takes over, not a finger already down.
    if (!primary_) {
        primary_ = id;
        Mouse::state_.X = x;
        Mouse::state_.Y = y;
        Mouse::state_.LeftButton = 1;
    }
}

// For a touch already in the Moved state, the previous position is that of the last event, not of
// the last snapshot: moves through (10,10), (14,12) and (20,15) end with (14,12) as previous.
void TouchPanel::Move(TouchLocation& touch, int x, int y, double time) {
    if (Ended(touch)) return;
    // A touch not yet seen pressed keeps its press position; its moves are kept all the same.
    const TouchLocation moved = touch.State() == TouchLocationState::Pressed
                                    ? touch
                                    : TouchLocation(touch.Id(), TouchLocationState::Moved, At(x, y), touch.State(),
                                                    touch.Position(), time, touch.Time())
                                          .WithMovesOf(touch);
    touch = moved.WithMove(At(x, y), time);
}

void TouchPanel::Release(TouchLocation& touch, int x, int y, bool cancelled, double time) {
    if (Ended(touch)) return;
    touch = TouchLocation(touch.Id(), cancelled ? TouchLocationState::Invalid : TouchLocationState::Released, At(x, y),
                          touch.State(), touch.Position(), time, touch.Time())
                .WithMovesOf(touch);
}

void TouchPanel::TouchMoved(int id, int x, int y, double time) {
    if (TouchLocation* waiting = FindWaiting(id))
        Move(*waiting, x, y, time);
    else if (const int index = FindTouchIndex(id); index != -1)
        Move(live_[index], x, y, time);
    if (primary_ == id) {
        Mouse::state_.X = x;
        Mouse::state_.Y = y;
    }
}

void TouchPanel::TouchReleased(int id, int x, int y, bool cancelled, double time) {
    if (TouchLocation* waiting = FindWaiting(id))
        Release(*waiting, x, y, cancelled, time);
    else if (const int index = FindTouchIndex(id); index != -1)
        Release(live_[index], x, y, cancelled, time);
    if (primary_ == id) {
        if (!cancelled) Mouse::state_.LeftButton = 0;
        primary_.reset();
    }
}

TouchCollection TouchPanel::GetState() {
    std::lock_guard lock(TouchLock);
    const TouchCollection result = live_;
    endedCount_ = 0;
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
            ended_[size_t(endedCount_++)] = entry.Id();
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
    // A waiting press goes live, to be seen pressed in the next snapshot, once this one has shown its finger up:
    // without its id's ended touch or an earlier waiting one.
    int kept = 0;
    TouchLocation seen;
    // Compacts waiting_ in place: kept never passes w, so no unread entry is overwritten and the
    // order of presses stays.
    for (int w = 0; w < waitingCount_; ++w) {
        const TouchLocation touch = waiting_[size_t(w)];
        // Suppose id 7 is released and pressed again before a read. Snapshot A still shows the old
        // touch, so the new one stays waiting; snapshot B has no 7, so the touch goes live after
        // B's copy was made; snapshot C is the first to show it.
        bool up = FindTouchIndex(touch.Id()) == -1 && !result.FindById(touch.Id(), seen);
        for (int e = 0; up && e < kept; ++e) up = waiting_[size_t(e)].Id() != touch.Id();
        if (up)
            live_.Add(touch);
        else
            waiting_[size_t(kept++)] = touch;
    }
    waitingCount_ = kept;
    return result;
}

}  // namespace Corbel::Framework::Input::Touch

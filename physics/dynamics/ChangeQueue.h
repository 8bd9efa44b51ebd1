#pragma once
// A queue of bodies or joints waiting for the world to add or remove them: each item waits at most once, in the
// order it was first queued. Every item keeps its own place in the queue (the member Slot, -1 while it does not
// wait), so that queuing an item, queuing it again and taking it out cost the same however long the queue is.
#include <cstddef>
#include <utility>
#include <vector>

namespace GirderPhysics::Dynamics {

template <typename T, int T::*Slot>
class ChangeQueue {
public:
    // Queues the item at the end, unless it waits already.
    void Add(T* item) {
        if (item->*Slot >= 0) return;
        item->*Slot = int(items_.size());
        items_.push_back(item);
    }

    // Takes a waiting item out of the queue; the others keep their order.
    void Erase(T* item) {
        const int slot = std::exchange(item->*Slot, -1);
        if (slot >= 0) items_[size_t(slot)] = nullptr;
    }

    // The places of the queue, in order; a place whose item was taken out holds null.
    size_t Places() const { return items_.size(); }
    T* operator[](size_t place) const { return items_[place]; }

    // Every waiting item, in order, leaving the queue empty: an item queued from now on waits anew.
    std::vector<T*> Take() {
        std::vector<T*> taken = std::exchange(items_, {});
        std::erase(taken, nullptr);
        for (T* item : taken) item->*Slot = -1;
        return taken;
    }

private:
    std::vector<T*> items_;
};

}  // namespace GirderPhysics::Dynamics

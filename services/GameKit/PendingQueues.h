#pragma once
// The pending report queues in the key/value store. A queue is saved with the store as soon as it
// changes, so reports survive a crash or a restart; an entry of another kind under the key counts as an
// empty queue.
#include <cstdio>
#include <string>

#include "engine/Storage/KeyValueStore.h"
#include "framework/core/Exceptions.h"

namespace Quenby::APIs::GameKit::PendingQueues {

template <typename Queue>
Queue Read(const std::string& key) {
    using Storage::KeyValueStore;
    if (const Queue* queue = KeyValueStore::Find<Queue>(key)) return *queue;
    return {};
}

// The reason the last save of the queues failed, empty after one that worked: a failure is said once per reason.
inline std::string& LastFailure() {
    static std::string why;
    return why;
}

template <typename Queue>
void Write(const std::string& key, Queue queue) {
    using Storage::KeyValueStore;
    KeyValueStore::Set(key, std::move(queue));
    try {
        KeyValueStore::Save();
        LastFailure().clear();
    } catch (const Corbel::Framework::Exception& e) {
        if (LastFailure() == e.what()) return;
        LastFailure() = e.what();
        std::fprintf(stderr, "GameKit: the pending reports could not be saved: %s\n", e.what());
    }
}

}  // namespace Quenby::APIs::GameKit::PendingQueues

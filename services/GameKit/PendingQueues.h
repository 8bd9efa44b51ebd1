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
    if (!KeyValueStore::ContainsKey(key)) return {};
    const auto& value = KeyValueStore::Get(key);
    if (value.Is<Queue>()) return value.As<Queue>();
    std::fprintf(stderr, "GameKit: \"%s\" holds no report queue; starting an empty one\n", key.c_str());
    return {};
}

template <typename Queue>
void Write(const std::string& key, Queue queue) {
    using Storage::KeyValueStore;
    KeyValueStore::Set(key, std::move(queue));
    try {
        KeyValueStore::Save();
    } catch (const Corbel::Framework::Exception& e) {
        std::fprintf(stderr, "GameKit: the pending reports could not be saved: %s\n", e.what());
    }
}

}  // namespace Quenby::APIs::GameKit::PendingQueues

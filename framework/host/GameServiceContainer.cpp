/*
 * Stores services in a plain list searched from the front, which keeps registration order and
 * suits a small number of entries.
 */
#include "framework/host/GameServiceContainer.h"

#include <algorithm>

#include "framework/core/Exceptions.h"

namespace Corbel::Framework {

void GameServiceContainer::AddService(std::type_index type, void* provider, IDisposable* disposable) {
    if (!provider) throw ArgumentNullException("provider");
    for (const auto& e : entries_)
        if (e.type == type) throw DuplicateKeyException();
    entries_.push_back({type, provider, disposable});
}

void GameServiceContainer::RemoveService(std::type_index type) {
    // An unregistered type is ignored, and the provider is not disposed.
    std::erase_if(entries_, [&](const Entry& e) { return e.type == type; });
}

void* GameServiceContainer::GetService(std::type_index type) const {
    for (const auto& e : entries_)
        if (e.type == type) return e.provider;
    return nullptr;
}

// A provider may be registered under several types, as the graphics device manager is under two.
// The search by pointer keeps it from being listed, and so disposed, twice.
std::vector<IDisposable*> GameServiceContainer::DisposableProviders() const {
    std::vector<IDisposable*> result;
    for (const auto& e : entries_)
        if (e.disposable && std::find(result.begin(), result.end(), e.disposable) == result.end())
            result.push_back(e.disposable);
    return result;
}

}  // namespace Corbel::Framework

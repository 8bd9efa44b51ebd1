/*
 * Answers queries from static state; SetOffline and SetFlags update it first, then run the
 * watchers before returning, so these read the new answer.
 */
#include "platform/reachability/NetworkReachability.h"

namespace Platform {

std::optional<uint32_t> NetworkReachability::GetFlags(const std::string& target) {
    if (target.empty()) return std::nullopt;
    // Flags put in place win over offline, but not over an empty target.
    if (override_) return *override_;
    if (offline_) return 0u;
    uint32_t flags = Reachable | IsDirect;
    // A local target ends with 0x30002, others with 0x20002.
    if (target == "127.0.0.1" || target == "localhost" || target.rfind("169.254.", 0) == 0) flags |= IsLocalAddress;
    return flags;
}

void NetworkReachability::SetOffline(bool offline) {
    const bool changed = offline != offline_;
    offline_ = offline;
    if (changed) Changed();
}

void NetworkReachability::SetFlags(std::optional<uint32_t> flags) {
    override_ = flags;
    Changed();
}

void NetworkReachability::SetWatcher(std::function<void()> watcher) { watcher_ = std::move(watcher); }

void NetworkReachability::AddWatcher(const void* owner, std::function<void()> watcher) {
    // Keeps one entry per owner: adding again replaces it, and a null watcher just removes it.
    RemoveWatcher(owner);
    if (watcher) watchers_.emplace_back(owner, std::move(watcher));
}

void NetworkReachability::RemoveWatcher(const void* owner) {
    std::erase_if(watchers_, [owner](const auto& w) { return w.first == owner; });
}

void NetworkReachability::Changed() {
    // The local copy lets the watcher replace watcher_ while it runs.
    if (auto watcher = watcher_) watcher();
    // Copied: a watcher may add or remove watchers.
    for (const auto& [owner, watcher] : std::vector(watchers_)) watcher();
}

// Calls no watcher, even when the answer changes.
void NetworkReachability::Reset() {
    offline_ = false;
    override_.reset();
    watcher_ = nullptr;
}

}  // namespace Platform

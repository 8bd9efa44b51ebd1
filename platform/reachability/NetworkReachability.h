#pragma once
// Network reachability of a target (a host name or an address), as flags the phone platform's way. This
// machine is taken to reach every target directly (Reachable, IsDirect; never through the carrier network)
// unless the host runs with --offline, which makes every target unreachable. Tests may put flags of their
// own in place. Watchers are told when the answer changes (SetOffline, SetFlags).
//
// What it does not do: it never looks at the real network, resolves no names and sees no carrier network.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

class NetworkReachability {
public:
    enum Flags : uint32_t {
        TransientConnection = 1u << 0,
        Reachable = 1u << 1,
        ConnectionRequired = 1u << 2,
        ConnectionOnTraffic = 1u << 3,
        InterventionRequired = 1u << 4,
        ConnectionOnDemand = 1u << 5,
        IsLocalAddress = 1u << 16,
        IsDirect = 1u << 17,
        IsWWAN = 1u << 18,
    };

    // The target's flags; nothing when they cannot be read (an empty target).
    static std::optional<uint32_t> GetFlags(const std::string& target);

    static void SetOffline(bool offline);
    static bool Offline() { return offline_; }
    // Flags every target answers with in place of the machine's (nothing: the machine's again).
    static void SetFlags(std::optional<uint32_t> flags);
    // Called after each change of the answer; one watcher (the last one set), null to stop.
    static void SetWatcher(std::function<void()> watcher);
    // Further watchers, each under its owner, called after the one above (Reset keeps them).
    static void AddWatcher(const void* owner, std::function<void()> watcher);
    static void RemoveWatcher(const void* owner);
    static void Reset();

private:
    static void Changed();
    static inline bool offline_ = false;
    static inline std::optional<uint32_t> override_;
    static inline std::function<void()> watcher_;
    static inline std::vector<std::pair<const void*, std::function<void()>>> watchers_;
};

}  // namespace Platform

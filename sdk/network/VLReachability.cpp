/*
 * Reduces the platform's reachability flags to one status and announces its changes. Direct
 * queries and the watcher both go through statusForFlags; the watcher compares each result with
 * g_lastStatus, so a change of flags that gives the same status posts nothing. It follows the
 * configured server, whatever host the notifying object was made for.
 */
#include "sdk/network/VLReachability.h"

#include <atomic>

#include "platform/foundation/NotificationCenter.h"
#include "platform/reachability/NetworkReachability.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/protocol/VLProtocolFormat.h"

namespace {

using Platform::NetworkReachability;

std::atomic<bool> g_notifying{false};
std::atomic<int> g_lastStatus{-1};
// Only its address matters, as the watcher's owner key.
const int g_watcherOwner = 0;

}  // namespace

// Later tests override earlier ones: Reachable with ConnectionRequired gives 0, adding
// ConnectionOnDemand gives 2, and adding IsWWAN gives 1.
int VLReachability::statusForFlags(uint32_t flags) {
    using F = NetworkReachability;
    if (!(flags & F::Reachable)) return 0;
    int status = 0;
    if (!(flags & F::ConnectionRequired)) status = 2;
    if ((flags & (F::ConnectionOnDemand | F::ConnectionOnTraffic)) && !(flags & F::InterventionRequired)) status = 2;
    if (flags & F::IsWWAN) status = 1;
    return status;
}

int VLReachability::statusForHost(const std::string& host) {
    auto flags = NetworkReachability::GetFlags(host);
    return flags ? statusForFlags(*flags) : 0;
}

int VLReachability::status() { return statusForHost(VLServerConfig::host()); }

void VLReachability::startNotifier() {
    // The exchange lets only the first call through, so one watcher serves the whole process. The
    // status is stored before the watcher is added, to give it something to compare with.
    if (g_notifying.exchange(true)) return;
    g_lastStatus = status();
    NetworkReachability::AddWatcher(&g_watcherOwner, [] {
        int now = status();
        if (g_lastStatus.exchange(now) != now)
            Platform::NotificationCenter::Default().Post(VLProtocolFormat::ReachabilityChangedNotification, nullptr);
    });
}

void VLReachability::setStatus(int status) {
    using F = NetworkReachability;
    NetworkReachability::SetFlags(status == 0   ? uint32_t(0)
                                  : status == 1 ? uint32_t(F::Reachable | F::IsWWAN)
                                                : uint32_t(F::Reachable | F::IsDirect));
}

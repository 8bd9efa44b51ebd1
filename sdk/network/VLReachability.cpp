#include "sdk/network/VLReachability.h"

#include <atomic>

#include "platform/foundation/NotificationCenter.h"
#include "sdk/protocol/VLProtocolFormat.h"

namespace {
std::atomic<int> g_status{2};
std::atomic<bool> g_notifying{false};
}  // namespace

void VLReachability::startNotifier() { g_notifying = true; }

int VLReachability::status() { return g_status; }

void VLReachability::setStatus(int status) {
    if (g_status.exchange(status) == status) return;
    if (g_notifying) Platform::NotificationCenter::Default().Post(VLProtocolFormat::ReachabilityChangedNotification, nullptr);
}

/*
 * Turns the platform's reachability flags for a host or address into yes/no answers and a
 * connection kind. Each query reads the flags afresh, and flags that cannot be had count as not
 * reachable. The status queries also install the watcher that raises Changed; IsOnline only reads.
 */
#include "services/Net/Reachability.h"

#include "platform/reachability/NetworkReachability.h"

namespace ZellCore::Net {

using Platform::NetworkReachability;

// Reachable alone passes; Reachable with ConnectionRequired fails, unless IsWWAN is set too;
// IsWWAN without Reachable fails.
bool Reachability::IsReachableWithoutConnection(uint32_t flags) {
    return (flags & NetworkReachability::Reachable) &&
           (!(flags & NetworkReachability::ConnectionRequired) || (flags & NetworkReachability::IsWWAN));
}

bool Reachability::IsOnline() {
    auto flags = NetworkReachability::GetFlags(HostName);
    return flags && IsReachableWithoutConnection(*flags);
}

// Changed carries no arguments, so a listener has to query again to learn the new state.
void Reachability::Watch() {
    NetworkReachability::SetWatcher([] { Changed.Raise(); });
}

bool Reachability::IsAdHocWiFiNetworkAvailable() {
    Watch();
    auto flags = NetworkReachability::GetFlags(AdHocAddress);
    return flags && (*flags & NetworkReachability::Reachable) && (*flags & NetworkReachability::IsDirect);
}

bool Reachability::IsDefaultRouteAvailable() {
    Watch();
    auto flags = NetworkReachability::GetFlags(DefaultRouteAddress);
    return flags && IsReachableWithoutConnection(*flags);
}

Reachability::Status Reachability::StatusOf(const char* target) {
    Watch();
    auto flags = NetworkReachability::GetFlags(target);
    if (!flags || !IsReachableWithoutConnection(*flags)) return NotReachable;
    return (*flags & NetworkReachability::IsWWAN) ? ViaCarrierDataNetwork : ViaWiFiNetwork;
}

Reachability::Status Reachability::RemoteHostStatus() { return StatusOf(HostName); }
Reachability::Status Reachability::InternetConnectionStatus() { return StatusOf(DefaultRouteAddress); }
// Asks for any non-carrier route to the ad hoc address: ConnectionRequired and IsDirect are not
// looked at here, and ViaCarrierDataNetwork is never returned.
Reachability::Status Reachability::LocalWiFiConnectionStatus() {
    Watch();
    auto flags = NetworkReachability::GetFlags(AdHocAddress);
    return flags && (*flags & NetworkReachability::Reachable) && !(*flags & NetworkReachability::IsWWAN) ? ViaWiFiNetwork
                                                                                                       : NotReachable;
}

}  // namespace ZellCore::Net

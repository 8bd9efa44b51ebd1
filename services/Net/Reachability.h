#pragma once
// Whether the network is usable now. Every online action of the game (purchases, game-service views and
// matches, posts, tweets, video ads) asks IsOnline first and shows the offline alert instead of starting.
// Online means the fixed host is reachable without a connection still to be made, unless that connection
// is the carrier network. The status queries watch their targets and raise Changed when the answer moves.
#include <cstdint>

#include "framework/core/Event.h"

namespace ZellCore::Net {

class Reachability {
public:
    static constexpr const char* HostName = "www.apple.com.";  // 14 characters
    static constexpr const char* AdHocAddress = "169.254.0.0";
    static constexpr const char* DefaultRouteAddress = "0.0.0.0";
    enum Status { NotReachable = 0, ViaCarrierDataNetwork = 1, ViaWiFiNetwork = 2 };

    static bool IsOnline();
    // Reachability from flags, by the rule above (also for tests).
    static bool IsReachableWithoutConnection(uint32_t flags);

    static bool IsAdHocWiFiNetworkAvailable();
    static bool IsDefaultRouteAvailable();
    static Status RemoteHostStatus();
    static Status InternetConnectionStatus();
    static Status LocalWiFiConnectionStatus();

    static inline Corbel::Framework::Event<void()> Changed;

private:
    static Status StatusOf(const char* target);
    static void Watch();
};

}  // namespace ZellCore::Net

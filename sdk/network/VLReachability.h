#pragma once
// The SDK server's reachability, read from the platform's network reachability of the server's host (so the
// host's --offline reaches the SDK too): 0 not reachable, 1 over the cellular network, 2 over Wi-Fi or a local
// network. Once a watcher has started notifying, every change of the status is announced with
// "VelluminNetworkReachabilityChangedNotification".
#include <cstdint>
#include <string>

#include "sdk/session/VLServices.h"

class VLReachability : public VLReachabilityService {
public:
    explicit VLReachability(std::string host) : host_(std::move(host)) {}
    int currentReachabilityStatus() override { return statusForHost(host_); }
    void startNotifier() override;
    const std::string& host() const { return host_; }

    // The status the platform's flags give (the phone platform's reading of them).
    static int statusForFlags(uint32_t flags);
    static int statusForHost(const std::string& host);
    // The configured server's status.
    static int status();
    // Sets the platform's answer for every target to one that gives this status (tests).
    static void setStatus(int status);

private:
    std::string host_;
};

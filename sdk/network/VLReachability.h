#pragma once
// The SDK server's reachability: a stand-in for the platform's network reachability. The host has no way to ask
// whether a far server can be reached without sending to it, so the status is the process's setting: reachable
// over Wi-Fi (2) unless the host or a test says otherwise. Once a watcher has started notifying, every change is
// announced with "VelluminNetworkReachabilityChangedNotification".
#include <string>

#include "sdk/session/VLServices.h"

class VLReachability : public VLReachabilityService {
public:
    explicit VLReachability(std::string host) : host_(std::move(host)) {}
    int currentReachabilityStatus() override { return status(); }
    void startNotifier() override;
    const std::string& host() const { return host_; }

    // 0 not reachable, 1 cellular, 2 Wi-Fi or a local network.
    static int status();
    static void setStatus(int status);

private:
    std::string host_;
};

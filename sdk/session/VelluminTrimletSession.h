#pragma once
// The SDK's whole public surface in this edition: class operations only. The game opens the session, shows and
// hides the pull-tab overlay, locks it to orientations, forwards its rotations and sets its one public setting.
// Every operation logs one line, maps its arguments and forwards to the session singleton.
#include <optional>
#include <string>
#include <vector>

#include "sdk/data/VLValue.h"
#include "sdk/session/VLPrivateSession.h"

// The game's delegate: kept, never called.
class VelluminTrimletSessionDelegate {
public:
    virtual ~VelluminTrimletSessionDelegate() = default;
};

class VelluminTrimletSession {
public:
    VelluminTrimletSession() = delete;

    static void initWithAppID(const std::optional<std::string>& appId, VelluminTrimletSessionDelegate* delegate,
                              double version, const std::optional<std::string>& theme, const std::string& secretKey);
    static void closeVelluminSession();
    static void activateVelluminPullTabUIFromScreenEdge(int edge);
    static void activateVelluminPullTabUIFromScreenEdge(int edge, bool closed);
    static void activateVelluminUI();
    static void activateVelluminUIFromScreenEdge(const std::string& edgeName);
    static void deactivateVelluminUI();
    static bool isVelluminUIActive();
    static void activateVelluminSetting(int number, std::optional<VLValue> value);
    static int mapTrimletSettingToPrivateSetting(int number) { return number == 1 ? 8 : -1; }
    static void lockToOrientation(int orientation);
    static void lockToOrientationList(const std::vector<int>& orientations);
    static void willRotateToInterfaceOrientation(int orientation, double duration);
    static void didRotateFromInterfaceOrientation(int orientation);
};

class VLPrivateVelluminTrimletSession : public VLPrivateSessionDelegate {
public:
    // Created on first use and kept for the process (released only by tests).
    static VLPrivateVelluminTrimletSession& sharedInstance();
    static void releaseSharedInstance();
    ~VLPrivateVelluminTrimletSession() override;

    void sessionActivatedWithAppID(const std::optional<std::string>& appId, VelluminTrimletSessionDelegate* delegate,
                                   double version, const std::optional<std::string>& theme, const std::string& secretKey);
    void sessionDeactivated() {}
    void processEvent() {}
    VelluminTrimletSessionDelegate* delegate() const { return delegate_; }
    void setDelegate(VelluminTrimletSessionDelegate* d) { delegate_ = d; }

private:
    VLPrivateVelluminTrimletSession();
    VelluminTrimletSessionDelegate* delegate_ = nullptr;
};

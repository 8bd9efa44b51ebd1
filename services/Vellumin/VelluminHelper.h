#pragma once
// The game's driver of the publisher SDK: opens its session once, shows and hides its pull-tab UI and keeps the
// UI in step with rotations. With the platform turning the view (OS 6 and later) only the two landscape
// orientations are passed on, as they come; on older systems a rotation hides a shown UI at once, sends the
// rotation 0.25 s later (duration 0) and shows the UI again after 0.5 s, counted on the game clock.
// The SDK is reached through its public session class only. Its own failures (theme data missing, a session
// that did not open) are logged here and leave the game running without the SDK's UI.
#include <memory>
#include <string>

#include "sdk/session/VelluminTrimletSession.h"

namespace Quenby::Utilities {
class GameClock;
}

namespace Quenby::APIs::Vellumin {

// What the helper sends to the SDK: the public session class, unless a test puts its own in.
class VelluminSessionCalls {
public:
    virtual ~VelluminSessionCalls() = default;
    virtual void initWithAppID(const std::string& appId, VelluminTrimletSessionDelegate* delegate, double version,
                               const std::string& theme, const std::string& secretKey) = 0;
    virtual void activateVelluminUI() = 0;
    virtual void deactivateVelluminUI() = 0;
    virtual void willRotateToInterfaceOrientation(int orientation, double duration) = 0;
    virtual void didRotateFromInterfaceOrientation(int orientation) = 0;
};

class VelluminHelper {
public:
    // The session's delegate: kept for the process, never called by the SDK.
    class VelluminDelegate : public VelluminTrimletSessionDelegate {};

    static constexpr double Version = 1.0;
    static constexpr float ResendSeconds = 0.25f;
    static constexpr float ReshowSeconds = 0.5f;
    // Interface orientations (the platform's numbering).
    static constexpr int LandscapeRight = 3;
    static constexpr int LandscapeLeft = 4;

    static void Init(const std::string& applicationId, const std::string& secretKey, const std::string& themeName);
    static void ShowUI();
    // Only while shown.
    static void HideUI();
    static void OnWillRotate(int orientation, double duration);
    static void OnDidRotate(int previousOrientation);
    // Every game update, before the screens.
    static void Update(const Quenby::Utilities::GameClock& clock);

    static bool Initialised() { return initialised; }
    static bool UIShown() { return uiShown; }
    static bool ResendPending() { return resendPending; }
    static bool ReshowPending() { return reshowPending; }

    // Lets go of the SDK's session and its other singletons, as the game goes: on their way they write their queues
    // and take back their observers and timers, which they must do while the platform's objects still stand.
    static void Release();

    // Null puts the SDK's public class back.
    static void SetSession(std::shared_ptr<VelluminSessionCalls> calls);
    // Back to the state before Init (tests, restarts); the SDK's own session is left as it is.
    static void Reset();

private:
    static VelluminSessionCalls& Session();

    static inline bool initialised = false;
    static inline bool uiShown = false;
    static inline int pendingOrientation = 0;
    static inline bool resendPending = false;
    static inline bool reshowPending = false;
    static inline float rotationTimer = 0.0f;
    static inline std::unique_ptr<VelluminDelegate> sessionDelegate;
    static inline std::shared_ptr<VelluminSessionCalls> session;
};

}  // namespace Quenby::APIs::Vellumin

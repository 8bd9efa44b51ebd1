/*
 * Forwards session, UI and rotation calls to the SDK through a replaceable interface, and
 * remembers what the UI should be doing. Where the screen rotates smoothly, turns are passed on
 * immediately. Otherwise OnWillRotate only records the turn and hides the UI, and Update, called
 * every frame, sends it and brings the UI back. Exceptions from the session calls end in the log,
 * so the flags follow what was asked for, not what the SDK managed.
 */
#include "services/Vellumin/VelluminHelper.h"

#include <cstdio>
#include <exception>

#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/login/VLLoginHandler.h"
#include "sdk/network/VLFetchManager.h"
#include "sdk/services/VLGameSession.h"
#include "sdk/services/VLStoreKitHandling.h"
#include "sdk/themes/VLTheming.h"

namespace Quenby::APIs::Vellumin {

namespace {

class PublicSession : public VelluminSessionCalls {
public:
    void initWithAppID(const std::string& appId, VelluminTrimletSessionDelegate* delegate, double version,
                       const std::string& theme, const std::string& secretKey) override {
        VelluminTrimletSession::initWithAppID(appId, delegate, version, theme, secretKey);
    }
    void activateVelluminUI() override { VelluminTrimletSession::activateVelluminUI(); }
    void deactivateVelluminUI() override { VelluminTrimletSession::deactivateVelluminUI(); }
    void willRotateToInterfaceOrientation(int orientation, double duration) override {
        VelluminTrimletSession::willRotateToInterfaceOrientation(orientation, duration);
    }
    void didRotateFromInterfaceOrientation(int orientation) override {
        VelluminTrimletSession::didRotateFromInterfaceOrientation(orientation);
    }
};

// The SDK raises its internal-consistency failures; the game plays on without the SDK's UI.
template <typename Call>
void Guarded(const char* what, Call&& call) {
    // Catches only what derives from std::exception; anything else still reaches the caller.
    try {
        call();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "VelluminHelper: %s failed: %s\n", what, e.what());
    }
}

}  // namespace

VelluminSessionCalls& VelluminHelper::Session() {
    // Made on first use, so a session put in by SetSession beforehand is kept, and a null one
    // leads back here.
    if (!session) session = std::make_shared<PublicSession>();
    return *session;
}

void VelluminHelper::SetSession(std::shared_ptr<VelluminSessionCalls> calls) { session = std::move(calls); }

void VelluminHelper::Init(const std::string& applicationId, const std::string& secretKey, const std::string& themeName) {
    // The SDK receives a raw pointer, so the delegate lives in a static and a repeated Init reuses
    // it.
    if (!sessionDelegate) sessionDelegate = std::make_unique<VelluminDelegate>();
    Guarded("opening the session", [&] {
        Session().initWithAppID(applicationId, sessionDelegate.get(), Version, themeName, secretKey);
    });
    initialised = true;
}

void VelluminHelper::ShowUI() {
    Guarded("showing the UI", [] { Session().activateVelluminUI(); });
    uiShown = true;
}

void VelluminHelper::HideUI() {
    if (!uiShown) return;
    Guarded("hiding the UI", [] { Session().deactivateVelluminUI(); });
    uiShown = false;
}

void VelluminHelper::OnWillRotate(int orientation, double duration) {
    if (Display::Screen::SmoothRotation) {
        if (orientation == LandscapeRight || orientation == LandscapeLeft)
            Guarded("turning the UI", [&] { Session().willRotateToInterfaceOrientation(orientation, duration); });
        return;
    }
    if (!initialised) return;
    resendPending = true;
    // HideUI clears uiShown, so reshowPending carries the wish to show. A second turn before the
    // reshow finds the UI hidden but leaves that flag set; the timer restarts and the newest
    // orientation wins.
    if (uiShown) {
        reshowPending = true;
        HideUI();
    }
    rotationTimer = 0.0f;
    pendingOrientation = orientation;
}

void VelluminHelper::OnDidRotate(int previousOrientation) {
    if (Display::Screen::SmoothRotation)
        Guarded("turning the UI", [&] { Session().didRotateFromInterfaceOrientation(previousOrientation); });
}

void VelluminHelper::Update(const Utilities::GameClock& clock) {
    if (Platform::DeviceInfo::OSMajorVersion > 5) return;
    // The timer is compared before this frame's time is added, and strictly. With frames of 0.125
    // s the fourth call after a turn sees 0.375 and resends; the sixth sees 0.625 and shows the
    // UI. The else keeps the two in separate updates, so even one long frame cannot show the UI
    // before the turn is sent.
    if (resendPending && rotationTimer > ResendSeconds) {
        Guarded("turning the UI", [] { Session().willRotateToInterfaceOrientation(pendingOrientation, 0.0); });
        resendPending = false;
    } else if (reshowPending && rotationTimer > ReshowSeconds) {
        ShowUI();
        reshowPending = false;
    }
    rotationTimer = float(double(rotationTimer) + double(clock.ElapsedSeconds()));
}

void VelluminHelper::Release() {
    VLPrivateVelluminTrimletSession::releaseSharedInstance();
    VLPrivateSession::releaseSharedInstance();
    VLLoginHandler::releaseSharedInstance();
    VLGameSession::releaseSharedInstance();
    VLSKTransactionHandler::releaseSharedInstance();
    VLSKProductInfo::releaseSharedInstance();
    VLFetchManager::releaseSharedInstance();
    VLTheming::releaseSharedInstance();
    VLSessionServices::current() = VLSessionServices{};
    VLDataStore::releaseSharedInstance();
    // With the flags down, a later HideUI or Update sends nothing to the released session.
    initialised = uiShown = resendPending = reshowPending = false;
}

// sessionDelegate is left alone, because the SDK's session may still hold the pointer Init gave
// it.
void VelluminHelper::Reset() {
    initialised = uiShown = resendPending = reshowPending = false;
    pendingOrientation = 0;
    rotationTimer = 0.0f;
    session.reset();
}

}  // namespace Quenby::APIs::Vellumin

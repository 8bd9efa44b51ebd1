#pragma once
// The application object: lifecycle delivered to one delegate, status bar, interface orientation and idiom.
#include <functional>

namespace Platform {

// Interface orientations, as the phone platform numbers them.
enum InterfaceOrientation : int {
    OrientationPortrait = 1,
    OrientationPortraitUpsideDown = 2,
    OrientationLandscapeRight = 3,
    OrientationLandscapeLeft = 4,
};
// Masks of supported orientations: bit (1 << orientation).
constexpr int OrientationMask(int orientation) { return 1 << orientation; }

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void DidFinishLaunching() {}
    virtual void OnResignActivation() {}
    virtual void OnActivated() {}
    virtual void DidEnterBackground() {}
    virtual void WillEnterForeground() {}
    virtual void WillTerminate() {}
    // Orientations the application allows for its window (all but upside down unless overridden).
    virtual int SupportedInterfaceOrientations() const {
        return OrientationMask(OrientationPortrait) | OrientationMask(OrientationLandscapeLeft) |
               OrientationMask(OrientationLandscapeRight);
    }
};

class Application {
public:
    enum class State { NotRunning, Active, Inactive, Background, Terminated };

    static Application& Shared();

    void SetDelegate(ApplicationDelegate* d) { delegate_ = d; }
    ApplicationDelegate* Delegate() const { return delegate_; }
    State CurrentState() const { return state_; }

    // Launch: finishes launching, then becomes active. From here SIGINT and SIGTERM quit the application
    // through the main run loop (TerminationSignals).
    void Launch();
    // Resign and become active (the window hidden and shown; the store's sheet over the game).
    void FocusLost();
    void FocusGained();
    // Minimised / restored: resign active and enter the background; enter the foreground and become active.
    void Minimised();
    void Restored();
    // Quit: terminate (from any live state), then stop the main run loop.
    void Quit();

    bool StatusBarHidden = false;
    int StatusBarOrientation = OrientationPortrait;
    // 0 phone, 1 tablet.
    int UserInterfaceIdiom() const;

    // Drops the delegate, removes the signal handlers and returns to not running (tests).
    void Reset();

private:
    ApplicationDelegate* delegate_ = nullptr;
    State state_ = State::NotRunning;
};

}  // namespace Platform

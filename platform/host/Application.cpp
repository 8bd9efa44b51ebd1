/*
 * Runs a small lifecycle state machine and reports its transitions to one optional delegate. Event
 * methods act only from the states they expect, so repeated or out-of-order events are dropped
 * silently. The state changes before the matching callback runs, so a delegate that reads it sees
 * the new one.
 */
#include "platform/host/Application.h"

#include "platform/host/DeviceFacts.h"
#include "platform/host/RunLoop.h"
#include "platform/host/TerminationSignals.h"

namespace Platform {

Application& Application::Shared() {
    static Application app;
    return app;
}

int Application::UserInterfaceIdiom() const { return DeviceFacts::Current().IsTablet ? 1 : 0; }

void Application::Launch() {
    if (state_ != State::NotRunning) return;
    TerminationSignals::Install();
    state_ = State::Inactive;
    if (delegate_) delegate_->DidFinishLaunching();
    FocusGained();
}

void Application::FocusLost() {
    if (state_ != State::Active) return;
    state_ = State::Inactive;
    if (delegate_) delegate_->OnResignActivation();
}

void Application::FocusGained() {
    if (state_ != State::Inactive) return;
    state_ = State::Active;
    if (delegate_) delegate_->OnActivated();
}

void Application::Minimised() {
    FocusLost();
    // FocusLost has turned Active into Inactive or done nothing. Background, NotRunning and
    // Terminated stop here, the last also when the delegate quit during OnResignActivation.
    if (state_ != State::Inactive) return;
    state_ = State::Background;
    if (delegate_) delegate_->DidEnterBackground();
}

void Application::Restored() {
    if (state_ != State::Background) return;
    state_ = State::Inactive;
    if (delegate_) delegate_->WillEnterForeground();
    FocusGained();
}

void Application::Quit() {
    if (state_ == State::NotRunning || state_ == State::Terminated) return;
    state_ = State::Terminated;
    if (delegate_) delegate_->WillTerminate();
    RunLoop::Main().Stop();
}

void Application::Reset() {
    TerminationSignals::Uninstall();
    delegate_ = nullptr;
    state_ = State::NotRunning;
    StatusBarHidden = false;
    StatusBarOrientation = OrientationPortrait;
}

}  // namespace Platform

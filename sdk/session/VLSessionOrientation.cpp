// Windows, orientation locks and rotations, popups and device facts of the session.
#include <algorithm>

#include "platform/foundation/MessageComposer.h"
#include "platform/host/Application.h"
#include "platform/host/DeviceFacts.h"
#include "platform/foundation/NotificationCenter.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/session/VLPrivateSession.h"

// Takes the first window of the list. Null means no window provider or an empty list, so a caller
// that needs a window must test for it, as activateMainUIOnTabId does.
VLWindow* VLPrivateSession::getTopApplicationWindow() const {
    auto& services = VLSessionServices::current();
    if (!services.windows) return nullptr;
    auto list = services.windows();
    return list.empty() ? nullptr : list.front();
}

void VLPrivateSession::lockToOrientation(int orientation) { deviceOrientationLockList_ = {orientation}; }

void VLPrivateSession::lockToOrientationList(const std::vector<int>& orientations) {
    // An empty list would leave the SDK UI no orientation at all.
    if (orientations.empty()) {
        VLLog("[VLPrivateSession] lockToOrientationList: an empty list is ignored; the lock list stays as it was");
        return;
    }
    deviceOrientationLockList_ = orientations;
}

// Zero means not yet known, and the value is worked out on first use. With the lock list {3, 4}
// and the status bar at 1 the answer is 3, so the order of the list matters. An empty list leaves
// zero, and the next call tries again.
int VLPrivateSession::currentDeviceOrientation() {
    if (currentDeviceOrientation_ == 0) {
        int statusBar = Platform::Application::Shared().StatusBarOrientation;
        const auto& list = deviceOrientationLockList_;
        if (std::find(list.begin(), list.end(), statusBar) != list.end())
            currentDeviceOrientation_ = statusBar;
        else
            currentDeviceOrientation_ = list.empty() ? 0 : list.front();
    }
    return currentDeviceOrientation_;
}

int VLPrivateSession::currentInterfaceOrientation() {
    int o = currentDeviceOrientation();
    // Zero and anything beyond 4 fall back to 1, so the result lies between 1 and 4.
    return o == 2 || o == 3 || o == 4 ? o : 1;
}

// The angles are radians: a quarter turn for 3, the opposite quarter turn for 4, a half turn for 2
// and none otherwise.
float VLPrivateSession::workaroundTransformForCurrentDeviceOrientation() {
    switch (currentDeviceOrientation()) {
        case 3: return 1.5707964f;
        case 4: return -1.5707964f;
        case 2: return 3.1415927f;
        default: return 0.0f;
    }
}

void VLPrivateSession::willRotateToInterfaceOrientation(int orientation, double duration) {
    const auto& list = deviceOrientationLockList_;
    if (std::find(list.begin(), list.end(), orientation) == list.end() || orientation == currentDeviceOrientation()) return;
    // Stored before the controller and the observers hear of the rotation, so that
    // currentDeviceOrientation already gives them the new value.
    currentDeviceOrientation_ = orientation;
    // Marks the rotation as accepted. didRotateFromInterfaceOrientation acts only on this mark and
    // clears it, so the end of a rotation ignored above is ignored too.
    consumeNextDidRotate_ = true;
    if (rootViewController_) rootViewController_->willRotateToInterfaceOrientation(orientation, duration);
    Platform::NotificationCenter::Default().Post("VLOrientationWillChangeNotification", this);
}

void VLPrivateSession::didRotateFromInterfaceOrientation(int orientation) {
    if (!consumeNextDidRotate_) return;
    consumeNextDidRotate_ = false;
    if (rootViewController_) rootViewController_->didRotateFromInterfaceOrientation(orientation);
    Platform::NotificationCenter::Default().Post("VLOrientationDidChangeNotification", this);
}

// Shows one popup at a time. While one is active, further notices wait in popupInfoQueue_, and
// modalPopupFinished brings them up one by one.
void VLPrivateSession::presentPopupNotificationWithTitle(const std::string& title, const std::string& body) {
    if (popupIsActive_) {
        popupInfoQueue_.emplace_back(title, body);
        return;
    }
    popupIsActive_ = true;
    doPresentPopupNotificationWithTitle(title, body);
}

void VLPrivateSession::doPresentPopupNotificationWithTitle(const std::string& title, const std::string& body) {
    auto& services = VLSessionServices::current();
    if (!services.theming || !services.makePopup) {
        VLLog("[VLPrivateSession] no popup host: notice '%s' not shown", title.c_str());
        // If the flag stayed set, later notices would only queue behind a popup that was not shown
        // and so cannot finish.
        popupIsActive_ = false;
        return;
    }
    if (currentTheme_) services.theming->setCurrentTheme(*currentTheme_);
    VLPopupParameters p;
    p.workaroundController = valueForWorkaroundSetting(1) != nullptr && !isRunningOniPad();
    p.uiDescription = services.theming->uiDescriptionForPopup(title, body);
    p.parentView = getTopApplicationWindow();
    p.workarounds = true;
    p.observer = this;
    // livePopups_ holds the popup until modalPopupFinished removes it by its address.
    if (auto popup = services.makePopup(p))
        livePopups_.push_back(std::move(popup));
    else
        popupIsActive_ = false;
}

void VLPrivateSession::modalPopupFinished(VLModalPopupController* popup) {
    std::erase_if(livePopups_, [popup](const auto& p) { return p.get() == popup; });
    if (!popupInfoQueue_.empty()) {
        // The oldest notice is copied out first, because erasing would leave a reference to it
        // dangling. popupIsActive_ stays true meanwhile, so a new notice still queues behind the
        // others.
        auto next = popupInfoQueue_.front();
        popupInfoQueue_.erase(popupInfoQueue_.begin());
        doPresentPopupNotificationWithTitle(next.first, next.second);
    } else {
        popupIsActive_ = false;
    }
}

// Acts only with setting 3 on, and clears the top window's delegate only if its class is one of
// the listed controllers, so a delegate of the host application's own class stays in place.
void VLPrivateSession::ensureNotTopWindowDelegate() {
    if (!settingIsYes(3)) return;
    VLWindow* w = getTopApplicationWindow();
    if (!w || !w->hasDelegateAccessors()) return;
    static const char* const sdkControllers[] = {"VLGenericTableViewController", "VLModalViewController",
                                                 "VLGlobalNavController",        "VLModalPopupController",
                                                 "VLWorkaroundController",       "VLImagePickerUnderlay"};
    std::string name = w->delegateClassName();
    for (const char* c : sdkControllers)
        if (name == c) {
            VLLog("[VLPrivateSession] removing top window delegate %s", name.c_str());
            w->clearDelegate();
            return;
        }
}

std::string VLPrivateSession::osMajor() const {
    const std::string& v = Platform::DeviceFacts::Current().SystemVersion;
    return v.substr(0, v.find('.'));
}

bool VLPrivateSession::isRunningOniPad() {
    // The cache holds 0 before the first question, 1 for other devices and 2 for an iPad, so the
    // platform is asked once.
    if (isRunningOniPadCache_ == 0) isRunningOniPadCache_ = Platform::Application::Shared().UserInterfaceIdiom() == 1 ? 2 : 1;
    return isRunningOniPadCache_ == 2;
}

bool VLPrivateSession::isRunningOnRetina4Device() {
    return !isRunningOniPad() && Platform::DeviceFacts::Current().ScreenHeightPoints > 480;
}

bool VLPrivateSession::supportsMultitasking() const {
    // Multitasking came with system 4.
    return !is2dotXOSVersion() && !is3dotXOSVersion();
}

bool VLPrivateSession::isSMSMessagingSupported() const { return Platform::MessageComposer::CanSendText(); }

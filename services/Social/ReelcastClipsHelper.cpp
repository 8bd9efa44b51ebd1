/*
 * Opens a video takeover and passes its notifications on to two stored callbacks. Init picks the
 * orientation and registers the delegate, and must run first, or the notifications never reach
 * Notify. ShowVideo then either opens the video or shows an alert and runs the closed callback at
 * once.
 */
#include "services/Social/ReelcastClipsHelper.h"

#include "engine/Display/Screen.h"
#include "services/Alerts/QBAlert.h"
#include "services/Net/Reachability.h"
#include "services/ServiceTexts.h"

namespace Quenby::APIs::Reelcast {

using ::Platform::VideoAdClient;

void ReelcastClipsHelper::ReelcastVideoAdDelegate::Notify(VideoAdClient::Notification notification) {
    if (notification == VideoAdClient::Notification::VideoCompleted) {
        // Called through a copy, so the callback may show another video, which replaces the stored
        // one, while it is still running.
        if (auto callback = completedCallback) callback();
    } else if (notification == VideoAdClient::Notification::TakeoverClosed) {
        if (auto callback = closedCallback) callback();
    }
}

void ReelcastClipsHelper::Init() {
    // A square screen counts as landscape: 768 by 1024 gives portrait, 1024 by 768 landscape left.
    const bool portrait = Quenby::Display::Screen::Height > Quenby::Display::Screen::Width;
    orientationName = portrait ? VideoAdClient::PortraitName : VideoAdClient::LandscapeLeftName;
    VideoAdClient::SetOption(AutoCloseOption, true);
    videoDelegate = std::make_unique<ReelcastVideoAdDelegate>();
    VideoAdClient::RegisterDelegate([](VideoAdClient::Notification n) {
        // Reset destroys the delegate, so a notification that comes after it is dropped here.
        if (videoDelegate) videoDelegate->Notify(n);
    });
}

void ReelcastClipsHelper::ShowVideo(const std::string& adSpace, const std::string& userCookie,
                                    const std::string& imageName, std::function<void()> closed,
                                    std::function<void()> completed) {
    using Quenby::UI::Alerts::QBAlert;
    closedCallback = std::move(closed);
    completedCallback = std::move(completed);
    if (!ZellCore::Net::Reachability::IsOnline()) {
        QBAlert::ShowSimple(nullptr, ZellCore::ServiceTexts::OfflineTitle, ZellCore::ServiceTexts::VideoOffline,
                            ZellCore::ServiceTexts::Button);
        // The completed callback is not run on this path, so a reward tied to it is not given.
        if (auto callback = closedCallback) callback();
        return;
    }
    if (!VideoAdClient::HasVideo(adSpace)) {
        QBAlert::ShowSimple(nullptr, NoVideoTitle, NoVideoMessage, ZellCore::ServiceTexts::Button);
        if (auto callback = closedCallback) callback();
        return;
    }
    // No callback runs here; from now on the results arrive through Notify.
    VideoAdClient::OpenTakeover(adSpace, orientationName, imageName, userCookie, {});
}

// The new name is used by the next ShowVideo. A value outside 1 to 4 keeps the last known
// orientation.
void ReelcastClipsHelper::OnRotation(int interfaceOrientation) {
    switch (interfaceOrientation) {
        case 1: orientationName = VideoAdClient::PortraitName; break;
        case 2: orientationName = VideoAdClient::PortraitUpsideDownName; break;
        case 3: orientationName = VideoAdClient::LandscapeRightName; break;
        case 4: orientationName = VideoAdClient::LandscapeLeftName; break;
        default: break;
    }
}

void ReelcastClipsHelper::Reset() {
    videoDelegate.reset();
    closedCallback = nullptr;
    completedCallback = nullptr;
    orientationName = VideoAdClient::LandscapeLeftName;
    // With the delegate unregistered, Init has to run again before another video can report.
    VideoAdClient::RegisterDelegate(nullptr);
}

}  // namespace Quenby::APIs::Reelcast

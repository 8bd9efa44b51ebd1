#pragma once
// Shows a video advertisement through the video-ad service and reports how it ended: the completed
// callback once for a video watched to the end, the closed callback when no video will be shown or the
// video view has gone. Each video keeps only its latest callbacks.
#include <functional>
#include <memory>
#include <string>

#include "platform/videoad/VideoAdClient.h"

namespace Quenby::APIs::Reelcast {

class ReelcastClipsHelper {
public:
    static constexpr const char* NoVideoTitle = "No Video Just Now";                                 // 17
    static constexpr const char* NoVideoMessage = "There is no video to watch now. Try again later";  // 47
    static constexpr const char* AutoCloseOption = "closeOnComplete";

    class ReelcastVideoAdDelegate {
    public:
        void Notify(::Platform::VideoAdClient::Notification notification);
    };

    static void Init();
    static void ShowVideo(const std::string& adSpace, const std::string& userCookie, const std::string& imageName,
                          std::function<void()> closedCallback, std::function<void()> completedCallback);
    static void OnRotation(int interfaceOrientation);
    static const std::string& OrientationName() { return orientationName; }
    static void Reset();

private:
    static inline std::string orientationName = ::Platform::VideoAdClient::LandscapeLeftName;
    static inline std::unique_ptr<ReelcastVideoAdDelegate> videoDelegate;
    static inline std::function<void()> closedCallback;
    static inline std::function<void()> completedCallback;
};

}  // namespace Quenby::APIs::Reelcast

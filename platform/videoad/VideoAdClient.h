#pragma once
// Stand-in for the video-ad service's client. It records what it is asked (Requests, and a log line) and
// completes as the service does: a takeover is a platform alert standing for the video ("Close" or
// "Watch to the end"; headless the input script answers). Watched to the end, the delegate hears
// VideoStarted, VideoCompleted, then TakeoverClosed; closed early, VideoStarted, then TakeoverClosed.
//
// What it does not do: no video is played and nothing is fetched; every ad space has a video unless a
// test says otherwise.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Platform {

class VideoAdClient {
public:
    static constexpr const char* PortraitName = "portrait";
    static constexpr const char* PortraitUpsideDownName = "portraitUpsideDown";
    static constexpr const char* LandscapeLeftName = "landscapeLeft";
    static constexpr const char* LandscapeRightName = "landscapeRight";
    static constexpr const char* CloseButton = "Close";
    static constexpr const char* WatchButton = "Watch to the end";

    // The service's thirteen notifications.
    enum class Notification {
        TakeoverWillOpen, TakeoverOpened, TakeoverFailed, TakeoverWillClose, TakeoverClosed, VideoLoaded,
        VideoFailed, VideoStarted, VideoPaused, VideoResumed, VideoCompleted, VideoSkipped, LinkOpened
    };
    using Delegate = std::function<void(Notification)>;

    static void SetOption(const std::string& name, bool value);
    static void RegisterDelegate(Delegate delegate) { delegate_ = std::move(delegate); }
    static bool HasVideo(const std::string& adSpace);
    static void SetHasVideo(const std::string& adSpace, bool has);
    static void OpenTakeover(const std::string& adSpace, const std::string& orientation, const std::string& image,
                             const std::string& userCookie, const std::map<std::string, std::string>& parameters);

    static const std::vector<std::string>& Requests() { return requests_; }
    static void Reset();

private:
    static void Record(const std::string& line);
    static void Tell(Notification n) {
        if (delegate_) delegate_(n);
    }
    static inline Delegate delegate_;
    static inline std::map<std::string, bool> noVideo_;
    static inline std::vector<std::string> requests_;
};

}  // namespace Platform

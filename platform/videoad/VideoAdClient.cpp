/*
 * Plays out a video takeover as an alert, logging each request and telling the registered delegate
 * each stage. The opening notifications go out before the alert is shown; the rest wait for its
 * button.
 */
#include "platform/videoad/VideoAdClient.h"

#include <cstdio>

#include "platform/alerts/AlertView.h"

namespace Platform {

void VideoAdClient::Record(const std::string& line) {
    requests_.push_back(line);
    std::fprintf(stderr, "VideoAd: %s\n", line.c_str());
}

void VideoAdClient::SetOption(const std::string& name, bool value) {
    Record("option " + name + "=" + (value ? "true" : "false"));
}

// The map stores the absence of a video, so a space not seen before gets false and counts as
// having one.
bool VideoAdClient::HasVideo(const std::string& adSpace) { return !noVideo_[adSpace]; }
void VideoAdClient::SetHasVideo(const std::string& adSpace, bool has) { noVideo_[adSpace] = !has; }

void VideoAdClient::OpenTakeover(const std::string& adSpace, const std::string& orientation, const std::string& image,
                                 const std::string& userCookie, const std::map<std::string, std::string>& parameters) {
    Record("takeover space=" + adSpace + " orientation=" + orientation + " image=" + image + " cookie=" + userCookie +
           " parameters=" + std::to_string(parameters.size()));
    Tell(Notification::TakeoverWillOpen);
    Tell(Notification::TakeoverOpened);
    AlertView::Alert alert;
    alert.Title = "Video";
    alert.Message = "A video of ad space " + adSpace + ".";
    alert.Buttons = {CloseButton, WatchButton};
    alert.Done = [](int button) {
        // Button 1 is WatchButton, the second in the list; any other index counts as closed early.
        Record(button == 1 ? "video watched" : "video closed");
        Tell(Notification::VideoStarted);
        if (button == 1) Tell(Notification::VideoCompleted);
        Tell(Notification::TakeoverWillClose);
        Tell(Notification::TakeoverClosed);
    };
    AlertView::Show(std::move(alert));
}

void VideoAdClient::Reset() {
    // An alert still open after this tells no one, because Tell skips an empty delegate.
    delegate_ = nullptr;
    noVideo_.clear();
    requests_.clear();
}

}  // namespace Platform

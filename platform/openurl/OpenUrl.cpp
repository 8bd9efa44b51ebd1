/*
 * Filters and records outgoing addresses, running a helper program for them when a display is
 * open, and queues incoming ones for a handler.
 */
#include "platform/openurl/OpenUrl.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/host/HostDisplay.h"
#include "platform/host/RunLoop.h"

extern char** environ;

namespace Platform {

namespace {
constexpr const char* Opener = "xdg-open";

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) return true;
    return false;
}
}  // namespace

bool OpenUrl::IsWebAddress(const std::string& url) {
    const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!web) return false;
    // Unsigned, so UTF-8 bytes from 0x80 up pass rather than compare as negative.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return false;
    return true;
}

bool OpenUrl::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        std::fprintf(stderr, "open URL refused (not a web address): %s\n", url.c_str());
        return false;
    }
    std::fprintf(stderr, "open URL %s\n", url.c_str());
    // Recorded before the launch, so a missing or failing opener still gives true.
    opened_.push_back(url);
    if (HostDisplay::IsOpen() && !HostDisplay::IsHeadless() && OnPath(Opener)) {
        char* argv[] = {const_cast<char*>(Opener), const_cast<char*>(url.c_str()), nullptr};
        pid_t child = 0;
        // A started child blocks the caller until it exits.
        if (::posix_spawnp(&child, Opener, nullptr, nullptr, argv, environ) == 0) {
            // xdg-open hands the address on and returns; reap it so no zombie stays.
            int status = 0;
            ::waitpid(child, &status, 0);
        } else {
            std::fprintf(stderr, "open URL: %s could not be started\n", Opener);
        }
    }
    return true;
}

void UrlRouter::OpenIntoApplication(const std::string& url) {
    std::fprintf(stderr, "open URL into the application %s\n", url.c_str());
    // url is copied because the task runs after this returns; handler_ is read then, so one set
    // meanwhile is used.
    RunLoop::Main().PerformAfter(0, [url] {
        if (handler_) handler_(url);
    });
}

}  // namespace Platform

#include "platform/analytics/AnalyticsClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/host/Folders.h"

namespace Platform {
namespace {
// One line of JSON; bytes that are not UTF-8 become replacement characters instead of failing.
std::string Text(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

std::string AnalyticsClient::Path() {
    if (!path_.empty()) return path_;
    return Folders::Documents() + Folders::DirectorySeparator + FileName;
}

void AnalyticsClient::SetAppVersion(const std::string& version) { version_ = version; }

void AnalyticsClient::SetOption(const std::string& name, bool on) { options_[name] = on; }

void AnalyticsClient::StartSession(const std::string& key) {
    started_ = true;
    nlohmann::json line = {{"session", key}, {"version", version_}, {"options", options_}};
    Append(Text(line));
}

void AnalyticsClient::LogEvent(const std::string& name) { Append(Text(nlohmann::json{{"event", name}})); }

void AnalyticsClient::LogEvent(const std::string& name, const std::map<std::string, std::string>& parameters) {
    Append(Text(nlohmann::json{{"event", name}, {"parameters", parameters}}));
}

void AnalyticsClient::Append(const std::string& line) {
    const std::string path = Path();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string text = line + "\n";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // Each failure is said once per reason, not at every event.
    auto fail = [&](const char* what) {
        const std::string why = std::string(what) + " " + path + ": " + std::strerror(errno);
        if (why != lastFailure_) std::fprintf(stderr, "analytics: %s\n", why.c_str());
        lastFailure_ = why;
    };
    if (fd < 0) {
        fail("cannot open");
        return;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail("cannot write");
            break;
        }
        done += size_t(n);
    }
    if (done == text.size()) lastFailure_.clear();
    ::fsync(fd);
    ::close(fd);
}

}  // namespace Platform

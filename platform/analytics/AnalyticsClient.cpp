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
    if (fd < 0) {
        std::fprintf(stderr, "analytics: cannot open %s: %s\n", path.c_str(), std::strerror(errno));
        return;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::fprintf(stderr, "analytics: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
            break;
        }
        done += size_t(n);
    }
    ::fsync(fd);
    ::close(fd);
}

}  // namespace Platform

#include "platform/analytics/AnalyticsClient.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RegularFile.h"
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

bool AnalyticsClient::Takes(const std::string& text) {
    // Whole lines only: the last one may have been cut short by a crash.
    size_t lines = 0;
    for (size_t from = 0, to; (to = text.find('\n', from)) != std::string::npos; from = to + 1, ++lines) {
        const nlohmann::json line = nlohmann::json::parse(text.begin() + from, text.begin() + to, nullptr, false);
        if (!line.is_object() || (!line.contains("session") && !line.contains("event"))) return false;
    }
    return lines > 0;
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
    Folders::MakeFolders(std::filesystem::path(path).parent_path().string());
    const std::string text = line + "\n";
    // Each failure is said once per reason, not at every event.
    auto say = [&](const std::string& why) {
        if (why != lastFailure_) std::fprintf(stderr, "analytics: %s\n", why.c_str());
        lastFailure_ = why;
    };
    auto fail = [&](const char* what) { say(std::string(what) + " " + RegularFile::Quoted(path) + ": " + std::strerror(errno)); };
    // Never blocks (a FIFO in the file's place is refused at once). What cannot be appended to, or a file past its
    // limit, is kept aside and the lines go to a new file.
    int fd = -1;
    for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
        RegularFile::Status status{};
        std::string why;
        fd = RegularFile::Open(path, O_WRONLY | O_CREAT | O_APPEND, 0600, RegularFile::OnlyRegular, &status, &why);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && std::uint64_t(st.st_size) > MaxFileBytes) {
            ::close(fd);
            fd = -1;
            status = RegularFile::Status::TooLarge;
            why = RegularFile::Quoted(path) + " is " + std::to_string(st.st_size) + " bytes, over its limit of " + std::to_string(MaxFileBytes);
        }
        if (fd >= 0) break;
        if (status == RegularFile::Status::NotAFile || status == RegularFile::Status::TooLarge) {
            if (const std::string said = AtomicFile::SetAsideSaying(path, why); !said.empty()) say(said);
            continue;
        }
        say(why);
        return;
    }
    if (fd < 0) return;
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

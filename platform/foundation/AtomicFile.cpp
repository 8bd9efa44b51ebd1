#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <filesystem>

namespace Platform {
namespace {

// Damaged copies kept of one file; past this many a new one is not set aside.
constexpr int MaxKeptAside = 20;

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The reason each path last failed for, until it is written again.
std::mutex g_failuresMutex;
std::map<std::string, std::string> g_failures;

void ForgetFailure(const std::string& path) {
    std::lock_guard lock(g_failuresMutex);
    g_failures.erase(path);
}

}  // namespace

bool AtomicFile::Write(const std::string& path, const std::string& bytes, mode_t mode, std::string* why) {
    const char* step = nullptr;
    int error = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok && !step) {
            step = what;
            error = errno;
        }
    };
    std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    // mkostemp makes the name unique and the file new (O_EXCL), so no other writer can be using it.
    std::string tmp = path + ".tmp.XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    check(fd >= 0, "cannot create a file beside");
    if (fd >= 0) {
        check(::fchmod(fd, mode) == 0, "cannot set the mode of a file beside");
        if (!step) check(WriteAll(fd, bytes), "cannot write");
        if (!step) check(::fsync(fd) == 0, "cannot flush");
        check(::close(fd) == 0, "cannot close");
        if (!step) check(::rename(tmp.c_str(), path.c_str()) == 0, "cannot replace");
        if (step) ::unlink(tmp.c_str());
    }
    if (step) {
        if (why) *why = std::string(step) + " '" + path + "': " + std::strerror(error);
        return false;
    }
    std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    ForgetFailure(path);
    return true;
}

bool AtomicFile::FirstFailure(const std::string& path, const std::string& why) {
    std::lock_guard lock(g_failuresMutex);
    auto [it, added] = g_failures.emplace(path, why);
    if (added) return true;
    if (it->second == why) return false;
    it->second = why;
    return true;
}

bool AtomicFile::WriteOrLog(const char* who, const std::string& path, const std::string& bytes, mode_t mode) {
    std::string why;
    if (Write(path, bytes, mode, &why)) return true;
    if (FirstFailure(path, why)) std::fprintf(stderr, "%s: %s\n", who, why.c_str());
    return false;
}

std::optional<std::string> AtomicFile::Read(const std::string& path, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (why) why->clear();
    // Non-blocking, so that a pipe in the file's place is refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? std::nullopt : fail(std::strerror(errno));
    struct stat st {};
    const int statError = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (statError || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (statError) return fail(std::strerror(statError));
        return fail(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return fail(std::strerror(error));
        }
        if (n == 0) break;
        bytes.append(buffer, size_t(n));
    }
    ::close(fd);
    return bytes;
}

bool AtomicFile::KeepAside(const std::string& path) {
    for (int n = 1; n <= MaxKeptAside; ++n) {
        std::string aside = path + ".damaged" + (n == 1 ? std::string() : "." + std::to_string(n));
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
        // A file system without the no-replace rename: a hard link fails the same way on an existing name.
        if ((errno == EINVAL || errno == ENOSYS) && ::link(path.c_str(), aside.c_str()) == 0)
            return ::unlink(path.c_str()) == 0;
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace Platform

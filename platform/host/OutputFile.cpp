/*
 * Builds an output so that the target name changes only at the last step. The constructor looks at
 * what stands at the path and takes one of two routes: a temporary file beside the resolved
 * target, or a stream opened directly. Append writes to that descriptor; Commit then syncs, closes
 * and renames, or for a stream just closes. The first error is kept in error_ and blocks further
 * appends and the rename.
 */
#include "platform/host/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace Platform {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

// "out.txt" gives ".", "/a" gives "/" and "/a/b" gives "/a".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Six letters no other writer of this moment uses: the process, a count and the clock, mixed.
std::string Unique() {
    static std::atomic<unsigned long long> count{0};
    unsigned long long x = (static_cast<unsigned long long>(::getpid()) << 32) ^ ++count ^
                           static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The process id sits in the upper half of x; the shifts and the multiplication spread it into
    // the low bits as well.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name;
    for (int i = 0; i < 6; ++i, x /= 62) name += letters[x % 62];
    return name;
}

}  // namespace

OutputFile::OutputFile(std::string path, mode_t mode, unsigned takes) : path_(std::move(path)) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error_ = std::strerror(EISDIR);
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            const bool stream = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
            if (!stream || !(takes & Streams)) {
                error_ = std::string(KindOf(st.st_mode)) + ", not a regular file";
                return;
            }
            // Without blocking: a FIFO that no one reads is refused, not waited on.
            fd_ = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0) {
                error_ = errno == ENXIO ? "a FIFO that no one reads" : std::strerror(errno);
                return;
            }
            // The path may have come to name something else between stat and open, so the
            // descriptor itself is checked.
            struct stat opened {};
            if (::fstat(fd_, &opened) != 0 || !(S_ISCHR(opened.st_mode) || S_ISFIFO(opened.st_mode))) {
                error_ = "it changed while it was opened";
                Discard();
                return;
            }
            // Only the open had to be non-blocking. Left set, the flag would make a slow reader's
            // full pipe fail Append with EAGAIN.
            const int flags = ::fcntl(fd_, F_GETFL);
            if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
            inPlace_ = true;
            target_ = path_;
            return;
        }
        // With links resolved, the temporary file lands in the real file's folder, so the rename
        // stays on one file system and leaves the link alone.
        char* resolved = ::realpath(path_.c_str(), nullptr);
        if (!resolved) {
            Failed(errno);
            return;
        }
        target_ = resolved;
        std::free(resolved);
    } else if (errno == ENOENT) {
        // stat reports ENOENT both for a free name and for a dangling link; lstat succeeds only
        // for the link.
        struct stat link {};
        if (::lstat(path_.c_str(), &link) == 0) {
            error_ = "a link to nothing";
            return;
        }
        target_ = path_;
    } else {
        Failed(errno);
        return;
    }
    // A new file, made with the mode (less the process's mask); its name is this writer's alone.
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temp_ = target_ + ".tmp." + Unique();
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only a name already taken is worth another try with a new one.
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        Failed(errno);
        // Nothing was created, so Discard must not unlink a file of that name that belongs to
        // someone else.
        temp_.clear();
    }
}

OutputFile::~OutputFile() {
    if (!committed_) Discard();
}

void OutputFile::Failed(int error) {
    if (error_.empty()) error_ = error ? std::strerror(error) : "unknown error";
}

void OutputFile::Fail(const std::string& reason) {
    if (error_.empty()) error_ = reason;
}

void OutputFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool OutputFile::Append(std::string_view bytes) {
    if (fd_ < 0 || !error_.empty()) return false;
    // A write may take only part: if 4 of 10 bytes go, the next call starts at offset 4. A result
    // of zero counts as an I/O error, so the loop cannot spin.
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Failed(n < 0 ? errno : EIO);
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool OutputFile::Commit() {
    // A repeated call returns the first one's outcome.
    if (fd_ < 0 || committed_) return committed_;
    // Synced before the rename, or a crash could leave the new name on contents that never reached
    // the disk.
    if (error_.empty() && !inPlace_ && ::fsync(fd_) != 0) Failed(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    // close can report a late write error, so it is checked while the old file still stands.
    if (closed != 0) Failed(errno);
    if (error_.empty() && !inPlace_ && ::rename(temp_.c_str(), target_.c_str()) != 0) Failed(errno);
    if (!error_.empty()) {
        Discard();
        return false;
    }
    temp_.clear();
    committed_ = true;
    if (inPlace_) return true;
    // The rename is a change to the folder, so that is synced too; the result is true either way.
    const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool OutputFile::Write(const std::string& path, std::string_view bytes, std::string* why, mode_t mode, unsigned takes) {
    OutputFile out(path, mode, takes);
    if (out.Opened() && out.Append(bytes) && out.Commit()) return true;
    if (why) *why = out.Error();
    return false;
}

}  // namespace Platform

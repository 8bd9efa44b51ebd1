/*
 * Opens files without waiting on whatever sits at the path, checks the kind of the opened
 * descriptor and reads the contents up to a limit. Both Read forms go through Open, which turns
 * each failure into a status and a reason. The descriptor belongs to the caller once Open returns
 * it; Read closes it on each of its own ways out.
 */
#include "platform/foundation/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <limits>

namespace Platform {
namespace {

std::string Quoted(const std::string& path) { return RegularFile::Quoted(path); }

// A regular file passes whatever the mask says; folders, sockets and block devices are refused
// whatever it says.
bool Takes(mode_t mode, unsigned takes) {
    if (S_ISREG(mode)) return true;
    if (S_ISFIFO(mode)) return (takes & RegularFile::Fifo) != 0;
    if (S_ISCHR(mode)) return (takes & RegularFile::CharDevice) != 0;
    return false;
}

std::string NotTaken(const std::string& path, mode_t mode) {
    return Quoted(path) + " is " + RegularFile::KindName(mode) + ", not a regular file";
}

// The full size of a stream is unknown, so its message gives only the limit passed, while a size
// taken from fstat is stated exactly.
std::string TooLarge(const std::string& path, std::uint64_t size, std::uint64_t limit, bool stream) {
    return Quoted(path) + (stream ? " holds more than " + std::to_string(limit) + " bytes"
                                  : " is " + std::to_string(size) + " bytes") +
           ", over its limit of " + std::to_string(limit);
}

}  // namespace

std::string RegularFile::Quoted(const std::string& path) {
    std::string quoted = "'";
    for (const char c : path) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control
        // characters. As unsigned values they are copied unchanged, which keeps UTF-8 names
        // readable.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') quoted += "\\\\";
        else if (c == '\n') quoted += "\\n";
        else if (c == '\t') quoted += "\\t";
        else if (c == '\r') quoted += "\\r";
        else if (byte < 0x20 || byte == 0x7f) {
            static constexpr char Digits[] = "0123456789abcdef";
            quoted += "\\x";
            quoted += Digits[byte >> 4];
            quoted += Digits[byte & 15];
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

const char* RegularFile::KindName(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a link";
    return "not a file";
}

int RegularFile::Open(const std::string& path, int flags, mode_t mode, unsigned takes, Status* status,
                      std::string* why) {
    // Lets each failing path set both optional outputs and return -1 in one statement.
    auto refuse = [&](Status s, const std::string& reason) {
        if (status) *status = s;
        if (why) *why = reason;
        return -1;
    };
    if (status) *status = Status::Read;
    if (why) why->clear();
    // O_NONBLOCK lets a FIFO open for reading return at once instead of waiting for a writer, and
    // O_CLOEXEC closes the descriptor when the process executes another program. An open
    // interrupted by a signal is tried again.
    int fd;
    // O_NOCTTY: a terminal in a file's place never becomes the controlling one.
    do fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved first, because the stat below may overwrite errno.
        const int error = errno;
        // ENOTDIR: a folder on the way is a file, so there is no such file.
        if (error == ENOENT || error == ENOTDIR) return refuse(Status::Absent, "");
        // A link to itself, or a chain of links too long to follow: what is there is a link, not a file.
        if (error == ELOOP) return refuse(Status::NotAFile, Quoted(path) + " is a link that never reaches a file, not a regular file");
        // A folder opened for writing, a FIFO without a reader, a socket: say what is there.
        struct stat st {};
        // A regular file or an accepted kind falls through, so the open's own error, such as a
        // denied permission, is what gets reported.
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !Takes(st.st_mode, takes))
            return refuse(Status::NotAFile, NotTaken(path, st.st_mode));
        return refuse(Status::Failed, "cannot open " + Quoted(path) + ": " + std::strerror(error));
    }
    struct stat st {};
    // Examining the descriptor rather than the path means the answer holds for the file actually
    // opened, even if the path has since been replaced.
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return refuse(Status::Failed, "cannot examine " + Quoted(path) + ": " + std::strerror(error));
    }
    if (!Takes(st.st_mode, takes)) {
        ::close(fd);
        return refuse(Status::NotAFile, NotTaken(path, st.st_mode));
    }
    // With O_NONBLOCK left on, reading an empty FIFO that has a writer would fail with EAGAIN
    // instead of waiting for data.
    if (!S_ISREG(st.st_mode)) {
        const int fl = ::fcntl(fd, F_GETFL);
        if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    }
    return fd;
}

RegularFile::Result RegularFile::Read(const std::string& path, std::uint64_t limit, unsigned takes) {
    Result r;
    const int fd = Open(path, O_RDONLY, 0, takes, &r.status, &r.why);
    if (fd < 0) return r;
    // Drops the bytes read so far, so a failed result carries no partial contents.
    auto fail = [&](Status s, std::string reason) {
        ::close(fd);
        r.status = s;
        r.why = std::move(reason);
        r.bytes.clear();
        return r;
    };
    struct stat st {};
    // If fstat fails, the file is treated like a stream and the limit is enforced by counting.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && std::uint64_t(st.st_size) > limit) return fail(Status::TooLarge, TooLarge(path, st.st_size, limit, false));
    if (regular) r.bytes.reserve(size_t(st.st_size));
    // One byte past the limit tells a file that grew, or a stream, over it.
    const std::uint64_t cap = limit == std::numeric_limits<std::uint64_t>::max() ? limit : limit + 1;
    char buffer[65536];
    for (;;) {
        // With a limit of 10 the cap is 11: after ten bytes one more is requested. Receiving it
        // proves the file too large, while end of file means it fits exactly. The largest possible
        // limit is not raised, as adding one would wrap to 0.
        const std::uint64_t room = cap - r.bytes.size();
        const ssize_t n = ::read(fd, buffer, size_t(std::min<std::uint64_t>(sizeof buffer, room)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(Status::Failed, "cannot read " + Quoted(path) + ": " + std::strerror(errno));
        if (n == 0 || room == 0) break;
        r.bytes.append(buffer, size_t(n));
        if (r.bytes.size() > limit) return fail(Status::TooLarge, TooLarge(path, r.bytes.size(), limit, true));
    }
    ::close(fd);
    r.status = Status::Read;
    return r;
}

std::optional<std::string> RegularFile::Read(const std::string& path, std::uint64_t limit, std::string* why,
                                             unsigned takes) {
    Result r = Read(path, limit, takes);
    if (why) *why = r.why;
    if (!r) return std::nullopt;
    // Without the move, returning a member of r would copy the whole contents.
    return std::move(r.bytes);
}

}  // namespace Platform

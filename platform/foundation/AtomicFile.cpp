#include "platform/foundation/AtomicFile.h"

#include "platform/foundation/RegularFile.h"
#include "platform/host/Folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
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

// Files never written over in this process, each with the reason a write is refused: damaged ones that could not
// be set aside, and ones that could not be read. And the lines said of them.
std::map<std::string, std::string> g_stuck;
std::set<std::string> g_saidStuck;

// Holds path back from every write, for reason; the line saying so, or empty when it was said before.
std::string Stick(const std::string& path, const std::string& reason, const std::string& line) {
    std::lock_guard lock(g_failuresMutex);
    g_stuck[path] = reason;
    return g_saidStuck.insert(line).second ? line : std::string();
}

void Unstick(const std::string& path) {
    std::lock_guard lock(g_failuresMutex);
    g_stuck.erase(path);
}

// "NAME.tmp.XXXXXX": the name of a write's temporary file (mkostemp's six letters and digits); NAME, or nothing
// for another name.
std::optional<std::string> TemporaryFileOf(const std::string& name) {
    constexpr std::string_view Tag = ".tmp.";
    constexpr size_t Unique = 6;
    if (name.size() < 1 + Tag.size() + Unique) return std::nullopt;
    const size_t at = name.size() - Unique - Tag.size();
    if (name.compare(at, Tag.size(), Tag) != 0) return std::nullopt;
    for (size_t i = name.size() - Unique; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return std::nullopt;
    return name.substr(0, at);
}

// The folder a file goes in, made when missing: in the game's Documents folder each folder is the player's alone
// (mode 0700), as the game makes its folders; elsewhere (a tool's output) as the system makes them.
void MakeFoldersFor(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return;
    if (Folders::Within(folder.string(), Folders::Documents())) Folders::MakeFolders(folder.string());
    else std::filesystem::create_directories(folder, ec);
}

}  // namespace

bool AtomicFile::Write(const std::string& path, const std::string& bytes, mode_t mode, std::string* why) {
    {
        std::lock_guard lock(g_failuresMutex);
        if (const auto stuck = g_stuck.find(path); stuck != g_stuck.end()) {
            if (why) *why = stuck->second;
            return false;
        }
    }
    const char* step = nullptr;
    int error = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok && !step) {
            step = what;
            error = errno;
        }
    };
    std::filesystem::path target(path);
    if (target.has_parent_path()) MakeFoldersFor(target.parent_path());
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
        if (why) *why = std::string(step) + " " + RegularFile::Quoted(path) + ": " + std::strerror(error);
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

bool AtomicFile::KeepAside(const std::string& path, std::string* aside) {
    for (int n = 1; n <= MaxKeptAside; ++n) {
        std::string name = path + ".damaged" + (n == 1 ? std::string() : std::string(".").append(std::to_string(n)));
        bool kept = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0;
        // A file system without the no-replace rename: a hard link fails the same way on an existing name.
        if (!kept && (errno == EINVAL || errno == ENOSYS) && ::link(path.c_str(), name.c_str()) == 0)
            kept = ::unlink(path.c_str()) == 0;
        if (kept) {
            if (aside) *aside = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

std::string AtomicFile::SetAsideSaying(const std::string& path, const std::string& statement) {
    std::string aside;
    if (KeepAside(path, &aside)) {
        Unstick(path);
        return statement + "; kept aside as " + RegularFile::Quoted(aside);
    }
    if (errno == ENOENT) return statement;  // gone already: nothing to keep, nothing to spare
    // Said once, not at each read that finds it still there.
    return Stick(path, RegularFile::Quoted(path) + " is damaged and could not be set aside: it is not written over",
                 statement + "; it cannot be set aside (" + std::strerror(errno) + "), so it is left as it is and not written over");
}

std::string AtomicFile::SetAside(const std::string& path, const std::string& why) {
    return SetAsideSaying(path, RegularFile::Quoted(path) + " is damaged (" + why + ")");
}

std::optional<std::string> AtomicFile::ReadKept(const std::string& path, std::uint64_t limit, std::string* said) {
    if (said) said->clear();
    RegularFile::Result read = RegularFile::Read(path, limit);
    if (read) {
        Unstick(path);
        return std::move(read.bytes);
    }
    std::string line;
    if (read.Damaged()) line = SetAsideSaying(path, read.why);
    // Nothing is known of what it holds: it is not the reader's to move, nor a write's to replace.
    if (read.Unreadable())
        line = Stick(path, RegularFile::Quoted(path) + " could not be read: it is not written over",
                     read.why + "; it is left as it is and not written over");
    if (said) *said = std::move(line);
    return std::nullopt;
}

std::optional<std::string> AtomicFile::ReadKeptOrLog(const char* who, const std::string& path, std::uint64_t limit) {
    std::string said;
    std::optional<std::string> bytes = ReadKept(path, limit, &said);
    if (!said.empty()) std::fprintf(stderr, "%s: %s\n", who, said.c_str());
    return bytes;
}

void AtomicFile::SetAsideOrLog(const char* who, const std::string& path, const std::string& why) {
    if (const std::string said = SetAside(path, why); !said.empty()) std::fprintf(stderr, "%s: %s\n", who, said.c_str());
}

std::vector<std::string> AtomicFile::RemoveLeftovers(const std::string& folder, const std::function<bool(const std::string&)>& ours) {
    std::vector<std::string> removed;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::optional<std::string> of = TemporaryFileOf(name);
        if (!of || !ours(*of) || !it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        if (::unlink(it->path().c_str()) == 0) removed.push_back(name);
    }
    return removed;
}

bool AtomicFile::Move(const std::string& from, const std::string& to, std::uint64_t limit, std::string* why) {
    auto fail = [&](const char* step, const std::string& path, int error) {
        if (why) *why = std::string(step) + " " + RegularFile::Quoted(path) + ": " + std::strerror(error);
        return false;
    };
    struct stat st {};
    if (::lstat(from.c_str(), &st) != 0) return fail("cannot find", from, errno);
    if (!S_ISREG(st.st_mode)) return fail("cannot move", from, EINVAL);
    const std::filesystem::path target(to);
    if (target.has_parent_path()) MakeFoldersFor(target.parent_path());
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
        if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }
    if (errno != EXDEV) return fail("cannot move", from, errno);
    // Another file system: a whole copy first, then the original goes.
    if (::access(to.c_str(), F_OK) == 0 || errno != ENOENT) return fail("cannot move", from, EEXIST);
    RegularFile::Result read = RegularFile::Read(from, limit);
    if (!read) {
        if (why) *why = "cannot read " + RegularFile::Quoted(from) + " (" + read.why + ")";
        return false;
    }
    if (!Write(to, read.bytes, st.st_mode & 07777, why)) return false;
    if (::unlink(from.c_str()) != 0) return fail("copied, but cannot remove", from, errno);
    return true;
}

}  // namespace Platform

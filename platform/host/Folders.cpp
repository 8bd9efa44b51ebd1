/*
 * Works out where the application's files live, makes those folders and keeps a Documents folder
 * to one process at a time. Environment lookups build up from HOME through a base folder to the
 * Documents path, and a failure on the way comes back as an empty optional with its reason in why.
 * A folder set by the host takes precedence while it is not empty. DocumentsLock objects share a
 * process-wide table of held locks, counted per canonical folder.
 */
#include "platform/host/Folders.h"

#include "platform/foundation/RegularFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {
namespace {

std::mutex g_foldersMutex;
std::string g_documents;
std::string g_bundle;

std::string WithoutTrailingSeparators(std::string path) {
    // "/D/" and "/D" name the same folder; keep one form so joined paths have a single separator.
    while (path.size() > 1 && path.back() == Folders::DirectorySeparator) path.pop_back();
    return path;
}

}  // namespace

std::string Folders::Documents() {
    {
        std::lock_guard lock(g_foldersMutex);
        if (!g_documents.empty()) return g_documents;
    }
    return DefaultDocuments().value_or(std::string(".") + DirectorySeparator + DocumentsName);
}

std::optional<std::string> Folders::Home(std::string* why) {
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        if (why) *why = "HOME is not set";
        return std::nullopt;
    }
    if (*home != DirectorySeparator) {
        if (why) *why = "HOME (" + RegularFile::Quoted(home) + ") is no absolute path, so it is ignored, as a relative XDG_ value is";
        return std::nullopt;
    }
    return WithoutTrailingSeparators(home);
}

std::optional<std::string> Folders::BaseFolder(const char* variable, const char* underHome, std::string* why) {
    const char* base = std::getenv(variable);
    if (base && *base == DirectorySeparator) return WithoutTrailingSeparators(base);
    const std::optional<std::string> home = Home(why);
    if (!home) {
        // Home has already written its reason, so this extends it: "HOME is not set (nor
        // XDG_DATA_HOME to an absolute path)".
        if (why) *why += std::string(" (nor ") + variable + " to an absolute path)";
        return std::nullopt;
    }
    // A home of "/" is dropped before joining, which gives "/.local/share" and not
    // "//.local/share".
    return (*home == "/" ? std::string() : *home) + DirectorySeparator + underHome;
}

std::optional<std::string> Folders::DefaultDocuments(std::string* why) {
    const std::optional<std::string> data = BaseFolder("XDG_DATA_HOME", ".local/share", why);
    if (!data) return std::nullopt;
    return Absolute(*data + DirectorySeparator + ApplicationName + DirectorySeparator + DocumentsName, why);
}

std::optional<std::string> Folders::EarlierDocuments() {
    const std::optional<std::string> home = Home();
    if (!home) return std::nullopt;
    return Absolute(*home + DirectorySeparator + DocumentsName);
}

void Folders::SetDocuments(const std::string& path) {
    std::lock_guard lock(g_foldersMutex);
    g_documents = WithoutTrailingSeparators(path);
}

std::string Folders::Bundle() {
    {
        std::lock_guard lock(g_foldersMutex);
        if (!g_bundle.empty()) return g_bundle;
    }
    return std::filesystem::path(Executable()).append("content").string();
}

void Folders::SetBundle(const std::string& path) {
    std::lock_guard lock(g_foldersMutex);
    g_bundle = WithoutTrailingSeparators(path);
}

std::optional<std::string> Folders::Absolute(const std::string& path, std::string* why) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || absolute.empty()) {
        if (why) *why = RegularFile::Quoted(path) + " cannot be made absolute: the working folder cannot be found (" + error.message() + ")";
        return std::nullopt;
    }
    // Normalising is textual: "/a/../b/" becomes "/b" without looking at the disk, so links are
    // not followed here.
    return WithoutTrailingSeparators(absolute.lexically_normal().string());
}

std::optional<std::string> Folders::ResolveDocuments(const std::string& given, std::string* why) {
    return given.empty() ? DefaultDocuments(why) : Absolute(given, why);
}

Folders::Making Folders::MakeFolders(const std::string& folder, std::string* why) {
    auto say = [&](const std::string& path, const std::string& what) {
        if (why) *why = RegularFile::Quoted(path) + " " + what;
    };
    std::filesystem::path at;
    // Walks from the top down, so each parent exists before its child is made. "/a/b" is checked
    // as "/", "/a", then "/a/b".
    for (const std::filesystem::path& part : std::filesystem::path(folder)) {
        // A trailing separator makes the path end in an empty part, which names no further folder.
        if (part.empty()) continue;
        at /= part;
        struct stat st {};
        // stat follows links, so a link to an existing folder passes as that folder.
        if (::stat(at.c_str(), &st) != 0) {
            const int cause = errno;
            if (cause != ENOENT) {
                say(at.string(), std::string("cannot be reached: ") + std::strerror(cause));
                return cause == ENOTDIR ? Making::NotAFolder : Making::Failed;
            }
            if (::mkdir(at.c_str(), 0700) == 0) continue;
            const int made = errno;
            // stat found nothing, yet mkdir says the name is taken: that is a link whose target is
            // missing, which lstat sees because it does not follow it.
            if (made == EEXIST && ::lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
                say(at.string(), "is a link that reaches no folder");
                return Making::NotAFolder;
            }
            // On EEXIST a second stat that succeeds means something else made the entry between
            // the two calls. It is then judged by the folder check below like an entry found at
            // the start.
            if (made != EEXIST || ::stat(at.c_str(), &st) != 0) {
                say(at.string(), std::string("cannot be made: ") + std::strerror(made));
                return made == ENOTDIR || made == EEXIST ? Making::NotAFolder : Making::Failed;
            }
        }
        if (!S_ISDIR(st.st_mode)) {
            say(at.string(), std::string("is ") + RegularFile::KindName(st.st_mode) + ", not a folder");
            return Making::NotAFolder;
        }
    }
    return Making::Made;
}

// Compares whole path parts and not characters, so "/data/zell2" does not lie within "/data/zell".
// When either path cannot be resolved the answer is false.
bool Folders::Within(const std::string& path, const std::string& folder) {
    std::error_code error;
    const std::filesystem::path p = std::filesystem::weakly_canonical(path, error);
    if (error) return false;
    const std::filesystem::path f = std::filesystem::weakly_canonical(folder, error);
    if (error) return false;
    auto pi = p.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++pi) {
        if (fi->empty()) continue;  // the trailing separator of a folder path
        if (pi == p.end() || *pi != *fi) return false;
    }
    return true;
}

std::string Folders::Executable() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without a readable /proc link, the working folder stands in for the executable's.
    if (ec || exe.empty()) return std::filesystem::current_path(ec).string();
    return exe.parent_path().string();
}

namespace {

// One open descriptor and the number of DocumentsLock objects that share it.
struct HeldLock {
    int Fd = -1;
    int Holders = 0;
};
std::mutex g_locksMutex;
std::map<std::string, HeldLock> g_locks;  // by the folder's canonical path
// Declared after the mutex and the table, so it is destroyed before them at exit, while the lock
// destructors still need both.
std::vector<std::unique_ptr<DocumentsLock>> g_processLocks;

}  // namespace

DocumentsLock::DocumentsLock(const std::string& folder) {
    std::error_code error;
    // The canonical path is the key, so different spellings of a folder, or links to it, share one
    // entry.
    key_ = std::filesystem::canonical(folder, error).string();
    if (error) {
        why_ = error.message();
        return;
    }
    std::lock_guard lock(g_locksMutex);
    // flock belongs to the open file description, so a second open of the folder would be refused
    // even within this process. Sharing the entry avoids that.
    if (auto it = g_locks.find(key_); it != g_locks.end()) {
        ++it->second.Holders;
        state_ = Result::Held;
        return;
    }
    // O_CLOEXEC keeps the descriptor out of programs started by exec, which could otherwise hold
    // the lock after this process ends.
    const int fd = ::open(key_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why_ = std::strerror(errno);
        return;
    }
    int result;
    // LOCK_NB refuses at once instead of waiting for the other holder; only an interrupted call is
    // tried again.
    do result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved before close, which may overwrite errno.
        const int cause = errno;
        ::close(fd);
        state_ = cause == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
        why_ = cause == EWOULDBLOCK ? "another running game holds it" : std::strerror(cause);
        return;
    }
    g_locks[key_] = HeldLock{fd, 1};
    state_ = Result::Held;
}

DocumentsLock::~DocumentsLock() {
    if (state_ != Result::Held) return;
    std::lock_guard lock(g_locksMutex);
    auto it = g_locks.find(key_);
    // With two holders, the first destructor lowers the count to 1 and leaves here; the second
    // reaches 0 and closes the descriptor.
    if (it == g_locks.end() || --it->second.Holders > 0) return;
    ::close(it->second.Fd);  // the system drops the flock with its last descriptor
    g_locks.erase(it);
}

DocumentsLock::Result DocumentsLock::HoldForProcess(const std::string& folder, std::string* why) {
    auto held = std::make_unique<DocumentsLock>(folder);
    const Result result = held->State();
    if (why) *why = held->Why();
    if (result == Result::Held) {
        // The constructor has released this mutex by now. It is not recursive, so the lock object
        // must be built before it is taken here.
        std::lock_guard lock(g_locksMutex);
        g_processLocks.push_back(std::move(held));
    }
    return result;
}

}  // namespace Platform

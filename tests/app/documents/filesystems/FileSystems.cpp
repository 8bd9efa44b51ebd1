#include "tests/app/documents/filesystems/FileSystems.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace {

constexpr const char* OtherFileSystem = "ZELL_TEST_OTHER_FILE_SYSTEM";
constexpr const char* ReadOnlyFileSystem = "ZELL_TEST_READ_ONLY";
constexpr const char* RenamedFolder = "ZELL_TEST_RENAME_FOLDER";
constexpr const char* CountedFolder = "ZELL_TEST_RENAME_COUNTED";
constexpr const char* KilledIn = "ZELL_TEST_KILL_FOLDER";

std::string Normal(const std::string& path) {
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

// The folder a descriptor is open on, where it is now.
std::string FolderOf(int fd) {
    char link[64], base[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, base, sizeof base - 1);
    if (length < 0) return {};
    base[length] = '\0';
    return base;
}

// path made absolute against the working folder, or the folder of descriptor at; a path through a descriptor's
// folder in /proc/self/fd is that folder's.
std::string Absolute(int at, const char* path) {
    constexpr std::string_view Descriptors = "/proc/self/fd/";
    if (std::string_view(path).substr(0, Descriptors.size()) == Descriptors) {
        char* end = nullptr;
        const long fd = std::strtol(path + Descriptors.size(), &end, 10);
        const std::string folder = end != path + Descriptors.size() ? FolderOf(int(fd)) : std::string();
        if (!folder.empty() && (*end == '/' || *end == '\0')) return folder + end;
    }
    if (path[0] == '/') return path;
    char base[PATH_MAX];
    if (at == AT_FDCWD) {
        if (!::getcwd(base, sizeof base)) return path;
    } else {
        const std::string folder = FolderOf(at);
        if (folder.empty()) return path;
        std::snprintf(base, sizeof base, "%s", folder.c_str());
    }
    return std::string(base) + "/" + path;
}

// The C library's function of that name (the next after this program's), called.
template <typename Function, typename... Arguments>
int Call(const char* name, Arguments... arguments) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name))(arguments...);
}

int Fail(int error) {
    errno = error;
    return -1;
}

bool ReadOnly(int at, const char* path) { return DocumentsTest::InFolderOf(ReadOnlyFileSystem, at, path); }

// Whether a rename or link between the two paths goes into or out of the other file system.
bool Crosses(int fromAt, const char* from, int toAt, const char* to) {
    return DocumentsTest::InFolderOf(OtherFileSystem, fromAt, from) != DocumentsTest::InFolderOf(OtherFileSystem, toAt, to);
}

// What a rename or link between the two paths fails with here (EXDEV is said before EROFS, as the system does), or 0.
int RefusedBetween(int fromAt, const char* from, int toAt, const char* to) {
    if (Crosses(fromAt, from, toAt, to)) return EXDEV;
    if (ReadOnly(fromAt, from) || ReadOnly(toAt, to)) return EROFS;
    return 0;
}

// After the ZELL_TEST_RENAME_AFTER-th entry renamed or removed out of the folder ZELL_TEST_RENAME_COUNTED names
// (ZELL_TEST_RENAME_FOLDER's when not set), the folder ZELL_TEST_RENAME_FOLDER names is renamed ZELL_TEST_RENAME_TO,
// as a file manager or a sync client might do during a move, or, with ZELL_TEST_RENAME_REMOVE set, removed with all
// in it, as a person's rm -r would; with ZELL_TEST_RENAME_REMAKE set, an empty folder of its name is made in its
// place at once. After the ZELL_TEST_KILL_AFTER-th entry out of the folder ZELL_TEST_KILL_FOLDER names, the program
// is killed. The removal's own calls are not counted.
void TookOutOf(int at, const char* path) {
    static int taken = 0, killed = 0;
    static bool removing = false;
    if (removing) return;
    if (const char* after = std::getenv("ZELL_TEST_KILL_AFTER");
        after && DocumentsTest::InFolderOf(KilledIn, at, path) && ++killed == std::atoi(after))
        ::raise(SIGKILL);
    const char* after = std::getenv("ZELL_TEST_RENAME_AFTER");
    const char* folder = std::getenv(RenamedFolder);
    const char* to = std::getenv("ZELL_TEST_RENAME_TO");
    const bool remove = std::getenv("ZELL_TEST_RENAME_REMOVE") != nullptr;
    const char* counted = std::getenv(CountedFolder) ? CountedFolder : RenamedFolder;
    if (!after || !folder || !(to || remove) || !DocumentsTest::InFolderOf(counted, at, path)) return;
    if (++taken != std::atoi(after)) return;
    if (remove) {
        removing = true;
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        removing = false;
    } else {
        Call<int (*)(const char*, const char*)>("rename", folder, to);
    }
    if (std::getenv("ZELL_TEST_RENAME_REMAKE")) Call<int (*)(const char*, mode_t)>("mkdir", folder, mode_t(0755));
}

// A call's result, after which a successful one that took path out of its folder is counted (TookOutOf).
int Taken(int result, int at, const char* path) {
    if (result == 0) TookOutOf(at, path);
    return result;
}

bool Writes(int flags) { return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND)) != 0; }

// An open, its mode read from rest (which it ends), refused with EROFS when it would write in a read-only folder.
int OpenChecked(int at, const char* path, int flags, va_list& rest) {
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(rest, unsigned)) : 0;
    va_end(rest);
    if (Writes(flags) && ReadOnly(at, path)) return Fail(EROFS);
    return Call<int (*)(int, const char*, int, ...)>("openat", at, path, flags, mode);
}

}  // namespace

bool DocumentsTest::InFolderOf(const char* variable, int at, const char* path) {
    const char* folder = std::getenv(variable);
    if (!folder || !*folder || !path || !*path) return false;
    const std::string inside = Normal(Absolute(at, path)), of = Normal(folder);
    return inside.compare(0, of.size(), of) == 0 && (inside.size() == of.size() || inside[of.size()] == '/');
}

extern "C" {

// Each open goes to the C library's openat, the same call for a path relative to the working folder (AT_FDCWD).
int open(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    return OpenChecked(AT_FDCWD, path, flags, rest);
}
int open64(const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    return OpenChecked(AT_FDCWD, path, flags, rest);
}
int openat(int at, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    return OpenChecked(at, path, flags, rest);
}
int openat64(int at, const char* path, int flags, ...) {
    va_list rest;
    va_start(rest, flags);
    return OpenChecked(at, path, flags, rest);
}

int mkstemp(char* pattern) { return ReadOnly(AT_FDCWD, pattern) ? Fail(EROFS) : Call<int (*)(char*)>("mkstemp", pattern); }
int mkostemp(char* pattern, int flags) {
    return ReadOnly(AT_FDCWD, pattern) ? Fail(EROFS) : Call<int (*)(char*, int)>("mkostemp", pattern, flags);
}
int creat(const char* path, mode_t mode) {
    return ReadOnly(AT_FDCWD, path) ? Fail(EROFS) : Call<int (*)(const char*, mode_t)>("creat", path, mode);
}
int mkdir(const char* path, mode_t mode) {
    return ReadOnly(AT_FDCWD, path) ? Fail(EROFS) : Call<int (*)(const char*, mode_t)>("mkdir", path, mode);
}
int mkdirat(int at, const char* path, mode_t mode) {
    return ReadOnly(at, path) ? Fail(EROFS) : Call<int (*)(int, const char*, mode_t)>("mkdirat", at, path, mode);
}
int access(const char* path, int mode) {
    return (mode & W_OK) && ReadOnly(AT_FDCWD, path) ? Fail(EROFS) : Call<int (*)(const char*, int)>("access", path, mode);
}
int faccessat(int at, const char* path, int mode, int flags) {
    return (mode & W_OK) && ReadOnly(at, path) ? Fail(EROFS) : Call<int (*)(int, const char*, int, int)>("faccessat", at, path, mode, flags);
}
int rmdir(const char* path) { return ReadOnly(AT_FDCWD, path) ? Fail(EROFS) : Call<int (*)(const char*)>("rmdir", path); }
int unlink(const char* path) {
    return ReadOnly(AT_FDCWD, path) ? Fail(EROFS) : Taken(Call<int (*)(const char*)>("unlink", path), AT_FDCWD, path);
}
int unlinkat(int at, const char* path, int flags) {
    return ReadOnly(at, path) ? Fail(EROFS) : Taken(Call<int (*)(int, const char*, int)>("unlinkat", at, path, flags), at, path);
}
int remove(const char* path) { return ReadOnly(AT_FDCWD, path) ? Fail(EROFS) : Call<int (*)(const char*)>("remove", path); }

int rename(const char* from, const char* to) {
    const int error = RefusedBetween(AT_FDCWD, from, AT_FDCWD, to);
    return error ? Fail(error) : Taken(Call<int (*)(const char*, const char*)>("rename", from, to), AT_FDCWD, from);
}
int renameat(int fromAt, const char* from, int toAt, const char* to) {
    const int error = RefusedBetween(fromAt, from, toAt, to);
    return error ? Fail(error) : Taken(Call<int (*)(int, const char*, int, const char*)>("renameat", fromAt, from, toAt, to), fromAt, from);
}
int renameat2(int fromAt, const char* from, int toAt, const char* to, unsigned flags) {
    const int error = RefusedBetween(fromAt, from, toAt, to);
    return error ? Fail(error)
                 : Taken(Call<int (*)(int, const char*, int, const char*, unsigned)>("renameat2", fromAt, from, toAt, to, flags),
                         fromAt, from);
}
int link(const char* from, const char* to) {
    const int error = RefusedBetween(AT_FDCWD, from, AT_FDCWD, to);
    return error ? Fail(error) : Call<int (*)(const char*, const char*)>("link", from, to);
}
int linkat(int fromAt, const char* from, int toAt, const char* to, int flags) {
    const int error = RefusedBetween(fromAt, from, toAt, to);
    return error ? Fail(error) : Call<int (*)(int, const char*, int, const char*, int)>("linkat", fromAt, from, toAt, to, flags);
}

}  // extern "C"

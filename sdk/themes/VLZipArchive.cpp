/*
 * Opens a theme archive through a descriptor that has already been checked, then finds single
 * entries and reads them whole into memory, either to return them or to write them to disk. The
 * open archive and minizip's current-entry position both live behind zip_. A lookup moves that
 * position and readCurrent reads whatever it points at, so the two must run back to back, and one
 * object cannot serve two threads at once. Names are checked both as asked for and, before
 * extraction, as stored.
 */
#include "sdk/themes/VLZipArchive.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RegularFile.h"
#include "platform/host/Folders.h"
#include "sdk/core/VLLog.h"

namespace fs = std::filesystem;

VLZipArchive::~VLZipArchive() { UnzipCloseFile(); }

namespace {

// minizip's own file functions, but opening the descriptor already taken (a regular file, opened without
// blocking) in place of the path.
voidpf OpenTaken(voidpf opaque, const void*, int) {
    // minizip closes its stream with the archive and UnzipOpenFile closes its own descriptor, so
    // each needs one of its own. The close-on-exec form keeps the duplicate out of child
    // processes.
    const int fd = ::fcntl(*static_cast<int*>(opaque), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    FILE* file = ::fdopen(fd, "rb");
    // A failed fdopen does not take over the descriptor, so it has to be closed here.
    if (!file) ::close(fd);
    return file;
}

}  // namespace

bool VLZipArchive::UnzipOpenFile(const std::string& path, std::string* why) {
    // Whatever was open is closed first, so a failed open leaves no archive rather than the
    // previous one.
    UnzipCloseFile();
    if (why) why->clear();
    Platform::RegularFile::Status status{};
    std::string refused;
    const int fd = Platform::RegularFile::Open(path, O_RDONLY, 0, Platform::RegularFile::OnlyRegular, &status, &refused);
    if (fd >= 0) {
        // minizip opens the file once, here, and keeps its own duplicate of the descriptor.
        int taken = fd;
        zlib_filefunc64_def io;
        fill_fopen64_filefunc(&io);
        io.zopen64_file = OpenTaken;
        // This points at a local variable, which is enough because OpenTaken reads it only during
        // the unzOpen2_64 call below.
        io.opaque = &taken;
        zip_ = unzOpen2_64(path.c_str(), &io);
        if (!zip_) refused = Platform::RegularFile::Quoted(path) + " is not a zip archive";
        ::close(fd);
    }
    // Every look-up of a name walks the entries: an archive of more is refused, not read.
    unz_global_info64 info{};
    // Exactly MaxEntries entries is accepted and one more is refused. Closing resets zip_, which
    // is what makes the return value false.
    if (zip_ && (unzGetGlobalInfo64(static_cast<unzFile>(zip_), &info) != UNZ_OK || info.number_entry > MaxEntries)) {
        refused = Platform::RegularFile::Quoted(path) + " holds " + std::to_string(info.number_entry) + " entries, more than " +
                  std::to_string(MaxEntries);
        UnzipCloseFile();
    }
    if (why) *why = refused;
    return zip_ != nullptr;
}

void VLZipArchive::UnzipCloseFile() {
    if (zip_) unzClose(static_cast<unzFile>(zip_));
    zip_ = nullptr;
}

bool VLZipArchive::isSafeEntryName(const std::string& name) {
    if (name.empty() || name.size() > 1024) return false;
    std::string n = name;
    for (char& c : n) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
        // Backslashes are folded before the checks below, so "\x" counts as absolute and "a\..\b"
        // as containing a ".." part.
        if (c == '\\') c = '/';
    }
    if (n[0] == '/') return false;
    if (n.size() >= 2 && std::isalpha(static_cast<unsigned char>(n[0])) && n[1] == ':') return false;
    size_t start = 0;
    // Walks the parts between slashes. Only a part that is exactly ".." is refused: "a/../b" fails
    // while "a..b/c" passes.
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == std::string::npos) end = n.size();
        if (n.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

// Needs a successful lookup just before it. For a directory entry it returns true at once and
// leaves bytes untouched, so callers must look at directory before using them.
bool VLZipArchive::readCurrent(std::string& name, std::string& bytes, uint32_t& dosDate, bool& directory) {
    auto* z = static_cast<unzFile>(zip_);
    unz_file_info64 info{};
    // minizip is told of one byte less than the buffer holds. It adds no terminator when a name
    // fills the space given, so the zeroed last byte ends the string.
    char stored[1025] = {};
    if (unzGetCurrentFileInfo64(z, &info, stored, sizeof stored - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
        VLLog("Error occurs while getting file info");
        return false;
    }
    name = stored;
    dosDate = uint32_t(info.dosDate);
    directory = !name.empty() && (name.back() == '/' || name.back() == '\\');
    if (directory) return true;
    // The declared size is tested before anything is unpacked. The loop below counts the real
    // bytes as well, because the declared size is only what the archive claims.
    if (info.uncompressed_size > MaxEntryBytes) {
        VLLog("[VLZipArchive] entry %s is too large", name.c_str());
        return false;
    }
    if (unzOpenCurrentFile(z) != UNZ_OK) {
        VLLog("Error occurs");
        return false;
    }
    bytes.clear();
    char chunk[4096];
    bool ok = true;
    for (;;) {
        int n = unzReadCurrentFile(z, chunk, sizeof chunk);
        if (n < 0) {
            VLLog("Failed to reading zip file");
            ok = false;
            break;
        }
        if (n == 0) break;
        if (bytes.size() + size_t(n) > MaxEntryBytes) {
            VLLog("[VLZipArchive] entry %s is too large", name.c_str());
            ok = false;
            break;
        }
        bytes.append(chunk, size_t(n));
    }
    // Closing checks the entry's CRC: a damaged entry fails here.
    if (unzCloseCurrentFile(z) != UNZ_OK) ok = false;
    return ok;
}

std::optional<std::string> VLZipArchive::readEntry(const std::string& entry, bool caseSensitive) {
    if (!zip_ || !isSafeEntryName(entry)) return std::nullopt;
    // For minizip 1 means case-sensitive and 2 case-insensitive; 0 would leave the choice to the
    // platform's default.
    if (unzLocateFile(static_cast<unzFile>(zip_), entry.c_str(), caseSensitive ? 1 : 2) != UNZ_OK) return std::nullopt;
    std::string name, bytes;
    uint32_t date = 0;
    bool directory = false;
    if (!readCurrent(name, bytes, date, directory) || directory) return std::nullopt;
    return bytes;
}

bool VLZipArchive::UnzipSpecifiedFile(const std::string& entry, const std::string& destination, bool caseSensitive) {
    if (entry.empty()) {
        VLLog("Invalid file in UnzipSpecifiedFile");
        return false;
    }
    if (!zip_) return false;
    if (!isSafeEntryName(entry)) {
        VLLog("[VLZipArchive] refused entry name %s", entry.c_str());
        return false;
    }
    if (unzLocateFile(static_cast<unzFile>(zip_), entry.c_str(), caseSensitive ? 1 : 2) != UNZ_OK) {
        VLLog("File %s not found in theme", entry.c_str());
        return false;
    }
    std::string name, bytes;
    uint32_t date = 0;
    bool directory = false;
    if (!readCurrent(name, bytes, date, directory)) return false;
    // The stored name is checked again: a case-insensitive match may differ from the name asked for.
    if (!isSafeEntryName(name)) {
        VLLog("[VLZipArchive] refused entry name %s", name.c_str());
        return false;
    }
    // On POSIX a backslash is an ordinary file name character, so without this "img\a.png" would
    // become one oddly named file instead of a.png inside img.
    for (char& c : name)
        if (c == '\\') c = '/';
    fs::path target = fs::path(destination) / name;
    // The unpacked theme is the player's alone, as every folder the game makes.
    if (directory) return Platform::Folders::MakeFolders(target.string()) == Platform::Folders::Making::Made;
    Platform::Folders::MakeFolders(target.parent_path().string());
    if (!Platform::AtomicFile::Write(target.string(), bytes, 0644)) {
        VLLog("[VLZipArchive] writing %s failed", target.string().c_str());
        std::error_code ignored;
        if (!fs::exists(target, ignored)) return false;
        return false;
    }
    // Unpacks the DOS date and time, read as UTC. Years count from 1980 and tm_year from 1900, so
    // year field 44 becomes 124; month field 5 becomes 4; seconds are stored halved, so 15 becomes
    // 30. Failing to set the time does not fail the extraction.
    if (date) {
        std::tm t{};
        t.tm_year = int((date >> 25) & 0x7F) + 80;
        t.tm_mon = int((date >> 21) & 0x0F) - 1;
        t.tm_mday = int((date >> 16) & 0x1F);
        t.tm_hour = int((date >> 11) & 0x1F);
        t.tm_min = int((date >> 5) & 0x3F);
        t.tm_sec = int(date & 0x1F) * 2;
        time_t when = timegm(&t);
        struct utimbuf times{when, when};
        if (when > 0 && utime(target.c_str(), &times) != 0) VLLog("Failed to set attributes");
    }
    return true;
}

std::string VLZipArchive::rootDirectory() {
    if (!zip_ || unzGoToFirstFile(static_cast<unzFile>(zip_)) != UNZ_OK) {
        VLLog("Failed");
        return "";
    }
    unz_file_info64 info{};
    char stored[1025] = {};
    if (unzGetCurrentFileInfo64(static_cast<unzFile>(zip_), &info, stored, sizeof stored - 1, nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
        VLLog("Error occurs while getting file info");
        return "";
    }
    std::string root = rootDirectoryOf(stored);
    if (root.empty()) VLLog("Root directory not found");
    return root;
}

// "theme/" gives "theme" and "theme/a.png" gives "". Inner separators are dropped rather than cut
// at, so "a/b/" gives "ab". "../" gives "" because ".." is not a safe name.
std::string VLZipArchive::rootDirectoryOf(const std::string& firstEntry) {
    std::string name = firstEntry;
    if (name.empty() || (name.back() != '/' && name.back() != '\\')) return "";
    while (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    std::string root;
    for (char c : name)
        if (c != '/' && c != '\\') root += c;
    return isSafeEntryName(root) ? root : "";
}

bool VLZipArchive::isUsableRootDirectory(const std::string& root) {
    // The root must survive the round trip: "a/b" comes back as "ab" and is refused. The empty
    // root needs its own test, since it would come back equal to itself.
    return !root.empty() && rootDirectoryOf(root + "/") == root;
}

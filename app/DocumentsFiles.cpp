#include "app/DocumentsFiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Storage/StoreFileFormat.h"
#include "game/Characters/RunFile.h"
#include "game/Characters/RecordedRun.h"
#include "game/Screens/LevelLayers.h"
#include "platform/analytics/AnalyticsClient.h"
#include "platform/cookies/CookieStore.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/RegularFile.h"
#include "platform/gameservice/GameService.h"
#include "platform/host/Folders.h"
#include "platform/keychain/Keychain.h"
#include "platform/store/StoreSignature.h"
#include "platform/store/StoreTransactions.h"
#include "scene/LayerSystem/LevelFile.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/TerrainSystem/TerrainPalette.h"
#include "scene/TerrainSystem/TerrainPiece.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/network/VLQueueFile.h"
#include "sdk/protocol/VLProtocolFormat.h"
#include "sdk/services/VLGameCenterPostManager.h"

namespace ZellCore::DocumentsFiles {
namespace {

namespace fs = std::filesystem;
using Store = Quenby::Storage::KeyValueStore;
using Platform::RegularFile;
namespace Format = Quenby::LayerSystem::LevelFormat;

constexpr char Separator = Platform::Folders::DirectorySeparator;

std::string Quoted(const std::string& path) { return RegularFile::Quoted(path); }
std::string Quoted(const fs::path& path) { return RegularFile::Quoted(path.string()); }

// A kind of the game's files: what the log calls it, its reader's limit, and whether a file's bytes read as that
// kind by its reader's own rule (file names it, for the reader that reads it itself).
struct Kind {
    const char* What;
    std::uint64_t Limit;
    bool (*Reads)(const std::string& bytes, const fs::path& file);
};

// The save store keeps what pairs up of a list damaged part way, so a list it reads any element of is its own.
template <typename Read>
bool StoreList(Read read, const std::string& bytes) {
    const auto list = read(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return !list.WrongRootType && (list.Ok() || !list.Items.empty());
}
bool KeyList(const std::string& bytes, const fs::path&) {
    return StoreList(Quenby::Storage::StoreFileFormat::ReadStringList, bytes);
}
bool ValueList(const std::string& bytes, const fs::path&) {
    return StoreList(Quenby::Storage::StoreFileFormat::ReadObjectList, bytes);
}
bool ServiceFile(const std::string& bytes, const fs::path&) { return Platform::GameService::Takes(bytes); }
bool Transactions(const std::string& bytes, const fs::path&) { return Platform::TransactionFile::Parse(bytes).has_value(); }
bool SigningKey(const std::string& bytes, const fs::path&) { return Platform::StoreSignature::Takes(bytes); }
bool AnalyticsLines(const std::string& bytes, const fs::path&) { return Platform::AnalyticsClient::Takes(bytes); }
bool KeychainItems(const std::string& bytes, const fs::path&) { return Platform::Keychain::Takes(bytes); }
bool CookieFile(const std::string& bytes, const fs::path&) { return Platform::CookieStore::Takes(bytes); }
bool DataStoreFile(const std::string& bytes, const fs::path&) { return VLDataStore::takes(bytes); }
bool GameCenterQueues(const std::string& bytes, const fs::path&) { return VLGameCenterPostManager::takes(bytes); }
bool QueueFile(const std::string& bytes, const fs::path&) { return VLQueueFile::takes(bytes); }
// Terrain templates: one terrain record a line, as the terrain layer reads records.
bool TerrainTemplates(const std::string& bytes, const fs::path&) {
    size_t records = 0;
    for (size_t from = 0; from < bytes.size();) {
        const size_t to = std::min(bytes.find('\n', from), bytes.size());
        const std::string line = bytes.substr(from, to - from);
        from = to + 1;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        try {
            Quenby::TerrainSystem::TerrainPiece piece(nullptr, line);
        } catch (const std::exception&) {
            return false;
        }
        ++records;
    }
    return records > 0;
}
// A run as a race records one: the game plays back any run its reader takes, and writes over it with a faster one.
bool RecordedRun(const std::string& bytes, const fs::path& file) {
    return Characters::RunFile::NotRecorded(bytes, file.string()).empty();
}
// A layer file as the editor saves one: a level file (root element <level>) with its revision, which the layer
// manager reads whole.
bool LayerFile(const std::string& bytes, const fs::path& file) {
    if (!Quenby::LayerSystem::LevelFile::Refusal(bytes).empty()) return false;
    bool revision = false;
    Quenby::LayerSystem::LevelFile::Visitor visitor;
    visitor.Revision = [&revision](int) { revision = true; };
    try {
        Quenby::LayerSystem::LevelFile::Read(file.string(), visitor);
    } catch (const std::exception&) {
        return false;
    }
    return revision;
}

// The files of the Documents folder itself and of its fixed folders (recorded runs, the editor's templates), by
// their kinds.
const std::map<std::string, Kind>& FixedFiles() {
    static const std::map<std::string, Kind> files = [] {
        const Kind keys{"save store's key list", Store::MaxFileBytes, KeyList};
        const Kind values{"save store's value list", Store::MaxFileBytes, ValueList};
        const Kind queue{"SDK's queue", VLQueueFile::MaxFileBytes, QueueFile};
        std::map<std::string, Kind> kinds = {
            {Store::KeyFileName, keys},
            {Store::ValueFileName, values},
            {std::string(Store::KeyFileName) + Store::PendingSuffix, keys},
            {std::string(Store::ValueFileName) + Store::PendingSuffix, values},
            {Platform::GameService::FileName, {"game service's file", Platform::GameService::MaxFileBytes, ServiceFile}},
            {Platform::TransactionFile::FileName, {"store's transactions", Platform::TransactionFile::MaxFileBytes, Transactions}},
            {Platform::StoreSignature::FileName, {"store's signing key", Platform::StoreSignature::MaxFileBytes, SigningKey}},
            {Platform::AnalyticsClient::FileName, {"analytics record", Platform::AnalyticsClient::MaxFileBytes, AnalyticsLines}},
            {Platform::Keychain::FileName, {"keychain", Platform::Keychain::MaxFileBytes, KeychainItems}},
            {Platform::CookieStore::FileName, {"cookie store", Platform::CookieStore::MaxFileBytes, CookieFile}},
            {VLDataStore::FileName, {"SDK's data store", VLDataStore::MaxFileBytes, DataStoreFile}},
            {VLGameCenterPostManager::FileName, {"SDK's Game Center queue", VLGameCenterPostManager::MaxFileBytes, GameCenterQueues}},
            {VLProtocolFormat::FetchQueueFile, queue},
            {VLProtocolFormat::PostQueueFile, queue},
            {Quenby::TerrainSystem::TerrainPalette::TemplateFile,
             {"editor's terrain templates", Quenby::TerrainSystem::TerrainPalette::MaxTemplateFileBytes, TerrainTemplates}},
        };
        namespace N = ZellCore::ContentNames;
        for (int world = 1; world <= N::WorldCount; ++world)
            for (int level = 1; level <= N::LevelsPerWorld; ++level)
                kinds.emplace(std::string(Characters::RecordedRun::Folder) + Separator + N::LevelId(world, level) +
                                  Characters::RunFile::Suffix,
                              Kind{"recorded run", Characters::RunFile::MaxFileBytes, RecordedRun});
        return kinds;
    }();
    return files;
}

constexpr Kind Layer{"edited level's layer", Format::MaxLevelFileBytes, LayerFile};

// The names a layer file of an edited level may have, in Levels/<level>/ (which of them a level has is its kind's).
const std::set<std::string>& LayerFiles() {
    static const std::set<std::string> files = {Format::AssetLayerFile, Format::ParticleLayerFile, Format::TerrainLayerFile,
                                                Format::ObjectLayerFile, Format::ZoomZoneLayerFile};
    return files;
}

// The level of a layer file's path (Levels/<level>/<layer file>), or nothing for a path of another form.
std::optional<std::string> LevelOf(const std::string& relative) {
    const size_t first = relative.find(Separator);
    if (first == std::string::npos || relative.compare(0, first, Format::LevelFolder) != 0) return std::nullopt;
    const size_t second = relative.find(Separator, first + 1);
    if (second == std::string::npos || second == first + 1) return std::nullopt;
    std::string level = relative.substr(first + 1, second - first - 1);
    if (level == "." || level == ".." || !LayerFiles().count(relative.substr(second + 1))) return std::nullopt;
    return level;
}

// The kind of the game's file at a relative path, or null when none of its files has that path.
const Kind* KindOf(const std::string& relative) {
    if (const auto it = FixedFiles().find(relative); it != FixedFiles().end()) return &it->second;
    return LevelOf(relative) ? &Layer : nullptr;
}

bool IsStoreFile(const std::string& relative) { return relative == Store::KeyFileName || relative == Store::ValueFileName; }

bool IsRegularFile(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsLink(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Whether path names something (lstat): a path the system cannot look at is said with its reason in why.
bool Exists(const fs::path& path, std::string* why = nullptr) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return true;
    if (errno != ENOENT && why) *why = "cannot look at " + Quoted(path) + ": " + std::strerror(errno);
    return false;
}

// The edited levels' folders under folder's Levels, by their relative paths: real folders, and links to folders
// when throughLinks.
std::vector<std::string> LevelFolders(const fs::path& folder, bool throughLinks = false) {
    std::vector<std::string> levels;
    std::error_code ec;
    for (fs::directory_iterator it(folder / Format::LevelFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (IsFolder(it->path()) || (throughLinks && IsLink(it->path()) && fs::is_directory(it->path(), kind)))
            levels.push_back(std::string(Format::LevelFolder) + Separator + it->path().filename().string());
    }
    return levels;
}

// What the move makes of a file of the game's name in the earlier folder.
enum class Verdict {
    Taken,       // the game's: it is moved
    Left,        // not the game's: it stays where it is
    Unreadable,  // it cannot be read, so nothing is known of it
};

// Whether the earlier folder's file of a game's name is the game's: its path is one the earlier version wrote (a
// layer that a level of the bundle has by its kind) and it reads as that kind of file. why says why not.
Verdict Judge(const fs::path& from, const std::string& name, const std::set<std::string>& levels, std::string& why) {
    const Kind* kind = KindOf(name);
    if (const std::optional<std::string> level = LevelOf(name)) {
        const std::string layer = fs::path(name).filename().string();
        const std::vector<std::string> layers = Screens::LevelLayers::Of(*level);
        if (!levels.count(*level) || layers.empty()) {
            why = "the game has no edited level " + Quoted(*level);
            return Verdict::Left;
        }
        if (std::find(layers.begin(), layers.end(), layer) == layers.end()) {
            why = "the level " + Quoted(*level) + " has no layer " + Quoted(layer);
            return Verdict::Left;
        }
    }
    const RegularFile::Result read = RegularFile::Read((from / name).string(), kind->Limit);
    if (read.Unreadable()) {
        why = read.why;
        return Verdict::Unreadable;
    }
    if (!read) {
        why = read.why.empty() ? "it is gone" : read.why;
        return Verdict::Left;
    }
    if (!kind->Reads(read.bytes, from / name)) {
        why = std::string("it does not read as the game's ") + kind->What;
        return Verdict::Left;
    }
    return Verdict::Taken;
}

// Whether the two files hold the same bytes, each read within the limit of the game's file of that name.
bool SameBytes(const fs::path& a, const fs::path& b, const std::string& name) {
    const std::uint64_t limit = KindOf(name)->Limit;
    std::string why;
    const auto first = RegularFile::Read(a.string(), limit, &why);
    const auto second = RegularFile::Read(b.string(), limit, &why);
    return first && second && *first == *second;
}

void SyncFolder(const fs::path& folder) {
    if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool IsGameFile(const std::string& relative) { return KindOf(relative) != nullptr; }

std::vector<std::string> Present(const std::string& folder) {
    const fs::path root(folder);
    std::set<std::string> found;
    for (const auto& [name, kind] : FixedFiles())
        if (IsRegularFile(root / name)) found.insert(name);
    for (const std::string& level : LevelFolders(root))
        for (const std::string& layer : LayerFiles())
            if (IsRegularFile(root / level / layer)) found.insert(level + Separator + layer);
    return {found.begin(), found.end()};
}

void RemoveUnfinishedSaves(const std::string& documents) {
    const fs::path root(documents);
    std::vector<std::string> folders = {"", Characters::RecordedRun::Folder,
                                        fs::path(Quenby::TerrainSystem::TerrainPalette::TemplateFile).parent_path().string()};
    for (const std::string& level : LevelFolders(root)) folders.push_back(level);
    for (const std::string& folder : folders) {
        const std::string prefix = folder.empty() ? folder : folder + Separator;
        const fs::path at = folder.empty() ? root : root / folder;
        if (!folder.empty() && !IsFolder(at)) continue;
        auto ours = [&](const std::string& name) { return IsGameFile(prefix + name); };
        for (const std::string& name : Platform::AtomicFile::RemoveLeftovers(at.string(), ours))
            std::fprintf(stderr, "zell: removed %s, left by a save that was cut short\n", Quoted(at / name).c_str());
    }
}

bool CanSaveIn(const std::string& documents, std::string* why) {
    std::string name = (fs::path(documents) / (std::string(Store::KeyFileName) + ".tmp.XXXXXX")).string();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    ::unlink(name.c_str());
    return true;
}

namespace {

// The level folders of the bundle (links followed), by name.
std::set<std::string> BundleLevels() {
    std::set<std::string> levels;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(Platform::Folders::Bundle()) / Format::LevelFolder, ec), end; !ec && it != end;
         it.increment(ec))
        if (std::error_code kind; fs::is_directory(it->path(), kind)) levels.insert(it->path().filename().string());
    return levels;
}

// A user by name, or by number when the system has no name for them.
std::string UserName(uid_t uid) {
    if (const passwd* entry = ::getpwuid(uid); entry && entry->pw_name && *entry->pw_name) return entry->pw_name;
    return std::to_string(uid);
}

// A word of a shell's command line that stands for text as it is: in single quotes, or as $'...' with escapes for a
// text holding control characters.
std::string ShellWord(const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte != 0x7f;
    });
    if (plain) {
        std::string word = "'";
        for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return word + "'";
    }
    std::string escaped = Quoted(text);  // '...' with each control character and backslash escaped
    escaped = escaped.substr(1, escaped.size() - 2);
    std::string word = "$'";
    for (const char c : escaped) word += c == '\'' ? std::string("\\'") : std::string(1, c);
    return word + "'";
}

// Something the player may not read or change that stands in a file's way: the file, or the folder it is to be
// removed from or put in. Shown is its path as the log names it. A file in a folder that keeps each file to its
// owner (the sticky bit: only the file's owner, the folder's or root may take it out) is in its own way when it is
// not the player's: KeptBy then describes that folder.
struct InTheWay {
    std::string Shown;
    bool Folder = false;
    uid_t Owner = 0;
    mode_t Mode = 0;
    std::string KeptBy;
};

std::string Describe(const InTheWay& held) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(held.Mode & 07777));
    return (held.Folder ? "the folder " : "") + Quoted(held.Shown) + " (owner " + UserName(held.Owner) + ", mode " + mode + ")";
}

// What is in the way with, for a file kept to its owner, the folder that keeps it.
std::string DescribeWhere(const InTheWay& held) {
    return Describe(held) + (held.KeptBy.empty() ? "" : " in " + held.KeptBy + ", which keeps each file to its owner");
}

// The command that gives the player what is in the way: "sudo chown USER: PATH..." for what another user owns, and
// "chmod u+rwX PATH..." for what, the player's (or once it is), its mode keeps them out of, joined by && where both
// are needed; with -R when whole gives folders back with all in them. With within, all of it lies in that folder,
// which is given back whole instead.
std::string GiveBack(const std::vector<InTheWay>& held, bool whole = false, const std::string& within = {}) {
    const uid_t player = ::geteuid();
    std::vector<std::string> owners, modes;
    auto add = [](std::vector<std::string>& paths, const std::string& path) {
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    };
    std::set<std::string> named;
    for (const InTheWay& h : held) {
        if (!named.insert(h.Shown).second) continue;
        const std::string& path = within.empty() ? h.Shown : within;
        const mode_t needs = h.Folder ? S_IRWXU : S_IRUSR;
        if (h.Owner != player) add(owners, path);
        if (h.KeptBy.empty() && (h.Owner == player || (h.Mode & needs) != needs)) add(modes, path);
    }
    auto words = [](const std::vector<std::string>& paths) {
        std::string joined;
        for (const std::string& path : paths) joined += " " + ShellWord(path);
        return joined;
    };
    const std::string recursive = whole || !within.empty() ? "-R " : "";
    std::string command;
    if (!owners.empty()) command = "sudo chown " + recursive + UserName(player) + ":" + words(owners);
    if (!modes.empty()) command += std::string(command.empty() ? "" : " && ") + "chmod " + recursive + "u+rwX" + words(modes);
    return command;
}

bool Refused(int error) { return error == EACCES || error == EPERM; }

std::optional<InTheWay> HeldBy(const fs::path& path, const std::string& shown, bool folder) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return InTheWay{shown, folder, st.st_uid, st.st_mode, {}};
}

// What keeps the player from moving the file at ops (named shown): the file, when they may not read it; its folder,
// when removes and they may not take it out of there. Nothing when neither does (other failures are the move's).
std::vector<InTheWay> WhatIsInTheWay(const fs::path& ops, const std::string& shown, bool removes) {
    std::vector<InTheWay> held;
    struct stat st {};
    if (::lstat(ops.c_str(), &st) != 0) {
        // A folder on the way that the player may not search.
        if (Refused(errno))
            if (auto h = HeldBy(ops.parent_path(), fs::path(shown).parent_path().string(), true)) held.push_back(*h);
        return held;
    }
    const int fd = ::open(ops.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) ::close(fd);
    else if (Refused(errno))
        if (auto h = HeldBy(ops, shown, false)) held.push_back(*h);
    if (!removes) return held;
    const std::string folder = fs::path(shown).parent_path().string();
    if (::faccessat(AT_FDCWD, ops.parent_path().c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        if (Refused(errno))
            if (auto h = HeldBy(ops.parent_path(), folder, true)) held.push_back(*h);
        return held;
    }
    // A folder the player may write in may still keep each file to its owner.
    const uid_t player = ::geteuid();
    struct stat in {};
    if (player != 0 && st.st_uid != player && ::stat(ops.parent_path().c_str(), &in) == 0 && (in.st_mode & S_ISVTX) &&
        in.st_uid != player)
        held.push_back(InTheWay{shown, false, st.st_uid, st.st_mode, Describe(InTheWay{folder, true, in.st_uid, in.st_mode, {}})});
    return held;
}

// A file of the game's name in the earlier folder that may be its, as the move finds it: a regular file there, or
// one reached through links (the file itself a link, or a folder on its way), which is copied and left as it is.
struct Found {
    std::string Name;
    bool ThroughLink = false;
};

// The earlier folder of a move, held open for the whole move: every file is taken from the folder opened at the
// start, whatever its path names meanwhile, and a change of what the path names (the folder renamed or replaced) is
// seen.
class Source {
public:
    explicit Source(const std::string& earlier) : shown_(earlier) {
        fd_ = ::open(earlier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        absent_ = fd_ < 0 && errno == ENOENT;
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0) {
            const std::string through = "/proc/self/fd/" + std::to_string(fd_);
            if (::access(through.c_str(), F_OK) == 0) ops_ = through;
        } else if (::stat(earlier.c_str(), &st) != 0) {
            st = {};
        }
        device_ = st.st_dev;
        inode_ = st.st_ino;
        if (ops_.empty()) ops_ = earlier;
    }
    ~Source() {
        if (fd_ >= 0) ::close(fd_);
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // The folder's path for the system's calls, and as the log names it.
    const fs::path& Ops() const { return ops_; }
    const std::string& Shown() const { return shown_; }
    std::string Shown(const std::string& name) const { return (fs::path(shown_) / name).string(); }

    // Whether the folder is gone: not there when the move began, or removed since (the folder opened has no name
    // left), as against renamed, where it still holds what it held.
    bool Gone() const {
        struct stat st {};
        return fd_ < 0 ? absent_ : ::fstat(fd_, &st) == 0 && st.st_nlink == 0;
    }
    // Whether the earlier path still names the folder opened.
    bool Unchanged() const {
        struct stat st {};
        return ::stat(shown_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
    }
    // Where the folder opened is now (a renamed folder's new path), or why that is not known.
    std::string NowAt() const {
        std::error_code error;
        const fs::path at = fd_ >= 0 ? fs::read_symlink("/proc/self/fd/" + std::to_string(fd_), error) : fs::path();
        return error || at.empty() ? std::string("somewhere unknown") : Quoted(at);
    }
    // A line of a reader or writer that names a file by its ops path, with the file named as the log names it.
    std::string InWords(std::string line) const {
        if (ops_ == shown_) return line;
        const std::string ops = "'" + ops_.string() + "/", shown = Quoted(shown_ + "/");
        const std::string into = shown.substr(0, shown.size() - 1);
        for (size_t at = line.find(ops); at != std::string::npos; at = line.find(ops, at + into.size()))
            line.replace(at, ops.size(), into);
        return line;
    }

    // The game's files here, by name, with those reached through links; closed, when given, gets the folders here
    // that may hold them and that the player may not look in (by name, once each).
    std::vector<Found> GameFiles(std::set<std::string>* closed = nullptr) const {
        std::map<std::string, bool> found;
        auto add = [&](const std::string& name, bool linkedFolder) {
            const fs::path path = ops_ / name;
            std::error_code error;
            if (IsRegularFile(path)) found[name] = linkedFolder;
            else if (IsLink(path) && fs::is_regular_file(path, error)) found[name] = true;
            else if (struct stat st {}; closed && ::lstat(path.c_str(), &st) != 0 && Refused(errno)) {
                // The folder it is in, when that is there (not one on the way that the player may not look in).
                if (const fs::path folder = fs::path(name).parent_path(); !folder.empty() && Exists(ops_ / folder))
                    closed->insert(folder.string());
            }
        };
        for (const auto& [name, kind] : FixedFiles()) {
            const fs::path folder = fs::path(name).parent_path();
            add(name, !folder.empty() && IsLink(ops_ / folder));
        }
        const bool linkedLevels = IsLink(ops_ / Format::LevelFolder);
        if (closed && Exists(ops_ / Format::LevelFolder) &&
            ::faccessat(AT_FDCWD, (ops_ / Format::LevelFolder).c_str(), R_OK | X_OK, AT_EACCESS) != 0 && Refused(errno))
            closed->insert(Format::LevelFolder);
        for (const std::string& level : LevelFolders(ops_, true))
            for (const std::string& layer : LayerFiles()) add(level + Separator + layer, linkedLevels || IsLink(ops_ / level));
        std::vector<Found> files;
        for (const auto& [name, link] : found) files.push_back({name, link});
        return files;
    }

private:
    std::string shown_;
    fs::path ops_;
    int fd_ = -1;
    bool absent_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// What the earlier folder holds of the save store's pair.
enum class Pair {
    None,        // neither of its files
    Whole,       // both, each reading as the store's (through links, too)
    Unreadable,  // both there, and one or both the player may not read (or look at)
    NotAPair,    // something of the pair's names, which is no whole pair of the store's (why says)
};

Pair PairIn(const Source& from, std::string& why) {
    int there = 0;
    bool unreadable = false;
    for (const char* name : {Store::KeyFileName, Store::ValueFileName}) {
        const fs::path path = from.Ops() / name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (Refused(errno)) {
                unreadable = true;
                ++there;
            } else if (why.empty()) {
                why = Quoted(from.Shown(name)) + " is not there";
            }
            continue;
        }
        ++there;
        std::string cause;
        if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0 && !Refused(errno)) {
            if (why.empty()) why = Quoted(from.Shown(name)) + " is a link that reaches no file";
            continue;
        }
        const Verdict verdict = Judge(from.Ops(), name, {}, cause);
        if (verdict == Verdict::Unreadable) unreadable = true;
        else if (verdict == Verdict::Left && why.empty()) why = Quoted(from.Shown(name)) + ": " + from.InWords(cause);
    }
    if (there == 0) return Pair::None;
    if (unreadable && there == 2) return Pair::Unreadable;
    if (!why.empty() || unreadable) {
        if (why.empty()) why = "one of its files cannot be read";
        return Pair::NotAPair;
    }
    return Pair::Whole;
}

// Whether folder holds the game's own saves: both files of the store's pair are there (whatever they hold).
bool HoldsOwnSaves(const fs::path& folder) { return Exists(folder / Store::KeyFileName) && Exists(folder / Store::ValueFileName); }

// Where a move stages the files it moves: beside the saves folder, on its file system (beside the folder a link in
// the saves folder's place reaches).
fs::path StagingFor(const fs::path& documents) {
    std::error_code error;
    if (IsLink(documents))
        if (const fs::path real = fs::canonical(documents, error); !error) return real.string() + ".moving";
    return documents.string() + ".moving";
}

// What a move into the staging folder did.
struct Staged {
    std::vector<std::string> Linked;   // copied through links, which stay as they are
    std::set<fs::path> Emptied;        // the earlier folders the moved files left
    bool Stuck = false;                // one could not be moved (said)
    bool Changed = false;              // the earlier path came to name another folder
};

// One file into the staging folder. A copy already there was made by an earlier start: one whose bytes are the
// file's was cut short before it removed the file, and is finished; another is older than the file (a move put
// back, and the file played on since: the game writes nothing there) and gives way to it. A file reached through
// links is copied, and stays.
bool MoveOne(const fs::path& source, const fs::path& target, const std::string& name, bool throughLink, std::string& failure) {
    std::string cannot;
    if (Exists(target, &cannot)) {
        if (SameBytes(source, target, name)) {
            if (throughLink || ::unlink(source.c_str()) == 0) return true;
            failure = "copied, but cannot remove " + Quoted(source) + ": " + std::strerror(errno);
            return false;
        }
        if (::unlink(target.c_str()) != 0) {
            failure = "an earlier copy " + Quoted(target) + " is in the way: " + std::strerror(errno);
            return false;
        }
    } else if (!cannot.empty()) {
        failure = cannot;
        return false;
    }
    // The folders the move places are the player's alone, as the game makes its own.
    if (Platform::Folders::MakeFolders(target.parent_path().string(), &failure) != Platform::Folders::Making::Made) return false;
    if (throughLink) {
        struct stat st {};
        const auto read = RegularFile::Read(source.string(), KindOf(name)->Limit, &failure);
        return read && ::stat(source.c_str(), &st) == 0 && Platform::AtomicFile::Write(target.string(), *read, st.st_mode & 0777, &failure);
    }
    return Platform::AtomicFile::Move(source.string(), target.string(), KindOf(name)->Limit, &failure);
}

// What the move is to do with a file of the game's name in the earlier folder, judged before anything moves: it is
// taken when it is the game's and nothing keeps the player from it.
struct Planned {
    Found File;
    Verdict Judged = Verdict::Left;
    std::string Why;             // why it is left, or why it cannot be read
    std::vector<InTheWay> Held;  // what keeps the player from taking it (the pair's refuses the start)
    bool Taken() const { return Judged == Verdict::Taken && Held.empty(); }
};

// Each of the game's files in from, judged; closed gets the folders that may hold them and that the player may not
// look in.
std::vector<Planned> Plan(const Source& from, std::set<std::string>& closed) {
    const std::set<std::string> levels = BundleLevels();
    std::vector<Planned> plan;
    for (const Found& file : from.GameFiles(&closed)) {
        Planned planned{file, Verdict::Left, {}, {}};
        planned.Judged = Judge(from.Ops(), file.Name, levels, planned.Why);
        if (planned.Judged != Verdict::Left)
            planned.Held = WhatIsInTheWay(from.Ops() / file.Name, from.Shown(file.Name), !file.ThroughLink);
        plan.push_back(std::move(planned));
    }
    return plan;
}

// The first phase: each file the plan takes into staging, said on standard error where one cannot be; a file of a
// game's name that is not the game's, or that the player may not read or take out of its folder, is left where it
// is, and named, and so is each closed folder. It stops where the earlier path comes to name another folder.
Staged MoveIntoStaging(const Source& from, const std::vector<Planned>& plan, const std::set<std::string>& closed,
                       const fs::path& staging, const fs::path& to) {
    Staged staged;
    for (const std::string& folder : closed) {
        const std::string shown = from.Shown(folder);
        const std::optional<InTheWay> held = HeldBy(from.Ops() / folder, shown, true);
        if (!held) continue;
        std::fprintf(stderr, "zell: left %s where it is: the player may not look in it; `%s` gives it back with all in it, and "
                             "moving the game's files in it then to %s keeps them\n",
                     Describe(*held).c_str(), GiveBack({*held}, true).c_str(), Quoted(to / folder).c_str());
    }
    for (const Planned& planned : plan) {
        const std::string& name = planned.File.Name;
        const fs::path source = from.Ops() / name;
        const std::string shown = from.Shown(name);
        std::string failure = planned.Why;
        if (planned.Judged == Verdict::Left) {
            std::fprintf(stderr, "zell: left %s where it is, as no file of the game's: %s\n", Quoted(shown).c_str(),
                         from.InWords(failure).c_str());
            continue;
        }
        if (!planned.Held.empty()) {
            std::string why;
            for (const InTheWay& h : planned.Held)
                why += (why.empty() ? "" : ", nor ") + (h.Folder    ? "take it out of " + Describe(h)
                                                        : h.KeptBy.empty() ? std::string("read it")
                                                                           : "take it out of " + h.KeptBy + ", which keeps each file to its owner");
            const std::optional<InTheWay> itself = HeldBy(source, shown, false);
            std::fprintf(stderr, "zell: left %s where it is: the player may not %s; `%s` gives it back, and moving it then to %s keeps it\n",
                         (itself ? Describe(*itself) : Quoted(shown)).c_str(), why.c_str(), GiveBack(planned.Held).c_str(),
                         Quoted(to / name).c_str());
            continue;
        }
        if (planned.Judged == Verdict::Taken && MoveOne(source, staging / name, name, planned.File.ThroughLink, failure)) {
            if (planned.File.ThroughLink) staged.Linked.push_back(name);
            else staged.Emptied.insert(source.parent_path());
        } else {
            staged.Stuck = true;
            std::fprintf(stderr, "zell: %s cannot be moved (%s)\n", Quoted(shown).c_str(), from.InWords(failure).c_str());
        }
        if (!from.Unchanged()) {
            staged.Changed = true;
            break;
        }
    }
    return staged;
}

// What keeps the move from putting its files in their places.
struct Places {
    std::vector<InTheWay> Held;       // folders the player may not write in (a command gives them back)
    std::vector<InTheWay> Staged;     // what in the staging folder a start left the player may not take (given back whole)
    std::vector<std::string> InPlace;  // what stands where a folder goes, said
    std::vector<std::string> Aside;    // the commands that move those aside
    std::vector<std::string> Other;    // the rest, with the system's reason
    bool Clear() const { return Held.empty() && Staged.empty() && InPlace.empty() && Other.empty(); }
};

// What in the staging folder a start left (it, and all in it, links not followed) keeps the player from finishing
// the move: a folder they may not look in or write in, a file they may not read, as a start of another user's
// (root's, after a sudo) leaves the folders it made. All in it is the game's, so it is given back whole.
std::vector<InTheWay> HeldInStaging(const fs::path& staging) {
    std::vector<InTheWay> held;
    auto look = [&held](const fs::path& path) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) return;
        const bool folder = S_ISDIR(st.st_mode);
        if (::faccessat(AT_FDCWD, path.c_str(), folder ? R_OK | W_OK | X_OK : R_OK, AT_EACCESS) != 0 && Refused(errno))
            held.push_back(InTheWay{path.string(), folder, st.st_uid, st.st_mode, {}});
    };
    look(staging);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(staging, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
         it.increment(ec))
        look(it->path());
    return held;
}

// Whether the move can put files in folder, or make the folders they go in there: it is a folder the player may
// write in, or it is not there (there false). What is in the way goes to places.
bool Placeable(const fs::path& folder, Places& places, bool& there) {
    there = true;
    // Moved aside to the first of "NAME.old", "NAME.old.1", ... that is free, so that the command moves it.
    auto inPlace = [&](const std::string& what) {
        places.InPlace.push_back(Quoted(folder) + " is " + what + " where the move puts a folder");
        std::string aside = folder.string() + ".old";
        for (int n = 1; Exists(aside); ++n) aside = folder.string() + ".old." + std::to_string(n);
        places.Aside.push_back("mv -n " + ShellWord(folder.string()) + " " + ShellWord(aside));
    };
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        const int cause = errno;
        struct stat link {};
        const bool linked = ::lstat(folder.c_str(), &link) == 0;
        if (cause == ENOENT && !linked) {
            there = false;
            return true;
        }
        if (linked && cause == ENOENT) {
            inPlace("a link that reaches nothing,");
        } else if (const auto h = Refused(cause) ? HeldBy(folder.parent_path(), folder.parent_path().string(), true) : std::nullopt) {
            places.Held.push_back(*h);  // a folder on the way that the player may not search
        } else {
            places.Other.push_back(Quoted(folder) + " (" + std::strerror(cause) + ")");
        }
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        inPlace(RegularFile::KindName(st.st_mode));
        return false;
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return true;
    const int cause = errno;
    if (Refused(cause)) places.Held.push_back(InTheWay{folder.string(), true, st.st_uid, st.st_mode, {}});
    else places.Other.push_back("the folder " + Quoted(folder) + " (" + std::strerror(cause) + ")");
    return false;
}

// What keeps the move from putting the files (relative names) in their places: the folder the staging folder is
// made in, what in the staging folder a start left keeps the player out, and, in it and in the saves folder to
// (empty when it is not there yet), each folder on the way to a file's place that is there.
Places PlacesFor(const std::vector<std::string>& names, const fs::path& staging, const fs::path& to) {
    Places places;
    std::set<std::string> folders;
    for (const std::string& name : names)
        for (fs::path folder = fs::path(name).parent_path(); !folder.empty(); folder = folder.parent_path())
            folders.insert(folder.string());
    auto within = [&](const fs::path& root) {
        bool there = true;
        if (!Placeable(root, places, there) || !there) return;
        std::vector<std::string> stopped;
        for (const std::string& folder : folders) {  // in name order: each after the folder it is in
            if (std::any_of(stopped.begin(), stopped.end(),
                            [&](const std::string& above) { return folder.rfind(above + Separator, 0) == 0; }))
                continue;
            if (!Placeable(root / folder, places, there) || !there) stopped.push_back(folder);
        }
    };
    bool there = true;
    Placeable(staging.parent_path(), places, there);
    if (IsFolder(staging)) places.Staged = HeldInStaging(staging);
    if (Exists(staging) && places.Staged.empty()) within(staging);
    if (!to.empty()) within(to);
    return places;
}

std::string StayThere(const std::string& earlier);

// The start's refusal when something keeps the player from the store's pair (pairHeld; whole when a folder is given
// back with all in it) or the move from its files' places: where the saves are (in earlier, in the staging folder a
// start left, or only there when earlier is gone), what is in the way, and the command that mends it, with the next
// start's move promised only when that command mends all.
std::string Refusal(const std::string& earlier, const std::string& documents, const fs::path& staging, bool gone,
                    const std::vector<InTheWay>& pairHeld, bool whole, const Places& places) {
    std::set<std::string> said;
    std::string what, where;
    for (const InTheWay& h : pairHeld)
        if (said.insert(h.Shown).second) what += (what.empty() ? "" : ", ") + DescribeWhere(h);
    std::vector<std::string> blocked;
    for (const std::vector<InTheWay>* held : {&places.Held, &places.Staged})
        for (const InTheWay& h : *held)
            if (said.insert(h.Shown).second) blocked.push_back(Describe(h));
    blocked.insert(blocked.end(), places.InPlace.begin(), places.InPlace.end());
    blocked.insert(blocked.end(), places.Other.begin(), places.Other.end());
    for (const std::string& item : blocked) where += (where.empty() ? "" : ", ") + item;
    const bool staged = IsFolder(staging);
    std::string text = gone     ? "the saves of an earlier version moved from " + Quoted(earlier) + " to " + Quoted(staging)
                       : staged ? "the saves of an earlier version in " + Quoted(earlier) + ", and those a start cut short moved to " +
                                      Quoted(staging) + ","
                                : "the saves of an earlier version in " + Quoted(earlier);
    if (!what.empty())
        text += " cannot be moved, as the player may not read or move them: " + what +
                (where.empty() ? "" : ", nor write where the move puts them: " + where);
    else
        text += std::string(" stay ") + (staged && !gone ? "where they are" : "there as they are") +
                ", as the player may not write where the move puts them: " + where;
    std::vector<std::string> commands;
    if (!pairHeld.empty()) commands.push_back(GiveBack(pairHeld, whole));
    if (!places.Held.empty()) commands.push_back(GiveBack(places.Held));
    if (!places.Staged.empty()) commands.push_back(GiveBack(places.Staged, true, staging.string()));
    commands.insert(commands.end(), places.Aside.begin(), places.Aside.end());
    std::string command;
    for (const std::string& one : commands)
        if (!one.empty()) command += (command.empty() ? "" : " && ") + one;
    if (command.empty()) return text + "; " + (staged ? "start again once that is mended" : StayThere(earlier));
    if (!places.Other.empty()) return text + "; `" + command + "` mends part of that; start again once the rest is mended";
    return text + "; `" + command + "` mends that, and the next start moves them to " + Quoted(documents);
}

// Removes folder's empty folders, deepest first, and folder itself when that leaves it empty.
void RemoveEmptyFolders(const fs::path& folder) {
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsFolder(it->path())) folders.push_back(it->path());
    std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) { return a.string() > b.string(); });
    for (const fs::path& inner : folders) ::rmdir(inner.c_str());
    ::rmdir(folder.c_str());
}

// After a move could not finish: what came across (in this start or in one cut short) goes back, so that nothing
// is half done and the earlier folder stays the one that holds the saves. A copy whose file stayed there (copied
// across file systems or through a link, and not removed) goes, and the staging folder with it, so that it never
// stands in the way.
void PutBack(const fs::path& staging, const Source& from) {
    for (const std::string& name : Present(staging.string())) {
        const fs::path copy = staging / name, source = from.Ops() / name;
        std::string failure;
        struct stat st {};
        if (::stat(source.c_str(), &st) == 0 || ::lstat(source.c_str(), &st) == 0) {
            if (SameBytes(copy, source, name)) ::unlink(copy.c_str());
        } else if (!Platform::AtomicFile::Move(copy.string(), source.string(), KindOf(name)->Limit, &failure)) {
            std::fprintf(stderr, "zell: %s cannot be put back (%s); it is kept there\n", Quoted(copy).c_str(),
                         from.InWords(failure).c_str());
        }
    }
    RemoveEmptyFolders(staging);
}

// The game's folders the move emptied go too (Levels/<level>, then Levels); a folder holding anything else stays.
void RemoveEmptiedFolders(const std::set<fs::path>& emptied, const fs::path& from) {
    for (auto it = emptied.rbegin(); it != emptied.rend(); ++it)
        if (*it != from && ::rmdir(it->c_str()) == 0 && it->parent_path() != from) ::rmdir(it->parent_path().c_str());
}

// The last phase, when the saves folder is not there: the staging folder renamed into place, whole; false (with
// why) when it cannot be.
bool PlaceStaging(const fs::path& staging, const fs::path& to, const std::string& earlier, std::string* why) {
    SyncFolder(staging);
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (why)
            *why = "the saves of an earlier version moved from " + Quoted(earlier) + " are in " + Quoted(staging) +
                   ", which cannot be renamed " + Quoted(to) + " (" + std::strerror(errno) + "); start again once that is mended";
        return false;
    }
    SyncFolder(to.parent_path());
    return true;
}

// The last phase into a saves folder that is there without saves of its own (one the player made, or a link to
// one): each staged file renamed into it, the store's pair last, so that a move cut short is finished by the next
// start. A file of the same name already there stays; the staged one goes back where it came from (unless that
// folder is gone: no folder is made in its place), or stays staged, named, and goes to kept. False (with why) when
// a file cannot be placed: what is not placed stays staged.
bool MergeStaging(const fs::path& staging, const fs::path& to, const Source& from, std::set<std::string>& kept, std::string* why) {
    std::vector<std::string> names = Present(staging.string());
    std::stable_partition(names.begin(), names.end(), [](const std::string& name) { return !IsStoreFile(name); });
    std::string failure;
    for (const std::string& name : names) {
        const fs::path staged = staging / name, target = to / name;
        if (const fs::path folder = target.parent_path(); folder != to &&
                                                          Platform::Folders::MakeFolders(folder.string(), &failure) !=
                                                              Platform::Folders::Making::Made) {
            if (why) *why = failure;
            return false;
        }
        if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) continue;
        if (errno != EEXIST) {
            if (why) *why = Quoted(staged) + " cannot be renamed " + Quoted(target) + ": " + std::strerror(errno);
            return false;
        }
        if (SameBytes(staged, target, name)) {
            ::unlink(staged.c_str());
            continue;
        }
        kept.insert(name);
        const bool back = !from.Gone() && !Exists(from.Ops() / name) &&
                          Platform::AtomicFile::Move(staged.string(), (from.Ops() / name).string(), KindOf(name)->Limit, &failure);
        std::fprintf(stderr, "zell: %s is there already, so the earlier version's file of that name stays at %s\n",
                     Quoted(target).c_str(), Quoted(back ? from.Shown(name) : staged.string()).c_str());
    }
    SyncFolder(to);
    RemoveEmptyFolders(staging);
    return true;
}

// The names of the files in a list, joined.
std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

// What the person may do when the move could not be made: start again once the cause is mended, or, where the
// earlier folder itself takes saves, play on there.
std::string StayThere(const std::string& earlier) {
    if (::faccessat(AT_FDCWD, earlier.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return "start again once that is mended";
    return "start again once that is mended, or play on them there with --documents " + ShellWord(earlier);
}

// Says what a start that moves nothing does with what it finds of an earlier version's saves.
void SayWhyNothingMoves(const Source& from, Pair pair, const std::string& pairWhy, const fs::path& to, const fs::path& staging,
                        bool ownSaves) {
    if (ownSaves && IsFolder(staging))
        std::fprintf(stderr,
                     "zell: a move of an earlier version's saves that a start cut short is in %s and stays there, as %s holds "
                     "saves of its own; to take those moved instead, end the game, move %s aside and start again\n",
                     Quoted(staging).c_str(), Quoted(to).c_str(), Quoted(to).c_str());
    if (ownSaves && (pair == Pair::Whole || pair == Pair::Unreadable))
        std::fprintf(stderr, "zell: the saves of an earlier version in %s stay there as they are: the game keeps its own in %s\n",
                     Quoted(from.Shown()).c_str(), Quoted(to).c_str());
    if (!ownSaves && pair == Pair::NotAPair)
        std::fprintf(stderr, "zell: %s holds no save store pair of an earlier version (%s), so nothing there is moved\n",
                     Quoted(from.Shown()).c_str(), pairWhy.c_str());
}

}  // namespace

Moving MoveEarlierFiles(const std::string& earlier, const std::string& documents, std::string* why) {
    const fs::path to(documents);
    const fs::path staging = StagingFor(to);
    std::optional<Source> from(std::in_place, earlier);
    std::string pairWhy;
    Pair pair = PairIn(*from, pairWhy);
    std::error_code error;
    const bool made = IsFolder(to) || (IsLink(to) && fs::is_directory(to, error));
    auto needed = [&] { return !HoldsOwnSaves(to) && (pair == Pair::Whole || pair == Pair::Unreadable || IsFolder(staging)); };
    if (!needed()) {
        SayWhyNothingMoves(*from, pair, pairWhy, to, staging, HoldsOwnSaves(to));
        return Moving::Nothing;
    }
    // No earlier game may save in the folder while its files leave it, nor another game in the saves folder.
    Platform::DocumentsLock lock(earlier);
    if (lock.State() == Platform::DocumentsLock::Result::HeldElsewhere) {
        if (why) *why = "the saves of an earlier version in " + Quoted(earlier) + " are in use: " + lock.Why();
        return Moving::HeldElsewhere;
    }
    std::optional<Platform::DocumentsLock> own;
    if (made) {
        own.emplace(documents);
        if (own->State() == Platform::DocumentsLock::Result::HeldElsewhere) {
            if (why) *why = "the saves folder " + Quoted(documents) + " is in use: " + own->Why();
            return Moving::HeldElsewhere;
        }
    }
    // Looked at again under the locks, from the folder held open from here on.
    from.emplace(earlier);
    pairWhy.clear();
    pair = PairIn(*from, pairWhy);
    if (!needed()) {
        SayWhyNothingMoves(*from, pair, pairWhy, to, staging, HoldsOwnSaves(to));
        return Moving::Nothing;
    }

    // The pair moves whole or nothing moves, and nothing moves where the files cannot all be put in their places:
    // what keeps the player from them is named, with the command that gives it back, before anything is changed (and
    // so is what keeps them from the game's other files there).
    std::set<std::string> closed;
    const std::vector<Planned> plan = Plan(*from, closed);
    std::vector<InTheWay> pairHeld;
    for (const char* name : {Store::KeyFileName, Store::ValueFileName})
        for (const InTheWay& h : WhatIsInTheWay(from->Ops() / name, from->Shown(name), !IsLink(from->Ops() / name)))
            pairHeld.push_back(h);
    if (!pairHeld.empty()) {
        for (const Planned& planned : plan)
            if (!IsStoreFile(planned.File.Name)) pairHeld.insert(pairHeld.end(), planned.Held.begin(), planned.Held.end());
        for (const std::string& folder : closed)
            if (const auto h = HeldBy(from->Ops() / folder, from->Shown(folder), true)) pairHeld.push_back(*h);
    }
    std::vector<std::string> placed = Present(staging.string());
    for (const Planned& planned : plan)
        if (planned.Taken()) placed.push_back(planned.File.Name);
    const Places places = PlacesFor(placed, staging, made ? to : fs::path());
    if (!pairHeld.empty() || !places.Clear()) {
        if (why) *why = Refusal(earlier, documents, staging, from->Gone(), pairHeld, !closed.empty(), places);
        return Moving::Failed;
    }

    const bool resumed = IsFolder(staging);
    std::string cause;
    if (Platform::Folders::MakeFolders(staging.string(), &cause) != Platform::Folders::Making::Made) {
        if (why) *why = "the saves of an earlier version in " + Quoted(earlier) + " stay there, since " + cause + "; " + StayThere(earlier);
        return Moving::Failed;
    }
    const Staged staged = MoveIntoStaging(*from, plan, closed, staging, to);
    const std::vector<std::string> moved = Present(staging.string());
    // A folder that is gone was not renamed: nothing can go back, and no folder is made in its place, so what came
    // across (in this start or in one cut short) is placed.
    const bool gone = from->Gone();
    if (gone && moved.empty()) {
        RemoveEmptyFolders(staging);
        return Moving::Nothing;
    }
    if (gone)
        std::fprintf(stderr, "zell: %s is gone, so the saves of an earlier version that came across from it are placed in %s; no "
                             "folder is made in its place\n",
                     Quoted(earlier).c_str(), Quoted(documents).c_str());
    // A move into a folder that was there, cut short between the pair's two renames, placed one of them already.
    auto pairHas = [&](const char* name) {
        return std::count(moved.begin(), moved.end(), name) > 0 || (resumed && made && IsRegularFile(to / name));
    };
    const bool whole = pairHas(Store::KeyFileName) && pairHas(Store::ValueFileName);
    if (!gone && (staged.Changed || !from->Unchanged())) {
        PutBack(staging, *from);
        if (why)
            *why = Quoted(earlier) + " came to name another folder while the saves of an earlier version moved from it (the folder "
                   "they were in is now at " + from->NowAt() + "), so what had come across is put back there and nothing is "
                   "placed; give that folder its name again, or end what renames it, and start again";
        return Moving::Failed;
    }
    if (!gone && (staged.Stuck || !whole)) {
        PutBack(staging, *from);
        if (why)
            *why = "the saves of an earlier version in " + Quoted(earlier) + " cannot all be moved to " + Quoted(documents) +
                   (staged.Stuck ? " (said above)" : " (the store's pair is no longer there)") + ", so they stay there; " +
                   StayThere(earlier);
        return Moving::Failed;
    }
    if (!gone) {
        RemoveEmptiedFolders(staged.Emptied, from->Ops());
        if (!from->Unchanged()) {
            PutBack(staging, *from);
            if (why) *why = Quoted(earlier) + " came to name another folder as the move ended; what had come across is put back in " + from->NowAt() + "; start again";
            return Moving::Failed;
        }
    }
    const fs::path target = made ? fs::canonical(to, error) : to;
    if (made && error) {
        if (gone) {
            if (why)
                *why = "the saves folder " + Quoted(documents) + " cannot be found as the move ends (" + error.message() +
                       "), so the saves of an earlier version moved from " + Quoted(earlier) + " stay in " + Quoted(staging) +
                       ", which a start places once it is there";
            return Moving::Failed;
        }
        PutBack(staging, *from);
        if (why)
            *why = "the saves folder " + Quoted(documents) + " cannot be found as the move ends (" + error.message() +
                   "), so the saves of an earlier version are put back in " + Quoted(earlier) + "; start again";
        return Moving::Failed;
    }
    std::set<std::string> kept;
    if (made ? !MergeStaging(staging, target, *from, kept, why) : !PlaceStaging(staging, to, earlier, why)) {
        if (why && made)
            *why = "the saves of an earlier version are moved part way into " + Quoted(documents) + " (" + *why +
                   "); the rest is in " + Quoted(staging) + ", which a start finishes moving once that is mended";
        return Moving::Failed;
    }
    std::vector<std::string> landed;
    std::copy_if(moved.begin(), moved.end(), std::back_inserter(landed), [&kept](const std::string& name) { return !kept.count(name); });
    std::fprintf(stderr, "zell: moved the saves of an earlier version from %s to %s%s%s (%s); nothing else there is touched\n",
                 Quoted(earlier).c_str(), Quoted(documents).c_str(),
                 made ? ", a folder that was there without saves of its own" : "",
                 resumed ? ", finishing a move that a start cut short" : "", Joined(landed).c_str());
    if (!staged.Linked.empty())
        std::fprintf(stderr, "zell: %s came across read through links there, which are left as they are\n", Joined(staged.Linked).c_str());
    return Moving::Moved;
}

std::string WhatKeepsFromMaking(const std::string& folder, const std::string& within) {
    fs::path at(folder);
    struct stat st {};
    while (::stat(at.c_str(), &st) != 0 && at.has_relative_path()) at = at.parent_path();
    if (!Platform::Folders::Within(at.string(), within) || !S_ISDIR(st.st_mode) || ::faccessat(AT_FDCWD, at.c_str(), W_OK | X_OK, AT_EACCESS) == 0 || !Refused(errno)) return {};
    const std::optional<InTheWay> held = HeldBy(at, at.string(), true);
    if (!held) return {};
    return Describe(*held) + ", which the player may not write in; `" + GiveBack({*held}) + "` mends that";
}

}  // namespace ZellCore::DocumentsFiles

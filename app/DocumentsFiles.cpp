#include "app/DocumentsFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <span>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "engine/Storage/StoreFileFormat.h"
#include "game/Characters/RunFile.h"
#include "game/Characters/RecordedRun.h"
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
namespace Format = Quenby::LayerSystem::LevelFormat;

constexpr char Separator = Platform::Folders::DirectorySeparator;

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
bool RecordedRun(const std::string& bytes, const fs::path& file) {
    try {
        Characters::RunFile::Read(bytes, file.string());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
// A layer file is a level file with its revision, as every layer file the editor writes has.
bool LayerFile(const std::string&, const fs::path& file) {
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

// The layer files of an edited level, in Levels/<level>/.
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

bool IsRegularFile(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The edited levels' folders under folder's Levels (real folders, links not followed), by their relative paths.
std::vector<std::string> LevelFolders(const fs::path& folder) {
    std::vector<std::string> levels;
    std::error_code ec;
    for (fs::directory_iterator it(folder / Format::LevelFolder, ec), end; !ec && it != end; it.increment(ec))
        if (IsFolder(it->path())) levels.push_back(std::string(Format::LevelFolder) + Separator + it->path().filename().string());
    return levels;
}

// What the move makes of a file of the game's name in the earlier folder.
enum class Verdict {
    Taken,       // the game's: it is moved
    Left,        // not the game's: it stays where it is
    Unreadable,  // it cannot be read, so nothing is known of it
};

// Whether the earlier folder's file of a game's name is the game's: its path is one the earlier version wrote (a
// layer of a level the bundle has) and it reads as that kind of file. why says why not.
Verdict Judge(const fs::path& from, const std::string& name, const std::set<std::string>& levels, std::string& why) {
    const Kind* kind = KindOf(name);
    if (const std::optional<std::string> level = LevelOf(name); level && !levels.count(*level)) {
        why = "the game has no level '" + *level + "'";
        return Verdict::Left;
    }
    const Platform::RegularFile::Result read = Platform::RegularFile::Read((from / name).string(), kind->Limit);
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

// Whether folder holds the store pair of an earlier version: both files, each reading as the store's (or one that
// cannot be read, which the move then names rather than leave the saves behind without a word).
bool HoldsStorePair(const fs::path& folder) {
    std::string why;
    for (const char* name : {Store::KeyFileName, Store::ValueFileName})
        if (!IsRegularFile(folder / name) || Judge(folder, name, {}, why) == Verdict::Left) return false;
    return true;
}

// Whether the two files hold the same bytes, each read within the limit of the game's file of that name.
bool SameBytes(const fs::path& a, const fs::path& b, const std::string& name) {
    const std::uint64_t limit = KindOf(name)->Limit;
    std::string why;
    const auto first = Platform::RegularFile::Read(a.string(), limit, &why);
    const auto second = Platform::RegularFile::Read(b.string(), limit, &why);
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
            std::fprintf(stderr, "zell: removed '%s', left by a save that was cut short\n", (at / name).c_str());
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

// Whether anything is at path (a path the system cannot look at counts as there).
bool There(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// The level folders of the bundle (links followed), by name.
std::set<std::string> BundleLevels() {
    std::set<std::string> levels;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(Platform::Folders::Bundle()) / Format::LevelFolder, ec), end; !ec && it != end;
         it.increment(ec))
        if (std::error_code kind; fs::is_directory(it->path(), kind)) levels.insert(it->path().filename().string());
    return levels;
}

// What is in the new folder's place.
enum class Place { Folder, Free, Blocked };

Place PlaceOf(const fs::path& to, std::string* why) {
    struct stat st {};
    if (::stat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Place::Folder;
    if (!There(to)) return Place::Free;
    if (why) *why = "'" + to.string() + "', where they are to go, is not a folder";
    return Place::Blocked;
}

// Whether the earlier folder's files are still to come across: documents is not there, and earlier holds the store
// pair or a move of them was cut short.
bool MoveNeeded(const fs::path& from, const fs::path& to, const fs::path& staging) {
    return PlaceOf(to, nullptr) != Place::Folder && (HoldsStorePair(from) || IsFolder(staging));
}

// What a move into the staging folder did.
struct Staged {
    std::vector<std::string> Moved;  // relative paths, in name order
    std::set<fs::path> Emptied;      // the earlier folders they left
    bool Stuck = false;              // one could not be moved (said)
};

// One file into the staging folder. A copy already there was made by an earlier start: one whose bytes are the
// file's was cut short before it removed the file, and is finished; another is older than the file (a move put
// back, and the file played on since: the game writes nothing there) and gives way to it.
bool MoveOne(const fs::path& source, const fs::path& target, const std::string& name, std::string& failure) {
    if (There(target)) {
        if (SameBytes(source, target, name)) {
            if (::unlink(source.c_str()) == 0) return true;
            failure = "copied, but cannot remove '" + source.string() + "': " + std::strerror(errno);
            return false;
        }
        if (::unlink(target.c_str()) != 0) {
            failure = "an earlier copy '" + target.string() + "' is in the way: " + std::strerror(errno);
            return false;
        }
    }
    return Platform::AtomicFile::Move(source.string(), target.string(), KindOf(name)->Limit, &failure);
}

// The first phase: each of the game's files in from into staging, said on standard error where one cannot be; a
// file of a game's name that is not the game's is left where it is, and named.
Staged MoveIntoStaging(const fs::path& from, const fs::path& staging) {
    Staged staged;
    const std::set<std::string> levels = BundleLevels();
    for (const std::string& name : Present(from.string())) {
        const fs::path source = from / name;
        std::string failure;
        const Verdict verdict = Judge(from, name, levels, failure);
        if (verdict == Verdict::Left) {
            std::fprintf(stderr, "zell: left '%s' where it is, as no file of the game's: %s\n", source.c_str(), failure.c_str());
            continue;
        }
        if (verdict == Verdict::Taken && MoveOne(source, staging / name, name, failure)) {
            staged.Moved.push_back(name);
            staged.Emptied.insert(source.parent_path());
            continue;
        }
        staged.Stuck = true;
        std::fprintf(stderr, "zell: '%s' cannot be moved (%s)\n", source.c_str(), failure.c_str());
    }
    return staged;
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

// After a file could not be moved: what came across (in this start or in one cut short) goes back, so that nothing
// is half done and the earlier folder stays the one that holds the saves. A copy whose file stayed there (copied
// across file systems, and not removed) goes, and the staging folder with it, so that it never stands in the way.
void PutBack(const fs::path& staging, const fs::path& from) {
    for (const std::string& name : Present(staging.string())) {
        const fs::path copy = staging / name, source = from / name;
        std::string failure;
        if (There(source)) {
            if (SameBytes(copy, source, name)) ::unlink(copy.c_str());
        } else if (!Platform::AtomicFile::Move(copy.string(), source.string(), KindOf(name)->Limit, &failure)) {
            std::fprintf(stderr, "zell: '%s' cannot be put back (%s); it is kept there\n", copy.c_str(), failure.c_str());
        }
    }
    RemoveEmptyFolders(staging);
}

// The game's folders the move emptied go too (Levels/<level>, then Levels); a folder holding anything else stays.
void RemoveEmptiedFolders(const std::set<fs::path>& emptied, const fs::path& from) {
    for (auto it = emptied.rbegin(); it != emptied.rend(); ++it)
        if (*it != from && ::rmdir(it->c_str()) == 0 && it->parent_path() != from) ::rmdir(it->parent_path().c_str());
}

// The last phase: the staging folder renamed into place, whole; false (with why) when it cannot be.
bool PlaceStaging(const fs::path& staging, const fs::path& to, const std::string& earlier, std::string* why) {
    SyncFolder(staging);
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (why)
            *why = "the saves of an earlier version moved from '" + earlier + "' are in '" + staging.string() +
                   "', which cannot be renamed '" + to.string() + "' (" + std::strerror(errno) + "); start again once that is mended";
        return false;
    }
    SyncFolder(to.parent_path());
    return true;
}

std::string StayThere(const std::string& earlier) {
    return "start again once that is mended, or play on them with --documents '" + earlier + "'";
}

}  // namespace

Moving MoveEarlierFiles(const std::string& earlier, const std::string& documents, std::string* why) {
    const fs::path from(earlier), to(documents);
    const fs::path staging = to.string() + ".moving";
    if (!MoveNeeded(from, to, staging)) return Moving::Nothing;
    // No earlier game may save in the folder while its files leave it.
    Platform::DocumentsLock lock(earlier);
    if (lock.State() == Platform::DocumentsLock::Result::HeldElsewhere) {
        if (why) *why = "the saves of an earlier version in '" + earlier + "' are in use: " + lock.Why();
        return Moving::HeldElsewhere;
    }
    if (!MoveNeeded(from, to, staging)) return Moving::Nothing;
    std::string cause;
    if (PlaceOf(to, &cause) == Place::Blocked ||
        Platform::Folders::MakeFolders(staging.string(), &cause) != Platform::Folders::Making::Made) {
        if (why) *why = "the saves of an earlier version in '" + earlier + "' stay there, since " + cause + "; " + StayThere(earlier);
        return Moving::Failed;
    }

    const Staged staged = MoveIntoStaging(from, staging);
    if (staged.Stuck) {
        PutBack(staging, from);
        if (why)
            *why = "the saves of an earlier version in '" + earlier + "' cannot all be moved to '" + documents +
                   "' (said above), so they stay there; " + StayThere(earlier);
        return Moving::Failed;
    }
    RemoveEmptiedFolders(staged.Emptied, from);
    if (!PlaceStaging(staging, to, earlier, why)) return Moving::Failed;
    std::string names;
    for (const std::string& name : staged.Moved) names += (names.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "zell: moved the saves of an earlier version from '%s' to '%s' (%s); nothing else there is touched\n",
                 earlier.c_str(), documents.c_str(), names.empty() ? "none left" : names.c_str());
    return Moving::Moved;
}

}  // namespace ZellCore::DocumentsFiles

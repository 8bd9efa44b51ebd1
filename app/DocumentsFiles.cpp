#include "app/DocumentsFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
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
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/TerrainSystem/TerrainPalette.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/protocol/VLProtocolFormat.h"
#include "sdk/services/VLGameCenterPostManager.h"

namespace ZellCore::DocumentsFiles {
namespace {

namespace fs = std::filesystem;
using Store = Quenby::Storage::KeyValueStore;
namespace Format = Quenby::LayerSystem::LevelFormat;

constexpr char Separator = Platform::Folders::DirectorySeparator;

// The largest file moved across file systems: the store's own limit, the largest of the game's files.
constexpr std::uint64_t MaxMovedBytes = Store::MaxFileBytes;

// The files of the Documents folder itself and of its fixed folders (recorded runs, the editor's templates).
const std::set<std::string>& FixedFiles() {
    static const std::set<std::string> files = [] {
        std::set<std::string> names = {
            Store::KeyFileName,
            Store::ValueFileName,
            std::string(Store::KeyFileName) + Store::PendingSuffix,
            std::string(Store::ValueFileName) + Store::PendingSuffix,
            Platform::GameService::FileName,
            Platform::TransactionFile::FileName,
            Platform::StoreSignature::FileName,
            Platform::AnalyticsClient::FileName,
            Platform::Keychain::FileName,
            Platform::CookieStore::FileName,
            VLDataStore::FileName,
            VLGameCenterPostManager::FileName,
            VLProtocolFormat::FetchQueueFile,
            VLProtocolFormat::PostQueueFile,
            Quenby::TerrainSystem::TerrainPalette::TemplateFile,
        };
        namespace N = ZellCore::ContentNames;
        for (int world = 1; world <= N::WorldCount; ++world)
            for (int level = 1; level <= N::LevelsPerWorld; ++level)
                names.insert(std::string(Characters::RecordedRun::Folder) + Separator + N::LevelId(world, level) +
                             Characters::RunFile::Suffix);
        return names;
    }();
    return files;
}

// The layer files of an edited level, in Levels/<level>/.
const std::set<std::string>& LayerFiles() {
    static const std::set<std::string> files = {Format::AssetLayerFile, Format::ParticleLayerFile, Format::TerrainLayerFile,
                                                Format::ObjectLayerFile, Format::ZoomZoneLayerFile};
    return files;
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

bool HoldsStorePair(const fs::path& folder) {
    return IsRegularFile(folder / Store::KeyFileName) && IsRegularFile(folder / Store::ValueFileName);
}

bool SameBytes(const fs::path& a, const fs::path& b) {
    std::string why;
    const auto first = Platform::RegularFile::Read(a.string(), MaxMovedBytes, &why);
    const auto second = Platform::RegularFile::Read(b.string(), MaxMovedBytes, &why);
    return first && second && *first == *second;
}

void SyncFolder(const fs::path& folder) {
    if (const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool IsGameFile(const std::string& relative) {
    if (FixedFiles().count(relative)) return true;
    // Levels/<level>/<layer file>
    const size_t first = relative.find(Separator);
    if (first == std::string::npos || relative.compare(0, first, Format::LevelFolder) != 0) return false;
    const size_t second = relative.find(Separator, first + 1);
    if (second == std::string::npos || second == first + 1) return false;
    const std::string level = relative.substr(first + 1, second - first - 1);
    return level != "." && level != ".." && LayerFiles().count(relative.substr(second + 1)) > 0;
}

std::vector<std::string> Present(const std::string& folder) {
    const fs::path root(folder);
    std::set<std::string> found;
    for (const std::string& name : FixedFiles())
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

namespace {

// Whether anything is at path (a path the system cannot look at counts as there).
bool There(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Whether the earlier folder's files are still to come across: documents is not there, and earlier holds the store
// pair or a move of them was cut short.
bool MoveNeeded(const fs::path& from, const fs::path& to, const fs::path& staging) {
    return !There(to) && (HoldsStorePair(from) || IsFolder(staging));
}

// What a move into the staging folder did.
struct Staged {
    std::vector<std::string> Moved;  // relative paths, in name order
    std::set<fs::path> Emptied;      // the earlier folders they left
    bool Stuck = false;              // one could not be moved (said)
};

// The first phase: each of the game's files in from into staging, said on standard error where one cannot be.
Staged MoveIntoStaging(const fs::path& from, const fs::path& staging) {
    Staged staged;
    std::error_code ec;
    fs::create_directories(staging, ec);
    for (const std::string& name : Present(from.string())) {
        const fs::path source = from / name, target = staging / name;
        std::string failure;
        if (There(target)) {
            // Moved by a start that was cut short, and copied but not yet removed there.
            if (SameBytes(source, target) && ::unlink(source.c_str()) == 0) {
                staged.Moved.push_back(name);
                staged.Emptied.insert(source.parent_path());
                continue;
            }
            failure = "a different '" + target.string() + "' was moved before it";
        } else if (Platform::AtomicFile::Move(source.string(), target.string(), MaxMovedBytes, &failure)) {
            staged.Moved.push_back(name);
            staged.Emptied.insert(source.parent_path());
            continue;
        }
        staged.Stuck = true;
        std::fprintf(stderr, "zell: '%s' cannot be moved (%s)\n", source.c_str(), failure.c_str());
    }
    return staged;
}

// After a file could not be moved: what came across (in this start or in one cut short) goes back, so that nothing
// is half done and the earlier folder stays the one that holds the saves.
void PutBack(const fs::path& staging, const fs::path& from) {
    for (const std::string& name : Present(staging.string())) {
        if (There(from / name)) continue;
        std::string failure;
        if (!Platform::AtomicFile::Move((staging / name).string(), (from / name).string(), MaxMovedBytes, &failure))
            std::fprintf(stderr, "zell: '%s' cannot be put back (%s); it is kept there\n", (staging / name).c_str(), failure.c_str());
    }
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

    const Staged staged = MoveIntoStaging(from, staging);
    if (staged.Stuck) {
        PutBack(staging, from);
        if (why)
            *why = "the saves of an earlier version in '" + earlier + "' cannot all be moved to '" + documents +
                   "' (said above), so they stay there; start again once that is mended, or play on them with --documents '" +
                   earlier + "'";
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

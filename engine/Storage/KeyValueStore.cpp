#include "engine/Storage/KeyValueStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/Storage/StoreFileFormat.h"
#include "platform/foundation/RegularFile.h"
#include "platform/host/Folders.h"

namespace Quenby::Storage {

std::string KeyValueStore::DocumentsPath;

namespace {

using Corbel::Framework::IOException;



std::string Join(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A path as the log names it.
std::string Q(const std::string& path) { return ::Platform::RegularFile::Quoted(path); }

[[noreturn]] void ThrowIo(const std::string& what, const std::string& path) {
    throw IOException(what + " " + Q(path) + ": " + std::strerror(errno));
}

void Log(const std::string& line) { std::fprintf(stderr, "KeyValueStore: %s\n", line.c_str()); }

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

struct FileBytes {
    bool Exists = false;
    std::optional<std::vector<uint8_t>> Bytes;  // empty when the file could not be read
    std::string Error;
    bool Unreadable = false;  // the system refused it for a reason that says nothing of what it holds
};

FileBytes ReadFile(const std::string& path) {
    FileBytes f;
    ::Platform::RegularFile::Result read = ::Platform::RegularFile::Read(path, KeyValueStore::MaxFileBytes);
    f.Exists = read.status != ::Platform::RegularFile::Status::Absent;
    f.Unreadable = read.Unreadable();
    if (read) f.Bytes = std::vector<uint8_t>(read.bytes.begin(), read.bytes.end());
    else f.Error = std::move(read.why);
    return f;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) ThrowIo("cannot open folder", folder);
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0 && errno != EINVAL) ThrowIo("cannot flush folder", folder);
}

// The folder and those above it that are missing, each the player's alone (mode 0700), as the game makes its folders.
void MakeFolders(const std::string& folder) {
    std::string why;
    if (!folder.empty() && ::Platform::Folders::MakeFolders(folder, &why) != ::Platform::Folders::Making::Made)
        throw IOException("cannot create folder: " + why);
}

// Writes bytes to path in two halves (so a test can stop between them), flushed to disk.
void WriteDurably(const std::string& path, const std::vector<uint8_t>& bytes, SaveStep opened,
                  const std::function<void(SaveStep)>& step) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) ThrowIo("cannot create", path);
    auto fail = [&](const char* what) {
        int saved = errno;
        ::close(fd);
        errno = saved;
        ThrowIo(what, path);
    };
    step(opened);
    size_t half = bytes.size() / 2;
    size_t done = 0;
    auto writeTo = [&](size_t end) {
        while (done < end) {
            ssize_t n = ::write(fd, bytes.data() + done, end - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail("cannot write");
            done += size_t(n);
        }
    };
    writeTo(half);
    step(SaveStep(int(opened) + 1));
    writeTo(bytes.size());
    step(SaveStep(int(opened) + 2));
    if (::fsync(fd) != 0) fail("cannot flush");
    if (::close(fd) != 0) ThrowIo("cannot close", path);
    step(SaveStep(int(opened) + 3));
}

void Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) ThrowIo("cannot replace", to);
}

// The n-th name aside for path: "keys.data.bad", then "keys.data.bad.2", ... without end.
std::string AsideName(const std::string& path, unsigned long n) {
    std::string name = path + KeyValueStore::DamagedSuffix;
    return n < 2 ? name : name + "." + std::to_string(n);
}

// Renames from to to unless to exists. False with errno EEXIST when it does.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link never replaces, a folder is checked first.
    struct stat st;
    if (::lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
        if (::link(from.c_str(), to.c_str()) != 0) return false;
        ::unlink(from.c_str());
        return true;
    }
    if (Exists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Moves path to a name of its own beside it, never over an earlier one. Returns the new name.
std::string MoveAside(const std::string& path) {
    for (unsigned long n = 1;; ++n) {
        std::string target = AsideName(path, n);
        if (RenameNoReplace(path, target)) return target;
        if (errno != EEXIST) ThrowIo("cannot move aside", path);
    }
}

// Writes a copy of bytes to a name of its own beside path, flushed to disk. Returns the new name.
std::string CopyAside(const std::string& path, const std::vector<uint8_t>& bytes) {
    for (unsigned long n = 1;; ++n) {
        std::string target = AsideName(path, n);
        int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            ThrowIo("cannot create", target);
        }
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                int saved = errno;
                ::close(fd);
                ::unlink(target.c_str());
                errno = saved;
                ThrowIo("cannot write", target);
            }
            done += size_t(w);
        }
        if (::fsync(fd) != 0 || ::close(fd) != 0) ThrowIo("cannot flush", target);
        return target;
    }
}

// Keeps what a store file holds before a repair replaces it: a readable file is copied aside and
// stays in place untouched; anything else there (a folder, an unreadable file) is moved aside.
void PreserveAside(const std::string& path, const FileBytes& read) {
    if (!read.Exists) return;
    std::string target = read.Bytes ? CopyAside(path, *read.Bytes) : MoveAside(path);
    Log(std::string(read.Bytes ? "copied" : "moved") + " " + Q(path) + " to " + Q(target));
}

// A pending file must be a file; anything else in its place would block every save.
void ClearPendingPlace(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return;
    std::string target = MoveAside(path);
    Log("moved " + Q(path) + ", which is not a file, to " + Q(target));
}

// Why the folder can be neither read nor written (too long a path, a part of it that is no folder, no right
// to read it); empty when it can, or when it is simply not there yet.
std::string Unreachable(const std::string& folder) {
    struct stat st;
    int error = 0;
    if (::stat(folder.c_str(), &st) != 0) error = errno;
    else if (S_ISDIR(st.st_mode) && ::access(folder.c_str(), R_OK | X_OK) != 0) error = errno;
    if (error == 0 || error == ENOENT) return {};
    return "the Documents folder " + Q(folder) + " cannot be read (" + std::strerror(error) + ")";
}

// Finishes a save that was interrupted after it committed, or discards one that had not.
// Throws IOException when it cannot.
void Recover(const std::string& folder, const std::string& keyPath, const std::string& valuePath) {
    std::string pendingKeys = keyPath + KeyValueStore::PendingSuffix;
    std::string pendingValues = valuePath + KeyValueStore::PendingSuffix;
    ClearPendingPlace(pendingKeys);
    ClearPendingPlace(pendingValues);
    bool committed = false;
    FileBytes keys = ReadFile(pendingKeys);
    // Whether it commits a save is not known: nothing is finished or discarded.
    if (keys.Unreadable) throw IOException(keys.Error);
    if (keys.Exists) committed = keys.Bytes && StoreFileFormat::ReadStringList(*keys.Bytes).Ok();
    bool changed = false;
    if (committed) {
        if (Exists(pendingValues)) Rename(pendingValues, valuePath);
        Rename(pendingKeys, keyPath);
        changed = true;
        Log("finished an interrupted save");
    } else {
        // Values first: a key list left alone would still mark values as committed.
        if (Exists(pendingValues) && ::unlink(pendingValues.c_str()) != 0) ThrowIo("cannot remove", pendingValues);
        if (keys.Exists && ::unlink(pendingKeys.c_str()) != 0) ThrowIo("cannot remove", pendingKeys);
        changed = keys.Exists;
    }
    if (changed) SyncFolder(folder);
}

}  // namespace

std::string KeyValueStore::DefaultDocumentsPath() { return ::Platform::Folders::Documents(); }

void KeyValueStore::Initialize() {
    entries_.clear();
    index_.clear();
    dirty_ = false;
    if (DocumentsPath.empty()) DocumentsPath = DefaultDocumentsPath();
    Load();
}

void KeyValueStore::Add(std::string key, StoreValue value) {
    index_.emplace(key, entries_.size());
    entries_.emplace_back(std::move(key), std::move(value));
}

void KeyValueStore::Load() {
    reportedWrongKinds_.clear();
    heldBack_.clear();
    struct stat folder;
    if (::stat(DocumentsPath.c_str(), &folder) == 0 && !S_ISDIR(folder.st_mode)) {
        Log("the Documents folder " + Q(DocumentsPath) + " is not a folder: nothing is read from it or saved in it");
        return;
    }
    // A folder that cannot be reached or read is not a damaged store: nothing in it is touched.
    if (const std::string why = Unreachable(DocumentsPath); !why.empty()) {
        Log(why + ": nothing is read from it or saved in it");
        return;
    }
    // Only the folder's holder finishes, repairs or saves the pair; another process reads it as it stands.
    const ::Platform::DocumentsLock lock(DocumentsPath);
    const bool held = lock.State() != ::Platform::DocumentsLock::Result::HeldElsewhere;
    if (!held) Log("the Documents folder " + Q(DocumentsPath) + " is held by another running game: the store is only read");
    std::string keyPath = Join(DocumentsPath, KeyFileName);
    std::string valuePath = Join(DocumentsPath, ValueFileName);
    if (held) {
        try {
            Recover(DocumentsPath, keyPath, valuePath);
        } catch (const IOException& e) {
            Log(e.what());
        }
    }

    FileBytes keyFile = ReadFile(keyPath);
    FileBytes valueFile = ReadFile(valuePath);
    // A file the system will not let us read is not damaged: the pair stays as it is, unread, and is not saved over.
    for (const FileBytes* file : {&keyFile, &valueFile}) {
        if (!file->Unreadable) continue;
        Log(file->Error + "; the store is left as it is: nothing is read from it or saved in it");
        heldBack_ = file->Error + "; the store is not saved over it";
        return;
    }
    if (!keyFile.Exists) {
        // First run. Values without keys cannot be paired, but are not for the next save to overwrite.
        if (valueFile.Exists && held) {
            try {
                Log("value list without a key list moved to " + Q(MoveAside(valuePath)));
            } catch (const IOException& e) {
                Log(e.what());
            }
        }
        return;
    }

    std::string damage;  // why the pair needs a repair; empty when it is sound
    auto note = [&](const std::string& why) {
        Log(why);
        if (damage.empty()) damage = why;
    };
    StoreFileFormat::ReadResult<std::string> keys;
    if (keyFile.Bytes) keys = StoreFileFormat::ReadStringList(*keyFile.Bytes);
    else keys.Error = keyFile.Error;
    if (!keys.Ok()) note("key list " + Q(keyPath) + " is damaged: " + keys.Error);

    StoreFileFormat::ReadResult<StoreValue> values;
    if (valueFile.Bytes) values = StoreFileFormat::ReadObjectList(*valueFile.Bytes);
    else values.Error = valueFile.Exists ? valueFile.Error : "missing";
    if (!values.Ok()) note("value list " + Q(valuePath) + " is damaged: " + values.Error);

    if (keys.Ok() && values.Ok() && keys.Items.size() != values.Items.size())
        note(std::to_string(keys.Items.size()) + " keys but " + std::to_string(values.Items.size()) + " values");

    size_t pairs = std::min(keys.Items.size(), values.Items.size());
    for (size_t i = 0; i < pairs; ++i) {
        if (index_.count(keys.Items[i])) {
            note("dropped a repeated key '" + keys.Items[i] + "'");
            continue;
        }
        Add(std::move(keys.Items[i]), std::move(values.Items[i]));
    }

    if (damage.empty() || !held) return;
    // The repair replaces both files: first keep what each held, beside it.
    Log("kept " + std::to_string(entries_.size()) + " entries");
    dirty_ = true;
    try {
        PreserveAside(keyPath, keyFile);
        Step(SaveStep::DamagedKeysCopied);
        PreserveAside(valuePath, valueFile);
        SyncFolder(DocumentsPath);
        Step(SaveStep::DamagedValuesCopied);
    } catch (const IOException& e) {
        // Without the copies a save would destroy what they were to keep: none now.
        Log(std::string(e.what()) + "; the damaged pair stays as it is until the next save");
        return;
    }
    // Put a sound pair back at once so the next start finds what was recovered here.
    try {
        Save();
    } catch (const IOException& e) {
        Log(e.what());
    }
}

bool KeyValueStore::ContainsKey(const std::string& key) { return index_.count(key) != 0; }

const StoreValue& KeyValueStore::Get(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) throw Corbel::Framework::KeyNotFoundException("The given key '" + key + "' was not present in the store.");
    return entries_[it->second].second;
}

void KeyValueStore::ReportWrongKind(const std::string& key) {
    if (reportedWrongKinds_.insert(key).second)
        std::fprintf(stderr, "KeyValueStore: the value of '%s' is not of the kind expected; it is read as missing\n", key.c_str());
}

void KeyValueStore::Set(const std::string& key, StoreValue value) {
    auto it = index_.find(key);
    if (it == index_.end()) {
        Add(key, std::move(value));
        dirty_ = true;
        return;
    }
    StoreValue& stored = entries_[it->second].second;
    if (stored == value) return;
    stored = std::move(value);
    dirty_ = true;
}

void KeyValueStore::Remove(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return;
    entries_.erase(entries_.begin() + std::ptrdiff_t(it->second));
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    dirty_ = true;
}

std::vector<std::string> KeyValueStore::Keys() {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& e : entries_) keys.push_back(e.first);
    return keys;
}

void KeyValueStore::Save() {
    if (!dirty_) return;
    std::vector<std::string> keys;
    std::vector<const StoreValue*> values;
    keys.reserve(entries_.size());
    values.reserve(entries_.size());
    for (const auto& e : entries_) {
        keys.push_back(e.first);
        values.push_back(&e.second);
    }
    std::vector<uint8_t> keyBytes = StoreFileFormat::WriteStringList(keys);
    std::vector<uint8_t> valueBytes = StoreFileFormat::WriteObjectList(values);

    std::string keyPath = Join(DocumentsPath, KeyFileName);
    std::string valuePath = Join(DocumentsPath, ValueFileName);
    std::string pendingKeys = keyPath + PendingSuffix;
    std::string pendingValues = valuePath + PendingSuffix;
    auto step = [](SaveStep s) { Step(s); };

    if (const std::string why = Unreachable(DocumentsPath); !why.empty()) throw IOException(why);
    if (!heldBack_.empty()) throw IOException(heldBack_);
    MakeFolders(DocumentsPath);
    const ::Platform::DocumentsLock lock(DocumentsPath);
    if (lock.State() == ::Platform::DocumentsLock::Result::HeldElsewhere)
        throw IOException("cannot save in " + Q(DocumentsPath) + ": " + lock.Why());
    // A save that failed part way left its pending files: one whose key list is complete is
    // committed (its values may already be in place) and is finished first; the rest are removed,
    // so no earlier key list can mark the pair written here as committed before its own is.
    Recover(DocumentsPath, keyPath, valuePath);
    try {
        WriteDurably(pendingValues, valueBytes, SaveStep::ValuesOpened, step);
        WriteDurably(pendingKeys, keyBytes, SaveStep::KeysOpened, step);
    } catch (const IOException&) {
        // Nothing is committed yet (the key list was not whole): the old pair stays, with no pending file beside it.
        ::unlink(pendingKeys.c_str());
        ::unlink(pendingValues.c_str());
        throw;
    }
    SyncFolder(DocumentsPath);  // the complete pending key list commits the pair
    Rename(pendingValues, valuePath);
    Step(SaveStep::ValuesRenamed);
    Rename(pendingKeys, keyPath);
    Step(SaveStep::KeysRenamed);
    SyncFolder(DocumentsPath);
    dirty_ = false;
}

bool KeyValueStore::SaveOrLog(const std::string& moment) {
    try {
        Save();
        return true;
    } catch (const Corbel::Framework::Exception& e) {
        std::fprintf(stderr, "KeyValueStore: saving %s failed (%s); it is saved again at the next save\n", moment.c_str(), e.what());
        return false;
    }
}

}  // namespace Quenby::Storage

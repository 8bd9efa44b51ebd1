#include "engine/Storage/KeyValueStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/Storage/StoreFileFormat.h"
#include "platform/host/Folders.h"

namespace Quenby::Storage {

std::string KeyValueStore::DocumentsPath;

namespace {

using Corbel::Framework::IOException;

constexpr off_t MaxFileBytes = 64 << 20;

std::string Join(const std::string& folder, const char* name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

[[noreturn]] void ThrowIo(const std::string& what, const std::string& path) {
    throw IOException(what + " '" + path + "': " + std::strerror(errno));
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
};

FileBytes ReadFile(const std::string& path) {
    FileBytes f;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        f.Exists = errno != ENOENT;
        f.Error = std::strerror(errno);
        return f;
    }
    f.Exists = true;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxFileBytes) {
        f.Error = "not a readable file of a sensible size";
        ::close(fd);
        return f;
    }
    std::vector<uint8_t> bytes(size_t(st.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got != bytes.size()) {
        f.Error = "short read";
        return f;
    }
    f.Bytes = std::move(bytes);
    return f;
}

void SyncFolder(const std::string& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) ThrowIo("cannot open folder", folder);
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0 && errno != EINVAL) ThrowIo("cannot flush folder", folder);
}

void MakeFolders(const std::string& folder) {
    if (folder.empty()) return;
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) ThrowIo("cannot create folder", part);
    }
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

// Moves a damaged file to a name of its own beside it, never over an earlier one.
void MoveAside(const std::string& path, const std::string& reason) {
    std::string target = path + KeyValueStore::DamagedSuffix;
    for (int n = 2; Exists(target) && n < 1000; ++n) target = path + KeyValueStore::DamagedSuffix + "." + std::to_string(n);
    if (::rename(path.c_str(), target.c_str()) == 0)
        Log("moved damaged '" + path + "' to '" + target + "' (" + reason + ")");
    else
        Log("damaged '" + path + "' (" + reason + ") could not be moved aside: " + std::strerror(errno));
}

// Finishes a save that was interrupted after it committed, or discards one that had not.
void Recover(const std::string& folder, const std::string& keyPath, const std::string& valuePath) {
    std::string pendingKeys = keyPath + KeyValueStore::PendingSuffix;
    std::string pendingValues = valuePath + KeyValueStore::PendingSuffix;
    bool committed = false;
    FileBytes keys = ReadFile(pendingKeys);
    if (keys.Exists) committed = keys.Bytes && StoreFileFormat::ReadStringList(*keys.Bytes).Ok();
    try {
        if (committed) {
            if (Exists(pendingValues)) Rename(pendingValues, valuePath);
            Rename(pendingKeys, keyPath);
            SyncFolder(folder);
            Log("finished an interrupted save");
        } else {
            if (keys.Exists) ::unlink(pendingKeys.c_str());
            if (Exists(pendingValues)) ::unlink(pendingValues.c_str());
        }
    } catch (const IOException& e) {
        Log(e.what());
    }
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
    std::string keyPath = Join(DocumentsPath, KeyFileName);
    std::string valuePath = Join(DocumentsPath, ValueFileName);
    Recover(DocumentsPath, keyPath, valuePath);

    FileBytes keyFile = ReadFile(keyPath);
    if (!keyFile.Exists) return;  // first run

    bool damaged = false;
    StoreFileFormat::ReadResult<std::string> keys;
    if (keyFile.Bytes) keys = StoreFileFormat::ReadStringList(*keyFile.Bytes);
    else keys.Error = keyFile.Error;
    if (!keys.Ok()) {
        damaged = true;
        MoveAside(keyPath, keys.Error);
    }

    FileBytes valueFile = ReadFile(valuePath);
    StoreFileFormat::ReadResult<StoreValue> values;
    if (valueFile.Bytes) values = StoreFileFormat::ReadObjectList(*valueFile.Bytes);
    else values.Error = valueFile.Exists ? valueFile.Error : "missing";
    if (!values.Ok()) {
        damaged = true;
        if (valueFile.Exists) MoveAside(valuePath, values.Error);
        else Log("value list '" + valuePath + "' is missing");
    }

    if (keys.Ok() && values.Ok() && keys.Items.size() != values.Items.size()) {
        damaged = true;
        std::string reason = std::to_string(keys.Items.size()) + " keys but " + std::to_string(values.Items.size()) + " values";
        MoveAside(keyPath, reason);
        MoveAside(valuePath, reason);
    }

    size_t pairs = std::min(keys.Items.size(), values.Items.size());
    for (size_t i = 0; i < pairs; ++i) {
        if (index_.count(keys.Items[i])) {
            damaged = true;
            Log("dropped a repeated key '" + keys.Items[i] + "'");
            continue;
        }
        Add(std::move(keys.Items[i]), std::move(values.Items[i]));
    }

    if (damaged) {
        // Put a sound pair back at once so the next start finds what was recovered here.
        Log("kept " + std::to_string(entries_.size()) + " entries");
        dirty_ = true;
        try {
            Save();
        } catch (const IOException& e) {
            Log(e.what());
        }
    }
}

bool KeyValueStore::ContainsKey(const std::string& key) { return index_.count(key) != 0; }

const StoreValue& KeyValueStore::Get(const std::string& key) {
    auto it = index_.find(key);
    if (it == index_.end()) throw Corbel::Framework::KeyNotFoundException("The given key '" + key + "' was not present in the store.");
    return entries_[it->second].second;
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

    MakeFolders(DocumentsPath);
    // A pending key list left by an earlier failed save would mark a half-written pair as committed.
    if (::unlink(pendingKeys.c_str()) == 0) SyncFolder(DocumentsPath);
    WriteDurably(pendingValues, valueBytes, SaveStep::ValuesOpened, step);
    WriteDurably(pendingKeys, keyBytes, SaveStep::KeysOpened, step);
    SyncFolder(DocumentsPath);  // the complete pending key list commits the pair
    Rename(pendingValues, valuePath);
    Step(SaveStep::ValuesRenamed);
    Rename(pendingKeys, keyPath);
    Step(SaveStep::KeysRenamed);
    SyncFolder(DocumentsPath);
    dirty_ = false;
}

}  // namespace Quenby::Storage

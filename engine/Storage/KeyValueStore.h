#pragma once
// The save store: string keys to values, kept in two files in the Documents folder (the list of
// keys and the list of values, paired by position) and written only when something changed.
//
// Saving is crash-safe: each file is written beside its target, flushed and renamed over it,
// values first; a complete key list beside its target marks the new pair as committed, and the
// next load (or the next save, after one that failed part way) finishes or discards an
// interrupted save. Anything but a file where a pending file belongs is moved aside first.
//
// Loading never fails and never destroys data: when a file of the pair cannot be read in full
// (or the two do not pair up), both files are first copied aside to names of their own
// (".bad", ".bad.2", ...; never over an earlier copy), then the entries that still pair up are
// kept and saved back through the same crash-safe steps. A process killed at any point of such a
// load finds the same damaged pair, or the repaired one, on the next start.
//
// One process at a time writes the pair: the holder of the folder's DocumentsLock (the game holds it while it
// runs; anyone else takes it for the moment of a save). A process that finds it held elsewhere reads the pair as
// it stands and neither repairs nor saves it. A folder that cannot be reached or read is left as it is, and so is
// a pair one of whose files the system will not let the store read (no permission, an I/O error): that is not
// damage. The store then starts empty and no save of this load writes over the pair.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Storage/StoreValue.h"

namespace Quenby::Storage {

// The points of a save at which a test can stop the process.
enum class SaveStep {
    ValuesOpened,
    ValuesHalfWritten,
    ValuesWritten,
    ValuesSynced,
    KeysOpened,
    KeysHalfWritten,
    KeysWritten,
    KeysSynced,
    ValuesRenamed,
    KeysRenamed,
    // A load that repairs: the copies of the damaged pair are on disk, before its repair save.
    DamagedKeysCopied,
    DamagedValuesCopied,
};

class KeyValueStore {
public:
    static constexpr const char* KeyFileName = "keys.data";
    static constexpr const char* ValueFileName = "values.data";
    static constexpr const char* PendingSuffix = ".new";
    static constexpr const char* DamagedSuffix = ".bad";
    // A thousand keys of the game's progress are some tens of kilobytes: past this either file is no store of the
    // game's, and is damaged.
    static constexpr std::uint64_t MaxFileBytes = 64 << 20;

    // The folder of the two files. Initialize fills it with the host's Documents folder when empty.
    static std::string DocumentsPath;

    static void Initialize();
    static void Load();
    static bool ContainsKey(const std::string& key);
    // Throws KeyNotFoundException for a missing key.
    static const StoreValue& Get(const std::string& key);
    // The value as T; a missing key throws KeyNotFoundException, another kind InvalidCastException.
    template <typename T>
    static const T& GetAs(const std::string& key) { return Get(key).As<T>(); }
    // The value as T, or null when the key is missing or holds another kind. A value of another kind
    // (one an older build saved differently) is read as missing, with one line logged for the key
    // in each load of the store.
    template <typename T>
    static const T* Find(const std::string& key) {
        if (!ContainsKey(key)) return nullptr;
        if (const T* value = std::get_if<T>(&Get(key).Raw())) return value;
        ReportWrongKind(key);
        return nullptr;
    }
    // The value as T, or fallback when it is missing or of another kind (see Find).
    template <typename T>
    static T GetOr(const std::string& key, T fallback) {
        const T* value = Find<T>(key);
        return value ? *value : fallback;
    }
    // An equal value changes nothing; anything else replaces or adds and marks the store dirty.
    static void Set(const std::string& key, StoreValue value);
    static void Remove(const std::string& key);
    // Writes both files when dirty. I/O errors throw IOException and leave the store dirty.
    static void Save();
    // Save for the game's own moments (a purchase, a screen change): a failure is logged with the moment
    // and goes no further; the store stays dirty, so the next save writes it. False when it failed.
    static bool SaveOrLog(const std::string& moment);

    static bool IsDirty() { return dirty_; }
    static size_t Count() { return entries_.size(); }
    static std::vector<std::string> Keys();

    // Called at each step of a save; for tests that interrupt a save.
    static void SetSaveStepHook(std::function<void(SaveStep)> hook) { saveStepHook_ = std::move(hook); }

    static std::string DefaultDocumentsPath();

private:
    static void Add(std::string key, StoreValue value);
    static void ReportWrongKind(const std::string& key);
    static void Step(SaveStep step) {
        if (saveStepHook_) saveStepHook_(step);
    }

    static inline std::vector<std::pair<std::string, StoreValue>> entries_;
    static inline std::unordered_map<std::string, size_t> index_;
    static inline bool dirty_ = false;
    // Why the pair on disk was not read and is not to be saved over; empty when it was read.
    static inline std::string heldBack_;
    static inline std::function<void(SaveStep)> saveStepHook_;
    static inline std::set<std::string> reportedWrongKinds_;
};

}  // namespace Quenby::Storage

/*
 * Keeps account, service and group items with their data in one JSON file. Nothing is cached: each
 * query operation takes the mutex, checks for a refused group, loads the whole file and, if it
 * changed something, writes the whole file back. The path and the refused groups are shared state
 * under the same mutex. Results are status codes, and a failed write is reported as NotAvailable.
 */
#include "platform/keychain/Keychain.h"

#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/host/Folders.h"

namespace Platform {
namespace {

struct Item {
    std::string account, service, group, data;
};

// Held through a whole load, change and save, so two threads cannot lose each other's items. It is
// not recursive: code that holds it must use CurrentPath, since Path would lock again.
std::mutex g_mutex;
std::string g_path;
std::set<std::string> g_refused;

// Worked out on each use, so a new path takes effect with the next operation. The caller holds the
// mutex.
std::string CurrentPath() { return g_path.empty() ? Folders::Documents() + Folders::DirectorySeparator + Keychain::FileName : g_path; }

// The items of a keychain file's text; nothing (with why) for text that is not one.
std::optional<std::vector<Item>> ParseItems(const std::string& text, std::string* why) {
    try {
        std::vector<Item> items;
        auto root = nlohmann::json::parse(text);
        // Indexing a missing "items" key adds a null, which is not an array, so such a file is
        // rejected here.
        if (!root.is_object() || root.value("format", "") != "keychain" || !root["items"].is_array())
            throw std::runtime_error("not a keychain file");
        for (const auto& j : root["items"]) {
            auto data = Base64::Decode(j.at("data").get<std::string>());
            // One bad item rejects the whole list, so a caller never gets part of a file.
            if (!data) throw std::runtime_error("bad item data");
            items.push_back({j.at("account").get<std::string>(), j.at("service").get<std::string>(),
                             j.at("group").get<std::string>(), *data});
        }
        return items;
    } catch (const std::exception& e) {
        if (why) *why = e.what();
        return std::nullopt;
    }
}

// A file that is not a list of well-formed items counts as empty and is kept aside.
std::vector<Item> Load() {
    auto text = AtomicFile::ReadKeptOrLog("Keychain", CurrentPath(), Keychain::MaxFileBytes);
    if (!text) return {};
    std::string why;
    if (auto items = ParseItems(*text, &why)) return std::move(*items);
    // Done before the empty list is returned, because an Add that follows would save over this
    // path.
    AtomicFile::SetAsideOrLog("Keychain", CurrentPath(), why);
    return {};
}

bool Save(const std::vector<Item>& items) {
    nlohmann::json list = nlohmann::json::array();
    for (const Item& i : items)
        list.push_back({{"account", i.account}, {"service", i.service}, {"group", i.group},
                        {"accessible", "this-device-only"}, {"data", Base64::Encode(i.data)}});
    nlohmann::json root = {{"format", "keychain"}, {"version", 1}, {"items", list}};
    // Mode 0600 lets only the file's owner read and write it.
    return AtomicFile::Write(CurrentPath(), root.dump(), 0600);
}

// Without a group the query matches items of every group; with one, the group must be equal.
bool Matches(const Item& i, const KeychainQuery& q) {
    return i.account == q.Account && i.service == q.Service && (!q.AccessGroup || i.group == *q.AccessGroup);
}

bool Refused(const KeychainQuery& q) { return q.AccessGroup && g_refused.count(*q.AccessGroup); }

}  // namespace

// Needs no lock, since parsing touches no shared state.
bool Keychain::Takes(const std::string& text) { return ParseItems(text, nullptr).has_value(); }

int32_t Keychain::CopyMatching(const KeychainQuery& query, std::string& data) {
    std::lock_guard lock(g_mutex);
    if (Refused(query)) return NoAccessForItem;
    // The first match in file order wins; data is left untouched unless the result is Success.
    for (const Item& i : Load())
        if (Matches(i, query)) {
            data = i.data;
            return Success;
        }
    return ItemNotFound;
}

int32_t Keychain::Add(const KeychainQuery& query, const std::string& data) {
    std::lock_guard lock(g_mutex);
    if (Refused(query)) return NoAccessForItem;
    if (query.Account.empty() && query.Service.empty()) return Param;
    auto items = Load();
    // Uses the same matching as a lookup: with an item in group A, adding the same account and
    // service under group B succeeds, but adding them without a group is a duplicate.
    for (const Item& i : items)
        if (Matches(i, query)) return DuplicateItem;
    items.push_back({query.Account, query.Service, query.AccessGroup.value_or(""), data});
    return Save(items) ? Success : NotAvailable;
}

int32_t Keychain::Update(const KeychainQuery& query, const std::string& data) {
    std::lock_guard lock(g_mutex);
    if (Refused(query)) return NoAccessForItem;
    auto items = Load();
    // Replaces the data of the first match only and keeps its group.
    for (Item& i : items)
        if (Matches(i, query)) {
            i.data = data;
            return Save(items) ? Success : NotAvailable;
        }
    return ItemNotFound;
}

int32_t Keychain::Delete(const KeychainQuery& query) {
    std::lock_guard lock(g_mutex);
    if (Refused(query)) return NoAccessForItem;
    auto items = Load();
    size_t before = items.size();
    // Removes every match, so a query without a group clears that account and service from all
    // groups. The size comparison below avoids rewriting the file when nothing matched.
    std::erase_if(items, [&](const Item& i) { return Matches(i, query); });
    if (items.size() == before) return ItemNotFound;
    return Save(items) ? Success : NotAvailable;
}

std::string Keychain::Path() {
    std::lock_guard lock(g_mutex);
    return CurrentPath();
}

// Moves no items; later operations simply use the file at the new path.
void Keychain::SetPath(const std::string& path) {
    std::lock_guard lock(g_mutex);
    g_path = path;
}

// Refusals live in memory only and do not alter stored items.
void Keychain::SetGroupRefused(const std::string& group, bool refused) {
    std::lock_guard lock(g_mutex);
    if (refused)
        g_refused.insert(group);
    else
        g_refused.erase(group);
}

void Keychain::ClearRefusals() {
    std::lock_guard lock(g_mutex);
    g_refused.clear();
}

}  // namespace Platform

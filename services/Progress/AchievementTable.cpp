/*
 * Keeps the achievements in a list in file order and finds them by a linear search on the key.
 * Load fills the list from XML and then lays the stored progress over it, so it has to run before
 * anything is counted. AddProgress and SetAtLeast change memory and mark the record dirty; Submit
 * reports the dirty records, copies their progress to the store and clears the mark. Saving the
 * store to disk is left to the caller.
 */
#include "services/Progress/AchievementTable.h"

#include <algorithm>
#include <cstdio>
#include <pugixml.hpp>

#include "engine/Storage/KeyValueStore.h"
#include "engine/Utilities/Parser.h"
#include "engine/Utilities/Saturating.h"
#include "framework/core/Exceptions.h"
#include "platform/foundation/RegularFile.h"

namespace ZellCore::Progress {

using Quenby::Storage::KeyValueStore;

AchievementTable::Reporter AchievementTable::Report = [](const std::string& id, const std::string&, float percent) {
    std::fprintf(stderr, "achievement %s: %g%%\n", id.c_str(), double(percent));
};

namespace {
// Walks the whole tree depth first, so achievement elements are found at any nesting, a parent
// before its children.
void Collect(const pugi::xml_node& node, std::vector<std::pair<std::string, AchievementInfo>>& into) {
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        if (std::string(child.name()) == AchievementTable::Element) {
            std::string key = child.attribute(AchievementTable::KeyAttribute).as_string();
            const int32_t target = Quenby::Utilities::Parser::ParseInt(child.attribute(AchievementTable::TargetAttribute).as_string());
            into.emplace_back(key, AchievementInfo(child.attribute(AchievementTable::NameAttribute).as_string(),
                                                   child.attribute(AchievementTable::DescriptionAttribute).as_string(),
                                                   target));
        }
        Collect(child, into);
    }
}
}  // namespace

void AchievementTable::Load(const std::string& fileName, const std::string& prefix) {
    // Cleared before the file is read, so a failed load leaves an empty table, not the previous
    // one.
    records.clear();
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(fileName.c_str());
    if (!parsed)
        throw Corbel::Framework::Content::ContentLoadException("Achievement table " + ::Platform::RegularFile::Quoted(fileName) + ": " + parsed.description());
    try {
        Collect(document, records);
    } catch (const Corbel::Framework::Exception& e) {
        // Drops the records collected before the bad element, so a table is never half loaded.
        records.clear();
        throw Corbel::Framework::Content::ContentLoadException("Achievement table " + ::Platform::RegularFile::Quoted(fileName) + ": " + e.what());
    }
    for (auto& [key, info] : records) {
        const std::string stored = key + StoreSuffix;
        info.Progress = KeyValueStore::GetOr(stored, info.Progress);
    }
    idPrefix = prefix;
}

AchievementInfo& AchievementTable::Find(const std::string& key) {
    // With duplicate keys the first record in file order is the one found.
    for (auto& [k, info] : records)
        if (k == key) return info;
    throw Corbel::Framework::KeyNotFoundException(UnknownKeyStart + key + UnknownKeyEnd);
}

const AchievementInfo& AchievementTable::Get(const std::string& key) { return Find(key); }

void AchievementTable::AddProgress(const std::string& key, int32_t amount) {
    AchievementInfo& info = Find(key);
    // Progress may run past the target; only Percent caps it.
    info.Progress = Quenby::Utilities::SaturatingAdd(info.Progress, amount);
    info.Dirty = true;
}

void AchievementTable::SetAtLeast(const std::string& key, int32_t value) {
    AchievementInfo& info = Find(key);
    // Progress is only ever raised here, and an equal value does not mark the record for another
    // report.
    if (info.Progress >= value) return;
    info.Progress = value;
    info.Dirty = true;
}

float AchievementTable::Percent(int32_t progress, int32_t target) {
    // For example, 3 of 4 gives 75, and 5 of 4 gives 125, which is cut to 100.
    const float percent = float(double(float(progress)) * 100.0 / double(float(target)));
    return std::min(percent, 100.0f);
}

void AchievementTable::Submit() {
    for (auto& [key, info] : records) {
        if (!info.Dirty) continue;
        if (Report) Report(GameCenterId(key), info.Name, Percent(info.Progress, info.Target));
        // Until this line new progress exists only in memory, and loading the table again would
        // lose it.
        KeyValueStore::Set(key + StoreSuffix, info.Progress);
        info.Dirty = false;
    }
}

}  // namespace ZellCore::Progress

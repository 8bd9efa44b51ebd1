#pragma once
// The achievements: their list from an XML table, their progress counted by key in memory and kept in the
// save store, and the changed ones reported as completion percentages (never above 100) when submitted.
// Counting an unknown key is a key-not-found error and changes nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZellCore::Progress {

class AchievementInfo {
public:
    AchievementInfo(std::string name, std::string description, int32_t target)
        : Name(std::move(name)), Description(std::move(description)), Target(target) {}
    std::string Name;
    std::string Description;
    int32_t Progress = 0;
    int32_t Target = 0;
    bool Dirty = false;
};

class AchievementTable {
public:
    // The table's words.
    static constexpr const char* FileName = "Content/Data/achievements.xml";
    static constexpr const char* IdPrefix = "com.zellgames.zell.medal";
    static constexpr const char* Element = "achievement";
    static constexpr const char* KeyAttribute = "id";
    static constexpr const char* NameAttribute = "name";
    static constexpr const char* DescriptionAttribute = "description";
    static constexpr const char* TargetAttribute = "progress";
    static constexpr char IdSeparator = '.';
    // Store key of an achievement's progress: its key followed by this.
    static constexpr const char* StoreSuffix = "_achievement";
    static constexpr const char* UnknownKeyStart = "There's no achievement ";
    static constexpr const char* UnknownKeyEnd = " in the achievement table.";

    // Where a report goes: the identifier, the name and the percent. Reports are logged until the game
    // services report them.
    using Reporter = std::function<void(const std::string& id, const std::string& name, float percent)>;
    static Reporter Report;

    // Reads the table (a file that cannot be read or parsed throws ContentLoadException naming it), then the
    // stored progress of each achievement (a stored value that is not a 32-bit integer reads as none).
    static void Load(const std::string& fileName, const std::string& idPrefix);
    static void AddProgress(const std::string& key, int32_t amount);
    static void Add(const std::string& key) { AddProgress(key, 1); }
    static void SetAtLeast(const std::string& key, int32_t value);
    static void Submit();

    static const AchievementInfo& Get(const std::string& key);
    static const std::vector<std::pair<std::string, AchievementInfo>>& Records() { return records; }
    static std::string GameCenterId(const std::string& key) { return idPrefix + IdSeparator + key; }
    // percent = progress x 100 / target, in the float steps the reports use, at most 100.
    static float Percent(int32_t progress, int32_t target);

private:
    static AchievementInfo& Find(const std::string& key);

    static inline std::vector<std::pair<std::string, AchievementInfo>> records;
    static inline std::string idPrefix;
};

}  // namespace ZellCore::Progress

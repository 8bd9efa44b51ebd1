#pragma once
// What the race needs of the services that run beside it: the chosen cheat, the two-player match, the
// local player's name, achievements and leaderboards. The race reads and reports through the installed
// services; until the game installs its own, a quiet stand-in answers (no cheat, no match, nothing kept).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZellCore::Gameplay {

class RaceServices {
public:
    // The scores of a leaderboard load; none when the load failed.
    using ScoresCallback = std::function<void(std::optional<std::vector<int64_t>> scores)>;

    virtual ~RaceServices() = default;

    // 0 none, 1 to 4 the cheat chosen for the race.
    virtual int32_t ActiveCheat() const { return 0; }
    // True while a two-player match with both players exists.
    virtual bool InMatch() const { return false; }
    virtual std::string LocalPlayerName() const { return {}; }

    // One step of an achievement's progress, marked for the next submit.
    virtual void AddAchievement(const std::string& key) { AddAchievementProgress(key, 1); }
    virtual void AddAchievementProgress(const std::string&, int32_t) {}
    virtual void SubmitAchievements() {}
    virtual void ReportScore(int64_t, const std::string&) {}
    // The local player's score on the category; the callback may run later.
    virtual void LoadScore(const std::string&, ScoresCallback callback) {
        if (callback) callback(std::nullopt);
    }

    // The installed services; never null.
    static RaceServices& Current();
    // Installs the game's services (null puts the stand-in back); the caller keeps them alive.
    static void Install(RaceServices* services);
};

}  // namespace ZellCore::Gameplay

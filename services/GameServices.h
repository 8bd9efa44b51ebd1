#pragma once
// The services the race reads and reports through, as this game has them: the cheat state, the
// achievement table, and no two-player match. Scores go to the log until the game services report them.
#include "game/Gameplay/RaceServices.h"

namespace ZellCore {

class GameServices : public Gameplay::RaceServices {
public:
    int32_t ActiveCheat() const override;
    bool InMatch() const override { return false; }
    // An achievement key the table does not hold is logged and counts nothing.
    void AddAchievementProgress(const std::string& key, int32_t amount) override;
    void SubmitAchievements() override;
    void ReportScore(int64_t value, const std::string& category) override;
};

}  // namespace ZellCore

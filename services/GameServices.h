#pragma once
// The services the race reads and reports through, as this game has them: the cheat state, the
// achievement table, the two-player match, the local player's name, and leaderboards and achievements on
// the game service (reports wait in queues that survive failures and restarts until they are confirmed).
#include "services/Race/RaceServices.h"
#include "services/ServiceCallback.h"

namespace ZellCore {

class GameServices : public Gameplay::RaceServices {
public:
    // Sends achievement reports to the game service from now on.
    GameServices();
    ~GameServices() override;

    int32_t ActiveCheat() const override;
    bool InMatch() const override;
    std::string LocalPlayerName() const override;
    // An achievement key the table does not hold is logged and counts nothing.
    void AddAchievementProgress(const std::string& key, int32_t amount) override;
    void SubmitAchievements() override;
    void ReportScore(int64_t value, const std::string& category) override;
    void LoadScore(const std::string& category, ScoresCallback callback) override;

    // Signs the local player in to the game service; the pending reports are sent again after a sign-in.
    void SignIn(ServiceCallback callback);
    bool SignedIn() const;
};

}  // namespace ZellCore

#pragma once
// The SDK's game-service calls over the platform's game service stand-in: the same shared service, and so the
// same local player, that the game signs in. The stand-in has no friends list and no screens of its own.
#include "sdk/services/VLServiceNetwork.h"

class VLPlatformGameKit : public VLGameKit {
public:
    bool hasLocalPlayer() override { return true; }
    bool isAuthenticated() override;
    std::optional<std::string> playerID() override;
    std::optional<std::string> alias() override;
    void authenticate(Done done) override;
    void loadFriendIDs(std::function<void(std::optional<std::vector<std::string>>, const std::optional<std::string>&)> done) override;
    void reportScore(const std::string& category, int64_t value, Done done) override;
    void reportAchievement(const std::string& identifier, double percent, Done done) override;
    bool presentLeaderboard(const std::optional<std::string>&) override { return false; }
    bool presentAchievements() override { return false; }
    void dismiss() override {}
};

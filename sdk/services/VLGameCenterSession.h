#pragma once
// The SDK's side of the game service: whether it may be used at all (available and private setting 5), the
// authentication of the local player (the same player the game signs in), the player's id, alias and per-player
// secret kept on the session for the request headers, the game service's own screens, the one game-service post
// queue, the results forwarded to the achievement buffer, and the historic sync: at most once an hour (by
// absolute elapsed time, so a clock set back never blocks it) the achievements and best leaderboard values the
// SDK server remembers are downloaded and reported to the game service once.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "sdk/services/VLGameCenterPostManager.h"
#include "sdk/session/VLServices.h"

class VLGameCenterSession : public VLGameCenterService {
public:
    using Handler = std::function<void(const std::optional<std::string>& error)>;
    static constexpr double SyncInterval = 3600;

    VLGameCenterSession();
    ~VLGameCenterSession() override;
    // The one registered in the session's services, or null.
    static VLGameCenterSession* shared();

    bool isGameCenterAvailable() override;
    bool isGameCenterSupportEnabled();
    void registerForGameCenterNotifications();
    void unregisterFromGameCenterNotifications();
    void authenticateLocalPlayerWithCompletionHandler(Handler handler);
    bool isLocalPlayerAuthenticated();
    bool isLocalPlayerAuthenticating() const { return authenticating_; }
    std::optional<std::string> getGameCenterLocalPlayerID();
    std::optional<std::string> getGameCenterLocalPlayerAlias();
    bool isGameCenterLocalPlayerUnderAge();
    void getGameCenterLocalPlayerFriendIDsListWithCompletionHandler(
        std::function<void(std::optional<std::vector<std::string>>, const std::optional<std::string>&)> handler);
    void doGameCenterLocalPlayerChanged();
    void doGameCenterLocalPlayerAuthenticationChanged();
    void handleGameCenterUserLoginWithID(const std::string& playerId, const std::optional<std::string>& alias);
    void handleGameCenterUserLogout();
    void updateSecretForGameCenterPlayerId() override;

    bool postAchievement(const std::string& id, bool obtained, const std::string& description, bool alwaysPopup,
                         const std::string& gameCenterId);
    void postAchievementProgress(const std::string& velluminId, const std::string& gameCenterId, double percent,
                                 const std::string& description);
    void postLeaderboardResult(double value, const std::string& id, bool lowestValFirst, const std::string& gameCenterCategory,
                               bool isTimeBased);

    bool canSyncGameCenterData();
    void doGameCenterSync();
    void requestHistoricLeaderboardAndAchievementData() override;
    void postHistoricDataToGameCenter(const Platform::Notification& notification, bool leaderboards);

    void displayGKLeaderboardViewControllerWithCategory(const std::optional<std::string>& category);
    void displayGKAchievementViewController();
    void viewControllerDidFinish();

    void startGameCenterPostManager() override;
    VLGameCenterPostManager* _gcPostManager() const { return postManager_.get(); }
    std::shared_ptr<VLGameCenterPostManager> _gcPostManagerShared() const { return postManager_; }

private:
    bool authenticating_ = false;
    bool screenShown_ = false;
    std::shared_ptr<VLGameCenterPostManager> postManager_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

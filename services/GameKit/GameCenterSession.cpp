/*
 * Signs the local player in to the game service and holds the resulting name, id and state. SignIn
 * makes sure both pending queues exist, then asks the service; a successful answer stores the
 * player and sends the queued scores and achievements before the caller is told.
 */
#include "services/GameKit/GameCenterSession.h"

#include "platform/gameservice/GameService.h"
#include "services/GameKit/GCAchievements.h"
#include "services/GameKit/GCLeaderboard.h"

namespace ZellCore::Services {

void GameCenterSession::SignIn(ServiceCallback callback) {
    using namespace Quenby::APIs::GameKit;
    GCLeaderboard::EnsureQueue();
    GCAchievements::EnsureQueue();
    displayName = DefaultName;
    signInCallback = std::move(callback);
    Platform::GameService::Shared().Authenticate([](bool ok) {
        auto& service = Platform::GameService::Shared();
        const ServiceCallback callback = signInCallback;  // it may sign in again
        if (ok) {
            displayName = service.LocalPlayerAlias();
            playerId = service.LocalPlayerId();
            signedIn = true;
            // Flushing comes before the callback: a score reported in the callback would otherwise
            // be pending already and be sent a second time.
            GCLeaderboard::FlushPendingScores();
            GCAchievements::ResubmitStored();
            if (callback) callback(std::nullopt);
        } else {
            displayName = DefaultName;
            signedIn = false;
            if (callback) callback(-1);
        }
        // Set last, so it is still unchanged while the callback runs.
        attemptFinished = true;
    });
}

void GameCenterSession::LoadDisplayName(const std::string& id, std::function<void(std::optional<std::string>)> callback) {
    nameCallback = std::move(callback);
    Platform::GameService::Shared().LoadAlias(id, [](std::optional<std::string> alias) {
        // Copied so that the callback can ask for another name, which replaces nameCallback, while
        // it is still running.
        const auto callback = nameCallback;
        if (callback) callback(std::move(alias));
    });
}

void GameCenterSession::Reset() {
    signedIn = attemptFinished = false;
    displayName = DefaultName;
    playerId.clear();
    signInCallback = nullptr;
    nameCallback = nullptr;
}

}  // namespace ZellCore::Services

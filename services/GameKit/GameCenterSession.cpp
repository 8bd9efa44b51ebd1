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
    Platform::GameService::Shared().Authenticate([callback = std::move(callback)](bool ok) {
        auto& service = Platform::GameService::Shared();
        attemptFinished = true;
        if (ok) {
            displayName = service.LocalPlayerAlias();
            playerId = service.LocalPlayerId();
            signedIn = true;
            GCLeaderboard::FlushPendingScores();
            GCAchievements::ResubmitStored();
            if (callback) callback(std::nullopt);
        } else {
            displayName = DefaultName;
            signedIn = false;
            if (callback) callback(-1);
        }
    });
}

void GameCenterSession::LoadDisplayName(const std::string& id, std::function<void(std::optional<std::string>)> callback) {
    Platform::GameService::Shared().LoadAlias(id, std::move(callback));
}

void GameCenterSession::Reset() {
    signedIn = attemptFinished = false;
    displayName = DefaultName;
    playerId.clear();
}

}  // namespace ZellCore::Services

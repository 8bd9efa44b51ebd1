/*
 * Carries the SDK's game-service calls to the platform's one shared game service and keeps no
 * state of its own. Identity is read only while a player is signed in. Sign-in, score and
 * achievement results pass through one adapter that turns the service's yes or no into the SDK's
 * optional error.
 */
#include "sdk/services/VLPlatformGameKit.h"

#include "platform/gameservice/GameService.h"

namespace {
Platform::GameService& Service() { return Platform::GameService::Shared(); }
// Success becomes an empty optional and failure a fixed text. An empty Done is skipped, because
// calling an empty std::function throws.
std::function<void(bool)> Result(VLGameKit::Done done) {
    return [done = std::move(done)](bool ok) {
        if (done) done(ok ? std::nullopt : std::optional<std::string>("The game service could not be reached"));
    };
}
}  // namespace

bool VLPlatformGameKit::isAuthenticated() { return Service().IsAuthenticated(); }

std::optional<std::string> VLPlatformGameKit::playerID() {
    if (!Service().IsAuthenticated()) return std::nullopt;
    return Service().LocalPlayerId();
}

std::optional<std::string> VLPlatformGameKit::alias() {
    if (!Service().IsAuthenticated()) return std::nullopt;
    return Service().LocalPlayerAlias();
}

void VLPlatformGameKit::authenticate(Done done) { Service().Authenticate(Result(std::move(done))); }

void VLPlatformGameKit::loadFriendIDs(
    std::function<void(std::optional<std::vector<std::string>>, const std::optional<std::string>&)> done) {
    // Answers before returning, with an empty list and no error, so the caller sees a success with
    // zero friends.
    done(std::vector<std::string>{}, std::nullopt);  // the stand-in knows no friends
}

void VLPlatformGameKit::reportScore(const std::string& category, int64_t value, Done done) {
    Service().ReportScore(category, value, Result(std::move(done)));
}

void VLPlatformGameKit::reportAchievement(const std::string& identifier, double percent, Done done) {
    Service().ReportAchievement(identifier, percent, Result(std::move(done)));
}

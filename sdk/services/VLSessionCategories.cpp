// The session's game-service, offers and analytics operations, as the server protocol and the views call them:
// each forwards to the SDK's own service and does nothing (or answers as signed out) without it.
#include "platform/foundation/WallClock.h"
#include "sdk/core/VLFailure.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/services/VLAchievementBuffer.h"
#include "sdk/services/VLAnalyticsSession.h"
#include "sdk/services/VLGameCenterSession.h"
#include "sdk/session/VLPrivateSession.h"

namespace {
// The cast gives null both for an empty slot and for an analytics service of another class, so
// callers must test the result.
VLAnalyticsSession* Analytics() {
    return dynamic_cast<VLAnalyticsSession*>(VLSessionServices::current().analytics.get());
}
}  // namespace

bool VLPrivateSession::isLocalPlayerAuthenticated() {
    auto gc = VLGameCenterSession::shared();
    return gc && gc->isLocalPlayerAuthenticated();
}

std::optional<std::string> VLPrivateSession::getGameCenterLocalPlayerID() {
    auto gc = VLGameCenterSession::shared();
    return gc ? gc->getGameCenterLocalPlayerID() : std::nullopt;
}

// Without a Game Center session the handler is dropped uncalled, whereas the friends list call
// below answers even then.
void VLPrivateSession::authenticateLocalPlayerWithCompletionHandler(GameCenterHandler handler) {
    if (auto gc = VLGameCenterSession::shared()) gc->authenticateLocalPlayerWithCompletionHandler(std::move(handler));
}

void VLPrivateSession::getGameCenterLocalPlayerFriendsListWithCompletionHandler(FriendsHandler handler) {
    auto gc = VLGameCenterSession::shared();
    // Answers at once with neither a list nor an error, so callers must tell this apart from an
    // empty list, which means the player has no friends.
    if (!gc || !gc->isGameCenterSupportEnabled()) return handler(std::nullopt, std::nullopt);
    gc->getGameCenterLocalPlayerFriendIDsListWithCompletionHandler(
        [handler](std::optional<std::vector<std::string>> ids, const std::optional<std::string>& error) {
            // An error wins over any identifiers that came with it; missing identifiers without an
            // error reach the handler as neither list nor error.
            if (error || !ids) return handler(std::nullopt, error);
            std::vector<GameCenterPlayer> players;
            for (const auto& id : *ids) players.push_back({id, std::nullopt});  // the stand-in knows no friends' names
            handler(std::move(players), std::nullopt);
        });
}

void VLPrivateSession::displayGKAchievementViewController() {
    if (auto gc = VLGameCenterSession::shared()) gc->displayGKAchievementViewController();
}

void VLPrivateSession::displayGKLeaderboardViewControllerWithCategory(const std::optional<std::string>& category) {
    if (auto gc = VLGameCenterSession::shared()) gc->displayGKLeaderboardViewControllerWithCategory(category);
}

void VLPrivateSession::doGameCenterSync() {
    if (auto gc = VLGameCenterSession::shared()) gc->doGameCenterSync();
}

void VLPrivateSession::postOffer(const std::string& offerId) {
    // An empty identifier is treated as the caller's mistake and raised, while a missing buffer,
    // or one of another class, just drops the offer.
    if (offerId.empty()) VLRaise("[VLPrivateSession+Offers] no offer ID supplied in postOffer:");
    if (auto buffer = dynamic_cast<VLOffersBuffer*>(offerBuffer_.get())) buffer->postOffer(offerId);
}

std::optional<std::string> VLPrivateSession::lastUserLevel() { return VLDataStore::sharedInstance().lastUserLevel(); }

std::string VLPrivateSession::analyticsSessionId() {
    auto a = Analytics();
    // Raises where the calls below fall back to false, 0 or -1. The next line uses the pointer, so
    // this relies on VLRaise not returning.
    if (!a) VLRaise("Invalid analytics session id");
    return a->analyticsSessionId();
}

bool VLPrivateSession::analyticsIsFinalSessionPost() { return Analytics() && Analytics()->analyticsIsFinalSessionPost(); }
double VLPrivateSession::analyticsSessionStartTimestamp() { return Analytics() ? Analytics()->analyticsSessionStartTimestamp() : 0; }
// Needs no analytics session, as it reads the wall clock in seconds since 1970; it can therefore
// jump when the device's clock is changed.
double VLPrivateSession::analyticsSessionCurrentTimestamp() { return Platform::WallClock::SecondsSince1970(); }
int VLPrivateSession::analyticsSessionTimeSinceStart() { return Analytics() ? Analytics()->analyticsSessionTimeSinceStart() : 0; }
int VLPrivateSession::analyticsSessionDuration() { return Analytics() ? Analytics()->analyticsSessionDuration() : 0; }
// Here and in the two calls that follow, -1 stands for no analytics service, because 0 would read
// as a real length of time.
int VLPrivateSession::analyticsLastSessionDuration() { return Analytics() ? Analytics()->analyticsLastSessionDuration() : -1; }
int VLPrivateSession::analyticsMinutesSinceLastSession() { return Analytics() ? Analytics()->analyticsMinutesSinceLastSession() : -1; }
int VLPrivateSession::analyticsMinutesSinceLastSessionData() {
    return Analytics() ? Analytics()->analyticsMinutesSinceLastSessionData() : -1;
}
// Falls back to 0, so a caller can't tell a missing service from an index of 0 by this value
// alone.
int VLPrivateSession::analyticsSessionPostIndex() { return Analytics() ? Analytics()->analyticsSessionPostIndex() : 0; }
void VLPrivateSession::analyticsUpdateCurrentSessionDataForNextPost() {
    if (auto a = Analytics()) a->analyticsUpdateCurrentSessionDataForNextPost();
}

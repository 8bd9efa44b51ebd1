#pragma once
// The result buffers between the game's results and the SDK server and game service. The achievement buffer
// posts an achievement only when its obtained state changes and a leaderboard value only when it beats the last
// posted one (lower or higher as the leaderboard wants; a time-based leaderboard afresh after each US-Pacific
// midnight), shows the "Achievement" popup once per achievement, sends each posted result as a signed request
// through the SDK's post queue (only the newest request of an id waits there) and queues it for the game service.
// The offers buffer posts each offer id once; the leaderboard buffer keeps a time per leaderboard. State lives in
// the SDK data store; a stored value of the wrong kind counts as missing. Ids go into URLs percent-encoded, and
// non-finite leaderboard values are refused.
#include <optional>
#include <string>

#include "sdk/core/VLPacificTime.h"
#include "sdk/data/VLValue.h"
#include "sdk/session/VLServices.h"

class VLAchievementBuffer : public VLResultBuffer {
public:
    VLAchievementBuffer();

    bool postAchievement(const std::string& id, bool obtained, const std::string& description, bool alwaysPopup,
                         const std::string& gameCenterId) override;
    // False when the value was refused (not finite) or not posted.
    bool postLeaderboardResult(double value, const std::string& id, bool lowestValFirst, const std::string& gameCenterCategory,
                               bool isTimeBased);
    void doPostAchievement(const std::string& id, bool obtained);
    void doPostLeaderboardResult(double value, const std::string& id);
    void doPostGameCenterAchievement(const std::string& gameCenterId, bool obtained);
    void doPostGameCenterAchievementProgress(double percent, const std::string& gameCenterId);
    void doPostGameCenterLeaderboardResult(double value, const std::string& category);
    void clearPostQueueForAchievementId(const std::string& id);
    void clearPostQueueForLeaderboardId(const std::string& id);
    void clearAchievementsCache();
    void clearLeaderboardCacheForLeaderboardId(const std::string& id);
    // A US-Pacific midnight passed since the previous call (the first call of a run: no).
    bool logTimeAndPassedMidnightPST();
    void loadFromFile();
    void writeToFile();
    void clearBuffer() override;

    // The signed request URLs (exposed for the tests' hand-computed signatures).
    static std::string achievementUrl(const std::string& id, bool obtained);
    static std::string leaderboardUrl(const std::string& id, double value);

    const VLValue::Dictionary& _previousValueDict() const { return previousValueDict_; }
    const VLValue::Dictionary& _popupDictionary() const { return popupDictionary_; }

private:
    void queueGameCenterItem(bool score, const std::string& identifier, double value);

    VLValue::Dictionary previousValueDict_, havePostedThisSessionDict_, popupDictionary_;
    std::optional<VLPacificDate> lastPostDate_;
};

class VLOffersBuffer : public VLResultBuffer {
public:
    VLOffersBuffer();
    void postOffer(const std::string& offerId);
    void doPostOffer(const std::string& offerId);
    void clearPostQueueForOfferId(const std::string& offerId);
    static std::string offerUrl(const std::string& offerId);
    void loadFromFile();
    void writeToFile();
    void clearBuffer() override;
    bool postAchievement(const std::string&, bool, const std::string&, bool, const std::string&) override { return false; }
    const VLValue::Dictionary& _offersDict() const { return offersDict_; }

private:
    VLValue::Dictionary offersDict_;
};

class VLLeaderboardBuffer : public VLResultBuffer {
public:
    VLLeaderboardBuffer();
    std::optional<VLDate> timestampForLeaderboard(const std::string& id) const;
    void setTimestampForLeaderboard(const std::string& id);
    void loadFromFile();
    void writeToFile();
    void clearBuffer() override;
    bool postAchievement(const std::string&, bool, const std::string&, bool, const std::string&) override { return false; }

private:
    VLValue::Dictionary leaderboardsDict_;
};

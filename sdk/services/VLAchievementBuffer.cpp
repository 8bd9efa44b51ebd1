/*
 * Remembers in the data store what was last reported for achievements, leaderboard scores and
 * offers, so that a repeated result is not sent again. The post methods compare a new result with
 * the stored record, hand it to the matching doPost method when it counts as news, then update the
 * record and write it out. The doPost methods skip that comparison: they drop queued requests for
 * the same id, build a signed URL and schedule it with the session's post manager. Achievements
 * and scores can also be queued for Game Center. A separate buffer keeps one timestamp per
 * leaderboard.
 */
#include "sdk/services/VLAchievementBuffer.h"

#include <cmath>
#include <cstdio>

#include "platform/foundation/WallClock.h"
#include "sdk/core/VLBuildKeys.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/core/VLUrl.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/services/VLGameCenterSession.h"
#include "sdk/services/VLServiceNetwork.h"
#include "sdk/session/VLPrivateSession.h"

namespace {

// Each dictionary is stored under its own key. Records are looked up by these exact strings, so
// changing one makes the buffer start empty and post again what it had already reported.
constexpr const char* AchievementKey = "VLAchievementBuffer";
constexpr const char* PopupKey = "VLAchievementBufferPopups";
constexpr const char* OffersKey = "VLOffersBuffer";
constexpr const char* LeaderboardKey = "VLLeaderboardBuffer";

// Returns a copy made while the store's lock is held, so the caller never keeps a pointer into the
// store. A missing key and a value of another type both give an empty dictionary.
VLValue::Dictionary Load(const char* key) {
    auto& store = VLDataStore::sharedInstance();
    std::lock_guard lock(store.lock());
    const VLValue* v = store.valueForKey(key);
    auto d = v ? v->get<VLValue::Dictionary>() : nullptr;
    return d ? *d : VLValue::Dictionary{};
}

void Write(const char* key, const VLValue::Dictionary& d) {
    auto& store = VLDataStore::sharedInstance();
    store.setValue(key, VLValue(d));
    store.writeToFile();
}

// The signature of one value under the session's application id and the game's secret key.
std::string Signed(const std::string& value) {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    std::string appId = s ? s->_appId().value_or("") : "";
    std::string key = s ? s->_secretKey() : "";
    return VLPrivateSession::signatureForString(value + appId + key);
}

// Schedules a request for the URL, or logs and drops it if the URL is not valid. The failure text
// is used as a format string, so it must contain exactly one %s, which receives the URL. Without a
// session, a post manager or a makeNullPost function nothing is scheduled.
void Send(const std::string& url, const char* failure) {
    if (!VLUrl::isValidUrl(url)) {
        VLLog(failure, url.c_str());
        return;
    }
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    auto& services = VLSessionServices::current();
    if (!s || !s->_postManager() || !services.makeNullPost) return;
    s->_postManager()->scheduleDataForPost(services.makeNullPost(url));
}

void ClearQueued(const std::string& partial) {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    if (s && s->_postManager()) s->_postManager()->clearPostsWithPartialUrlString(partial);
}

// Fixed notation with six decimals, so 1.5 becomes "1.500000". The largest double needs 309 digits
// before the point, which with sign, point, decimals and terminator still fits in 512 characters.
std::string Decimal(double v) {
    char text[512];
    std::snprintf(text, sizeof text, "%f", v);
    return text;
}

}  // namespace

// ---- achievement buffer ----

VLAchievementBuffer::VLAchievementBuffer() { loadFromFile(); }

void VLAchievementBuffer::loadFromFile() {
    previousValueDict_ = Load(AchievementKey);
    popupDictionary_ = Load(PopupKey);
}

// Both dictionaries are set before the single file write, so the posted values and the popup
// records reach the file together.
void VLAchievementBuffer::writeToFile() {
    auto& store = VLDataStore::sharedInstance();
    store.setValue(AchievementKey, VLValue(previousValueDict_));
    store.setValue(PopupKey, VLValue(popupDictionary_));
    store.writeToFile();
}

void VLAchievementBuffer::clearBuffer() {
    VLLog("[VLAchievementBuffer] clearing the buffer");
    previousValueDict_.clear();
    popupDictionary_.clear();
    writeToFile();
}

std::string VLAchievementBuffer::achievementUrl(const std::string& id, bool obtained) {
    std::string value = obtained ? "1" : "0";
    return VLServerConfig::pageBase() + "achievement_obtained?achievementID=" + VLUrl::percentEncode(id) + "&value=" + value +
           "&sig=" + Signed(value);
}

// The number is formatted once and the same text is both sent and signed; formatting it
// differently in either place would break the match between value and signature.
std::string VLAchievementBuffer::leaderboardUrl(const std::string& id, double value) {
    std::string text = Decimal(value);
    return VLServerConfig::pageBase() + "leaderboard_score_obtained?leaderboardID=" + VLUrl::percentEncode(id) +
           "&value=" + text + "&sig=" + Signed(text);
}

// Posting and the popup are decided separately, each from its own dictionary, and the result does
// not tell whether a post was made. For example, a first call with obtained true and the
// description "Won" posts, shows the popup and returns true; the same call again does neither and
// returns false, unless alwaysPopup is set.
bool VLAchievementBuffer::postAchievement(const std::string& id, bool obtained, const std::string& description,
                                          bool alwaysPopup, const std::string& gameCenterId) {
    if (id.empty()) VLRaise("[VLPrivateSession] no achievement ID supplied in postAchievement:");
    auto it = previousValueDict_.find(id);
    // An id with no record and a record that has no boolean reading both give nullopt, which
    // counts as never posted.
    auto previous = it == previousValueDict_.end() ? std::nullopt : it->second.boolValue();
    bool post = false;
    if (!previous) {
        VLLog("[VLAchievementBuffer] No previous record so posting achievement %s", id.c_str());
        post = true;
    } else if (*previous != obtained) {
        VLLog("[VLAchievementBuffer] achievementId %s has been switched so posting", id.c_str());
        post = true;
    }
    if (post) {
        doPostAchievement(id, obtained);
        VLPrivateSession* s = VLPrivateSession::sharedInstance();
        if (!gameCenterId.empty() && s && s->isGameCenterSupportEnabled()) doPostGameCenterAchievement(gameCenterId, obtained);
        // Achievement and leaderboard records share this dictionary under the bare id, so the two
        // kinds rely on having different ids.
        previousValueDict_[id] = obtained;
        writeToFile();
    }
    auto shown = popupDictionary_.find(id);
    bool recorded = shown != popupDictionary_.end() && shown->second.boolValue().value_or(false);
    // A description shorter than two characters counts as none, and no popup is presented for it.
    if (obtained && description.size() >= 2) {
        VLPrivateSession* s = VLPrivateSession::sharedInstance();
        // This branch leaves popupDictionary_ untouched, so a later call without alwaysPopup can
        // still show its one recorded popup.
        if (alwaysPopup) {
            if (s) s->presentPopupNotificationWithTitle("Achievement", description);
            VLLog("[VLAchievementBuffer] displayed popup for achievement %s as alwaysPopup", id.c_str());
            return true;
        }
        if (recorded) {
            VLLog("[VLAchievementBuffer] already displayed popup for achievement %s", id.c_str());
            return false;
        }
        if (s) s->presentPopupNotificationWithTitle("Achievement", description);
        popupDictionary_[id] = true;
        writeToFile();
        VLLog("[VLAchievementBuffer] displayed popup for achievement %s and saved", id.c_str());
        return true;
    }
    if (recorded) return false;
    popupDictionary_[id] = true;
    writeToFile();
    return true;
}

// Reports a change of Pacific date since the previous call and stores the new date, so each change
// is reported once. Calls at 23:59, 00:01 and 00:02 give, for the last two, true and then false.
// The first call has no earlier date to compare with and returns false.
bool VLAchievementBuffer::logTimeAndPassedMidnightPST() {
    VLPacificDate now = VLPacificTime::dateForTime(Platform::WallClock::SecondsSince1970());
    // The whole date is compared, so runs a month apart on the same day number still count as a new day.
    bool passed = lastPostDate_ && !lastPostDate_->sameDay(now);
    lastPostDate_ = now;
    return passed;
}

bool VLAchievementBuffer::postLeaderboardResult(double value, const std::string& id, bool lowestValFirst,
                                                const std::string& gameCenterCategory, bool isTimeBased) {
    if (id.empty()) VLRaise("[VLPrivateSession] no leaderboard ID supplied in postLeaderboardResult:");
    // Checked before the date test, so a refused value neither uses up a change of day nor touches
    // a record.
    if (!std::isfinite(value)) {
        VLLog("[VLAchievementBuffer] refusing a leaderboard value that is not a finite number for %s", id.c_str());
        return false;
    }
    if (logTimeAndPassedMidnightPST()) havePostedThisSessionDict_.clear();
    // The first time-based result for an id on each Pacific day drops the old record and is
    // therefore posted whatever its size: with highest first, 300 goes out today even if 900 was
    // posted yesterday. The erase needs no write of its own, because a missing record always leads
    // to the post and the write below. The flags are not saved by writeToFile, so a new process
    // starts without them.
    if (isTimeBased && !havePostedThisSessionDict_.count(id)) {
        havePostedThisSessionDict_[id] = true;
        previousValueDict_.erase(id);
    }
    auto it = previousValueDict_.find(id);
    auto previous = it == previousValueDict_.end() ? std::nullopt : it->second.doubleValue();
    if (previous && !std::isfinite(*previous)) previous.reset();  // a stored NaN never freezes a leaderboard
    bool post = false;
    if (!previous) {
        VLLog("[VLAchievementBuffer] No previous record so posting leaderboard %s", id.c_str());
        // Both comparisons are strict. With highest first and a record of 100, a result of 101 is
        // posted and a result of 100 is not.
        post = true;
    } else if (lowestValFirst && value < *previous) {
        VLLog("[VLAchievementBuffer] lowest first and lower result, posting %s", id.c_str());
        post = true;
    } else if (!lowestValFirst && value > *previous) {
        VLLog("[VLAchievementBuffer] highest first and higher result, posting %s", id.c_str());
        post = true;
    }
    if (!post) return false;
    doPostLeaderboardResult(value, id);
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    if (!gameCenterCategory.empty() && s && s->isGameCenterSupportEnabled())
        doPostGameCenterLeaderboardResult(value, gameCenterCategory);
    previousValueDict_[id] = double(float(value));
    writeToFile();
    return true;
}

// Posts without consulting or changing the stored record. The queue is cleared before the send
// because the new URL contains the same id pair, and clearing afterwards would remove the new
// request as well.
void VLAchievementBuffer::doPostAchievement(const std::string& id, bool obtained) {
    if (id.empty()) VLRaise("[VLPrivateSession] no achievement ID supplied in postAchievement:");
    clearPostQueueForAchievementId(id);
    Send(achievementUrl(id, obtained), "[VLPrivateSession] postAchievement didn't get a URL from %s");
    clearAchievementsCache();
}

void VLAchievementBuffer::doPostLeaderboardResult(double value, const std::string& id) {
    if (id.empty()) VLRaise("[VLPrivateSession] no leaderboard ID supplied in postLeaderboardResult:");
    clearPostQueueForLeaderboardId(id);
    Send(leaderboardUrl(id, value), "[VLPrivateSession] postLeaderboardResult didn't get a URL from %s");
    clearLeaderboardCacheForLeaderboardId(id);
}

// The id's whole pair ("&" ends it), so clearing "ab" leaves the requests of "abc" alone.
void VLAchievementBuffer::clearPostQueueForAchievementId(const std::string& id) {
    ClearQueued("achievementID=" + VLUrl::percentEncode(id) + "&");
}

void VLAchievementBuffer::clearPostQueueForLeaderboardId(const std::string& id) {
    ClearQueued("leaderboardID=" + VLUrl::percentEncode(id) + "&");
}

void VLAchievementBuffer::clearAchievementsCache() {
    auto fetch = VLServiceFetch::current();
    if (!fetch) return;
    bool removed = false;
    fetch->removeFromTemporaryCache([&](VLServerDataType type, const std::string&) {
        if (removed || type != VLServerDataType::Achievement) return false;
        return removed = true;  // only the first one
    });
}

// Removes every cached leaderboard entry whose URL carries this id. Cached URLs name it
// gameConfigID, while the posted ones use leaderboardID. Entries whose URL cannot be parsed or
// lacks that parameter stay in the cache.
void VLAchievementBuffer::clearLeaderboardCacheForLeaderboardId(const std::string& id) {
    auto fetch = VLServiceFetch::current();
    if (!fetch) return;
    int count = fetch->removeFromTemporaryCache([&](VLServerDataType type, const std::string& url) {
        if (type != VLServerDataType::Leaderboard) return false;
        auto params = VLPrivateSession::paramDictionaryFromUrlString(url);
        if (!params) return false;
        auto it = params->find("gameConfigID");
        return it != params->end() && it->second == id;
    });
    VLLog("%s:%d Deleting %d leaderboard objects from temporary cache", __func__, __LINE__, count);
}

// Queues one item for the current player; value is a score when score is true and a percentage
// otherwise. The post manager is started before it is asked for.
void VLAchievementBuffer::queueGameCenterItem(bool score, const std::string& identifier, double value) {
    auto gc = VLGameCenterSession::shared();
    if (!gc) return;
    gc->startGameCenterPostManager();
    VLGameCenterPostManager* manager = gc->_gcPostManager();
    if (!manager) return;  // support off: nothing is queued
    std::shared_ptr<VLGameCenterItem> item;
    if (score) {
        // Scores are whole numbers here, cut toward zero: 12.9 becomes 12 and -12.9 becomes -12.
        // The bound of 9.2e18 lies just under the int64_t maximum of about 9.223e18, so the cast
        // below stays defined.
        double cut = std::trunc(value);
        if (!std::isfinite(cut) || std::fabs(cut) >= 9.2e18) return;
        item = VLGameCenterItem::score(identifier, int64_t(cut));
    } else {
        item = VLGameCenterItem::achievement(identifier, value);
    }
    auto kit = VLGameKit::current();
    std::string user = kit && kit->playerID() ? *kit->playerID() : VLGameCenterPostManager::NoUser;
    // The old item is cleared before the new one is scheduled, so the clearing cannot take out the
    // new one. Both calls must use the same user, or the replaced item would be looked for under
    // another player.
    manager->clearPostQueueWithGameCenterId(identifier, user);
    manager->scheduleDataForPost(item, user);
}

void VLAchievementBuffer::doPostGameCenterAchievement(const std::string& gameCenterId, bool obtained) {
    VLLog("Posting result for GameCenter achievement");
    queueGameCenterItem(false, gameCenterId, obtained ? 100.0 : 0.0);
}

void VLAchievementBuffer::doPostGameCenterAchievementProgress(double percent, const std::string& gameCenterId) {
    // The achievement branch of queueGameCenterItem does not test its value, so NaN and infinity
    // are stopped here.
    if (!std::isfinite(percent)) return;
    queueGameCenterItem(false, gameCenterId, percent);
}

// The fraction is lost on this path: 12.75 reaches Game Center as 12, while the server request
// carries "12.750000".
void VLAchievementBuffer::doPostGameCenterLeaderboardResult(double value, const std::string& category) {
    VLLog("Posting result to GameCenter leader board");
    queueGameCenterItem(true, category, value);
}

// ---- offers buffer ----

VLOffersBuffer::VLOffersBuffer() { loadFromFile(); }
void VLOffersBuffer::loadFromFile() { offersDict_ = Load(OffersKey); }
void VLOffersBuffer::writeToFile() { Write(OffersKey, offersDict_); }

// Once the records are gone, postOffer sends every offer again the next time it is called for it.
void VLOffersBuffer::clearBuffer() {
    VLLog("[VLOffersBuffer] clearing the buffer");
    offersDict_.clear();
    writeToFile();
}

std::string VLOffersBuffer::offerUrl(const std::string& offerId) {
    return VLServerConfig::pageBase() + "post_app_install?offerID=" + VLUrl::percentEncode(offerId) + "&value=1&sig=" +
           Signed("1");
}

// The presence of the id is what counts, not the stored value, so an offer is posted once until
// the buffer is cleared.
void VLOffersBuffer::postOffer(const std::string& offerId) {
    if (offersDict_.count(offerId)) return;
    VLLog("[VLOfferBuffer] No previous record so posting offer %s", offerId.c_str());
    doPostOffer(offerId);
    offersDict_[offerId] = true;
    writeToFile();
}

void VLOffersBuffer::doPostOffer(const std::string& offerId) {
    if (offerId.empty()) VLRaise("[VLOffersBuffer] no offer ID supplied in postOffer:");
    clearPostQueueForOfferId(offerId);
    Send(offerUrl(offerId), "[VLPrivateSession] postAchievement didn't get a URL from %s");
}

void VLOffersBuffer::clearPostQueueForOfferId(const std::string& offerId) {
    ClearQueued("offerID=" + VLUrl::percentEncode(offerId) + "&");
}

// ---- leaderboard buffer ----

VLLeaderboardBuffer::VLLeaderboardBuffer() { loadFromFile(); }
void VLLeaderboardBuffer::loadFromFile() { leaderboardsDict_ = Load(LeaderboardKey); }
void VLLeaderboardBuffer::writeToFile() { Write(LeaderboardKey, leaderboardsDict_); }

void VLLeaderboardBuffer::clearBuffer() {
    VLLog("[VLLeaderboardBuffer] clearing the buffer");
    leaderboardsDict_.clear();
    writeToFile();
}

// A record that does not hold a date is treated like a missing one and gives nullopt.
std::optional<VLDate> VLLeaderboardBuffer::timestampForLeaderboard(const std::string& id) const {
    auto it = leaderboardsDict_.find(id);
    if (it == leaderboardsDict_.end() || !it->second.get<VLDate>()) return std::nullopt;
    return *it->second.get<VLDate>();
}

// Stamps the leaderboard with the current wall-clock time in seconds since 1970, replacing any
// earlier stamp, and writes it out at once.
void VLLeaderboardBuffer::setTimestampForLeaderboard(const std::string& id) {
    double now = Platform::WallClock::SecondsSince1970();
    leaderboardsDict_[id] = VLDate{now};
    VLLog("[VLLeaderboardBuffer] saving leaderboard timestamp %s at %f", id.c_str(), now);
    writeToFile();
}

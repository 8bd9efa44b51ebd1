/*
 * Keeps the figures of two sessions side by side, the ended one and the running one, and the
 * getters answer for the ended one as long as previousSessionId_ is set. Beginning a session first
 * loads what was stored before and then writes minute 0 over it, so that order matters. After that
 * the repeating timer drives everyMinuteMethod, which counts, and clockSessionMinutes, which posts
 * if due and stores the count. Resigning active stops the timer, and becoming active either
 * restarts it or begins a new session.
 */
#include "sdk/services/VLAnalyticsSession.h"

#include <cmath>

#include "platform/foundation/Identifiers.h"
#include "platform/foundation/WallClock.h"
#include "sdk/core/VLFailure.h"
#include "sdk/core/VLLog.h"
#include "sdk/data/VLDataStore.h"
#include "sdk/services/VLGameSession.h"
#include "sdk/session/VLPrivateSession.h"

namespace {

// The store's lock is held for as long as the pointer from valueForKey is in use. Values that are
// no number, or not finite, give nothing.
std::optional<double> StoredNumber(const char* key) {
    auto& store = VLDataStore::sharedInstance();
    std::lock_guard lock(store.lock());
    const VLValue* v = store.valueForKey(key);
    if (!v || !v->isNumber()) return std::nullopt;
    auto d = v->doubleValue();
    if (!d || !std::isfinite(*d)) return std::nullopt;
    return d;
}

int IntOr(const char* key, int fallback) {
    auto d = StoredNumber(key);
    if (!d || *d > 2147483647.0 || *d < -2147483648.0) return fallback;
    return int(std::trunc(*d));
}

// Only the upper end is bounded, as callers pass absolute times, which are not negative.
int Clamp(double minutes) {
    if (!std::isfinite(minutes) || minutes > 2147483647.0) return 2147483647;
    return int(minutes);
}

double AnalyticsNow() { return VLDataStore::sharedInstance().intervalSince1970WithAnalyticOffset(); }
double PlainNow() { return Platform::WallClock::SecondsSince1970(); }

}  // namespace

// The timer's callback holds this, so the timer must be gone before the object is.
VLAnalyticsSession::~VLAnalyticsSession() { stopClock(); }

void VLAnalyticsSession::stopClock() {
    if (timer_) Platform::RunLoop::Main().Invalidate(timer_);
    timer_ = 0;
}

// With begin false this only loads the stored figures for the getters: no clock starts and no
// minute is stored. The final post relies on that.
void VLAnalyticsSession::initialiseAnalyticsDataAndBeginNewSession(bool begin) {
    auto& store = VLDataStore::sharedInstance();
    double now = AnalyticsNow();
    previousSessionId_ = store.stringForKey("lastanalyticssessionid");
    if (!previousSessionId_) {
        // Without a stored id, "-1" still marks a previous session to report, unless its final
        // data was already posted. The YES mark is then removed, so it counts for one start only.
        if (store.stringForKey("postedfinalsessiondataonexit") != "YES") previousSessionId_ = "-1";
        store.removeValue("postedfinalsessiondataonexit");
    }
    previousSessionLastSessionMinutes_ = IntOr("analyticsprevioussessionmins", -1);
    previousSessionMinsSinceLastSession_ = IntOr("analyticsprevsessioninterval", -1);
    currentSessionLastSessionMinutes_ = IntOr("currentsessionmins", -1);
    auto lastTick = StoredNumber("lastsessioninterval");
    // Whole minutes, rounded down: a last tick 450 seconds ago gives 7. Without a stored tick the
    // value is -1.
    currentSessionMinsSinceLastSession_ = lastTick ? Clamp(std::trunc(std::fabs(now - *lastTick) / 60.0)) : -1;
    currentSessionPostIndex_ = IntOr("analyticssessionidx", 0);
    currentSessionId_.reset();
    currentSessionStartTimestamp_ = now;
    if (auto start = StoredNumber("lastsessionstarttime")) {
        previousSessionStartTimestamp_ = *start;
    } else {
        double away = lastTick ? std::fabs(PlainNow() - *lastTick) / 60.0 : double(currentSessionMinsSinceLastSession_);
        // With no stored start, it is worked out backwards: 10 minutes away after a session of 25
        // minutes puts the start (10 + 25) * 60 = 2100 seconds before now.
        double back = (away + currentSessionLastSessionMinutes_) * 60.0;
        previousSessionStartTimestamp_ = std::isfinite(back) ? PlainNow() - back : now;
    }
    currentSessionMinutes_ = 0;
    postCurrentSessionAnalytics = false;
    if (!begin) return;
    store.setAppSessionCount();
    VLGameSession::sharedInstance().logApplicationInstallEvent();
    // Stores minute 0 over the values loaded above. The flag is still false here, so nothing is
    // posted yet; it is set only after this call, which leaves the first post to the first tick.
    clockSessionMinutes(0);
    setupAnalyticsTimer();
    postCurrentSessionAnalytics = true;
}

void VLAnalyticsSession::initialiseAnalyticsSessionId() {
    if (!currentSessionId_) currentSessionId_ = Platform::Uuid::NewString();
}

void VLAnalyticsSession::setupAnalyticsTimer() {
    VLLog("Analytics setup timer");
    // Stops a timer that is already running, as two of them would count each minute twice.
    stopClock();
    timer_ = Platform::RunLoop::Main().AddRepeatingTimer(MinuteTicks, [this] { everyMinuteMethod(); });
}

void VLAnalyticsSession::everyMinuteMethod() { clockSessionMinutes(++currentSessionMinutes_); }

void VLAnalyticsSession::clockSessionMinutes(int minutes) {
    VLPrivateSession* s = VLPrivateSession::sharedInstance();
    bool uiActive = s && s->isVelluminUIActive();
    auto& store = VLDataStore::sharedInstance();
    // Decides whether a post is due while the SDK's UI is not showing. Never posted (-1) means
    // due, up to 30 minutes means not due, and from 31 on it is due only if there is usage data. A
    // flag already set from elsewhere skips these tests and posts at this call.
    if (!uiActive && minutes > 0 && !postCurrentSessionAnalytics) {
        int d = analyticsMinutesSinceLastSessionData();
        if (d >= 31) {
            const VLValue::Array* usage = store.currentUsageData();
            postCurrentSessionAnalytics = usage != nullptr;
        } else {
            postCurrentSessionAnalytics = d < 0;
        }
    }
    if (postCurrentSessionAnalytics) {
        postCurrentSessionAnalyticsData();
        postCurrentSessionAnalytics = false;
    }
    // Written at every tick, so a run that ends without notice still leaves its length, to the
    // last counted minute, for the next start.
    store.setValue("currentsessionmins", int32_t(minutes));
    store.setValue("lastsessioninterval", AnalyticsNow());
    store.writeToFile();
}

void VLAnalyticsSession::analyticsWillResignActive() { stopClock(); }

void VLAnalyticsSession::analyticsDidBecomeActive() {
    int away = analyticsMinutesSinceLastStoredData();
    // The minutes are rounded down, so 5 minutes 59 seconds still resumes the old session and 6
    // minutes begins a new one. With nothing stored, away is -1 and the clock just restarts.
    if (away > 5 || VLDataStore::sharedInstance().stringForKey("postedfinalsessiondataonexit") == "YES") {
        initialiseAnalyticsDataAndBeginNewSession(true);
        prepareAnalyticsDataForPosting();
    } else {
        setupAnalyticsTimer();
    }
}

std::string VLAnalyticsSession::analyticsSessionId() const {
    if (previousSessionId_) return *previousSessionId_;
    if (!currentSessionId_) VLRaise("Invalid analytics session id");
    return *currentSessionId_;
}

int VLAnalyticsSession::analyticsMinutesSinceLastSession() const {
    return previousSessionId_ ? previousSessionMinsSinceLastSession_ : currentSessionMinsSinceLastSession_;
}

int VLAnalyticsSession::analyticsLastSessionDuration() const {
    return previousSessionId_ ? previousSessionLastSessionMinutes_ : currentSessionLastSessionMinutes_;
}

// For an ended session the answer is the count loaded from "currentsessionmins" before minute 0
// replaced it, hence the field with the current prefix.
int VLAnalyticsSession::analyticsSessionDuration() const {
    return previousSessionId_ ? currentSessionLastSessionMinutes_ : currentSessionMinutes_;
}

double VLAnalyticsSession::analyticsSessionStartTimestamp() const {
    return previousSessionId_ ? previousSessionStartTimestamp_ : currentSessionStartTimestamp_;
}

int VLAnalyticsSession::analyticsSessionTimeSinceStart() const {
    return Clamp(std::trunc(std::fabs(AnalyticsNow() - analyticsSessionStartTimestamp()) / 60.0));
}

double VLAnalyticsSession::analyticsSessionCurrentTimestamp() const { return PlainNow(); }

// Rounded up, unlike the other elapsed times: 30 minutes and 1 second already gives 31, the limit
// clockSessionMinutes tests. Returns -1 if no post was recorded.
int VLAnalyticsSession::analyticsMinutesSinceLastSessionData() const {
    auto last = StoredNumber("lastsessiondatainterval");
    if (!last) return -1;
    return Clamp(std::ceil(std::fabs(AnalyticsNow() - *last) / 60.0));
}

int VLAnalyticsSession::analyticsMinutesSinceLastStoredData() const {
    auto last = StoredNumber("lastsessioninterval");
    if (!last) return -1;
    return Clamp(std::trunc(std::fabs(PlainNow() - *last) / 60.0));
}

std::optional<std::string> VLAnalyticsSession::lastUserLevel() const { return VLDataStore::sharedInstance().lastUserLevel(); }

// The index is stored and loaded again at the next start, so the numbering continues across
// sessions.
void VLAnalyticsSession::analyticsUpdateCurrentSessionDataForNextPost() {
    auto& store = VLDataStore::sharedInstance();
    store.setValue("lastsessiondatainterval", AnalyticsNow());
    ++currentSessionPostIndex_;
    store.setValue("analyticssessionidx", double(currentSessionPostIndex_));
    store.writeToFile();
}

// Loads without beginning, so the getters describe the session being closed while its data is
// handled. The stored traces are cleared afterwards, not before.
void VLAnalyticsSession::postCurrentSessionAnalyticsDataAsFinalData() {
    initialiseAnalyticsDataAndBeginNewSession(false);
    auto& store = VLDataStore::sharedInstance();
    store.moveUsageDataToReadyToGo();
    postPreviousSessionAnalyticsData();
    VLLog("Clearing old analytics data");
    for (const char* key : {"lastanalyticssessionid", "analyticsprevsessioninterval", "analyticsprevioussessionmins",
                            "lastsessionstarttime", "postedfinalsessiondataonexit"})
        store.removeValue(key);
    // The loop above removes this mark too, so it is set after it. The next start then finds no
    // previous session left to report.
    store.setValue("postedfinalsessiondataonexit", "YES");
    store.writeToFile();
}

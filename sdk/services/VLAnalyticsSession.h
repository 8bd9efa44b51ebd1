#pragma once
// The SDK's analytics session: a session begins at start-up, or on becoming active more than 5 minutes after the
// last stored minute; a repeating 60 s clock on the main run loop counts its minutes and stores them with the time of
// the last tick in the SDK data store, so the next start can tell how long the previous session lasted and how long
// the user was away. It decides when usage data is due for posting and answers the analytics record's questions.
// The posting steps themselves are empty here. Stored values of the wrong kind count as missing; elapsed times
// are absolute, so a clock set back never makes a post due or a session begin by itself.
#include <optional>
#include <string>

#include "platform/host/RunLoop.h"
#include "sdk/session/VLServices.h"

class VLAnalyticsSession : public VLAnalyticsService {
public:
    static constexpr int64_t MinuteTicks = 60LL * 10'000'000;

    ~VLAnalyticsSession() override;

    void initialiseAnalyticsDataAndBeginNewSession(bool begin) override;
    void initialiseAnalyticsSessionId();
    void setupAnalyticsTimer();
    void everyMinuteMethod();
    void clockSessionMinutes(int minutes);
    void prepareAnalyticsDataForPosting() override {}
    void postCurrentSessionAnalyticsData() { ++currentDataPosts; }
    void postPreviousSessionAnalyticsData() {}
    void setPostCurrentSessionAnalytics(bool on) override { postCurrentSessionAnalytics = on; }
    void analyticsSignificantTimeChange() override { postCurrentSessionAnalytics = true; }
    void analyticsWillResignActive() override;
    void analyticsDidBecomeActive() override;
    void analyticsDidEnterBackground() override {}
    void analyticsWillEnterForeground() override {}
    void analyticsWillTerminate() override {}

    std::string analyticsSessionId() const;
    int analyticsMinutesSinceLastSession() const;
    int analyticsLastSessionDuration() const;
    int analyticsSessionDuration() const;
    int analyticsSessionPostIndex() const { return currentSessionPostIndex_; }
    int analyticsSessionTimeSinceStart() const;
    bool analyticsIsFinalSessionPost() const { return previousSessionId_.has_value(); }
    double analyticsSessionStartTimestamp() const;
    double analyticsSessionCurrentTimestamp() const;
    int analyticsMinutesSinceLastSessionData() const;
    int analyticsMinutesSinceLastStoredData() const;
    std::optional<std::string> lastUserLevel() const;
    void analyticsUpdateCurrentSessionDataForNextPost();
    void postCurrentSessionAnalyticsDataAsFinalData();

    bool postCurrentSessionAnalytics = false;
    // How often the (empty) posting step ran: what the tests watch.
    int currentDataPosts = 0;
    int _currentSessionMinutes() const { return currentSessionMinutes_; }
    int _currentSessionMinsSinceLastSession() const { return currentSessionMinsSinceLastSession_; }
    int _currentSessionLastSessionMinutes() const { return currentSessionLastSessionMinutes_; }
    bool clockRunning() const { return timer_ != 0; }

private:
    void stopClock();

    std::optional<std::string> previousSessionId_, currentSessionId_;
    int previousSessionMinsSinceLastSession_ = -1, previousSessionLastSessionMinutes_ = -1;
    int currentSessionMinsSinceLastSession_ = -1, currentSessionLastSessionMinutes_ = -1;
    int currentSessionPostIndex_ = 0, currentSessionMinutes_ = 0;
    double currentSessionStartTimestamp_ = 0, previousSessionStartTimestamp_ = 0;
    Platform::RunLoop::TimerId timer_ = 0;
};

#pragma once
// A one-shot countdown in game seconds: Start runs it once, after which it is stopped and full again.
#include "engine/Utilities/GameClock.h"

namespace Quenby::Utilities {

class Timer {
public:
    explicit Timer(float seconds) : interval_(seconds), remaining_(seconds) {}

    void Start() { running_ = true; }
    void Reset() {
        running_ = false;
        remaining_ = interval_;
    }
    bool IsStopped() const { return !running_; }
    // Remaining over interval: 1 when full, toward 0 as it runs; 0 for a timer of no length.
    double Progress() const { return interval_ != 0.0 ? remaining_ / interval_ : 0.0; }
    // (remaining - other's remaining) / (interval - other's interval); 0 when the intervals are equal.
    double RatioTo(const Timer& other) const;
    void Update(const GameClock& clock);

    double Interval() const { return interval_; }
    void SetInterval(double value) { interval_ = value; }
    double Remaining() const { return remaining_; }
    void SetRemaining(double value) { remaining_ = value; }
    bool Running() const { return running_; }
    void SetRunning(bool value) { running_ = value; }

private:
    double interval_;
    double remaining_;
    bool running_ = false;
};

}  // namespace Quenby::Utilities

#pragma once
// Turns the measured time of each timer tick into zero or more fixed-length updates.
#include <functional>

#include "framework/core/TimeSpan.h"

namespace Corbel::Framework {

using FrameTimerCallback = std::function<void(TimeSpan)>;

class FrameTimer {
public:
    static constexpr TimeSpan DefaultTarget = TimeSpan(166'667);
    static constexpr TimeSpan MaximumElapsed = TimeSpan(2'000'000);

    FrameTimerCallback UpdateHandler;
    FrameTimerCallback DrawHandler;
    std::function<void()> IdleHandler;
    std::function<void()> TickStartedHandler;

    FrameTimer() { SetTargetElapsedTime(DefaultTarget); }

    void Tick(TimeSpan elapsed);

    TimeSpan TargetElapsedTime() const { return target_; }
    void SetTargetElapsedTime(TimeSpan target);
    bool IsFixedTimeStep = true;
    bool IsRunningSlowly() const { return runningSlowly_; }
    void ResetElapsedTime() { accumulator_ = TimeSpan::Zero(); }

    TimeSpan Accumulator() const { return accumulator_; }
    // For tests that start from a given carry.
    void SetAccumulator(TimeSpan value) { accumulator_ = value; }

private:
    TimeSpan accumulator_;
    TimeSpan target_;
    TimeSpan windowLow_;
    TimeSpan windowHigh_;
    bool runningSlowly_ = false;
};

}  // namespace Corbel::Framework

#pragma once
// Game time in seconds that stands still while paused.
#include <cstdint>

#include "framework/core/TimeSpan.h"
#include "framework/host/GameTime.h"

namespace Quenby::Utilities {

class GameClock {
public:
    void Update(const Corbel::Framework::GameTime& gameTime);
    void Pause() { paused_ = true; }
    void Resume() { paused_ = false; }

    // Frame count modulo n is 0; n of 0 throws ArgumentOutOfRangeException.
    bool IsFrameMultiple(int n) const;
    // True in the update during which the accumulated seconds crossed a multiple of interval.
    bool HasIntervalPassed(float interval) const;

    bool Paused() const { return paused_; }
    void SetPaused(bool value) { paused_ = value; }
    double TotalMilliseconds() const { return totalMilliseconds_; }
    void SetTotalMilliseconds(double value) { totalMilliseconds_ = value; }
    double TotalSeconds() const { return totalSeconds_; }
    void SetTotalSeconds(double value) { totalSeconds_ = value; }
    float ElapsedSeconds() const { return elapsedSeconds_; }
    void SetElapsedSeconds(float value) { elapsedSeconds_ = value; }
    Corbel::Framework::TimeSpan Elapsed() const { return elapsed_; }
    void SetElapsed(Corbel::Framework::TimeSpan value) { elapsed_ = value; }
    int32_t FrameCount() const { return frameCount_; }

private:
    double pausedMilliseconds_ = 0.0;
    int32_t frameCount_ = 0;
    float accumulatedSeconds_ = 0.0f;
    bool paused_ = false;
    double totalMilliseconds_ = 0.0;
    double totalSeconds_ = 0.0;
    float elapsedSeconds_ = 0.0f;
    Corbel::Framework::TimeSpan elapsed_;
};

}  // namespace Quenby::Utilities

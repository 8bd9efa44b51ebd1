/*
 * Derives game time from the host's clock by subtracting the time spent paused, and answers frame
 * and interval questions from the counters that Update advances.
 */
#include "engine/Utilities/GameClock.h"

#include <cmath>

#include "framework/core/Exceptions.h"

namespace Quenby::Utilities {

void GameClock::Update(const Corbel::Framework::GameTime& gameTime) {
    if (paused_) {
        // Paused time is summed to be subtracted later: after 200 ms paused, a host total of 1000
        // reads as 800.
        pausedMilliseconds_ += gameTime.ElapsedGameTime.TotalMilliseconds();
        elapsedSeconds_ = 0.0f;
        return;
    }
    totalMilliseconds_ = gameTime.TotalGameTime.TotalMilliseconds() - pausedMilliseconds_;
    totalSeconds_ = totalMilliseconds_ / 1000.0;
    elapsedSeconds_ = float(gameTime.ElapsedGameTime.TotalSeconds());
    elapsed_ = gameTime.ElapsedGameTime;
    ++frameCount_;
    accumulatedSeconds_ = float(double(accumulatedSeconds_) + double(elapsedSeconds_));
}

bool GameClock::IsFrameMultiple(int n) const {
    if (n == 0) throw Corbel::Framework::ArgumentOutOfRangeException("n", "The frame interval cannot be 0.");
    return frameCount_ % n == 0;
}

bool GameClock::HasIntervalPassed(float interval) const {
    // A zero interval gives NaN here, which is never below the elapsed time.
    return std::fmod(double(accumulatedSeconds_), double(interval)) < double(elapsedSeconds_);
}

}  // namespace Quenby::Utilities

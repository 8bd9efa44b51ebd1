/*
 * Advances a countdown by the clock's elapsed seconds and compares two countdowns.
 */
#include "engine/Utilities/Timer.h"

namespace Quenby::Utilities {

double Timer::RatioTo(const Timer& other) const {
    double span = interval_ - other.interval_;
    return span != 0.0 ? (remaining_ - other.remaining_) / span : 0.0;
}

void Timer::Update(const GameClock& clock) {
    if (!running_) return;
    remaining_ -= double(clock.ElapsedSeconds());
    // Reset stops the timer and refills it, dropping any overshoot.
    if (remaining_ <= 0.0) Reset();
}

}  // namespace Quenby::Utilities

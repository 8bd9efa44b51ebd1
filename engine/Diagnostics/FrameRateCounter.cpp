/*
 * Keeps recent clock times and derives a frame rate from their average spacing.
 */
#include "engine/Diagnostics/FrameRateCounter.h"

#include <cmath>

namespace Quenby::Diagnostics {

void FrameRateCounter::Update() {
    if (samples_.size() >= MaxSamples) samples_.pop_front();
    samples_.push_back(float(clock_->TotalMilliseconds()));
}

void FrameRateCounter::ComputeFramesPerSecond() {
    if (samples_.size() < 2) return;
    float sum = 0.0f;
    for (size_t i = 0; i + 1 < samples_.size(); ++i) sum = float(double(sum) + (double(samples_[i + 1]) - double(samples_[i])));
    float average = float(double(sum) / double(samples_.size() - 1));
    double fps = std::nearbyint(1000.0 / double(average));
    // Equal timestamps make the average 0 and the rate infinite; the previous value then stays. An
    // average of 16.7 ms gives 60.
    if (std::isfinite(fps) && std::fabs(fps) < 2147483647.0) framesPerSecond_ = int32_t(fps);
}

}  // namespace Quenby::Diagnostics

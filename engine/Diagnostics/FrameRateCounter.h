#pragma once
// Frames per second over the last 20 clock timestamps.
#include <cstdint>
#include <deque>

#include "engine/Utilities/GameClock.h"

namespace Quenby::Diagnostics {

class FrameRateCounter {
public:
    static constexpr size_t MaxSamples = 20;

    explicit FrameRateCounter(const Utilities::GameClock* clock) : clock_(clock) {}

    void Update();
    // Needs at least two samples; with fewer the value is left unchanged.
    void ComputeFramesPerSecond();

    int32_t FramesPerSecond() const { return framesPerSecond_; }
    void SetFramesPerSecond(int32_t value) { framesPerSecond_ = value; }
    const std::deque<float>& Samples() const { return samples_; }

private:
    std::deque<float> samples_;
    const Utilities::GameClock* clock_;
    int32_t framesPerSecond_ = 0;
};

}  // namespace Quenby::Diagnostics

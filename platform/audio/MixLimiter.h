#pragma once
// Brings the sum of every sound playing to 16-bit samples without clipping: where the sum would pass the
// ceiling (below full scale) the whole block is turned down just enough, at once; the gain then comes back up
// evenly (from nothing to the whole in ReleaseSeconds), never past what the block being mixed allows. A mix
// that stays under the ceiling is passed through unchanged.
#include <cstdint>

namespace Platform {

class MixLimiter {
public:
    static constexpr float Ceiling = 0.9f * 32767.0f;
    static constexpr float ReleaseSeconds = 0.25f;

    MixLimiter(int sampleRate, int channels) : sampleRate_(sampleRate), channels_(channels) {}

    // Writes count samples of the sum (interleaved channels) as 16-bit.
    void Limit(const std::int32_t* sum, std::int16_t* out, int count);

    float Gain() const { return gain_; }

private:
    int sampleRate_, channels_;
    float gain_ = 1.0f;
};

}  // namespace Platform

#include "platform/audio/MixLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Platform {

void MixLimiter::Limit(const std::int32_t* sum, std::int16_t* out, int count) {
    if (count <= 0) return;
    std::int64_t peak = 0;
    for (int i = 0; i < count; ++i) peak = std::max<std::int64_t>(peak, std::llabs(std::int64_t(sum[i])));
    // The most this block may be played at.
    const float allowed = float(peak) > Ceiling ? Ceiling / float(peak) : 1.0f;
    // Down at once; up evenly, from silence to the whole in ReleaseSeconds.
    const float seconds = float(count) / float(channels_ * sampleRate_);
    const float released = std::min(1.0f, gain_ + seconds / ReleaseSeconds);
    const float from = std::min(gain_, allowed), to = std::min(released, allowed);
    if (from == 1.0f && to == 1.0f) {
        for (int i = 0; i < count; ++i) out[i] = std::int16_t(std::clamp(sum[i], -32768, 32767));
    } else {
        // Ramped frame by frame from the gain the last block ended on; neither end passes what the block allows.
        const int frames = count / channels_;
        for (int i = 0; i < count; ++i) {
            const float f = frames > 1 ? float(i / channels_) / float(frames - 1) : 1.0f;
            const float gain = from + (to - from) * f;
            out[i] = std::int16_t(std::clamp(std::lround(float(sum[i]) * gain), -32768L, 32767L));
        }
    }
    gain_ = to;
}

}  // namespace Platform

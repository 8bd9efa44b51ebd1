#pragma once
// Lengths of the last ten measured spans, in whole milliseconds.
#include <array>
#include <cstdint>
#include <string>

#include "framework/core/DateTime.h"

namespace Quenby::Diagnostics {

class FrameTimeMeter {
public:
    static constexpr int32_t Capacity = 10;

    void Begin();
    void End();
    // Sum of all slots over ten; unwritten slots count as 0.
    int32_t Average() const;
    // The average as minutes and seconds.
    std::string Describe() const;

private:
    std::array<int32_t, Capacity> durations_{};
    Corbel::Framework::DateTime start_;
    Corbel::Framework::DateTime end_;
    Corbel::Framework::TimeSpan duration_;
    int32_t index_ = 0;
};

}  // namespace Quenby::Diagnostics

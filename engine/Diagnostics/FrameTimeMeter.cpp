/*
 * Times the span from Begin to End and keeps the results in a ring, which Average and Describe
 * read.
 */
#include "engine/Diagnostics/FrameTimeMeter.h"

#include <numeric>

namespace Quenby::Diagnostics {

void FrameTimeMeter::Begin() { start_ = Corbel::Framework::DateTime::Now(); }

void FrameTimeMeter::End() {
    end_ = Corbel::Framework::DateTime::Now();
    duration_ = end_ - start_;
    durations_[size_t(index_)] = int32_t(duration_.Ticks / Corbel::Framework::TimeSpan::TicksPerMillisecond);
    // After the tenth span the next one overwrites the oldest.
    if (++index_ == Capacity) index_ = 0;
}

int32_t FrameTimeMeter::Average() const {
    int64_t sum = std::accumulate(durations_.begin(), durations_.end(), int64_t(0));
    // After three spans of 20 ms this gives 60 / 10 = 6.
    return int32_t(sum / Capacity);
}

std::string FrameTimeMeter::Describe() const {
    Corbel::Framework::TimeSpan average = Corbel::Framework::TimeSpan::FromMilliseconds(Average());
    return std::to_string(average.Minutes()) + " min, " + std::to_string(average.Seconds()) + " s.";
}

}  // namespace Quenby::Diagnostics

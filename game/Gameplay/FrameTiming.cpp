/*
 * Turns the static pixel counters into rounded megapixel and gigapixel figures.
 */
#include "game/Gameplay/FrameTiming.h"

#include <cmath>

#include "engine/Platform/DeviceInfo.h"

namespace ZellCore {

namespace {
double PhoneFactor() {
    using Quenby::Platform::DeviceInfo;
    return DeviceInfo::Family == DeviceInfo::FamilyPhone && DeviceInfo::PerformanceFactor >= 1.0f ? 4.0 : 1.0;
}
double RoundTo2(double v) { return std::nearbyint(v * 100.0) / 100.0; }
}  // namespace

float FrameTiming::GetFillRate() {
    // Rounding comes before the multiplication, so results move in steps of 0.6: 2,000,000 pixels
    // at factor 1 give 120.
    return static_cast<float>(RoundTo2(static_cast<double>(PixelsDrawn) / 1000000.0 * PhoneFactor()) * 60.0);
}

double FrameTiming::GetTotalGigapixels() {
    return RoundTo2(static_cast<double>(PixelTotal) / 1000000000.0 * PhoneFactor());
}

float FrameTiming::EndFrame() {
    const float rate = GetFillRate();
    // The rate is read first, because this clears its source; PixelTotal is left alone.
    PixelsDrawn = 0;
    return rate;
}

}  // namespace ZellCore

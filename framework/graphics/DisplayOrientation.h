/*
 * Gives each named orientation its own bit, so that several fit in one value and can be tested
 * together.
 */
#pragma once
#include <cstdint>

namespace Corbel::Framework {

// Orientation flags; combine with | for a set of supported orientations.
enum class DisplayOrientation : int32_t { Default = 0, LandscapeLeft = 1, LandscapeRight = 2, Portrait = 4 };

constexpr DisplayOrientation operator|(DisplayOrientation a, DisplayOrientation b) {
    return DisplayOrientation(int32_t(a) | int32_t(b));
}
constexpr DisplayOrientation operator&(DisplayOrientation a, DisplayOrientation b) {
    return DisplayOrientation(int32_t(a) & int32_t(b));
}
// True when the two share a bit, so Default, being zero, is never reported as set.
constexpr bool HasFlag(DisplayOrientation set, DisplayOrientation flag) { return (int32_t(set) & int32_t(flag)) != 0; }

}  // namespace Corbel::Framework

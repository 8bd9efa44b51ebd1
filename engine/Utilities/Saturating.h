#pragma once
// Sums and products of 32-bit counts that stop at the nearest end of the int range instead of
// overflowing: counters read back from the save store (coins, scores, progress) can hold any value of
// the range, and adding to one must never wrap a balance negative.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace Quenby::Utilities {

inline std::int32_t ClampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

inline std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    return ClampToInt32(std::int64_t(a) + std::int64_t(b));
}

inline std::int32_t SaturatingMultiply(std::int32_t a, std::int32_t b) {
    return ClampToInt32(std::int64_t(a) * std::int64_t(b));
}

}  // namespace Quenby::Utilities

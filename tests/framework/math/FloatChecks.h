#pragma once
// Values and a comparison the math tests share.
#include <cmath>
#include <limits>

namespace MathTest {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// Same value or both NaN.
inline bool Same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace MathTest

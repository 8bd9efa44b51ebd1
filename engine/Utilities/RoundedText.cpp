/*
 * Rounds by scaling: 0.125 with 2 decimals becomes 12.5, then 12, then 0.12.
 */
#include "engine/Utilities/RoundedText.h"

#include <charconv>
#include <cmath>

namespace Quenby::Utilities {

std::string RoundedText(double value, int decimals) {
    const double factor = std::pow(10.0, decimals);
    double rounded = std::nearbyint(value * factor) / factor;
    // Negative zero compares equal to zero, so -0.001 at 2 decimals gives "0".
    if (rounded == 0.0) {
        rounded = 0.0;  // no "-0"
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded);
    return std::string(buffer, result.ptr);
}

}  // namespace Quenby::Utilities

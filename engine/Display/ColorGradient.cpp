#include "engine/Display/ColorGradient.h"

#include <algorithm>

namespace Quenby::Display {

Corbel::Framework::Color ColorGradient::Sample(float p) const {
    const Color black(0, 0, 0, 255);
    if (keys.empty()) {
        return black;
    }
    if (p <= keys.front().First) {
        return keys.front().Second;
    }
    if (p >= keys.back().First) {
        return keys.back().Second;
    }
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        const Key& a = keys[i];
        const Key& b = keys[i + 1];
        if (a.First <= p && p <= b.First) {
            const double span = static_cast<double>(b.First) - a.First;
            if (span == 0.0) {
                return b.Second;  // two keys at one position: the later one holds there
            }
            const float d = static_cast<float>((static_cast<double>(p) - a.First) / span);
            const Color upper = b.Second * d;
            const Color lower = a.Second * (1.0f - d);
            // Rounding can carry a sum past 255; it saturates instead of wrapping to black.
            const auto sum = [](int x, int y) { return x + y > 255 ? 255 : x + y; };
            return Color(sum(upper.GetR(), lower.GetR()), sum(upper.GetG(), lower.GetG()),
                         sum(upper.GetB(), lower.GetB()), 255);
        }
    }
    return black;
}

}  // namespace Quenby::Display

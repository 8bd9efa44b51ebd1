/*
 * Writes floats and labelled component lists as text, with FormatComponents calling FormatFloat
 * for each number.
 */
#include "framework/math/MathText.h"

#include <charconv>
#include <cmath>

namespace Corbel::Framework {

std::string FormatFloat(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    // to_chars writes no terminator, so the string is built from the end pointer.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::string FormatComponents(std::initializer_list<float> components) {
    static constexpr const char* labels[] = {"{X:", " Y:", " Z:", " W:"};
    std::string text;
    text.reserve(32);
    int i = 0;
    for (float c : components) {
        // The mask keeps the index inside the four labels.
        text += labels[i++ & 3];
        text += FormatFloat(c);
    }
    text += '}';
    return text;
}

}  // namespace Corbel::Framework

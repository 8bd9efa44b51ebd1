/*
 * Turns floats, whole numbers, bools and vectors into the world file's text and back. The parsers
 * trim the outer white space and then need all the rest to be part of the value, so trailing
 * characters are a format error instead of being dropped.
 */
#include "physics/common/WorldFileFormat.h"

#include <charconv>
#include <cmath>

#include "framework/core/Exceptions.h"

namespace GirderPhysics::Common::WorldFileFormat {

using Corbel::Framework::FormatException;

namespace {

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r\n");
    // Text that is all white space becomes empty, which the parsers refuse.
    if (first == std::string::npos) return {};
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string FloatText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end has to come from result.ptr.
    return std::string(buffer, result.ptr);
}

std::string IntText(long value) { return std::to_string(value); }

std::string BoolText(bool value) { return value ? "True" : "False"; }

std::string VectorText(Vector2 value) { return FloatText(value.X) + " " + FloatText(value.Y); }

float ParseFloat(const std::string& text, bool anyFloat) {
    std::string t = Trim(text);
    float value = 0;
    auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    // from_chars itself takes inf and nan, hence the separate finite check. For 1.5x it stops at
    // the x, short of the end, and the text is refused.
    if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size() || (!anyFloat && !std::isfinite(value)))
        throw FormatException("'" + text + "' is not a finite number.");
    return value;
}

long ParseInt(const std::string& text) {
    std::string t = Trim(text);
    long value = 0;
    auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size())
        throw FormatException("'" + text + "' is not a whole number.");
    return value;
}

bool ParseBool(const std::string& text) {
    std::string t = Lowered(Trim(text));
    if (t == "true") return true;
    if (t == "false") return false;
    throw FormatException("'" + text + "' is neither True nor False.");
}

Vector2 ParseVector(const std::string& text, bool anyFloat) {
    std::string t = Trim(text);
    size_t space = t.find(' ');
    if (space == std::string::npos) throw FormatException("'" + text + "' is not a vector.");
    // ParseFloat trims each half again, so extra spaces between the two numbers do no harm, while
    // 1 2 3 fails on its second half, 2 3.
    return Vector2(ParseFloat(t.substr(0, space), anyFloat), ParseFloat(t.substr(space + 1), anyFloat));
}

std::string Lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace GirderPhysics::Common::WorldFileFormat

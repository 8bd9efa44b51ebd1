/*
 * Turns level text into numbers, booleans and vectors, and writes vectors and pairs back as text.
 * Parsing trims a view of the caller's text, lets from_chars read it and rejects leftovers, so
 * nothing is half accepted. ParseVector2 picks a form by the marker characters it finds, splits
 * the text and hands each piece to ParseFloat. No state is kept between calls, and bad input is
 * reported by exception.
 */
#include "engine/Utilities/Parser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "framework/core/Exceptions.h"
#include "framework/math/MathText.h"

namespace Quenby::Utilities {
namespace {

using Corbel::Framework::FormatException;
using Corbel::Framework::Vector2;

// The result still points into the caller's text, so it must not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

[[noreturn]] void BadFormat(std::string_view text) {
    throw FormatException("Input string '" + std::string(text) + "' was not in a correct format.");
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

template <typename T>
T ParseReal(std::string_view text) {
    std::string_view s = Trim(text);
    bool negative = false;
    std::string_view body = s;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    // The words are matched with exact case, after the sign has been taken off.
    if (body == "Infinity") return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    // The size test refuses a signed NaN: "-NaN" goes on to the digit test below and throws.
    if (body == "NaN" && s.size() == 3) return std::numeric_limits<T>::quiet_NaN();
    // Only digits, a point and an exponent: no hexadecimal, no words.
    if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body.front())) || body.front() == '.')) BadFormat(text);
    T value{};
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    // Tested before the range error, so "1e999x" is a format error and not infinity.
    if (end != body.data() + body.size()) BadFormat(text);
    if (ec == std::errc::result_out_of_range) {
        // Too large is infinite, too small is zero, as the invariant parse gives.
        double probe = std::strtod(std::string(body).c_str(), nullptr);
        // For float, "1e50" probes as 1e50 and becomes infinity, while "1e-60" is below 1 and
        // becomes zero.
        value = std::fabs(probe) >= 1.0 ? std::numeric_limits<T>::infinity() : T(0);
    } else if (ec != std::errc()) {
        BadFormat(text);
    }
    // The sign goes on last, so "-1e999" gives negative infinity and "-0" keeps its negative zero.
    return negative ? -value : value;
}

// Empty pieces are kept: "1,,2" gives three parts, and empty text gives one empty part.
std::vector<std::string_view> Split(std::string_view s, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(separator, start);
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// Turns a missing component into an exception; parts beyond those asked for are ignored by the
// callers.
std::string_view Part(const std::vector<std::string_view>& parts, size_t i) {
    if (i >= parts.size()) throw Corbel::Framework::IndexOutOfRangeException();
    return parts[i];
}

std::string_view DropFront(std::string_view s, size_t n) {
    if (s.size() < n) throw Corbel::Framework::ArgumentOutOfRangeException("startIndex");
    return s.substr(n);
}

std::string ShortestDouble(double v) {
    // to_chars would write these as "nan" and "inf", which ParseReal does not accept.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

// Rounded to a whole number, halves to even, written without a fraction.
std::string Whole(float v) {
    double r = std::nearbyint(double(v));
    // The bound keeps the cast to int64_t in range; the cast also drops a negative zero, so -0.4
    // gives "0".
    if (std::isfinite(r) && std::fabs(r) < 1e15) return std::to_string(int64_t(r));
    return Corbel::Framework::FormatFloat(v);
}

std::string Rounded(float v, int decimals) {
    if (decimals < 0 || decimals > 15) throw Corbel::Framework::ArgumentOutOfRangeException("decimals");
    double scale = std::pow(10.0, decimals);
    double r = double(v);
    // With 2 decimals 0.125 becomes 12.5, then 12, then 0.12. From 1e16 up a double has no
    // fraction left to round, so scaling is skipped.
    if (std::isfinite(r) && std::fabs(r) < 1e16) r = std::nearbyint(r * scale) / scale;
    return ShortestDouble(r);
}

}  // namespace

int Parser::ParseInt(std::string_view text) {
    std::string_view s = Trim(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        // from_chars takes no plus sign, so it is removed first; requiring a digit next keeps
        // "+-5" from being read as -5.
        if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.front()))) BadFormat(text);
    }
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Comes before the overflow test, so a long number with trailing letters is a format error.
    if (end != s.data() + s.size()) BadFormat(text);
    if (ec == std::errc::result_out_of_range) throw Corbel::Framework::OverflowException("Value was either too large or too small for an Int32.");
    // Blank text ends up here: begin and end coincide, so the check on the end pointer passes and
    // just the error code shows the failure.
    if (ec != std::errc()) BadFormat(text);
    return value;
}

float Parser::ParseFloat(std::string_view text) { return ParseReal<float>(text); }
double Parser::ParseDouble(std::string_view text) { return ParseReal<double>(text); }

bool Parser::ParseBool(std::string_view text) {
    if (text.empty()) throw Corbel::Framework::IndexOutOfRangeException();
    // Looks at the untrimmed first character alone: "0abc" is false, but " 1" falls through to the
    // word comparison and throws.
    if (text.front() == '0') return false;
    if (text.front() == '1') return true;
    std::string_view s = Trim(text);
    if (EqualsIgnoreCase(s, "true")) return true;
    if (EqualsIgnoreCase(s, "false")) return false;
    throw FormatException("String '" + std::string(text) + "' was not recognized as a valid Boolean.");
}

Vector2 Parser::ParseVector2(std::string_view s) {
    // The label form is tested first and is split at a blank, not at a comma.
    if (s.find(LabelMarker) != std::string_view::npos) {
        std::string_view inner = s;
        while (!inner.empty() && inner.front() == '{') inner.remove_prefix(1);
        while (!inner.empty() && inner.back() == '}') inner.remove_suffix(1);
        auto parts = Split(inner, ' ');
        // "{X:1 Y:2}" loses its braces, splits into "X:1" and "Y:2", and dropping two characters
        // of each leaves "1" and "2". A second blank between them would make part 1 empty, and
        // DropFront would throw.
        return Vector2(ParseFloat(DropFront(Part(parts, 0), 2)), ParseFloat(DropFront(Part(parts, 1), 2)));
    }
    if (s.find(Separator) != std::string_view::npos) {
        auto parts = Split(s, Separator);
        // Trimming first puts the brackets at the outer ends, so "(1, 2)" gives "(1" and "2)",
        // then "1" and "2".
        std::string_view x = Trim(Part(parts, 0));
        std::string_view y = Trim(Part(parts, 1));
        if (x.find(OpenBracket) != std::string_view::npos) x = DropFront(x, 1);
        if (y.find(CloseBracket) != std::string_view::npos) y.remove_suffix(1);
        return Vector2(ParseFloat(x), ParseFloat(y));
    }
    if (s.find(OpenBracket) != std::string_view::npos && s.find(CloseBracket) != std::string_view::npos && s.size() >= 2) {
        // "(3)" has size 3, so one character from index 1 is read: "3".
        float v = ParseFloat(s.substr(1, s.size() - 2));
        return Vector2(v, v);
    }
    float v = ParseFloat(s);
    return Vector2(v, v);
}

std::string Parser::FormatVector2(Vector2 v) {
    // Brackets and comma match the separator branch of ParseVector2, so finite vectors written
    // here can be read by it.
    return std::string(1, OpenBracket) + Corbel::Framework::FormatFloat(v.X) + Separator +
           Corbel::Framework::FormatFloat(v.Y) + CloseBracket;
}

std::string Parser::FormatVector2Rounded(Vector2 v) {
    return std::string(1, OpenBracket) + Whole(v.X) + Separator + Whole(v.Y) + CloseBracket;
}

std::string Parser::FormatPair(float x, float y) {
    return Corbel::Framework::FormatFloat(x) + Separator + Corbel::Framework::FormatFloat(y);
}

std::string Parser::FormatPairRounded(float x, float y, int decimals) {
    // Rounded throws for decimals outside 0 to 15.
    return Rounded(x, decimals) + Separator + Rounded(y, decimals);
}

}  // namespace Quenby::Utilities

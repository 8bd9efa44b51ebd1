#pragma once
// Numbers and two-component vectors of the level records, in the invariant form ('.' as the decimal point).
#include <string>
#include <string_view>

#include "framework/math/Vector2.h"

namespace Quenby::Utilities {

class Parser {
public:
    static constexpr char LabelMarker = ':';
    static constexpr char Separator = ',';
    static constexpr char OpenBracket = '(';
    static constexpr char CloseBracket = ')';

    // Surrounding white space and a sign are allowed; other text throws FormatException,
    // an integer out of range OverflowException.
    static int ParseInt(std::string_view text);
    static float ParseFloat(std::string_view text);
    static double ParseDouble(std::string_view text);
    // '0' or '1' as the first character decides; otherwise "true" or "false" in any case.
    // Empty text throws IndexOutOfRangeException.
    static bool ParseBool(std::string_view text);
    // "{X:1 Y:2}", "(1,2)" or "1, 2", "(3)" or "3" (both components 3).
    static Corbel::Framework::Vector2 ParseVector2(std::string_view text);

    static std::string FormatVector2(Corbel::Framework::Vector2 v);
    static std::string FormatVector2Rounded(Corbel::Framework::Vector2 v);
    static std::string FormatPair(float x, float y);
    static std::string FormatPairRounded(float x, float y, int decimals);
};

}  // namespace Quenby::Utilities

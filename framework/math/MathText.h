#pragma once
// Text of the math types: invariant numbers ('.' as the decimal point) and the shared braced pair form.
#include <initializer_list>
#include <string>

namespace Corbel::Framework {

// Shortest digits that read back to the same float; infinities and NaN as "Infinity", "-Infinity", "NaN".
std::string FormatFloat(float value);

// "{X:1 Y:2 Z:3 W:4}": the components labelled X, Y, Z, W in order (two to four of them).
std::string FormatComponents(std::initializer_list<float> components);

// "{X:<x> Y:<y>}", the form of Vector2 and Point.
inline std::string FormatPairText(const std::string& x, const std::string& y) { return "{X:" + x + " Y:" + y + "}"; }

}  // namespace Corbel::Framework

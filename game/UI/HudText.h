#pragma once
// The HUD's one way of writing a time: rounded half to even to the given decimals (shortest form), then
// the seconds mark.
#include <string>

namespace ZellCore::UI {

inline constexpr const char* TimeUnitSuffix = "s";

std::string FormatTime(float seconds, int decimals);

}  // namespace ZellCore::UI

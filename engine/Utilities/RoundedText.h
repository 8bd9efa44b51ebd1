#pragma once

#include <string>

namespace Quenby::Utilities {

// The value rounded half to even to the given number of decimals, in its shortest text form.
std::string RoundedText(double value, int decimals);

}  // namespace Quenby::Utilities

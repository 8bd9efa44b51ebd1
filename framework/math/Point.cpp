/*
 * Writes a Point as text through the shared pair form.
 */
#include "framework/math/Point.h"

#include "framework/math/MathText.h"

namespace Corbel::Framework {

std::string Point::ToString() const { return FormatPairText(std::to_string(X), std::to_string(Y)); }

}  // namespace Corbel::Framework

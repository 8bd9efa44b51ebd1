/*
 * Writes a rectangle's corner and extent as text; the right and bottom edges are not included.
 */
#include "framework/math/Rectangle.h"

namespace Corbel::Framework {

std::string Rectangle::ToString() const {
    return "{X:" + std::to_string(X) + " Y:" + std::to_string(Y) + " Width:" + std::to_string(Width) +
           " Height:" + std::to_string(Height) + "}";
}

}  // namespace Corbel::Framework

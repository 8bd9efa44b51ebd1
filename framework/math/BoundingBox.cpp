/*
 * Holds the parts of the box that need not be inline: the checked copy of its corners into a
 * caller's span, and its text form.
 */
#include "framework/math/BoundingBox.h"

#include <algorithm>

#include "framework/core/Exceptions.h"

namespace Corbel::Framework {

void BoundingBox::GetCorners(std::span<Vector3> corners) const {
    // Tested before the size, so a default-constructed span reports null rather than too short.
    if (corners.data() == nullptr) throw ArgumentNullException("corners");
    if (corners.size() < 8) throw ArgumentOutOfRangeException("corners");
    const std::array<Vector3, 8> all = GetCorners();
    std::copy(all.begin(), all.end(), corners.begin());
}

std::string BoundingBox::ToString() const { return "{Min:" + Min.ToString() + " Max:" + Max.ToString() + "}"; }

}  // namespace Corbel::Framework

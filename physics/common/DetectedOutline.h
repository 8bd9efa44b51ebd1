#pragma once
// A traced outline with the outlines of its holes (none until the first hole is found).
#include <optional>
#include <vector>

#include "framework/math/Matrix.h"
#include "physics/common/VertexList.h"

namespace GirderPhysics::Common {

class DetectedOutline : public VertexList {
public:
    DetectedOutline() = default;
    explicit DetectedOutline(const std::vector<Vector2>& points) : VertexList(points) {}

    std::optional<std::vector<VertexList>> Holes;

    // Every vertex, holes included, as (x M11 + y M21 + M41, x M12 + y M22 + M42).
    void Transform(const Corbel::Framework::Matrix& matrix);
};

}  // namespace GirderPhysics::Common

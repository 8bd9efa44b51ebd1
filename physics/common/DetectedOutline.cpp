/*
 * Moves an outline and any holes through the same matrix in place, so they stay aligned; M41 and
 * M42 shift each point after the linear part.
 */
#include "physics/common/DetectedOutline.h"

namespace GirderPhysics::Common {

namespace {

void TransformAll(VertexList& points, const Corbel::Framework::Matrix& m) {
    for (Vector2& v : points)
        v = Vector2(v.X * m.M11 + v.Y * m.M21 + m.M41, v.X * m.M12 + v.Y * m.M22 + m.M42);
}

}  // namespace

void DetectedOutline::Transform(const Corbel::Framework::Matrix& matrix) {
    TransformAll(*this, matrix);
    if (Holes)
        for (VertexList& hole : *Holes) TransformAll(hole, matrix);
}

}  // namespace GirderPhysics::Common

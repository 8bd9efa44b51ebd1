#pragma once
// A plain ear triangulator: triangles only, nothing merged. Not re-entrant (the candidate ear is kept in
// class-wide scratch points).
#include <vector>

#include "physics/common/VertexList.h"

namespace GirderPhysics::Common::Decomposition {

class SnipTriangulator {
public:
    // Empty when no ear can be cut within 2n tries (a crossing or degenerate outline). Points Box2D would
    // weld are welded first, triangles it would refuse are left out, and a non-finite point is a
    // bad-argument error.
    static std::vector<VertexList> Triangulate(const VertexList& outline);
    static bool CanSnip(const VertexList& polygon, int u, int v, int w, int n, const std::vector<int>& indices);
    // Points on the border count as inside.
    static bool PointInTriangle(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p);

private:
    static inline Vector2 A, B, C;
};

}  // namespace GirderPhysics::Common::Decomposition

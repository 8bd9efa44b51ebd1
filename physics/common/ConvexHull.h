#pragma once
// Convex hulls of vertex lists, three ways, each with its own output convention: the monotone chain
// (any point set; the caller's list is sorted in place; the hull comes back closed), gift wrapping (any
// point set; the hull in walk order, ending at the lowest point, not closed) and Melkman's deque (the
// vertices of a simple polygon in order; positive orientation, not closed).
#include "physics/common/VertexList.h"

namespace GirderPhysics::Common::ConvexHull {

class MonotoneChainHull {
public:
    // Orders by X, then by Y; a value that is not a number orders before every number.
    class PointOrder {
    public:
        PointOrder() = default;
        int Compare(Vector2 a, Vector2 b) const;
    };

    // Refuses an empty list.
    static VertexList ComputeHull(VertexList& vertices);
};

class GiftWrappingHull {
public:
    // Fewer than 3 vertices come back as they are. The walk stops after as many steps as there are
    // vertices, so duplicate or collinear points give a cut-off hull, never an endless walk.
    static VertexList ComputeHull(const VertexList& vertices);
};

class MelkmanHull {
public:
    // Fewer than 3 vertices come back as they are.
    static VertexList ComputeHull(const VertexList& vertices);
};

}  // namespace GirderPhysics::Common::ConvexHull

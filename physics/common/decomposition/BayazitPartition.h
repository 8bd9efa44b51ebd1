#pragma once
// Convex decomposition by recursive diagonal cuts at reflex vertices: at the first reflex vertex, a cut to
// the best vertex it can see, or, when none lies between the two edges it faces, to the middle of the
// two hit points. Pieces are counter-clockwise, have at most the polygon vertex limit, no collinear
// points, and are all accepted by Box2D's polygon shape (slivers it would refuse are left out).
// The outline must be simple and finite; fewer than 3 points or no area give no pieces.
#include <vector>

#include "physics/common/VertexList.h"

namespace GirderPhysics::Common::Decomposition {

class BayazitPartition {
public:
    // Makes the polygon counter-clockwise in place.
    static std::vector<VertexList> ConvexPartition(VertexList& vertices);

    static Vector2 VertexAt(int i, const VertexList& vertices);
    static VertexList CopyRange(int i, int j, const VertexList& vertices);
    static bool IsVisible(int i, int j, const VertexList& vertices);
    static bool IsReflex(int i, const VertexList& vertices);
    static bool TurnsRight(int i, const VertexList& vertices);
    static bool IsLeft(Vector2 a, Vector2 b, Vector2 c);
    static bool IsLeftOrOn(Vector2 a, Vector2 b, Vector2 c);
    static bool IsRight(Vector2 a, Vector2 b, Vector2 c);
    static bool IsRightOrOn(Vector2 a, Vector2 b, Vector2 c);
    static float SquaredDistance(Vector2 a, Vector2 b);

private:
    static std::vector<VertexList> Partition(VertexList& vertices, int depth);
};

}  // namespace GirderPhysics::Common::Decomposition

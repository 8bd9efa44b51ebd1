#pragma once
// Outline clean-up: collinear points, Douglas-Peucker, area change, near-parallel edges, duplicates.
#include <vector>

#include "physics/common/VertexList.h"

namespace GirderPhysics::Common {

class PolygonSimplifier {
public:
    // Fewer than 3 vertices come back unchanged.
    static VertexList RemoveCollinearPoints(const VertexList& vertices, float collinearityTolerance = 0.0f);
    // The open chain from the first to the last vertex; both ends are kept. Not re-entrant. A negative or
    // NaN tolerance is a bad-argument error.
    static VertexList SimplifyDouglasPeucker(const VertexList& vertices, float distanceTolerance);
    static double PointDistance(Vector2 p, Vector2 q);
    static double PointSegmentDistance(Vector2 p, Vector2 a, Vector2 b);
    static VertexList DropByAreaChange(const VertexList& vertices, float areaTolerance);
    // Changes the list in place.
    static void MergeNearParallelEdges(VertexList& vertices, float tolerance);
    static VertexList RemoveDuplicatePoints(const VertexList& vertices);
    // Drops the vertices 0, s, 2s, ...
    static VertexList DropEveryNth(const VertexList& vertices, int step);
    // Drops every vertex whose squared distance to the next one (the last measured to the first) is at most
    // the threshold. Two vertices or fewer come back unchanged; a negative or NaN threshold is a
    // bad-argument error.
    static VertexList RemoveShortEdges(const VertexList& vertices, float threshold);

private:
    static void SimplifyRange(const VertexList& vertices, int i, int j);
    static inline double distanceTolerance_ = 0.0;
    static inline std::vector<bool> keep_;
};

}  // namespace GirderPhysics::Common

#pragma once
// Distances and line or segment intersections.
#include <vector>

#include "framework/math/Vector2.h"

namespace GirderPhysics::Common {

using Corbel::Framework::Vector2;
class VertexList;

// An axis-aligned box.
struct AABB {
    Vector2 LowerBound;
    Vector2 UpperBound;
    Vector2 Center() const { return (LowerBound + UpperBound) * 0.5f; }
    Vector2 Extents() const { return (UpperBound - LowerBound) * 0.5f; }
};

class LineMath {
public:
    static float DistanceBetweenPoints(Vector2 a, Vector2 b);
    static float DistanceToSegment(Vector2 point, Vector2 start, Vector2 end);
    // Strict test: shared end points and touching ends are not crossings.
    static bool SegmentsIntersect(Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1, Vector2& point);
    // Crossing of the two infinite lines, or (0, 0) when they are parallel.
    static Vector2 LineIntersection(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2);
    static bool LineIntersect(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, bool firstIsSegment, bool secondIsSegment,
                              Vector2& point);
    static bool LineIntersect(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, Vector2& point) {
        return LineIntersect(p1, p2, p3, p4, true, true, point);
    }
    static void SegmentPolygonIntersections(Vector2 p1, Vector2 p2, const VertexList& polygon,
                                            std::vector<Vector2>& found);
    static void SegmentBoxIntersections(Vector2 p1, Vector2 p2, const AABB& box, std::vector<Vector2>& found);
};

}  // namespace GirderPhysics::Common

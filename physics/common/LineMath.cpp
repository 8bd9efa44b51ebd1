/*
 * Measures distances and finds crossings of lines and segments, with products taken in double and
 * rounded to float at the end to limit cancellation. The crossing tests solve for the fraction
 * along each line and differ in how they treat the ends: SegmentsIntersect excludes them, while
 * LineIntersect includes them and can lift the limit for either line. The polygon and box searches
 * are built on LineIntersect and append to the caller's vector without clearing it.
 */
#include "physics/common/LineMath.h"

#include <algorithm>
#include <cmath>

#include "physics/Settings.h"
#include "physics/common/PhysicsMath.h"
#include "physics/common/VertexList.h"

namespace GirderPhysics::Common {

float LineMath::DistanceBetweenPoints(Vector2 a, Vector2 b) { return (a - b).Length(); }

float LineMath::DistanceToSegment(Vector2 point, Vector2 start, Vector2 end) {
    Vector2 v = end - start;
    Vector2 w = point - start;
    // Compares the projection of the point on the segment with the segment's squared length. For
    // (3, 4) and the segment (0, 0) to (10, 0), c1 is 30 and c2 is 100, so b is 0.3, the nearest
    // point is (3, 0) and the distance is 4. A zero-length segment gives c1 = 0 and returns here,
    // so the division below never sees 0.
    float c1 = Vector2::Dot(w, v);
    if (c1 <= 0) return DistanceBetweenPoints(point, start);
    float c2 = Vector2::Dot(v, v);
    if (c2 <= c1) return DistanceBetweenPoints(point, end);
    float b = c1 / c2;
    return DistanceBetweenPoints(point, start + v * b);
}

bool LineMath::SegmentsIntersect(Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1, Vector2& point) {
    point = Vector2::Zero;
    if (a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1) return false;
    // Segments whose bounding boxes are apart on either axis cannot cross, which settles many
    // pairs without a division.
    if (std::max(a0.X, a1.X) < std::min(b0.X, b1.X) || std::max(b0.X, b1.X) < std::min(a0.X, a1.X)) return false;
    if (std::max(a0.Y, a1.Y) < std::min(b0.Y, b1.Y) || std::max(b0.Y, b1.Y) < std::min(a0.Y, a1.Y)) return false;
    float bx = b1.X - b0.X, by = b1.Y - b0.Y, ax = a1.X - a0.X, ay = a1.Y - a0.Y;
    float dy = a0.Y - b0.Y, dx = a0.X - b0.X;
    float denom = float(double(by) * ax - double(bx) * ay);
    if (std::fabs(denom) < Settings::Epsilon) return false;
    // For (0, 0)-(4, 4) and (0, 4)-(4, 0), denom is -32 and the numerator -16, so ua is 0.5 and
    // the point (2, 2). The negated test also turns away NaN.
    float ua = float(double(bx) * dy - double(by) * dx) / denom;
    if (!(ua > 0.0f && ua < 1.0f)) return false;
    float ub = float(double(ax) * dy - double(ay) * dx) / denom;
    if (!(ub > 0.0f && ub < 1.0f)) return false;
    point = Vector2(float(a0.X + double(ua) * ax), float(a0.Y + double(ua) * ay));
    return true;
}

// Writes each line as a*x + b*y = c and solves the pair by Cramer's rule. A real crossing at the
// origin gives the same result as parallel lines, so (0, 0) alone does not prove that there is
// none.
Vector2 LineMath::LineIntersection(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2) {
    float a1 = p2.Y - p1.Y, b1 = p1.X - p2.X;
    float c1 = float(double(a1) * p1.X + double(b1) * p1.Y);
    float a2 = q2.Y - q1.Y, b2 = q1.X - q2.X;
    float c2 = float(double(a2) * q1.X + double(b2) * q1.Y);
    float det = float(double(a1) * b2 - double(a2) * b1);
    if (PhysicsMath::FloatEquals(det, 0.0f)) return Vector2::Zero;
    return Vector2(float((double(b2) * c1 - double(b1) * c2) / det), float((double(a1) * c2 - double(a2) * c1) / det));
}

bool LineMath::LineIntersect(Vector2 p1, Vector2 p2, Vector2 p3, Vector2 p4, bool firstIsSegment,
                             bool secondIsSegment, Vector2& point) {
    point = Vector2::Zero;
    float a = p4.Y - p3.Y, b = p2.X - p1.X, c = p4.X - p3.X, d = p2.Y - p1.Y;
    float denom = float(double(a) * b - double(c) * d);
    if (denom >= -Settings::Epsilon && denom <= Settings::Epsilon) return false;
    float e = p1.Y - p3.Y, f = p1.X - p3.X;
    float k = 1.0f / denom;
    // ua runs along p1-p2 and ub along p3-p4. For (0, 0)-(1, 0) against (3, -1)-(3, 1), ua is 3
    // and ub 0.5: no hit if the first is a segment, but (3, 0) if it is a line.
    float ua = float((double(c) * e - double(a) * f) * k);
    if (firstIsSegment && !(ua >= 0.0f && ua <= 1.0f)) return false;
    float ub = float((double(b) * e - double(d) * f) * k);
    if (secondIsSegment && !(ub >= 0.0f && ub <= 1.0f)) return false;
    // Two inputs that cross exactly at their start points, p1 and p3, do not count, though other
    // shared ends do.
    if (ua == 0.0f && ub == 0.0f) return false;
    point = Vector2(float(p1.X + double(ua) * b), float(p1.Y + double(ua) * d));
    return true;
}

// Hits are added in edge order, not by distance from p1. A segment through a vertex can meet both
// edges there and add that point twice.
void LineMath::SegmentPolygonIntersections(Vector2 p1, Vector2 p2, const VertexList& polygon,
                                           std::vector<Vector2>& found) {
    for (int i = 0; i < polygon.Count(); ++i) {
        Vector2 point;
        if (LineIntersect(polygon[i], polygon.NextVertex(i), p1, p2, true, true, point)) found.push_back(point);
    }
}

void LineMath::SegmentBoxIntersections(Vector2 p1, Vector2 p2, const AABB& box, std::vector<Vector2>& found) {
    // The corners go round the box, so consecutive ones form its sides. A segment wholly inside
    // touches none and adds nothing.
    VertexList outline{Vector2(box.LowerBound.X, box.LowerBound.Y), Vector2(box.LowerBound.X, box.UpperBound.Y),
                       Vector2(box.UpperBound.X, box.UpperBound.Y), Vector2(box.UpperBound.X, box.LowerBound.Y)};
    SegmentPolygonIntersections(p1, p2, outline, found);
}

}  // namespace GirderPhysics::Common

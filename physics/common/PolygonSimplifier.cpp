/*
 * Thins outlines by several independent rules, most of which build a new list and leave the input
 * alone; the merging of near-parallel edges rewrites its argument. Most rules judge a vertex
 * against its neighbours in the input, so one removal does not affect the next verdict. The area
 * rule instead measures from the last vertex it kept, and Douglas-Peucker works recursively
 * through static state that each call overwrites.
 */
#include "physics/common/PolygonSimplifier.h"

#include <cmath>
#include <unordered_set>

#include "framework/core/Exceptions.h"
#include "physics/common/PhysicsMath.h"

namespace GirderPhysics::Common {

VertexList PolygonSimplifier::RemoveCollinearPoints(const VertexList& vertices, float collinearityTolerance) {
    int n = vertices.Count();
    if (n < 3) return vertices;
    VertexList result;
    for (int i = 0; i < n; ++i) {
        Vector2 previous = vertices.PreviousVertex(i), current = vertices[size_t(i)], next = vertices.NextVertex(i);
        // The tolerance bounds twice the triangle's area, not a distance, so the same bend is more
        // easily dropped between short edges than between long ones.
        if (PhysicsMath::Collinear(previous, current, next, collinearityTolerance)) continue;
        result.Add(current);
    }
    return result;
}

namespace {

void RequireTolerance(float tolerance, const char* name) {
    // The negated test also catches NaN, which a plain test for below zero would let through.
    if (!(tolerance >= 0))
        throw Corbel::Framework::ArgumentException("The tolerance must be a number of zero or more.", name);
}

}  // namespace

VertexList PolygonSimplifier::SimplifyDouglasPeucker(const VertexList& vertices, float distanceTolerance) {
    RequireTolerance(distanceTolerance, "distanceTolerance");
    distanceTolerance_ = distanceTolerance;
    // Every vertex starts as kept and the recursion only clears marks, so the two ends, which are
    // never inner vertices, survive.
    keep_.assign(vertices.size(), true);
    if (vertices.empty()) return VertexList();
    SimplifyRange(vertices, 0, vertices.Count() - 1);
    VertexList result;
    for (size_t i = 0; i < vertices.size(); ++i)
        if (keep_[i]) result.Add(vertices[i]);
    return result;
}

// Finds the inner vertex farthest from the segment i to j. If it lies beyond the tolerance, it
// stays and both halves are treated alike; otherwise all inner vertices go. For (0,0), (1,0.1),
// (2,0) the distance is 0.1: a tolerance of 0.5 drops the middle point, one of 0.05 keeps it.
void PolygonSimplifier::SimplifyRange(const VertexList& vertices, int i, int j) {
    if (j <= i + 1) return;
    Vector2 a = vertices[size_t(i)], b = vertices[size_t(j)];
    double farthestDistance = -1.0;
    int farthest = i;
    for (int k = i + 1; k < j; ++k) {
        double d = PointSegmentDistance(vertices[size_t(k)], a, b);
        // A NaN distance fails this test, so such a vertex is never chosen; among equals the first
        // wins.
        if (d > farthestDistance) {
            farthestDistance = d;
            farthest = k;
        }
    }
    // Without a measurable inner vertex there is nothing to split at.
    bool split = farthest != i && (farthestDistance > distanceTolerance_ || std::isnan(farthestDistance));
    if (split) {
        SimplifyRange(vertices, i, farthest);
        SimplifyRange(vertices, farthest, j);
    } else {
        for (int k = i + 1; k < j; ++k) keep_[size_t(k)] = false;
    }
}

double PolygonSimplifier::PointDistance(Vector2 p, Vector2 q) {
    // Widened before subtracting, so that squaring large float coordinates cannot overflow.
    double dx = double(p.X) - q.X, dy = double(p.Y) - q.Y;
    return std::sqrt(dx * dx + dy * dy);
}

double PolygonSimplifier::PointSegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    // A segment of no length would make the divisions below divide by zero.
    if (a == b) return PointDistance(p, a);
    double bx = double(b.X) - a.X, by = double(b.Y) - a.Y;
    double lengthSquared = bx * bx + by * by;
    // r is where p projects along the segment, 0 at a and 1 at b; outside that range the nearer
    // end decides. For p (1,2), a (0,0), b (4,0), r is 0.25, s is -0.5 and the distance 0.5 * 4 =
    // 2.
    double r = ((double(p.X) - a.X) * bx + (double(p.Y) - a.Y) * by) / lengthSquared;
    if (r <= 0.0) return PointDistance(p, a);
    if (r >= 1.0) return PointDistance(p, b);
    double s = (bx * (double(a.Y) - p.Y) - by * (double(a.X) - p.X)) / lengthSquared;
    return std::fabs(s) * std::sqrt(lengthSquared);
}

VertexList PolygonSimplifier::DropByAreaChange(const VertexList& vertices, float areaTolerance) {
    int n = vertices.Count();
    if (n <= 3) return vertices;
    if (areaTolerance < 0)
        throw Corbel::Framework::ArgumentOutOfRangeException("areaTolerance", "The tolerance must be zero or greater.");
    VertexList result;
    // v1 is the last kept vertex, v2 the one on trial and v3 its successor. Starting at the end of
    // the list means the last vertex is judged first and, if kept, leads the result.
    Vector2 v1 = vertices[size_t(n - 2)], v2 = vertices[size_t(n - 1)];
    float limit = areaTolerance * 2;
    for (int k = 0; k < n; ++k) {
        Vector2 v3;
        if (k == n - 1) {
            if (result.empty())
                throw Corbel::Framework::ArgumentOutOfRangeException("areaTolerance", "The tolerance is too high.");
            // The last vertex was judged in the first round and may be gone, so the closing
            // triangle uses the first kept one.
            v3 = result[0];
        } else {
            v3 = vertices[size_t(k)];
        }
        // The difference of these cross products is twice the area of the triangle v1, v2, v3,
        // hence the doubled limit. A corner (0,0), (1,0), (1,1) gives 1 and stays for tolerances
        // below 0.5.
        float old1 = PhysicsMath::Cross(v1, v2), old2 = PhysicsMath::Cross(v2, v3), new1 = PhysicsMath::Cross(v1, v3);
        if (std::fabs(new1 - (old1 + old2)) > limit) {
            result.Add(v2);
            v1 = v2;
        }
        v2 = v3;
    }
    return result;
}

void PolygonSimplifier::MergeNearParallelEdges(VertexList& vertices, float tolerance) {
    int n = vertices.Count();
    if (n < 4) return;
    std::vector<bool> merge(size_t(n), false);
    int remaining = n;
    for (int i = 0; i < n; ++i) {
        Vector2 d0 = vertices[size_t(i)] - vertices.PreviousVertex(i);
        Vector2 d1 = vertices.NextVertex(i) - vertices[size_t(i)];
        float len0 = d0.Length(), len1 = d1.Length();
        // A vertex beside an edge of no length goes first, while more than three remain. If it
        // must stay, the unit vectors below become NaN and fail the next test.
        if (!(len0 > 0 && len1 > 0) && remaining > 3) {
            merge[size_t(i)] = true;
            --remaining;
        }
        d0 = d0 * (1.0f / len0);
        d1 = d1 * (1.0f / len1);
        float cross = PhysicsMath::Cross(d0, d1);
        float dot = Vector2::Dot(d0, d1);
        // For unit vectors the cross product is the sine of the turn, so a tolerance of 0.1 merges
        // bends under about 5.7 degrees. The positive dot product spares spikes that double back.
        if (std::fabs(cross) < tolerance && dot > 0 && remaining > 3 && !merge[size_t(i)]) {
            merge[size_t(i)] = true;
            --remaining;
        }
    }
    if (remaining == n || remaining == 0) return;
    VertexList copy = vertices;
    vertices.Clear();
    for (int i = 0; i < n && vertices.Count() < remaining; ++i)
        if (!merge[size_t(i)]) vertices.Add(copy[size_t(i)]);
}

namespace {

struct PointHash {
    // -0 equals 0, so both must hash alike.
    size_t operator()(const Vector2& v) const {
        // Adding positive zero turns -0 into 0 and leaves other values as they are.
        return size_t(uint32_t(Vector2(v.X + 0.0f, v.Y + 0.0f).GetHashCode()));
    }
};

}  // namespace

// Keeps the first of equal points in their original order, wherever the repeats stand, so an
// outline that passes through a point twice loses the second visit.
VertexList PolygonSimplifier::RemoveDuplicatePoints(const VertexList& vertices) {
    std::unordered_set<Vector2, PointHash> seen;
    VertexList result;
    for (const Vector2& v : vertices)
        if (seen.insert(v).second) result.Add(v);
    return result;
}

VertexList PolygonSimplifier::DropEveryNth(const VertexList& vertices, int step) {
    int n = vertices.Count();
    // A step of zero would divide by zero below. A step of 1 empties the list; a step of 3 on
    // seven vertices keeps 1, 2, 4 and 5.
    if (n < 3 || step == 0) return vertices;
    VertexList result(n);
    for (int i = 0; i < n; ++i)
        if (i % step != 0) result.Add(vertices[size_t(i)]);
    return result;
}

VertexList PolygonSimplifier::RemoveShortEdges(const VertexList& vertices, float threshold) {
    RequireTolerance(threshold, "threshold");
    int n = vertices.Count();
    if (n <= 2) return vertices;
    VertexList result;
    for (int i = 0; i < n; ++i) {
        Vector2 current = vertices[size_t(i)];
        // A threshold of 0.25 therefore drops vertices within 0.5 of their successor. A NaN length
        // fails the comparison and its vertex stays.
        if (!((vertices.NextVertex(i) - current).LengthSquared() <= threshold)) result.Add(current);
    }
    return result;
}

}  // namespace GirderPhysics::Common

/*
 * Runs a vertex list through a chain of tests, each fed by the one before: welded points go into
 * ps, the hull is a list of indices into ps, and vs holds the hull's corners for the edge and area
 * tests. The first failure ends the run with its message. The arithmetic must stay in float and in
 * this order, since other rounding could give another verdict than the engine's.
 */
#include "physics/common/PolygonAcceptance.h"

#include <box2d/b2_math.h>
#include <box2d/b2_settings.h>

#include <cmath>

namespace GirderPhysics::Common {

namespace {

// The hull's area as Box2D sums it for the centroid and the mass, from the first vertex, in float;
// centroid is the area-weighted centre it then divides out.
float SummedArea(const b2Vec2* vs, int count, b2Vec2& centroid) {
    const b2Vec2 s = vs[0];
    const float inv3 = 1.0f / 3.0f;
    float area = 0.0f;
    b2Vec2 c(0.0f, 0.0f);
    for (int i = 0; i < count; ++i) {
        // p1 is zero, so the first and last rounds add triangles of no area; the other rounds fan
        // out from vs[0].
        const b2Vec2 p1 = vs[0] - s;
        const b2Vec2 p2 = vs[i] - s;
        const b2Vec2 p3 = i + 1 < count ? vs[i + 1] - s : vs[0] - s;
        const float d = b2Cross(p2 - p1, p3 - p1);
        const float triangleArea = 0.5f * d;
        area += triangleArea;
        c += triangleArea * inv3 * (p1 + p2 + p3);
    }
    // The division is unguarded, so the caller must judge the area before it trusts the centroid.
    centroid = (1.0f / area) * c + s;
    return area;
}

}  // namespace

const char* PolygonAcceptance::Problem(const VertexList& vertices) {
    const int count = vertices.Count();
    if (count < 3) return "A polygon needs at least 3 vertices.";
    // Counted before welding, so ps cannot overflow, and duplicates count towards the limit.
    if (count > b2_maxPolygonVertices) return "A polygon may have at most 8 vertices.";

    // Welding: a point closer than half the linear slop to a kept one is dropped.
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    b2Vec2 ps[b2_maxPolygonVertices];
    int n = 0;
    for (const auto& vertex : vertices) {
        const b2Vec2 v(vertex.X, vertex.Y);
        if (!v.IsValid()) return "A polygon vertex is not a finite point.";
        bool unique = true;
        for (int j = 0; j < n && unique; ++j) unique = !(b2DistanceSquared(v, ps[j]) < weld);
        if (unique) ps[n++] = v;
    }
    if (n < 3) return "A polygon needs at least 3 distinct vertices.";

    // Gift wrapping from the rightmost point, lowest first on ties.
    int i0 = 0;
    float x0 = ps[0].x;
    for (int i = 1; i < n; ++i) {
        const float x = ps[i].x;
        if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
            i0 = i;
            x0 = x;
        }
    }
    int hull[b2_maxPolygonVertices];
    int m = 0;
    int ih = i0;
    for (;;) {
        // Rounding can keep the walk from returning to i0; this stops it before it writes past
        // hull.
        if (m >= b2_maxPolygonVertices) return "The polygon's hull does not close within 8 points.";
        hull[m] = ih;
        int ie = 0;
        for (int j = 1; j < n; ++j) {
            // The candidate may be the current point itself, which gives no direction to compare
            // with, so the next point replaces it.
            if (ie == ih) {
                ie = j;
                continue;
            }
            const b2Vec2 r = ps[ie] - ps[hull[m]];
            const b2Vec2 v = ps[j] - ps[hull[m]];
            const float c = b2Cross(r, v);
            // A point to the right of the candidate's direction wins, which winds the hull
            // counter-clockwise; on a tie the farther point wins, leaving out points in the middle
            // of an edge.
            if (c < 0.0f) ie = j;
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
        }
        ++m;
        ih = ie;
        if (ie == i0) break;
    }
    if (m < 3) return "The polygon's hull is degenerate.";

    b2Vec2 vs[b2_maxPolygonVertices];
    for (int i = 0; i < m; ++i) vs[i] = ps[hull[i]];
    for (int i = 0; i < m; ++i) {
        const b2Vec2 edge = vs[i + 1 < m ? i + 1 : 0] - vs[i];
        const float lengthSquared = edge.LengthSquared();
        // Negated so that a NaN length fails too.
        if (!(lengthSquared > b2_epsilon * b2_epsilon) || !std::isfinite(lengthSquared))
            return "A polygon edge is too short.";
    }
    b2Vec2 centroid;
    const float area = SummedArea(vs, m, centroid);
    if (!(area > b2_epsilon) || !std::isfinite(area)) return "The polygon's area is too small.";
    if (!centroid.IsValid()) return "The polygon's centroid is not a finite point.";
    return nullptr;
}

}  // namespace GirderPhysics::Common

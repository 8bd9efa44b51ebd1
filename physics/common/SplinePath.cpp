/*
 * Evaluates the curve by finding the segment t falls in and blending the four control points
 * around it. Everything else samples that evaluation: normals from two close positions, the length
 * from a chain of chords, and even spacing by walking t in small steps. Adding or removing points
 * refreshes the segment span that an open path uses, while a closed path works out its own from
 * the count.
 */
#include "physics/common/SplinePath.h"

#include <algorithm>
#include <cmath>

#include "framework/core/Exceptions.h"

namespace GirderPhysics::Common {

using Corbel::Framework::ArgumentOutOfRangeException;
using Corbel::Framework::InvalidOperationException;

SplinePath::SplinePath(const std::vector<Vector2>& points) {
    for (const Vector2& p : points) Add(p);
}

SplinePath::SplinePath(std::initializer_list<Vector2> points) {
    for (const Vector2& p : points) Add(p);
}

void SplinePath::Add(Vector2 point) {
    ControlPoints.Add(point);
    UpdateDeltaT();
}

// With one point left the span becomes infinite and with none -1; GetPosition refuses such paths
// before using it.
void SplinePath::Remove(Vector2 point) {
    ControlPoints.Remove(point);
    UpdateDeltaT();
}

void SplinePath::RemoveAt(int index) {
    if (index < 0 || index >= ControlPoints.Count()) throw ArgumentOutOfRangeException("index");
    ControlPoints.RemoveAt(index);
    UpdateDeltaT();
}

Vector2 SplinePath::GetPosition(float t) const {
    int n = ControlPoints.Count();
    if (n < 2) throw InvalidOperationException("A path needs at least two control points.");
    if (std::isnan(t)) throw ArgumentOutOfRangeException("t", "The path parameter is not a number.");
    // A closed path has one more segment, back to the first point.
    float s = Closed ? 1.0f / float(n) : DeltaT;
    // Bounded before truncation; beyond the bounds every index lands on the same end (open) or wraps (closed).
    float q = t / s;
    // Converting NaN to an integer is undefined. 0 / 0 arises when the span is still 0 and t is 0.
    if (std::isnan(q)) q = 0.0f;
    q = Closed ? std::clamp(q, -1e9f, 1e9f) : std::clamp(q, -2.0f, float(n + 1));
    int p = int(q);
    // Four points, open, t = 0.5: the span is 1/3, q is 1.5, so p = 1, the indexes are 0 to 3 and
    // u = 0.5. Closed, the span is 0.25, p = 2, the indexes are 1, 2, 3, 0 and u = 0.
    int index[4];
    for (int k = 0; k < 4; ++k) {
        int i = p - 1 + k;
        if (Closed)
            i = ((i % n) + n) % n;
        else
            i = std::clamp(i, 0, n - 1);
        index[k] = i;
    }
    float u = (t - s * float(p)) / s;
    const VertexList& c = ControlPoints;
    return Vector2::CatmullRom(c[size_t(index[0])], c[size_t(index[1])], c[size_t(index[2])], c[size_t(index[3])], u);
}

Vector2 SplinePath::GetPositionNormal(float t) const {
    // d points backwards along the curve. Travelling along +x it is (-h, 0), which gives the
    // normal (0, -1).
    Vector2 d = GetPosition(t) - GetPosition(t + 0.0001f);
    Vector2 normal(-d.Y, d.X);
    normal.Normalize();
    return normal;
}

// Four divisions give t = 0, 0.25, 0.5 and 0.75. The first point is added whatever the divisions.
VertexList SplinePath::GetVertices(int divisions) const {
    VertexList vertices;
    float step = 1.0f / float(divisions);
    float t = 0.0f;
    for (;;) {
        vertices.Add(GetPosition(t));
        float next = t + step;
        // A negative step, or one too small to move t, would never reach 1.
        if (!(next > t) || !(next < 1.0f)) break;
        t = next;
    }
    return vertices;
}

float SplinePath::GetLength() const {
    VertexList v = GetVertices(25 * ControlPoints.Count());
    float length = 0.0f;
    for (int i = 1; i < v.Count(); ++i) length += Vector2::Distance(v[size_t(i - 1)], v[size_t(i)]);
    if (Closed) length += Vector2::Distance(v[size_t(v.Count() - 1)], v[0]);
    return length;
}

std::vector<Vector3> SplinePath::SubdivideEvenly(int divisions) const {
    std::vector<Vector3> result;
    float spacing = GetLength() / float(divisions) + 0.001f;
    float t = 0.0f;
    Vector2 start = ControlPoints[0];
    Vector2 end = GetPosition(0.0f);
    // Walks end along the curve until it lies further than the distance from start.
    auto advance = [&](float distance, float step) {
        // t is shared by all the calls, so each walk goes on where the last stopped. Distance is
        // measured straight from start, not along the curve.
        while (distance >= Vector2::Distance(start, end)) {
            end = GetPosition(t);
            t += step;
            if (t >= 1.0f) break;
        }
    };
    advance(spacing * 0.5f, 0.0001f);
    start = end;
    for (int i = 1; i < divisions; ++i) {
        Vector2 normal = GetPositionNormal(t);
        result.emplace_back(end.X, end.Y, float(std::atan2(double(normal.Y), double(normal.X))));
        advance(spacing, 0.00001f);
        // The walk ran out of curve, so end is not a full spacing on and is not added.
        if (t >= 1.0f) break;
        start = end;
    }
    return result;
}

}  // namespace GirderPhysics::Common

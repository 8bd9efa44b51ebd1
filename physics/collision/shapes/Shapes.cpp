#include "physics/collision/shapes/Shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/Settings.h"
#include "physics/common/Domain.h"
#include "physics/common/FiniteChecks.h"

namespace GirderPhysics::Collision::Shapes {

using Common::IsFinite;
using Common::RequireFinite;
using Common::VertexList;
using Corbel::Framework::ArgumentException;

namespace {

// The points the engine's polygon keeps, in the order it keeps them.
struct EngineOutline {
    b2Vec2 points[b2_maxPolygonVertices];
    int count = 0;
};

// The fan area from the first point and the area-weighted centre, summed in float as the engine sums them for
// the centroid and for the mass.
float FanArea(const b2Vec2* vs, int count, b2Vec2& centroid) {
    const b2Vec2 s = vs[0];
    const float inv3 = 1.0f / 3.0f;
    float area = 0.0f;
    b2Vec2 c(0.0f, 0.0f);
    for (int i = 0; i < count; ++i) {
        const b2Vec2 p1 = vs[0] - s;
        const b2Vec2 p2 = vs[i] - s;
        const b2Vec2 p3 = i + 1 < count ? vs[i + 1] - s : vs[0] - s;
        const float triangleArea = 0.5f * b2Cross(p2 - p1, p3 - p1);
        area += triangleArea;
        c += triangleArea * inv3 * (p1 + p2 + p3);
    }
    centroid = (1.0f / area) * c + s;
    return area;
}

// The engine asserts on an area it does not find above epsilon. With the points inside the domain's
// coordinates the area stays below 2^43 and the centroid near the points, so both stay finite.
const char* AreaProblem(const b2Vec2* vs, int count) {
    b2Vec2 centroid;
    const float area = FanArea(vs, count, centroid);
    if (!(area > b2_epsilon)) return "The polygon's area is too small.";
    return nullptr;
}

// The engine's polygon set-up step by step: welding, the gift-wrap hull, its edges and its centroid. These stay
// because points inside the domain still reach the engine's assertions (close points, slivers, tiny areas).
const char* EngineHull(const b2Vec2* given, int count, EngineOutline& hull) {
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    b2Vec2 ps[b2_maxPolygonVertices];
    int n = 0;
    for (int i = 0; i < count; ++i) {
        bool unique = true;
        for (int j = 0; j < n && unique; ++j) unique = !(b2DistanceSquared(given[i], ps[j]) < weld);
        if (unique) ps[n++] = given[i];
    }
    if (n < 3) return "A polygon needs at least 3 distinct vertices.";

    // From the right-most point, the lowest on a tie.
    int i0 = 0;
    float x0 = ps[0].x;
    for (int i = 1; i < n; ++i) {
        const float x = ps[i].x;
        if (x > x0 || (x == x0 && ps[i].y < ps[i0].y)) {
            i0 = i;
            x0 = x;
        }
    }
    int indices[b2_maxPolygonVertices];
    int m = 0;
    int ih = i0;
    for (;;) {
        if (m >= b2_maxPolygonVertices) return "The polygon's hull does not close within 8 points.";
        indices[m] = ih;
        int ie = 0;
        for (int j = 1; j < n; ++j) {
            if (ie == ih) {
                ie = j;
                continue;
            }
            const b2Vec2 r = ps[ie] - ps[indices[m]];
            const b2Vec2 v = ps[j] - ps[indices[m]];
            const float c = b2Cross(r, v);
            if (c < 0.0f) ie = j;
            if (c == 0.0f && v.LengthSquared() > r.LengthSquared()) ie = j;
        }
        ++m;
        ih = ie;
        if (ie == i0) break;
    }
    if (m < 3) return "The polygon is too thin: its hull has fewer than 3 points.";

    hull.count = m;
    for (int i = 0; i < m; ++i) hull.points[i] = ps[indices[i]];
    for (int i = 0; i < m; ++i) {
        const float lengthSquared = (hull.points[i + 1 < m ? i + 1 : 0] - hull.points[i]).LengthSquared();
        if (!(lengthSquared > b2_epsilon * b2_epsilon)) return "A polygon edge is too short.";
    }
    return AreaProblem(hull.points, m);
}

// Where the given first point stands in the hull when the hull is the given outline in the same turning
// order, else 0: the shape then starts there.
int GivenStart(const b2Vec2* hull, int count, const b2Vec2* given, int givenCount) {
    if (count != givenCount) return 0;
    int first = -1;
    for (int k = 0; k < count && first < 0; ++k)
        if (hull[k] == given[0]) first = k;
    if (first <= 0) return 0;
    for (int i = 0; i < count; ++i)
        if (!(hull[(first + i) % count] == given[i])) return 0;
    return first;
}

// The engine's polygon from the given points as the shape keeps it.
const char* Kept(const b2Vec2* given, int count, EngineOutline& kept) {
    if (const char* problem = EngineHull(given, count, kept)) return problem;
    std::rotate(kept.points, kept.points + GivenStart(kept.points, kept.count, given, count),
                kept.points + kept.count);
    return nullptr;
}

}  // namespace

const char* PolygonShape::Problem(const VertexList& vertices) {
    const int count = vertices.Count();
    if (count < 3) return "A polygon needs at least 3 vertices.";
    if (count > Settings::MaxPolygonVertices) return "A polygon may have at most 8 vertices.";
    b2Vec2 given[b2_maxPolygonVertices];
    for (int i = 0; i < count; ++i) {
        const Vector2 v = vertices[size_t(i)];
        if (!Common::Domain::Within(v, Common::Domain::Coordinate))
            return "A polygon vertex lies farther than 2^20 (1048576) from the body's origin, or is not a number.";
        given[i] = b2Vec2(v.X, v.Y);
    }
    EngineOutline kept;
    if (const char* problem = Kept(given, count, kept)) return problem;
    // The mass sums start from the shape's first point, which need not be the hull's.
    if (const char* problem = AreaProblem(kept.points, kept.count)) return problem;
    // A saved shape is read back from the points it keeps: they must give the same shape again.
    EngineOutline again;
    if (Kept(kept.points, kept.count, again) || again.count != kept.count ||
        !std::equal(kept.points, kept.points + kept.count, again.points))
        return "The polygon does not keep its shape when built again from its own points.";
    return nullptr;
}

namespace {

const VertexList& Accepted(const VertexList& vertices) {
    if (const char* problem = PolygonShape::Problem(vertices)) throw ArgumentException(problem, "vertices");
    return vertices;
}

}  // namespace

PolygonShape::PolygonShape(const VertexList& vertices, float density)
    : PolygonShape(Judged{}, Accepted(vertices), density) {}

std::optional<PolygonShape> PolygonShape::Made(const VertexList& vertices, float density, const char*& problem) {
    problem = Problem(vertices);
    if (problem) return std::nullopt;
    return PolygonShape(Judged{}, vertices, density);
}

PolygonShape::PolygonShape(Judged, const VertexList& vertices, float density) : Shape(ShapeType::Polygon, density) {
    b2Vec2 points[b2_maxPolygonVertices];
    for (int i = 0; i < vertices.Count(); ++i) points[i] = b2Vec2(vertices[size_t(i)].X, vertices[size_t(i)].Y);
    shape_.Set(points, vertices.Count());
    // Edge normals turn with their vertices.
    const int first = GivenStart(shape_.m_vertices, shape_.m_count, points, vertices.Count());
    std::rotate(shape_.m_vertices, shape_.m_vertices + first, shape_.m_vertices + shape_.m_count);
    std::rotate(shape_.m_normals, shape_.m_normals + first, shape_.m_normals + shape_.m_count);
}

VertexList PolygonShape::Vertices() const {
    VertexList v(shape_.m_count);
    for (int i = 0; i < shape_.m_count; ++i) v.Add(Vector2(shape_.m_vertices[i].x, shape_.m_vertices[i].y));
    return v;
}

CircleShape::CircleShape(float radius, float density, Vector2 position) : Shape(ShapeType::Circle, density) {
    Common::Domain::Require(radius, Common::Domain::Radius, "radius");
    Common::Domain::Require(position, Common::Domain::Coordinate, "position");
    shape_.m_radius = radius;
    shape_.m_p.Set(position.X, position.Y);
}

const char* EdgeShape::Problem(Vector2 start, Vector2 end) {
    if (!Common::Domain::Within(start, Common::Domain::Coordinate) || !Common::Domain::Within(end, Common::Domain::Coordinate))
        return "An edge end lies farther than 2^20 (1048576) from the body's origin, or is not a number.";
    const float lengthSquared = (b2Vec2(end.X, end.Y) - b2Vec2(start.X, start.Y)).LengthSquared();
    // Within the domain's coordinates the squared length stays finite; the engine asserts only on 0.
    if (!(lengthSquared > 0.0f)) return "An edge's ends are too close together.";
    return nullptr;
}

EdgeShape::EdgeShape(Vector2 start, Vector2 end) : Shape(ShapeType::Edge, 0.0f) {
    if (const char* problem = Problem(start, end)) throw ArgumentException(problem, "end");
    shape_.SetTwoSided(b2Vec2(start.X, start.Y), b2Vec2(end.X, end.Y));
}

LoopShape::LoopShape(const VertexList& vertices) : Shape(ShapeType::Loop, 0.0f) {
    int n = vertices.Count();
    if (n < 3) throw ArgumentException("A loop needs at least 3 vertices.", "vertices");
    std::vector<b2Vec2> points;
    for (int i = 0; i < n; ++i) {
        Vector2 a = vertices[size_t(i)], b = vertices.NextVertex(i);
        if (!Common::Domain::Within(a, Common::Domain::Coordinate))
            throw ArgumentException("A loop vertex lies farther than 2^20 (1048576) from the body's origin, or is not "
                                    "a number.", "vertices");
        if (b2DistanceSquared(b2Vec2(a.X, a.Y), b2Vec2(b.X, b.Y)) <= b2_linearSlop * b2_linearSlop)
            throw ArgumentException("Neighbouring loop vertices are too close together.", "vertices");
        points.emplace_back(a.X, a.Y);
    }
    shape_.CreateLoop(points.data(), n);
}

// The engine's chain owns its vertex array, so a copy rebuilds it.
LoopShape::LoopShape(const LoopShape& other) : Shape(other) {
    shape_.CreateLoop(other.shape_.m_vertices, other.shape_.m_count - 1);
}

}  // namespace GirderPhysics::Collision::Shapes

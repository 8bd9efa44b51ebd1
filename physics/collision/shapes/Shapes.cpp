#include "physics/collision/shapes/Shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/Settings.h"
#include "physics/common/FiniteChecks.h"

namespace GirderPhysics::Collision::Shapes {

using Common::IsFinite;
using Common::RequireFinite;
using Common::VertexList;
using Corbel::Framework::ArgumentException;

namespace {

double Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// Area of the convex hull (monotone chain) of the points.
double HullArea(std::vector<b2Vec2> points) {
    std::sort(points.begin(), points.end(),
              [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(points.size() * 2);
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
        hull[k++] = points[i];
    }
    if (k < 4) return 0.0;
    double area = 0;
    for (size_t i = 0; i + 1 < k; ++i) area += double(hull[i].x) * hull[i + 1].y - double(hull[i].y) * hull[i + 1].x;
    return area / 2;
}

}  // namespace

const char* PolygonShape::Problem(const VertexList& vertices) {
    if (vertices.Count() < 3) return "A polygon needs at least 3 vertices.";
    if (vertices.Count() > Settings::MaxPolygonVertices) return "A polygon may have at most 8 vertices.";
    // The engine welds points closer than half its linear slop.
    const float weld = (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop);
    std::vector<b2Vec2> distinct;
    for (const Vector2& v : vertices) {
        if (!IsFinite(v)) return "A polygon vertex is not a finite point.";
        b2Vec2 p(v.X, v.Y);
        bool unique = std::none_of(distinct.begin(), distinct.end(),
                                   [&](const b2Vec2& q) { return b2DistanceSquared(p, q) < weld; });
        if (unique) distinct.push_back(p);
    }
    if (distinct.size() < 3) return "A polygon needs at least 3 distinct vertices.";
    if (!(HullArea(distinct) > double(b2_epsilon))) return "A polygon needs a non-zero area.";
    return nullptr;
}

PolygonShape::PolygonShape(const VertexList& vertices, float density) : Shape(ShapeType::Polygon, density) {
    if (const char* problem = Problem(vertices)) throw ArgumentException(problem, "vertices");
    b2Vec2 points[b2_maxPolygonVertices];
    for (int i = 0; i < vertices.Count(); ++i) points[i] = b2Vec2(vertices[size_t(i)].X, vertices[size_t(i)].Y);
    shape_.Set(points, vertices.Count());
    KeepGivenOrder(points, vertices.Count());
}

// The engine starts its hull at a point of its own choosing. When the hull is the given outline in the same
// turning order, the given first vertex is made the first again (edge normals turn with their vertices).
void PolygonShape::KeepGivenOrder(const b2Vec2* points, int count) {
    int n = shape_.m_count;
    if (n != count) return;
    int first = -1;
    for (int k = 0; k < n && first < 0; ++k)
        if (shape_.m_vertices[k] == points[0]) first = k;
    if (first <= 0) return;
    for (int i = 0; i < n; ++i)
        if (!(shape_.m_vertices[(first + i) % n] == points[i])) return;
    std::rotate(shape_.m_vertices, shape_.m_vertices + first, shape_.m_vertices + n);
    std::rotate(shape_.m_normals, shape_.m_normals + first, shape_.m_normals + n);
}

VertexList PolygonShape::Vertices() const {
    VertexList v(shape_.m_count);
    for (int i = 0; i < shape_.m_count; ++i) v.Add(Vector2(shape_.m_vertices[i].x, shape_.m_vertices[i].y));
    return v;
}

CircleShape::CircleShape(float radius, float density, Vector2 position) : Shape(ShapeType::Circle, density) {
    RequireFinite(radius, "radius");
    RequireFinite(position, "position");
    shape_.m_radius = radius;
    shape_.m_p.Set(position.X, position.Y);
}

EdgeShape::EdgeShape(Vector2 start, Vector2 end) : Shape(ShapeType::Edge, 0.0f) {
    RequireFinite(start, "start");
    RequireFinite(end, "end");
    shape_.SetTwoSided(b2Vec2(start.X, start.Y), b2Vec2(end.X, end.Y));
}

LoopShape::LoopShape(const VertexList& vertices) : Shape(ShapeType::Loop, 0.0f) {
    int n = vertices.Count();
    if (n < 3) throw ArgumentException("A loop needs at least 3 vertices.", "vertices");
    std::vector<b2Vec2> points;
    for (int i = 0; i < n; ++i) {
        Vector2 a = vertices[size_t(i)], b = vertices.NextVertex(i);
        if (!IsFinite(a)) throw ArgumentException("A loop vertex is not a finite point.", "vertices");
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

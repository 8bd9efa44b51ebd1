/*
 * Makes collision shapes from plain sizes or vertex lists and attaches them to a body the caller
 * supplies, which must not be null. Calls that give one fixture end in a single CreateFixture.
 * Calls that can give several first collect their shapes in a vector and pass it to AttachAll.
 * Arcs are placed by ArcOutline and then become either edges or, through ear clipping, convex
 * parts that go on to AttachCompoundPolygon.
 */
#include "physics/common/FixtureBuilder.h"

#include <memory>

#include "framework/core/Exceptions.h"
#include "physics/common/FiniteChecks.h"
#include "physics/common/ShapeOutlines.h"
#include "physics/common/decomposition/EarClippingPartition.h"

namespace GirderPhysics::Common {

using namespace Collision::Shapes;

namespace {

// The shapes stay owned by the caller's vector. User data is const here, so it cannot be moved
// into the first fixture and lost to the rest. Result i belongs to shape i, and no shapes give an
// empty vector.
std::vector<Fixture*> AttachAll(const std::vector<std::unique_ptr<Shape>>& shapes, Body* body,
                                const std::any& userData) {
    std::vector<Fixture*> fixtures;
    fixtures.reserve(shapes.size());
    for (const auto& shape : shapes) fixtures.push_back(body->CreateFixture(*shape, userData));
    return fixtures;
}

}  // namespace

Fixture* FixtureBuilder::AttachEdge(Vector2 start, Vector2 end, Body* body, std::any userData) {
    return body->CreateFixture(EdgeShape(start, end), std::move(userData));
}

Fixture* FixtureBuilder::AttachLoop(const VertexList& vertices, Body* body, std::any userData) {
    return body->CreateFixture(LoopShape(vertices), std::move(userData));
}

// The radius is checked in the overload this forwards to, with a zero offset.
Fixture* FixtureBuilder::AttachCircle(float radius, float density, Body* body, std::any userData) {
    return AttachCircle(radius, density, body, Vector2::Zero, std::move(userData));
}

// A Vector2 as fourth argument picks this overload by exact match, so it is taken as the offset
// and not as user data.
Fixture* FixtureBuilder::AttachCircle(float radius, float density, Body* body, Vector2 offset, std::any userData) {
    RequirePositive(radius, "radius", "The radius must be a finite number more than 0.");
    return body->CreateFixture(CircleShape(radius, density, offset), std::move(userData));
}

Fixture* FixtureBuilder::AttachPolygon(const VertexList& vertices, float density, Body* body, std::any userData) {
    if (vertices.Count() < 3) throw Corbel::Framework::ArgumentOutOfRangeException("vertices", "A polygon needs at least 3 vertices.");
    return body->CreateFixture(PolygonShape(vertices, density), std::move(userData));
}

Fixture* FixtureBuilder::AttachEllipse(float xRadius, float yRadius, int edges, float density, Body* body,
                                       std::any userData) {
    RequirePositive(xRadius, "xRadius", "The x radius must be a finite number more than 0.");
    RequirePositive(yRadius, "yRadius", "The y radius must be a finite number more than 0.");
    // If the edge count yields fewer than 3 points, AttachPolygon's count check rejects the
    // outline.
    return AttachPolygon(ShapeOutlines::CreateEllipse(xRadius, yRadius, edges), density, body, std::move(userData));
}

std::vector<Fixture*> FixtureBuilder::AttachCompoundPolygon(const std::vector<VertexList>& list, float density,
                                                            Body* body, std::any userData) {
    // The shapes are all built before the first is attached, so a constructor that throws leaves
    // the body as it was.
    std::vector<std::unique_ptr<Shape>> shapes;
    shapes.reserve(list.size());
    for (const VertexList& vertices : list) {
        if (vertices.Count() == 2)
            shapes.push_back(std::make_unique<EdgeShape>(vertices[0], vertices[1]));
        else
            shapes.push_back(std::make_unique<PolygonShape>(vertices, density));
    }
    return AttachAll(shapes, body, userData);
}

Fixture* FixtureBuilder::AttachRectangle(float width, float height, float density, Vector2 offset, Body* body,
                                         std::any userData) {
    RequireFinite(width, "width");
    RequireFinite(height, "height");
    RequireFinite(offset, "offset");
    // CreateRectangle is given half sizes: a width of 4 and a height of 2 go in as 2 and 1.
    VertexList outline = ShapeOutlines::CreateRectangle(width / 2, height / 2);
    outline.Translate(offset);
    return body->CreateFixture(PolygonShape(outline, density), std::move(userData));
}

VertexList FixtureBuilder::ArcOutline(float radians, int sides, float radius, Vector2 position, float angle) {
    RequireFinite(radians, "radians");
    RequireFinite(radius, "radius");
    RequireFinite(position, "position");
    RequireFinite(angle, "angle");
    VertexList arc = ShapeOutlines::CreateArc(radians, sides, radius);
    // The turn depends on the arc's width: a half circle (radians = pi) turns by angle alone, a
    // quarter circle by pi/4 + angle. It is made before the move, so position does not affect it.
    arc.Rotate((3.1415927f - radians) / 2 + angle);
    arc.Translate(position);
    return arc;
}

std::vector<Fixture*> FixtureBuilder::AttachLineArc(float radians, int sides, float radius, Vector2 position,
                                                    float angle, bool closed, Body* body) {
    VertexList arc = ArcOutline(radians, sides, radius, position, angle);
    std::vector<std::unique_ptr<Shape>> shapes;
    // The loop goes in first, so with closed set it is fixture 0 and the edges follow it.
    if (closed) shapes.push_back(std::make_unique<LoopShape>(arc));
    // Starting at 1 pairs each point with the one before it: 4 points give 3 edges, and an empty
    // or one-point arc gives none.
    for (int i = 1; i < arc.Count(); ++i) shapes.push_back(std::make_unique<EdgeShape>(arc[size_t(i)], arc[size_t(i - 1)]));
    return AttachAll(shapes, body, std::any());
}

std::vector<Fixture*> FixtureBuilder::AttachSolidArc(float density, float radians, int sides, float radius,
                                                     Vector2 position, float angle, Body* body) {
    VertexList arc = ArcOutline(radians, sides, radius, position, angle);
    // Repeats the first point at the end to close the outline before it is partitioned; the test
    // keeps arc[0] from being read on an empty list.
    if (!arc.empty()) arc.Add(arc[0]);
    std::vector<VertexList> parts = Decomposition::EarClippingPartition::ConvexPartition(arc);
    return AttachCompoundPolygon(parts, density, body);
}

}  // namespace GirderPhysics::Common

/*
 * Turns sizes or outlines into a body with fixtures, made in one call that either succeeds whole
 * or throws. The plain variants pass a zero position to their placed counterparts, and those end
 * in Build, which creates the body, runs the attach step on it and moves it last. Outlines that
 * may be too large or not convex are first cut into convex parts, which become several fixtures of
 * one body. Outlines computed here are worked out before the world is touched, so a failure in
 * that work leaves no body to remove; a failure while attaching is undone by Build.
 */
#include "physics/common/BodyBuilder.h"

#include "physics/Settings.h"
#include "physics/common/FiniteChecks.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/ShapeOutlines.h"
#include "physics/common/decomposition/EarClippingPartition.h"

namespace GirderPhysics::Common {

using Decomposition::EarClippingPartition;

namespace {

// A body at the position with the fixtures the attach step makes; when that step throws the body is dropped.
template <typename Attach>
Body* Build(PhysicsWorld& world, Vector2 position, Attach&& attach) {
    // Checked before the body exists, so a refused position leaves nothing to withdraw.
    Domain::Require(position, Domain::Coordinate, "position");
    Body* body = world.CreateBody();
    try {
        attach(body);
    } catch (...) {
        // The attach step may fail after some fixtures are already on the body, so the whole body
        // is withdrawn. The bare rethrow passes the original exception on to the caller unchanged.
        world.Withdraw(body);
        throw;
    }
    // Fixtures are given in the body's own coordinates, so moving the body after they are attached
    // carries them along without changing their shapes. This line stands outside the try block
    // because the position has already passed its check.
    body->SetPosition(position);
    return body;
}

}  // namespace

Body* BodyBuilder::CreateBody(PhysicsWorld& world, std::any userData) { return world.CreateBody(std::move(userData)); }

Body* BodyBuilder::CreateBodyAt(PhysicsWorld& world, Vector2 position, std::any userData) {
    // Must come before CreateBody: there is no withdrawal in this method, so a position refused
    // later would leave a stray body in the world.
    Domain::Require(position, Domain::Coordinate, "position");
    Body* body = CreateBody(world, std::move(userData));
    body->SetPosition(position);
    return body;
}

Body* BodyBuilder::CreateEdge(PhysicsWorld& world, Vector2 start, Vector2 end, std::any userData) {
    // With the body at the origin and not turned, the two ends are world coordinates as well as
    // body coordinates.
    return Build(world, Vector2::Zero, [&](Body* b) { FixtureBuilder::AttachEdge(start, end, b, userData); });
}

Body* BodyBuilder::CreateLoop(PhysicsWorld& world, const VertexList& vertices, std::any userData) {
    return CreateLoopAt(world, vertices, Vector2::Zero, std::move(userData));
}

Body* BodyBuilder::CreateLoopAt(PhysicsWorld& world, const VertexList& vertices, Vector2 position,
                                std::any userData) {
    return Build(world, position, [&](Body* b) { FixtureBuilder::AttachLoop(vertices, b, userData); });
}

Body* BodyBuilder::CreateRectangle(PhysicsWorld& world, float width, float height, float density,
                                   std::any userData) {
    return CreateRectangleAt(world, width, height, density, Vector2::Zero, std::move(userData));
}

Body* BodyBuilder::CreateRectangleAt(PhysicsWorld& world, float width, float height, float density,
                                     Vector2 position, std::any userData) {
    RequirePositive(width, "width", "The width must be a finite number more than 0.");
    RequirePositive(height, "height", "The height must be a finite number more than 0.");
    // The outline takes half sizes: a width of 4 and a height of 2 are passed as 2 and 1, which
    // puts the body's position in the middle of the box.
    VertexList outline = ShapeOutlines::CreateRectangle(width / 2, height / 2);
    return Build(world, position, [&](Body* b) { FixtureBuilder::AttachPolygon(outline, density, b, userData); });
}

Body* BodyBuilder::CreateCircle(PhysicsWorld& world, float radius, float density, std::any userData) {
    return CreateCircleAt(world, radius, density, Vector2::Zero, std::move(userData));
}

Body* BodyBuilder::CreateCircleAt(PhysicsWorld& world, float radius, float density, Vector2 position,
                                  std::any userData) {
    // The radius is not checked in this method. If the attach step throws over it, the body
    // already exists and Build withdraws it.
    return Build(world, position, [&](Body* b) { FixtureBuilder::AttachCircle(radius, density, b, userData); });
}

Body* BodyBuilder::CreateEllipse(PhysicsWorld& world, float xRadius, float yRadius, int edges, float density,
                                 std::any userData) {
    return CreateEllipseAt(world, xRadius, yRadius, edges, density, Vector2::Zero, std::move(userData));
}

Body* BodyBuilder::CreateEllipseAt(PhysicsWorld& world, float xRadius, float yRadius, int edges, float density,
                                   Vector2 position, std::any userData) {
    return Build(world, position,
                 [&](Body* b) { FixtureBuilder::AttachEllipse(xRadius, yRadius, edges, density, b, userData); });
}

Body* BodyBuilder::CreatePolygon(PhysicsWorld& world, const VertexList& vertices, float density, std::any userData) {
    return CreatePolygonAt(world, vertices, density, Vector2::Zero, std::move(userData));
}

Body* BodyBuilder::CreatePolygonAt(PhysicsWorld& world, const VertexList& vertices, float density, Vector2 position,
                                   std::any userData) {
    return Build(world, position, [&](Body* b) { FixtureBuilder::AttachPolygon(vertices, density, b, userData); });
}

Body* BodyBuilder::CreateCompoundPolygon(PhysicsWorld& world, const std::vector<VertexList>& list, float density,
                                         std::any userData) {
    return CreateCompoundPolygonAt(world, list, density, Vector2::Zero, std::move(userData));
}

Body* BodyBuilder::CreateCompoundPolygonAt(PhysicsWorld& world, const std::vector<VertexList>& list, float density,
                                           Vector2 position, std::any userData) {
    // The parts share one body, so if attaching throws at a later part, the earlier ones go with
    // it and no partial compound remains.
    return Build(world, position,
                 [&](Body* b) { FixtureBuilder::AttachCompoundPolygon(list, density, b, userData); });
}

Body* BodyBuilder::CreateGear(PhysicsWorld& world, float radius, int numberOfTeeth, float tipPercentage,
                              float toothHeight, float density, std::any userData) {
    // Bad numbers are stopped here by name, before the outline is computed from them.
    RequireFinite(radius, "radius");
    RequireFinite(tipPercentage, "tipPercentage");
    RequireFinite(toothHeight, "toothHeight");
    VertexList outline = ShapeOutlines::CreateGear(radius, numberOfTeeth, tipPercentage, toothHeight);
    // Both conditions are needed: a polygon shape must be convex, and the engine caps its
    // vertices. A count equal to the limit still makes one polygon here, while CreateSplitOutline
    // splits at that count.
    if (outline.IsConvex() && outline.Count() <= Settings::MaxPolygonVertices)
        return CreatePolygon(world, outline, density, std::move(userData));
    std::vector<VertexList> parts = EarClippingPartition::ConvexPartition(outline);
    return CreateCompoundPolygon(world, parts, density, std::move(userData));
}

Body* BodyBuilder::CreateCapsule(PhysicsWorld& world, float height, float endRadius, float density,
                                 std::any userData) {
    // Builds the capsule from three overlapping fixtures instead of one outline. With height 4 and
    // end radius 1 the box spans -1 to 1 in x and -2 to 2 in y, and the circles sit at y 2 and -2,
    // so the whole is 6 long: the height plus two end radii.
    RequirePositive(endRadius, "endRadius", "The end radius must be a finite number more than 0.");
    RequireFinite(height, "height");
    std::vector<VertexList> box{ShapeOutlines::CreateRectangle(endRadius, height / 2)};
    return Build(world, Vector2::Zero, [&](Body* b) {
        // The user data is passed without a move in all three calls, since each fixture needs it;
        // moving it into the first would leave the others without it.
        FixtureBuilder::AttachCompoundPolygon(box, density, b, userData);
        FixtureBuilder::AttachCircle(endRadius, density, b, Vector2(0, height / 2), userData);
        FixtureBuilder::AttachCircle(endRadius, density, b, Vector2(0, -height / 2), userData);
    });
}

Body* BodyBuilder::CreateSplitOutline(PhysicsWorld& world, const VertexList& outline, float density,
                                      Vector2 position, std::any userData) {
    // The count alone decides; convexity is not tested, so an outline below the limit goes on as
    // given and has to be convex already.
    if (outline.Count() < Settings::MaxPolygonVertices)
        return CreatePolygonAt(world, outline, density, position, std::move(userData));
    std::vector<VertexList> parts = EarClippingPartition::ConvexPartition(outline);
    return CreateCompoundPolygonAt(world, parts, density, position, std::move(userData));
}

Body* BodyBuilder::CreateCapsuleAt(PhysicsWorld& world, float height, float topRadius, int topEdges,
                                   float bottomRadius, int bottomEdges, float density, Vector2 position,
                                   std::any userData) {
    // Checks the numbers first, then lets the vertex count of the finished outline decide between
    // one polygon and several parts. More edges on the ends can therefore change how many fixtures
    // the body has.
    RequireFinite(height, "height");
    RequireFinite(topRadius, "topRadius");
    RequireFinite(bottomRadius, "bottomRadius");
    VertexList outline = ShapeOutlines::CreateCapsule(height, topRadius, topEdges, bottomRadius, bottomEdges);
    return CreateSplitOutline(world, outline, density, position, std::move(userData));
}

Body* BodyBuilder::CreateRoundedRectangle(PhysicsWorld& world, float width, float height, float xRadius,
                                          float yRadius, int segments, float density, std::any userData) {
    return CreateRoundedRectangleAt(world, width, height, xRadius, yRadius, segments, density, Vector2::Zero,
                                    std::move(userData));
}

Body* BodyBuilder::CreateRoundedRectangleAt(PhysicsWorld& world, float width, float height, float xRadius,
                                            float yRadius, int segments, float density, Vector2 position,
                                            std::any userData) {
    RequireFinite(width, "width");
    RequireFinite(height, "height");
    RequireFinite(xRadius, "xRadius");
    RequireFinite(yRadius, "yRadius");
    // The segment count adds to the outline's vertices, so a finer rounding can turn a single
    // polygon into a compound of parts.
    VertexList outline = ShapeOutlines::CreateRoundedRectangle(width, height, xRadius, yRadius, segments);
    return CreateSplitOutline(world, outline, density, position, std::move(userData));
}

Body* BodyBuilder::CreateLineArc(PhysicsWorld& world, float radians, int sides, float radius, Vector2 position,
                                 float angle, bool closed) {
    // Build gets a zero position because the caller's position goes to the attach step; passing it
    // to both would shift the arc twice.
    return Build(world, Vector2::Zero, [&](Body* b) {
        FixtureBuilder::AttachLineArc(radians, sides, radius, position, angle, closed, b);
    });
}

Body* BodyBuilder::CreateSolidArc(PhysicsWorld& world, float density, float radians, int sides, float radius,
                                  Vector2 position, float angle) {
    // As with the line arc, the position and angle shape the fixtures and not the body, so the
    // body's own position reads as zero afterwards.
    return Build(world, Vector2::Zero, [&](Body* b) {
        FixtureBuilder::AttachSolidArc(density, radians, sides, radius, position, angle, b);
    });
}

}  // namespace GirderPhysics::Common

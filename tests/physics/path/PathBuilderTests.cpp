/*
 * Turns spline paths into fixtures, rows of bodies, body motion and chains of joints, and checks
 * each result against the path's own sampling. Fixtures show up on their body at once, while
 * bodies and joints reach the world's lists in a step, so those tests call Step(0) before looking
 * there. The failure tests put valid input ahead of the bad item where they can, which proves that
 * a refused call leaves no partial work behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/core/Exceptions.h"
#include "physics/common/PathBuilder.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Common;
using namespace GirderPhysics::Dynamics;
using namespace GirderPhysics::Collision::Shapes;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::ArgumentNullException;
using Corbel::Framework::InvalidOperationException;
using Corbel::Framework::Vector2;

namespace {

SplinePath ClosedPath(std::initializer_list<Vector2> points) {
    SplinePath path(points);
    // The constructor takes just the points, so closing the path is a separate step.
    path.Closed = true;
    return path;
}

// Steps once so that queued bodies and joints join, and tells whether the world is still empty.
bool NothingMade(PhysicsWorld& world) {
    world.Step(0);
    return world.BodyList().empty() && world.JointList().empty();
}

TEST(PathBuilder, OpenPathBecomesEdgesRunningBackwards) {
    PhysicsWorld world(Vector2(0, 10));
    Body* body = world.CreateBody();
    SplinePath path{Vector2(0, 0), Vector2(1, 0), Vector2(2, 1)};
    auto fixtures = PathBuilder::ConvertPathToEdges(path, body, 4);
    VertexList v = path.GetVertices(4);
    // Four samples of an open path leave three gaps, hence three edges. Edge i starts at sample i
    // + 1 and ends at sample i, and swapping the two would reverse its direction.
    ASSERT_EQ(fixtures.size(), 3u);
    for (size_t i = 0; i < fixtures.size(); ++i) {
        ASSERT_EQ(fixtures[i]->ShapeType(), ShapeType::Edge);
        auto& edge = static_cast<const EdgeShape&>(fixtures[i]->Shape());
        EXPECT_EQ(edge.Vertex1(), v[i + 1]);
        EXPECT_EQ(edge.Vertex2(), v[i]);
    }
    // One sample makes no edge at all.
    EXPECT_THROW(PathBuilder::ConvertPathToEdges(path, body, 0), ArgumentException);
    // Zero divisions sample the start point alone, and the refused call must leave the three
    // earlier edges as they were.
    EXPECT_EQ(body->FixtureList().size(), 3u);
}

TEST(PathBuilder, ClosedPathBecomesOneLoop) {
    PhysicsWorld world(Vector2(0, 10));
    Body* body = world.CreateBody();
    SplinePath path = ClosedPath({Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4)});
    auto fixtures = PathBuilder::ConvertPathToEdges(path, body, 12);
    ASSERT_EQ(fixtures.size(), 1u);
    ASSERT_EQ(fixtures[0]->ShapeType(), ShapeType::Loop);
    // Sampling stops short of t = 1, so the first point is not repeated at the end and 12
    // divisions give exactly 12 loop vertices.
    EXPECT_EQ(static_cast<const LoopShape&>(fixtures[0]->Shape()).VertexCount(), 12);
    // A loop of two points is refused and attaches nothing.
    EXPECT_THROW(PathBuilder::ConvertPathToEdges(path, body, 2), ArgumentException);
    EXPECT_EQ(body->FixtureList().size(), 1u);
    EXPECT_THROW(PathBuilder::ConvertPathToEdges(path, nullptr, 12), ArgumentNullException);
}

TEST(PathBuilder, ClosedPathIsFilledWithConvexPolygons) {
    PhysicsWorld world(Vector2(0, 10));
    Body* body = world.CreateBody();
    // An L shape: concave, and sampled into more points than one polygon may hold.
    SplinePath path = ClosedPath({Vector2(0, 0), Vector2(6, 0), Vector2(6, 2), Vector2(2, 2), Vector2(2, 6),
                                  Vector2(0, 6)});
    // The same 36 samples serve as the reference outline. The straight L has an area of 12 + 8 =
    // 20, but the spline bows away from its sides, so 20 would be the wrong value to compare with.
    VertexList outline = path.GetVertices(36);
    auto fixtures = PathBuilder::ConvertPathToPolygon(path, body, 2.5f, 36);
    ASSERT_GT(fixtures.size(), 1u);
    float area = 0;
    for (Fixture* f : fixtures) {
        ASSERT_EQ(f->ShapeType(), ShapeType::Polygon);
        EXPECT_EQ(f->Shape().Density, 2.5f);
        VertexList piece = static_cast<const PolygonShape&>(f->Shape()).Vertices();
        EXPECT_TRUE(piece.IsConvex());
        area += piece.GetArea();
    }
    // The pieces must add up to the outline within 0.1 percent, so a lost or doubled piece shows
    // up here.
    EXPECT_NEAR(area, outline.GetArea(), 1e-3f * outline.GetArea());
}

TEST(PathBuilder, PolygonFromAPathThatCannotHoldOneAttachesNothing) {
    PhysicsWorld world(Vector2(0, 10));
    Body* body = world.CreateBody();
    SplinePath open{Vector2(0, 0), Vector2(4, 0), Vector2(4, 4)};
    // An open path encloses no area, so it is refused even though its three points would make a
    // triangle.
    EXPECT_THROW(PathBuilder::ConvertPathToPolygon(open, body, 1, 12), ArgumentException);
    SplinePath closed = ClosedPath({Vector2(0, 0), Vector2(4, 0), Vector2(4, 4)});
    // Two divisions sample two points, one short of a polygon.
    EXPECT_THROW(PathBuilder::ConvertPathToPolygon(closed, body, 1, 2), ArgumentException);
    // Every point on one line: no area for the engine.
    SplinePath flat = ClosedPath({Vector2(0, 0), Vector2(4, 0), Vector2(8, 0)});
    // Three divisions of a closed three-point path land on the control points themselves, so the
    // samples are exactly collinear.
    EXPECT_THROW(PathBuilder::ConvertPathToPolygon(flat, body, 1, 3), ArgumentException);
    EXPECT_TRUE(body->FixtureList().empty());
}

TEST(PathBuilder, DistributedBodiesSitOnTheSubdivision) {
    PhysicsWorld world(Vector2(0, 10));
    SplinePath path{Vector2(0, 0), Vector2(10, 0)};
    CircleShape circle(0.5f, 1);
    PolygonShape box(VertexList{Vector2(-1, -0.2f), Vector2(1, -0.2f), Vector2(1, 0.2f), Vector2(-1, 0.2f)}, 3);
    // The any_cast below asks for the exact stored type, so the user data is passed as a
    // std::string and not as a literal.
    auto bodies = PathBuilder::EvenlyDistributeShapesAlongPath(world, path, {&circle, &box}, BodyType::Dynamic, 5,
                                                               std::string("link"));
    auto places = path.SubdivideEvenly(5);
    ASSERT_EQ(bodies.size(), places.size());
    // Five divisions yield four places. The spacing is 10 / 5 + 0.001 = 2.001 and the first place
    // lies half a spacing in, so the bodies stand near x = 1, 3, 5 and 7.
    ASSERT_EQ(bodies.size(), 4u);
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(bodies[i]->GetBodyType(), BodyType::Dynamic);
        EXPECT_EQ(bodies[i]->Position(), Vector2(places[i].X, places[i].Y));
        // X and Y of a place hold the position, and Z holds the rotation in radians.
        EXPECT_FLOAT_EQ(bodies[i]->Rotation(), places[i].Z);
        ASSERT_EQ(bodies[i]->FixtureList().size(), 2u);
        EXPECT_EQ(bodies[i]->FixtureList()[0]->ShapeType(), ShapeType::Circle);
        EXPECT_EQ(bodies[i]->FixtureList()[1]->ShapeType(), ShapeType::Polygon);
        // User data goes to the fixtures; the body's own stays empty.
        EXPECT_EQ(std::any_cast<std::string>(bodies[i]->FixtureList()[1]->UserData), "link");
        EXPECT_FALSE(bodies[i]->UserData.has_value());
    }
    world.Step(0);
    // The world lists the bodies in the order in which they were returned.
    EXPECT_EQ(world.BodyList(), bodies);
    // The overload for a single shape, called without user data, must leave the fixture's value
    // unset.
    auto one = PathBuilder::EvenlyDistributeShapesAlongPath(world, path, box, BodyType::Kinematic, 3);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0]->GetBodyType(), BodyType::Kinematic);
    EXPECT_FALSE(one[0]->FixtureList()[0]->UserData.has_value());
}

TEST(PathBuilder, DistributingThatFailsMakesNoBody) {
    PhysicsWorld world(Vector2(0, 10));
    CircleShape circle(0.5f, 1);
    SplinePath line{Vector2(0, 0), Vector2(10, 0)};
    // The valid circle comes first, so a body made before the null shape is noticed would be found
    // at the end of the test.
    EXPECT_THROW(PathBuilder::EvenlyDistributeShapesAlongPath(world, line, {&circle, nullptr}, BodyType::Dynamic, 4),
                 ArgumentNullException);
    SplinePath single{Vector2(1, 1)};
    // One control point does not make a curve, so the path itself refuses to be sampled.
    EXPECT_THROW(PathBuilder::EvenlyDistributeShapesAlongPath(world, single, circle, BodyType::Dynamic, 4),
                 InvalidOperationException);
    // A path that stays on one point has no direction to turn a body to.
    SplinePath still{Vector2(1, 1), Vector2(1, 1)};
    EXPECT_THROW(PathBuilder::EvenlyDistributeShapesAlongPath(world, still, circle, BodyType::Dynamic, 4),
                 ArgumentException);
    EXPECT_TRUE(NothingMade(world));
}

TEST(PathBuilder, MoveBodyOnPathAimsAtThePointInOneStep) {
    PhysicsWorld world(Vector2(0, 10));
    Body* body = world.CreateBody();
    body->SetBodyType(BodyType::Dynamic);
    body->SetPosition(Vector2(1, 1));
    SplinePath path{Vector2(0, 0), Vector2(2, 0)};
    // At t = 0.5 the path is at (1, 0), which is (0, -1) away from the body. Divided by the step
    // of 0.5 and multiplied by the strength of 2, that gives the velocity (0, -4). No step is run,
    // so gravity has not changed it.
    PathBuilder::MoveBodyOnPath(path, body, 0.5f, 2, 0.5f);
    EXPECT_EQ(body->LinearVelocity(), Vector2(0, -4));
}

TEST(PathBuilder, RevoluteLinksJoinEachBodyToTheOneBefore) {
    PhysicsWorld world(Vector2(0, 10));
    std::vector<Body*> b{world.CreateBody(), world.CreateBody(), world.CreateBody()};
    auto joints = PathBuilder::AttachBodiesWithRevoluteJoint(world, b, Vector2(0, -1), Vector2(0, 1), true, true);
    ASSERT_EQ(joints.size(), 3u);
    // Body A is the later body and body B the one before it. The closing joint keeps that pattern
    // by wrapping round: the first body is A and the last is B.
    std::pair<Body*, Body*> expected[] = {{b[1], b[0]}, {b[2], b[1]}, {b[0], b[2]}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(joints[i]->BodyA(), expected[i].first) << i;
        EXPECT_EQ(joints[i]->BodyB(), expected[i].second) << i;
        EXPECT_EQ(joints[i]->LocalAnchorA(), Vector2(0, -1));
        EXPECT_EQ(joints[i]->LocalAnchorB(), Vector2(0, 1));
        EXPECT_TRUE(joints[i]->CollideConnected());
    }
    world.Step(0);
    EXPECT_EQ(world.JointList().size(), 3u);
    EXPECT_NE(joints[2]->Engine(), nullptr);
}

TEST(PathBuilder, RangeLinksCarryTheirLimits) {
    PhysicsWorld world(Vector2(0, 10));
    std::vector<Body*> b{world.CreateBody(), world.CreateBody(), world.CreateBody()};
    auto joints = PathBuilder::AttachBodiesWithRangeJoint(world, b, Vector2(1, 0), Vector2(-1, 0), false, false,
                                                          0.5f, 2);
    // Three bodies left open need two joints; closing the ring would add a third.
    ASSERT_EQ(joints.size(), 2u);
    EXPECT_EQ(joints[1]->BodyA(), b[2]);
    EXPECT_EQ(joints[1]->BodyB(), b[1]);
    EXPECT_EQ(joints[1]->LocalAnchorA, Vector2(1, 0));
    EXPECT_EQ(joints[1]->MinLength, 0.5f);
    EXPECT_EQ(joints[1]->MaxLength, 2.0f);
    EXPECT_FALSE(joints[0]->CollideConnected());
    // A lone body has no neighbour, so an open chain of one gives an empty result and not an
    // error.
    EXPECT_TRUE(PathBuilder::AttachBodiesWithRangeJoint(world, {b[0]}, Vector2(), Vector2(), false, false, 0, 1)
                    .empty());
}

TEST(PathBuilder, LinkingThatFailsQueuesNoJoint) {
    PhysicsWorld world(Vector2(0, 10));
    PhysicsWorld other(Vector2(0, 10));
    Body* a = world.CreateBody();
    Body* b = world.CreateBody();
    Body* stranger = other.CreateBody();
    auto link = [&](std::vector<Body*> bodies, bool close) {
        PathBuilder::AttachBodiesWithRevoluteJoint(world, bodies, Vector2(), Vector2(), close, false);
    };
    EXPECT_THROW(link({a, b, nullptr}, false), ArgumentNullException);
    EXPECT_THROW(link({a, b, stranger}, false), ArgumentException);
    // Two equal neighbours would join a body to itself. The pair a and b before them is valid, so
    // the whole list has to be checked before the first joint is queued.
    EXPECT_THROW(link({a, b, b}, false), ArgumentException);
    // Closing a single body would link it to itself, unlike the open chain of one, which is
    // accepted.
    EXPECT_THROW(link({a}, true), ArgumentException);
    // The neighbours differ here, but the closing joint would run from a back to a.
    EXPECT_THROW(link({a, b, a}, true), ArgumentException);
    // Lets queued joints reach the lists, so that the empty checks mean something.
    world.Step(0);
    EXPECT_TRUE(world.JointList().empty());
    EXPECT_TRUE(a->JointList().empty());
}

}  // namespace

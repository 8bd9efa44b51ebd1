/*
 * Checks that the builders turn sizes and outlines into the right fixtures, refuse bad arguments
 * by parameter name, and leave nothing behind when they fail. A builder returns a body or joint
 * that can be inspected at once, but the world lists it only after the next Step. The tests
 * therefore call Step(0) before they look at those lists, even to show that one is empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/ShapeOutlines.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Common;
using namespace GirderPhysics::Dynamics;
using Collision::Shapes::ShapeType;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::Vector2;

namespace {

// True when the polygon fixture has the vertices in the same cyclic order.
bool SameOutline(const Fixture* fixture, const VertexList& expected) {
    // The cast is unchecked, so the fixture must hold a polygon.
    auto& polygon = static_cast<const Collision::Shapes::PolygonShape&>(fixture->Shape());
    VertexList actual = polygon.Vertices();
    if (actual.Count() != expected.Count()) return false;
    // The outline may start at another vertex: b, c, a is turned to a, b, c before comparing. A
    // reversed outline still fails, and coordinates must match exactly.
    auto start = std::find(actual.begin(), actual.end(), expected[0]);
    if (start == actual.end()) return false;
    std::rotate(actual.begin(), start, actual.end());
    return actual == expected;
}

// Gives the parameter name an ArgumentException carries. Another type of exception passes through
// and fails the test, and a call that returns yields a text that matches no parameter name.
std::string ParamOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ArgumentException& e) {
        return e.ParamName;
    }
    return "(nothing thrown)";
}

// Keeps the starting vertex as stored, so comparing the result also checks where the outline
// begins, which SameOutline ignores.
VertexList VerticesOf(const Fixture* fixture) {
    return static_cast<const Collision::Shapes::PolygonShape&>(fixture->Shape()).Vertices();
}

TEST(FixtureBuilder, RectanglesKeepTheirCornerOrder) {
    PhysicsWorld world(Vector2::Zero);
    Body* body = BodyBuilder::CreateRectangle(world, 2, 1, 1);
    // The builder takes full sizes, the outline half sizes: 2 by 1 becomes 1 and 0.5.
    EXPECT_EQ(VerticesOf(body->FixtureList()[0]), ShapeOutlines::CreateRectangle(1, 0.5f));
    Fixture* moved = FixtureBuilder::AttachRectangle(2, 2, 1, Vector2(1, 0), body);
    EXPECT_EQ(VerticesOf(moved), (VertexList{Vector2(0, -1), Vector2(2, -1), Vector2(2, 1), Vector2(0, 1)}));
    // A clockwise outline comes out counter-clockwise.
    Fixture* turned = FixtureBuilder::AttachPolygon({Vector2(5, 0), Vector2(5, 1), Vector2(6, 1), Vector2(6, 0)}, 1, body);
    // The corners as given enclose an area of -1; the sign turns positive only if their order was
    // reversed.
    EXPECT_EQ(VerticesOf(turned).GetSignedArea(), 1.0f);
    // The edge normals turned with the corners: a ray from the right meets the moved box's right side.
    world.Step(0);
    Vector2 hit, normal;
    world.RayCast(
        [&](Fixture* f, Vector2 p, Vector2 n, float fraction) {
            // Answering -1 skips the body's other fixtures, while returning the fraction cuts the
            // ray at the hit, so a later hit can only be nearer.
            if (f != moved) return -1.0f;
            hit = p;
            normal = n;
            return fraction;
        },
        Vector2(4, 0.5f), Vector2(-4, 0.5f));
    // The box is 2 wide and centred on x = 1, so its right side lies at x = 2.
    EXPECT_NEAR(hit.X, 2, 1e-5f);
    EXPECT_NEAR(normal.X, 1, 1e-5f);
    EXPECT_NEAR(normal.Y, 0, 1e-5f);
}

TEST(BodyBuilder, RectangleChecksBeforeMakingAnything) {
    PhysicsWorld world(Vector2(0, 10));
    EXPECT_EQ(ParamOf([&] { BodyBuilder::CreateRectangleAt(world, 0, 0, 1, Vector2(1, 1)); }), "width");
    EXPECT_EQ(ParamOf([&] { BodyBuilder::CreateRectangleAt(world, 1, -1, 1, Vector2(1, 1)); }), "height");
    // A body made before the check failed would still be queued, so the list proves something only
    // after a step.
    world.Step(0);
    EXPECT_TRUE(world.BodyList().empty());

    Body* body = BodyBuilder::CreateRectangleAt(world, 2, 1, 1, Vector2(3, 4), std::string("tag"));
    EXPECT_EQ(body->Position(), Vector2(3, 4));
    EXPECT_EQ(body->GetBodyType(), BodyType::Static);
    // The tag belongs to the fixture, not to the body.
    EXPECT_FALSE(body->UserData.has_value());
    ASSERT_EQ(body->FixtureList().size(), 1u);
    EXPECT_EQ(std::any_cast<std::string>(body->FixtureList()[0]->UserData), "tag");
    // Vertices are local to the body, so they stay centred on zero although the body stands at (3,
    // 4).
    EXPECT_TRUE(SameOutline(body->FixtureList()[0],
                            {Vector2(-1, -0.5f), Vector2(1, -0.5f), Vector2(1, 0.5f), Vector2(-1, 0.5f)}));
    EXPECT_TRUE(world.BodyList().empty());
    world.Step(0);
    EXPECT_EQ(world.BodyList().size(), 1u);
}

TEST(BodyBuilder, FailedFixtureLeavesNoBody) {
    PhysicsWorld world(Vector2(0, 10));
    EXPECT_EQ(ParamOf([&] { BodyBuilder::CreateCircleAt(world, 0, 1, Vector2(1, 1)); }), "radius");
    // Both radii are bad; the name shows that xRadius is checked first.
    EXPECT_EQ(ParamOf([&] { BodyBuilder::CreateEllipse(world, 0, -1, 8, 1); }), "xRadius");
    EXPECT_EQ(ParamOf([&] { BodyBuilder::CreatePolygon(world, {Vector2(0, 0), Vector2(1, 0)}, 1); }), "vertices");
    // The first triangle is good and the second has its points on one line, so the failure comes
    // from a later piece and must still leave no body.
    EXPECT_EQ(ParamOf([&] {
                  BodyBuilder::CreateCompoundPolygon(world, {{Vector2(0, 0), Vector2(1, 0), Vector2(0, 1)},
                                                             {Vector2(0, 0), Vector2(1, 1), Vector2(2, 2)}},
                                                     1);
              }),
              "vertices");
    EXPECT_EQ(ParamOf([&] { BodyBuilder::CreateLoop(world, {Vector2(0, 0), Vector2(1, 0)}); }), "vertices");
    world.Step(0);
    EXPECT_TRUE(world.BodyList().empty());
    // Small but positive is enough for a radius.
    EXPECT_NE(BodyBuilder::CreateCircleAt(world, 1e-3f, 1, Vector2(1, 1)), nullptr);
}

TEST(BodyBuilder, CapsuleOfABoxAndTwoCircles) {
    PhysicsWorld world(Vector2(0, 10));
    // The height of 2 is that of the box alone: it spans y from -1 to 1, and the circles of radius
    // 0.5 are centred on its ends, the upper one first.
    Body* body = BodyBuilder::CreateCapsule(world, 2, 0.5f, 1, 7);
    ASSERT_EQ(body->FixtureList().size(), 3u);
    EXPECT_TRUE(SameOutline(body->FixtureList()[0],
                            {Vector2(-0.5f, -1), Vector2(0.5f, -1), Vector2(0.5f, 1), Vector2(-0.5f, 1)}));
    for (int i : {1, 2}) {
        auto& circle = static_cast<const Collision::Shapes::CircleShape&>(body->FixtureList()[size_t(i)]->Shape());
        EXPECT_FLOAT_EQ(circle.Radius(), 0.5f);
        EXPECT_EQ(circle.Position(), Vector2(0, i == 1 ? 1.0f : -1.0f));
        EXPECT_EQ(std::any_cast<int>(body->FixtureList()[size_t(i)]->UserData), 7);
    }
}

TEST(BodyBuilder, OutlinesSplitFromTheVertexLimitOn) {
    PhysicsWorld world(Vector2(0, 10));
    // 3 + 2 + 2 points: one polygon.
    Body* seven = BodyBuilder::CreateCapsuleAt(world, 4, 1, 3, 1, 2, 1, Vector2(2, 2), 5);
    EXPECT_EQ(seven->FixtureList().size(), 1u);
    EXPECT_EQ(seven->Position(), Vector2(2, 2));
    Body* rounded = BodyBuilder::CreateRoundedRectangleAt(world, 4, 2, 0.5f, 0.5f, 1, 1, Vector2(-3, 1), 9);
    // One segment per corner gives 12 points, too many for one polygon. Each piece of the split
    // must carry the user data.
    EXPECT_GT(rounded->FixtureList().size(), 1u);
    EXPECT_EQ(rounded->Position(), Vector2(-3, 1));
    for (Fixture* f : rounded->FixtureList()) EXPECT_EQ(std::any_cast<int>(f->UserData), 9);
    // A gear's outline is concave, so one convex polygon could not hold it.
    EXPECT_GT(BodyBuilder::CreateGear(world, 1, 8, 50, 0.3f, 1)->FixtureList().size(), 1u);
}

TEST(FixtureBuilder, CompoundRectangleAndArcs) {
    PhysicsWorld world(Vector2(0, 10));
    Body* body = BodyBuilder::CreateBody(world);
    auto compound = FixtureBuilder::AttachCompoundPolygon(
        {{Vector2(0, 0), Vector2(1, 0)}, {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}}, 1, body);
    // Results follow the order of the input: two points make an edge, more make a polygon.
    ASSERT_EQ(compound.size(), 2u);
    EXPECT_EQ(compound[0]->ShapeType(), ShapeType::Edge);
    EXPECT_EQ(compound[1]->ShapeType(), ShapeType::Polygon);

    Fixture* rectangle = FixtureBuilder::AttachRectangle(2, 2, 1, Vector2(1, 0), body);
    EXPECT_TRUE(SameOutline(rectangle, {Vector2(0, -1), Vector2(2, -1), Vector2(2, 1), Vector2(0, 1)}));
    EXPECT_EQ(ParamOf([&] { FixtureBuilder::AttachPolygon({Vector2(0, 0)}, 1, body); }), "vertices");

    auto open = FixtureBuilder::AttachLineArc(3.1415927f, 4, 1, Vector2::Zero, 0, false, body);
    // Half a circle in four sides gives three points, which two edges join.
    EXPECT_EQ(open.size(), 2u);
    auto closed = FixtureBuilder::AttachLineArc(3.1415927f, 6, 1, Vector2::Zero, 0, true, body);
    ASSERT_EQ(closed.size(), 5u);
    // When closed, the loop comes first in the returned list.
    EXPECT_EQ(closed[0]->ShapeType(), ShapeType::Loop);

    Body* arc = BodyBuilder::CreateLineArc(world, 3.1415927f, 4, 1, Vector2(5, 0), 0, false);
    // The position goes into the vertices and the body stays at the origin. The arc's points lie
    // within its radius of 1 around x = 5, hence the wide tolerance.
    EXPECT_EQ(arc->Position(), Vector2::Zero);
    auto& edge = static_cast<const Collision::Shapes::EdgeShape&>(arc->FixtureList()[0]->Shape());
    EXPECT_NEAR(edge.Vertex1().X, 5, 1.01f);
    EXPECT_FALSE(BodyBuilder::CreateSolidArc(world, 1, 3.1415927f, 8, 2, Vector2::Zero, 0)->FixtureList().empty());
}

TEST(JointBuilder, AnchorsAndQueueing) {
    PhysicsWorld world(Vector2(0, 10));
    Body* a = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(0, 0));
    Body* b = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(2, 1));
    // Turning b makes its local axes differ from the world's, so an anchor read in the wrong frame
    // shows up.
    b->SetRotation(0.7f);
    RevoluteJoint* joint = JointBuilder::CreateRevoluteJoint(world, a, b, Vector2(0.5f, 0));
    // The anchor is local to b: with b at (2, 1) turned by 0.7, it lies near (2.38, 1.32) in the
    // world.
    Vector2 anchor = b->GetWorldPoint(Vector2(0.5f, 0));
    // The anchors must be right while the joint is still queued, and again once the step has given
    // it an engine joint.
    EXPECT_NEAR((joint->WorldAnchorA() - anchor).Length(), 0, 1e-5f);
    EXPECT_NEAR((joint->WorldAnchorB() - anchor).Length(), 0, 1e-5f);
    EXPECT_TRUE(world.JointList().empty());
    world.Step(0);
    ASSERT_EQ(world.JointList().size(), 1u);
    EXPECT_NE(joint->Engine(), nullptr);
    EXPECT_NEAR((joint->WorldAnchorA() - anchor).Length(), 0, 1e-5f);
    EXPECT_EQ(joint->GetJointType(), JointType::Revolute);
    EXPECT_TRUE(JointBuilder::CreateWorldAngleJoint(world, a)->IsWorldAnchored());
    EXPECT_EQ(JointBuilder::CreateRangeJoint(world, a, b, Vector2::Zero, Vector2::Zero, 1, 2)->GetJointType(),
              JointType::Range);
    world.Step(0);
    // The revolute and range joints count for both bodies; the world angle joint adds one to a
    // alone.
    EXPECT_EQ(a->JointList().size(), 3u);
    EXPECT_EQ(b->JointList().size(), 2u);
}

}  // namespace

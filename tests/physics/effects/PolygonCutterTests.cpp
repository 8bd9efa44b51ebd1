#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/PolygonCutter.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Collision::Shapes::PolygonShape;
using Common::BodyBuilder;
using Common::PolygonCutter;
using Common::VertexList;
using Corbel::Framework::Vector2;

namespace {

std::vector<Body*> Dynamic(PhysicsWorld& world) {
    world.ProcessChanges();
    std::vector<Body*> found;
    for (Body* b : world.BodyList())
        if (b->GetBodyType() == BodyType::Dynamic) found.push_back(b);
    return found;
}

float PolygonArea(const Body* body) {
    return static_cast<const PolygonShape&>(body->FixtureList()[0]->Shape()).Vertices().GetArea();
}

Body* MovingBox(PhysicsWorld& world, Vector2 position) {
    Body* box = BodyBuilder::CreateRectangleAt(world, 2, 2, 3.0f, position);
    box->SetBodyType(BodyType::Dynamic);
    box->SetLinearVelocity(Vector2(1, 2));
    box->SetAngularVelocity(0.5f);
    return box;
}

}  // namespace

TEST(PolygonCutter, CutsABoxIntoTwoPiecesWhoseAreasSumToTheBox) {
    PhysicsWorld world(Vector2::Zero);
    Body* box = MovingBox(world, Vector2::Zero);
    world.ProcessChanges();
    PolygonCutter::Cut(world, Vector2(0.3f, -5), Vector2(0.3f, 5), 0.0f);
    std::vector<Body*> pieces = Dynamic(world);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_FALSE(box->InWorld());
    float total = 0;
    for (Body* piece : pieces) {
        total += PolygonArea(piece);
        // The pieces go on in the box's rigid motion: its velocity at their own centres.
        Vector2 c = piece->WorldCenter();
        EXPECT_NEAR(piece->LinearVelocity().X, 1 - 0.5f * c.Y, 1e-5f);
        EXPECT_NEAR(piece->LinearVelocity().Y, 2 + 0.5f * c.X, 1e-5f);
        EXPECT_FLOAT_EQ(piece->AngularVelocity(), 0.5f);
        EXPECT_FLOAT_EQ(piece->FixtureList()[0]->Density(), 3.0f);
    }
    EXPECT_NEAR(total, 4.0f, 1e-4f);
    float small = std::min(PolygonArea(pieces[0]), PolygonArea(pieces[1]));
    EXPECT_NEAR(small, 1.4f, 1e-4f);
}

TEST(PolygonCutter, SplitSizeOpensAGapBetweenThePieces) {
    PhysicsWorld world(Vector2::Zero);
    MovingBox(world, Vector2::Zero);
    world.ProcessChanges();
    PolygonCutter::Cut(world, Vector2(0, -5), Vector2(0, 5), 0.1f);
    std::vector<Body*> pieces = Dynamic(world);
    ASSERT_EQ(pieces.size(), 2u);
    for (Body* piece : pieces) {
        VertexList v = static_cast<const PolygonShape&>(piece->FixtureList()[0]->Shape()).Vertices();
        float nearest = 10;
        for (Vector2 p : v) nearest = std::min(nearest, std::fabs(piece->GetWorldPoint(p).X));
        EXPECT_NEAR(nearest, 0.1f, 1e-5f);
        EXPECT_NEAR(PolygonArea(piece), 1.8f, 1e-4f);
    }
}

TEST(PolygonCutter, LeavesStaticCirclesUncrossedAndSegmentsStartingInside) {
    PhysicsWorld world(Vector2::Zero);
    BodyBuilder::CreateRectangleAt(world, 2, 2, 1, Vector2(0, 0));
    Body* circle = BodyBuilder::CreateCircleAt(world, 1, 1, Vector2(5, 0));
    circle->SetBodyType(BodyType::Dynamic);
    MovingBox(world, Vector2(10, 0));
    world.ProcessChanges();
    size_t before = world.BodyList().size();
    PolygonCutter::Cut(world, Vector2(-3, 0.1f), Vector2(7, 0.1f), 0.0f);
    PolygonCutter::Cut(world, Vector2(10, 0), Vector2(10, 5), 0.0f);
    world.ProcessChanges();
    EXPECT_EQ(world.BodyList().size(), before);
    EXPECT_TRUE(circle->InWorld());
}

TEST(PolygonCutter, ACutThroughOneOfTwoFixturesReplacesTheWholeBody) {
    PhysicsWorld world(Vector2::Zero);
    Body* body = BodyBuilder::CreateCompoundPolygon(
        world, {VertexList{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, VertexList{{3, 0}, {4, 0}, {4, 1}, {3, 1}}}, 1.0f);
    body->SetBodyType(BodyType::Dynamic);
    world.ProcessChanges();
    // Crosses the second square only; pairing by fixture keeps its entry with its own exit.
    PolygonCutter::Cut(world, Vector2(3.5f, -2), Vector2(3.5f, 3), 0.0f);
    EXPECT_EQ(Dynamic(world).size(), 2u);
    EXPECT_FALSE(body->InWorld());
}

TEST(PolygonCutter, UsablePieces) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        VertexList outline;
        bool usable;
    };
    const Case cases[] = {
        {"counter-clockwise square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"clockwise square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false},
        {"collinear points", {{0, 0}, {1, 0}, {2, 0}}, false},
        {"two points", {{0, 0}, {1, 0}}, false},
        {"concave", {{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}, false},
        {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {1, 1}}, false},
        {"not finite", {{0, 0}, {inf, 0}, {1, 1}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(PolygonCutter::IsUsablePiece(c.outline), c.usable) << c.name;
}

TEST(PolygonCutter, PiecesOfABodySpinningFarFromItsOriginMoveWithItsRigidMotion) {
    // A 2 by 2 box centred 10 m from its body's origin, its centre at rest, turning at 1 rad/s.
    PhysicsWorld world(Vector2::Zero);
    Body* box = BodyBuilder::CreatePolygon(world, VertexList{{9, -1}, {11, -1}, {11, 1}, {9, 1}}, 1.0f);
    box->SetBodyType(BodyType::Dynamic);
    world.ProcessChanges();
    box->SetLinearVelocity(Vector2::Zero);
    box->SetAngularVelocity(1.0f);
    const Vector2 centre = box->WorldCenter();
    PolygonCutter::Cut(world, Vector2(10.3f, -5), Vector2(10.3f, 5), 0.0f);
    std::vector<Body*> pieces = Dynamic(world);
    ASSERT_EQ(pieces.size(), 2u);
    for (Body* piece : pieces) {
        Vector2 r = piece->WorldCenter() - centre;
        EXPECT_NEAR(piece->LinearVelocity().X, -r.Y, 1e-4f);
        EXPECT_NEAR(piece->LinearVelocity().Y, r.X, 1e-4f);
        EXPECT_LT(piece->LinearVelocity().Length(), 1.0f);
        EXPECT_FLOAT_EQ(piece->AngularVelocity(), 1.0f);
    }
}

TEST(PolygonCutter, RefusesANonFiniteOrNegativeSplitSizeBeforeTouchingTheWorld) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    PhysicsWorld world(Vector2::Zero);
    Body* box = MovingBox(world, Vector2::Zero);
    world.ProcessChanges();
    for (float size : {nan, inf, -inf, -0.1f})
        EXPECT_THROW(PolygonCutter::Cut(world, Vector2(0, -5), Vector2(0, 5), size),
                     Corbel::Framework::ArgumentOutOfRangeException)
            << size;
    EXPECT_THROW(PolygonCutter::Cut(world, Vector2(nan, -5), Vector2(0, 5), 0.1f), Corbel::Framework::ArgumentException);
    EXPECT_THROW(PolygonCutter::Cut(world, Vector2(0, -5), Vector2(0, inf), 0.1f), Corbel::Framework::ArgumentException);
    std::vector<Body*> left = Dynamic(world);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], box);
    EXPECT_TRUE(box->InWorld());
}

// The box's vertices lie 145 out from its body's origin; the corner's piece could not be a body there. Each piece
// is a body at its own centre, turned and moving as the box was there.
TEST(PolygonCutter, ACornerCutFarFromTheBodysOriginGivesPiecesAtTheirOwnCentres) {
    PhysicsWorld world(Vector2::Zero);
    Body* box = BodyBuilder::CreatePolygon(world, VertexList{{140, -5}, {150, -5}, {150, 5}, {140, 5}}, 1.0f);
    box->SetBodyType(BodyType::Dynamic);
    box->SetRotation(0.3f);
    world.ProcessChanges();
    box->SetLinearVelocity(Vector2(1, 2));
    box->SetAngularVelocity(0.5f);
    const Vector2 velocity = box->LinearVelocity(), centre = box->WorldCenter();
    PolygonCutter::Cut(world, box->GetWorldPoint(Vector2(148, 6)), box->GetWorldPoint(Vector2(151, 3)), 0.0f);
    world.ProcessChanges();
    EXPECT_FALSE(box->InWorld());
    ASSERT_EQ(world.BodyList().size(), 2u);
    float total = 0, small = 100;
    for (Body* piece : world.BodyList()) {
        EXPECT_EQ(piece->GetBodyType(), BodyType::Dynamic);
        EXPECT_LT((piece->Position() - piece->WorldCenter()).Length(), 1e-3f);
        EXPECT_FLOAT_EQ(piece->Rotation(), 0.3f);
        Vector2 r = piece->WorldCenter() - centre;
        EXPECT_NEAR(piece->LinearVelocity().X, velocity.X - 0.5f * r.Y, 1e-3f);
        EXPECT_NEAR(piece->LinearVelocity().Y, velocity.Y + 0.5f * r.X, 1e-3f);
        EXPECT_FLOAT_EQ(piece->AngularVelocity(), 0.5f);
        total += PolygonArea(piece);
        small = std::min(small, PolygonArea(piece));
    }
    EXPECT_NEAR(total, 100.0f, 1e-3f);
    EXPECT_NEAR(small, 0.5f, 1e-3f);
}

TEST(PolygonCutter, APieceTheEngineCouldNotHoldLeavesTheWorldAsItWas) {
    // A kinematic body holds any mass; a dynamic piece of it this heavy is beyond the layer's 2^40: a piece of the
    // cut polygon, or a light piece with a fixture that would go on with it.
    for (bool heavyFixture : {false, true}) {
        SCOPED_TRACE(heavyFixture);
        PhysicsWorld world(Vector2::Zero);
        Body* slab = BodyBuilder::CreateRectangle(world, 200, 200, heavyFixture ? 1.0f : 1e9f);
        if (heavyFixture) slab->CreateFixture(Collision::Shapes::CircleShape(300, 1e9f, Vector2(400, 0)));
        slab->SetBodyType(BodyType::Kinematic);
        world.ProcessChanges();
        EXPECT_THROW(PolygonCutter::Cut(world, Vector2(30, -500), Vector2(30, 500), 0.0f),
                     Corbel::Framework::ArgumentException);
        world.ProcessChanges();
        ASSERT_EQ(world.BodyList().size(), 1u);
        EXPECT_EQ(world.BodyList()[0], slab);
        EXPECT_EQ(slab->FixtureList().size(), heavyFixture ? 2u : 1u);
    }
}

TEST(PolygonCutter, ACutKeepsTheBodysOtherFixturesOnTheSideTheyLieOn) {
    // Two 2 by 2 boxes and a circle on one moving body; the cut crosses the first box only. The second box
    // lies right of the cut and the circle left of it: each goes on with that side's piece, where it was and
    // as it was, so the body's mass is kept.
    PhysicsWorld world(Vector2::Zero);
    Body* body = BodyBuilder::CreateCompoundPolygonAt(
        world, {VertexList{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, VertexList{{4, -1}, {6, -1}, {6, 1}, {4, 1}}}, 1.0f,
        Vector2(2, 1));
    body->FixtureList()[1]->SetFriction(0.7f);
    Fixture* circle = body->CreateFixture(Collision::Shapes::CircleShape(0.5f, 1.0f, Vector2(-4, 0)), std::string("wheel"));
    circle->SetIsSensor(true);
    circle->SetCategories(4);
    body->SetBodyType(BodyType::Dynamic);
    world.ProcessChanges();
    body->SetLinearVelocity(Vector2(1, 2));
    body->SetAngularVelocity(0.5f);
    const float mass = body->Mass();
    ASSERT_NEAR(mass, 8.785f, 1e-3f);
    const Vector2 circleCentre = body->GetWorldPoint(Vector2(-4, 0));
    const Vector2 momentum = body->LinearVelocity() * mass;

    PolygonCutter::Cut(world, Vector2(2.3f, -5), Vector2(2.3f, 5), 0.0f);
    std::vector<Body*> sides = Dynamic(world);
    ASSERT_EQ(sides.size(), 2u);
    EXPECT_FALSE(body->InWorld());
    std::sort(sides.begin(), sides.end(), [](Body* a, Body* b) { return a->WorldCenter().X < b->WorldCenter().X; });
    Body* left = sides[0];
    Body* right = sides[1];
    EXPECT_NEAR(left->Mass(), 1.3f * 2 + 0.785398f, 1e-3f);
    EXPECT_NEAR(right->Mass(), 0.7f * 2 + 4, 1e-3f);
    Vector2 total = Vector2::Zero;
    for (Body* side : sides) {
        EXPECT_EQ(side->FixtureList().size(), 2u);
        total += side->LinearVelocity() * side->Mass();
        EXPECT_FLOAT_EQ(side->AngularVelocity(), 0.5f);
    }
    EXPECT_NEAR(left->Mass() + right->Mass(), mass, 1e-3f);
    EXPECT_NEAR(total.X, momentum.X, 1e-3f);
    EXPECT_NEAR(total.Y, momentum.Y, 1e-3f);

    const Fixture* kept = left->FixtureList()[1];
    ASSERT_EQ(kept->ShapeType(), Collision::Shapes::ShapeType::Circle);
    const auto& wheel = static_cast<const Collision::Shapes::CircleShape&>(kept->Shape());
    EXPECT_NEAR((left->GetWorldPoint(wheel.Position()) - circleCentre).Length(), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(wheel.Radius(), 0.5f);
    EXPECT_TRUE(kept->IsSensor());
    EXPECT_EQ(kept->Categories(), 4);
    EXPECT_EQ(std::any_cast<std::string>(kept->UserData), "wheel");
    EXPECT_FLOAT_EQ(right->FixtureList()[1]->Friction(), 0.7f);
    EXPECT_NEAR(PolygonArea(right) + static_cast<const PolygonShape&>(left->FixtureList()[0]->Shape()).Vertices().GetArea(),
                4.0f, 1e-4f);
}

TEST(PolygonCutter, ASideHeldAsAWholeIsMadeWholeAndOneRefusedLeavesNothing) {
    // A 0.2 box on the body's origin and a 4 by 4 box 1000 units out on the same body; the cut halves the small
    // box. The right half goes on with the big box, at their centre next to the big box: alone, 1000 units from
    // that centre, the half is a body whose inertia the engine loses, but the two together are a body it holds.
    // Then the same with the big box weighing so much that the side is beyond the layer's mass: refused, and
    // the world is as it was.
    for (float density : {1.0f, 1e9f}) {
        SCOPED_TRACE(density);
        PhysicsWorld world(Vector2::Zero);
        Body* body = BodyBuilder::CreateRectangle(world, 0.2f, 0.2f, 1.0f);
        body->CreateFixture(PolygonShape(VertexList{{998, -2}, {1002, -2}, {1002, 2}, {998, 2}}, density));
        body->SetBodyType(density == 1.0f ? BodyType::Dynamic : BodyType::Kinematic);
        world.ProcessChanges();
        if (density != 1.0f) {
            EXPECT_THROW(PolygonCutter::Cut(world, Vector2(0, -5), Vector2(0, 5), 0.0f),
                         Corbel::Framework::ArgumentException);
            world.ProcessChanges();
            ASSERT_EQ(world.BodyList().size(), 1u);
            EXPECT_EQ(world.BodyList()[0], body);
            continue;
        }
        const float mass = body->Mass();
        try {
            PolygonCutter::Cut(world, Vector2(0, -5), Vector2(0, 5), 0.0f);
        } catch (const Corbel::Framework::ArgumentException& e) {
            world.ProcessChanges();
            EXPECT_EQ(world.BodyList().size(), 1u) << "a refusal changed the world";
            FAIL() << e.what();
        }
        std::vector<Body*> sides = Dynamic(world);
        ASSERT_EQ(sides.size(), 2u);
        EXPECT_EQ(world.BodyList().size(), 2u);
        EXPECT_FALSE(body->InWorld());
        std::sort(sides.begin(), sides.end(), [](Body* a, Body* b) { return a->WorldCenter().X < b->WorldCenter().X; });
        EXPECT_EQ(sides[0]->FixtureList().size(), 1u);
        EXPECT_EQ(sides[1]->FixtureList().size(), 2u);
        EXPECT_NEAR(sides[0]->Mass() + sides[1]->Mass(), mass, 1e-3f);
    }
}

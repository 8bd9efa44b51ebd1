/*
 * Checks how a physics object reports its body, hears collisions and lets go of the body. The
 * collision scenes hang a static ball at y = 2 and drop a dynamic one from y = 0 under gravity of
 * +10, so y grows downwards. Sixty steps of 1/60 s make one second, time enough to land or to pass
 * right through. Each world is declared before its balls and so is destroyed after them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Physics/PhysicsObject.h"
#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/PhysicsWorld.h"

using Corbel::Framework::Vector2;
using GirderPhysics::Collision::Shapes::CircleShape;
using GirderPhysics::Dynamics::BodyType;
using GirderPhysics::Dynamics::PhysicsWorld;
using Quenby::Physics::PhysicsObject;

namespace {
// A ball of radius 0.5 m at its start position; counts its collisions and answers with `enable`.
class Ball : public PhysicsObject {
public:
    // hookBeforeFixtures picks the order of registration and fixture. The default registers last,
    // because a handler registered while the body has no fixture hears no collisions.
    Ball(PhysicsWorld* world, Vector2 position, bool dynamic, bool hookBeforeFixtures = false)
        : PhysicsObject(world, position) {
        body = world->CreateBody();
        body->SetBodyType(dynamic ? BodyType::Dynamic : BodyType::Static);
        if (hookBeforeFixtures) {
            RegisterCollisionHandler();
        }
        body->CreateFixture(CircleShape(0.5f, 1.0f));
        body->SetPosition(position);
        if (!hookBeforeFixtures) {
            RegisterCollisionHandler();
        }
    }
    // Returning false switches the contact off, so the two bodies pass through each other.
    bool OnCollision(Fixture*, Fixture*, Contact*) override {
        ++collisions;
        return enable;
    }
    int collisions = 0;
    bool enable = true;
};

// A physics object that never makes its body.
class Bodiless : public PhysicsObject {
public:
    using PhysicsObject::PhysicsObject;
    bool OnCollision(Fixture*, Fixture*, Contact*) override { return true; }
};
}  // namespace

TEST(PhysicsObjectTest, ReportsTheBodyInMetresAndDisplayUnits) {
    PhysicsWorld world(Vector2(0.0f, 10.0f));
    Ball ball(&world, Vector2(1.5f, 2.0f), true);
    EXPECT_EQ(ball.StartPosition, Vector2(1.5f, 2.0f));
    EXPECT_EQ(ball.GetSimPosition(), Vector2(1.5f, 2.0f));
    // One metre is 100 display units: 1.5 m gives 150.
    EXPECT_EQ(ball.GetDisplayPosition(), Vector2(150.0f, 200.0f));
    ball.GetBody()->SetLinearVelocity(Vector2(3.0f, 4.0f));
    EXPECT_EQ(ball.GetLinearVelocity(), Vector2(3.0f, 4.0f));
    EXPECT_FLOAT_EQ(ball.GetSpeed(), 5.0f);
    // Mass is density times area: 1 * pi * 0.5^2, about 0.785.
    EXPECT_NEAR(ball.GetMass(), 3.14159f * 0.25f, 1e-4f);
    ball.SetPosition(Vector2(-1.0f, 0.5f));
    EXPECT_EQ(ball.GetSimPosition(), Vector2(-1.0f, 0.5f));
    ball.SetUserValue(7);
    EXPECT_EQ(ball.GetUserValue(), 7);
}

TEST(PhysicsObjectTest, CollisionsReachOnCollisionAndItsAnswerDecidesTheContact) {
    PhysicsWorld world(Vector2(0.0f, 10.0f));
    Ball floor(&world, Vector2(0.0f, 2.0f), false);
    Ball falling(&world, Vector2(0.0f, 0.0f), true);
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0f / 60.0f);
    }
    EXPECT_GT(falling.collisions, 0);
    EXPECT_GT(floor.collisions, 0);
    // Two radii of 0.5 put the resting centre 1 above the floor's 2, at y = 1; the 0.1 is
    // tolerance.
    EXPECT_LT(falling.GetSimPosition().Y, 1.1f);  // resting on the floor ball

    PhysicsWorld ghostWorld(Vector2(0.0f, 10.0f));
    Ball ghostFloor(&ghostWorld, Vector2(0.0f, 2.0f), false);
    Ball ghost(&ghostWorld, Vector2(0.0f, 0.0f), true);
    // One refusal is enough: ghostFloor still answers true.
    ghost.enable = false;
    for (int i = 0; i < 60; ++i) {
        ghostWorld.Step(1.0f / 60.0f);
    }
    EXPECT_GT(ghost.collisions, 0);
    // Free fall for one second covers about 0.5 * 10 * 1^2 = 5 m, well past the floor ball at 2.
    EXPECT_GT(ghost.GetSimPosition().Y, 3.0f);  // fell through
}

TEST(PhysicsObjectTest, HandlerRegisteredBeforeTheFixturesHearsNothing) {
    PhysicsWorld world(Vector2(0.0f, 10.0f));
    Ball floor(&world, Vector2(0.0f, 2.0f), false, true);
    Ball falling(&world, Vector2(0.0f, 0.0f), true, true);
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0f / 60.0f);
    }
    EXPECT_EQ(falling.collisions, 0);
    EXPECT_EQ(floor.collisions, 0);
}

TEST(PhysicsObjectTest, RemoveBodyQueuesOnceAndNeedsABody) {
    PhysicsWorld world(Vector2(0.0f, 10.0f));
    Ball ball(&world, Vector2(0.0f, 0.0f), true);
    world.Step(1.0f / 60.0f);
    ASSERT_EQ(world.BodyList().size(), 1u);
    ball.RemoveBody();
    // A second request before the next step must do no harm.
    ball.RemoveBody();
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(world.BodyList().empty());
    // The object keeps its pointer after the removal, so a non-null GetBody() does not show that
    // the body is still in the world.
    EXPECT_NE(ball.GetBody(), nullptr);

    Bodiless none(&world, Vector2(1.0f, 1.0f));
    // Without a body, removal and registration do nothing, while reading the speed or setting the
    // position throws.
    none.RemoveBody();
    none.RegisterCollisionHandler();
    EXPECT_THROW(none.GetSpeed(), Corbel::Framework::InvalidOperationException);
    EXPECT_THROW(none.SetPosition(Vector2(0.0f, 0.0f)), Corbel::Framework::InvalidOperationException);
}

TEST(PhysicsObjectTest, BodyOutlivingItsObjectKeepsCollidingWithoutCallingIt) {
    PhysicsWorld world(Vector2(0.0f, 10.0f));
    Ball floor(&world, Vector2(0.0f, 2.0f), false);
    auto falling = std::make_unique<Ball>(&world, Vector2(0.0f, 0.0f), true);
    // Taken before the reset, since the body stays in the world after its object is gone.
    auto* body = falling->GetBody();
    falling.reset();
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0f / 60.0f);
    }
    EXPECT_GT(floor.collisions, 0);
    EXPECT_LT(body->Position().Y, 1.1f);  // the contact stays enabled
}

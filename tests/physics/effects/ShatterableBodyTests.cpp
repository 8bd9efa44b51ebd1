#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/physics/PhysicsTestSupport.h"
#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/dynamics/ShatterableBody.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Common::VertexList;
using Corbel::Framework::Vector2;

namespace {

using PhysicsTest::Dt;

VertexList Square(float x0, float y0, float size) {
    return VertexList{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

// A row of unit squares falling fast onto the ground.
struct Drop {
    PhysicsWorld world{Vector2(0, -10)};
    ShatterableBody* body;
    explicit Drop(int parts, float strength = 500.0f) {
        Body* ground = BodyBuilder::CreateRectangleAt(world, 40, 1, 1, Vector2(0, -0.5f));
        (void)ground;
        std::vector<VertexList> squares;
        for (int i = 0; i < parts; ++i) squares.push_back(Square(float(i) - parts / 2.0f, 0, 1));
        body = world.AddShatterableBody(std::make_unique<ShatterableBody>(squares, &world, 1.0f, std::any(7)));
        body->Strength = strength;
        body->MainBody->SetPosition(Vector2(0, 1.0f));
        body->MainBody->SetRotation(0.0f);
        body->MainBody->SetLinearVelocity(Vector2(2, -30));
    }
    // Steps until the first contact impulse; returns the largest normal impulse of that step.
    float StepToImpact() {
        float largest = 0;
        auto token = world.GetContactManager().PostSolve.Add([&](Contacts::Contact*, const b2ContactImpulse* i) {
            for (int k = 0; k < i->count; ++k) largest = std::max(largest, i->normalImpulses[k]);
        });
        for (int n = 0; n < 60 && largest == 0; ++n) world.Step(Dt);
        world.GetContactManager().PostSolve.Remove(token);
        return largest;
    }
};

}  // namespace

TEST(ShatterableBody, BreaksOnlyAboveItsStrengthAndAtTheUpdateAfterTheHit) {
    float impact = Drop(3).StepToImpact();
    ASSERT_GT(impact, 1.0f);

    Drop atLimit(3, impact);
    atLimit.StepToImpact();
    atLimit.world.Step(Dt);
    EXPECT_FALSE(atLimit.body->Broken);

    Drop above(3, impact * 0.999f);
    above.StepToImpact();
    // The hit requested the break; the world's update after that step carried it out.
    EXPECT_TRUE(above.body->Broken);
    EXPECT_FALSE(above.body->BreakRequested());
    EXPECT_TRUE(above.world.ShatterableBodyList().empty());
}

TEST(ShatterableBody, PiecesKeepPlaceAndThePreImpactVelocity) {
    Drop drop(3, 1.0f);
    drop.world.Step(Dt);
    Vector2 before = drop.body->MainBody->LinearVelocity();
    drop.body->Break();
    drop.world.Step(Dt);
    ASSERT_TRUE(drop.body->Broken);
    Vector2 position = drop.body->MainBody->Position();
    float rotation = drop.body->MainBody->Rotation();
    drop.world.ProcessChanges();
    EXPECT_FALSE(drop.body->MainBody->InWorld());
    std::vector<Body*> pieces;
    for (Body* b : drop.world.BodyList())
        if (b->GetBodyType() == BodyType::Dynamic) pieces.push_back(b);
    ASSERT_EQ(pieces.size(), 3u);
    for (Body* piece : pieces) {
        EXPECT_EQ(piece->FixtureList().size(), 1u);
        EXPECT_EQ(std::any_cast<int>(piece->FixtureList()[0]->UserData), 7);
        // A body at its own centre, where the part lay on the main body when it broke, turned as that was and
        // moving as it did before that step.
        EXPECT_FLOAT_EQ(piece->Rotation(), rotation);
        EXPECT_LT((piece->Position() - piece->WorldCenter()).Length(), 1e-4f);
        // The parts' centres lie at (-1, 0.5), (0, 0.5) and (1, 0.5) on the main body.
        const float c = std::cos(rotation), s = std::sin(rotation);
        const Vector2 d = piece->Position() - position;
        const Vector2 local(c * d.X + s * d.Y, c * d.Y - s * d.X);
        EXPECT_NEAR(local.Y, 0.5f, 1e-4f);
        EXPECT_NEAR(local.X - std::round(local.X), 0.0f, 1e-4f);
        EXPECT_NEAR(piece->LinearVelocity().X, before.X, 1e-4f);
        EXPECT_NEAR(piece->LinearVelocity().Y, before.Y, 1e-4f);
    }
}

TEST(ShatterableBody, ManyPartsBrokenBeforeTheFirstUpdateGiveOnePieceEach) {
    Drop drop(12);
    drop.body->Break();
    drop.world.Step(Dt);
    ASSERT_TRUE(drop.body->Broken);
    drop.world.ProcessChanges();
    int pieces = 0;
    for (Body* b : drop.world.BodyList())
        if (b->GetBodyType() == BodyType::Dynamic) {
            ++pieces;
            EXPECT_EQ(b->LinearVelocity(), Vector2::Zero);
        }
    EXPECT_EQ(pieces, 12);
}

TEST(ShatterableBody, BuilderSplitsAConcaveOutlineAndListsTheBody) {
    PhysicsWorld world(Vector2::Zero);
    VertexList l{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    ShatterableBody* body = BodyBuilder::CreateShatterableBody(world, l, 1.0f);
    EXPECT_GE(body->Parts.size(), 2u);
    EXPECT_EQ(body->MainBody->GetBodyType(), BodyType::Dynamic);
    ASSERT_EQ(world.ShatterableBodyList().size(), 1u);
    EXPECT_EQ(world.ShatterableBodyList()[0], body);
}

TEST(ShatterableBody, PiecesOfABodySpinningFarFromItsOriginMoveWithItsRigidMotion) {
    // Two unit squares 100 m from the main body's origin, the centre at rest, turning at 1 rad/s. Each piece is a
    // body at its own centre.
    PhysicsWorld world(Vector2::Zero);
    auto made = std::make_unique<ShatterableBody>(std::vector<VertexList>{Square(100, 0, 1), Square(101, 0, 1)},
                                                  &world, 1.0f, std::any());
    ShatterableBody* body = world.AddShatterableBody(std::move(made));
    world.ProcessChanges();
    body->MainBody->SetLinearVelocity(Vector2::Zero);
    body->MainBody->SetAngularVelocity(1.0f);
    world.Step(Dt);
    const Vector2 centre = body->MainBody->WorldCenter();
    body->Break();
    world.Step(Dt);
    ASSERT_TRUE(body->Broken);
    world.ProcessChanges();
    std::vector<Body*> pieces;
    for (Body* b : world.BodyList())
        if (b->GetBodyType() == BodyType::Dynamic) pieces.push_back(b);
    ASSERT_EQ(pieces.size(), 2u);
    for (Body* piece : pieces) {
        EXPECT_LT((piece->Position() - piece->WorldCenter()).Length(), 1e-4f);
        Vector2 r = piece->WorldCenter() - centre;
        EXPECT_NEAR(std::fabs(r.X), 0.5f, 1e-3f);
        EXPECT_NEAR(piece->LinearVelocity().X, -r.Y, 1e-4f);
        EXPECT_NEAR(piece->LinearVelocity().Y, r.X, 1e-4f);
        EXPECT_FLOAT_EQ(piece->AngularVelocity(), 1.0f);
    }
}

// The builder puts the main body at the origin with its parts where the outline lies, however far out; the body
// and each piece it would break into are judged before anything is made.
TEST(ShatterableBody, AnOutlineFarFromTheOriginIsHeldAndOneTheEngineCannotHoldLeavesNothing) {
    PhysicsWorld world(Vector2::Zero);
    ShatterableBody* body = BodyBuilder::CreateShatterableBody(world, Square(99, -1, 2), 1.0f);
    for (int i = 0; i < 3; ++i) world.Step(Dt);
    EXPECT_EQ(body->MainBody->GetBodyType(), BodyType::Dynamic);
    EXPECT_EQ(body->MainBody->FixtureList().size(), 1u);
    EXPECT_TRUE(std::isfinite(body->MainBody->AngularVelocity()));

    // A small square far out is no body the engine can hold, and a part too light to be a body of its own
    // cannot break off.
    PhysicsWorld refusing(Vector2::Zero);
    EXPECT_THROW(BodyBuilder::CreateShatterableBody(refusing, Square(2000, 0, 0.1f), 1.0f),
                 Corbel::Framework::ArgumentException);
    EXPECT_THROW(ShatterableBody({Square(-5, -5, 10), Square(6, 0, 0.01f)}, &refusing, 1e-29f, {}),
                 Corbel::Framework::ArgumentException);
    refusing.ProcessChanges();
    EXPECT_TRUE(refusing.BodyList().empty());
    EXPECT_TRUE(refusing.ShatterableBodyList().empty());
}

/*
 * Checks an explosion that casts rays from a centre at the bodies around it, pushes those it hits
 * and returns the impulses given, keyed by fixture. Most tests fill a small world with boxes, set
 * the explosion off at the origin and read the returned map, the spans of angle or the bodies'
 * velocities, which change at once without a step. Shielding, masking and the collection limits
 * come first. The later tests give it input or forces that it must refuse with an exception, and
 * check that the bodies still move as before and that the world can go on stepping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/physicslogic/RayExplosion.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Common::PhysicsLogic;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Corbel::Framework::Vector2;

namespace {

// The explosion keeps the address of the world beside it, so the world is declared first: members
// are built in this order and destroyed in reverse. A copy of a Blast would still point at the
// first one's world.
struct Blast {
    PhysicsWorld world{Vector2::Zero};
    RayExplosion explosion{&world};
    // The tag becomes the body's UserData, which the explosion consults: a bool false lets rays
    // through, while the default string leaves the box opaque. At density 1 the mass is size
    // squared.
    Body* Box(Vector2 position, std::any tag = std::string("crate"), float size = 1.0f) {
        Body* body = BodyBuilder::CreateRectangleAt(world, size, size, 1.0f, position);
        body->SetBodyType(BodyType::Dynamic);
        body->UserData = std::move(tag);
        return body;
    }
    const RayExplosion::ResultMap& Go(float radius = 10.0f, float force = 1.0f) {
        // Bodies just built are pending until this call, and the explosion could not find them
        // without it.
        world.ProcessChanges();
        return explosion.Activate(Vector2::Zero, radius, force);
    }
};

// Adds lengths, not vectors, so impulses in opposite directions cannot cancel: 0 means that no ray
// pushed the body. A fixture absent from the map counts as 0 too. The cast is needed only because
// the map's keys are non-const pointers.
float PushedImpulse(const RayExplosion::ResultMap& map, const Body* body) {
    float total = 0;
    for (const Fixture* f : body->FixtureList()) {
        auto it = map.find(const_cast<Fixture*>(f));
        if (it == map.end()) continue;
        for (Vector2 v : it->second) total += v.Length();
    }
    return total;
}

}  // namespace

TEST(RayExplosion, PushesABoxAwayWithAtLeastTheMinimumRays) {
    Blast b;
    Body* box = b.Box(Vector2(3, 0));
    const auto& map = b.Go();
    ASSERT_EQ(b.explosion.Spans().size(), 1u);
    const ShapeData& span = b.explosion.Spans()[0];
    EXPECT_EQ(span.Body, box);
    EXPECT_LT(span.Min, span.Max);
    ASSERT_EQ(map.count(box->FixtureList()[0]), 1u);
    // The near corners (2.5, -0.5) and (2.5, 0.5) are only about 0.39 rad apart as seen from the
    // centre, yet the fixture must still get five impulses.
    EXPECT_GE(map.at(box->FixtureList()[0]).size(), 5u);
    EXPECT_GT(box->LinearVelocity().X, 0.0f);
    // The box lies evenly about the X axis, so the sideways parts of the impulses must cancel.
    EXPECT_NEAR(box->LinearVelocity().Y, 0.0f, 1e-4f);
}

TEST(RayExplosion, ABoxBehindAnotherGetsNothing) {
    Blast b;
    // The front box's near face is at x = 2 and reaches 1 to each side, about 0.46 rad either way;
    // the hidden one's, at x = 5.5, covers about 0.09 rad, so it is wholly in shadow.
    Body* front = b.Box(Vector2(3, 0), 1, 2.0f);
    Body* hidden = b.Box(Vector2(6, 0), 2, 1.0f);
    const auto& map = b.Go();
    EXPECT_GT(PushedImpulse(map, front), 0.0f);
    EXPECT_EQ(PushedImpulse(map, hidden), 0.0f);
    EXPECT_EQ(hidden->LinearVelocity(), Vector2::Zero);

    // A static wall shields as well, wherever the tree reports it.
    Blast walled;
    BodyBuilder::CreateRectangleAt(walled.world, 0.5f, 4.0f, 1.0f, Vector2(2, 0));
    Body* behind = walled.Box(Vector2(5, 0));
    // On the side away from the wall: its push shows that the blast itself worked and that only
    // the shadow spared the other box.
    Body* open = walled.Box(Vector2(-5, 0));
    const auto& walledMap = walled.Go();
    EXPECT_EQ(PushedImpulse(walledMap, behind), 0.0f);
    EXPECT_GT(PushedImpulse(walledMap, open), 0.0f);
}

TEST(RayExplosion, UserDataFalseLetsRaysThroughAndOtherTagsAreOpaque) {
    Blast b;
    // Placed and sized like the front box of the test above, which shields what is behind it, so a
    // push on the rear box can only come from rays passing through this one.
    b.Box(Vector2(3, 0), false, 2.0f);
    Body* behind = b.Box(Vector2(6, 0), 42);
    EXPECT_GT(PushedImpulse(b.Go(), behind), 0.0f);
}

TEST(RayExplosion, MaskedBodiesAndCentresInsideShapes) {
    Blast masked;
    Body* box = masked.Box(Vector2(3, 0));
    box->PhysicsLogicFilter.Ignore(PhysicsLogicKind::Explosion);
    EXPECT_TRUE(masked.Go().empty());
    EXPECT_EQ(box->LinearVelocity(), Vector2::Zero);

    Blast inside;
    BodyBuilder::CreateRectangleAt(inside.world, 2, 2, 1, Vector2::Zero);
    inside.Box(Vector2(3, 0));
    // With this flag one shape around the centre, even a static one, calls off the whole
    // explosion: the box at x = 3 gets nothing either.
    inside.explosion.IgnoreWhenInsideShape = true;
    EXPECT_TRUE(inside.Go().empty());

    Blast container;
    // Spans x from -0.5 to 1.5, so the centre lies inside it, with the centroid 0.5 to the right.
    Body* around = container.Box(Vector2(0.5f, 0), 0, 2.0f);
    const auto& map = container.Go(1.0f);
    ASSERT_EQ(map.count(around->FixtureList()[0]), 1u);
    // Pushed outwards from the centre, in proportion to the centroid's distance.
    EXPECT_GT(around->LinearVelocity().X, 0.0f);

    // Static bodies cast shadows for others, but alone they leave neither impulses nor spans.
    Blast nothing;
    BodyBuilder::CreateRectangleAt(nothing.world, 1, 1, 1, Vector2(3, 0));
    EXPECT_TRUE(nothing.Go().empty());
    EXPECT_TRUE(nothing.explosion.Spans().empty());
}

TEST(RayExplosion, CollectionStopsAtItsLimits) {
    Blast b;
    b.explosion.MaxShapes = 2;
    // These six lie between y = 2.5 and 3.5, clear of the centre, and compete for the two places
    // in Near; the seven small ones below all contain the centre and go to Containing.
    for (int i = 0; i < 6; ++i) b.Box(Vector2(float(i) * 1.5f - 4, 3));
    for (int i = 0; i < 7; ++i) b.Box(Vector2(0, 0), 0, 0.5f);
    b.world.ProcessChanges();
    ExplosionQuery query;
    b.world.QueryAABB([&](Fixture* f) { return b.explosion.Collect(query, Vector2::Zero, f); },
                      Common::AABB{Vector2(-10, -10), Vector2(10, 10)});
    EXPECT_EQ(query.Near.size(), 2u);
    EXPECT_LE(query.Containing.size(), size_t(RayExplosion::MaxContainingShapes));

    b.explosion.IgnoreWhenInsideShape = true;
    ExplosionQuery flagged;
    // Relies on the last body in the list being one of the small boxes around the centre, which
    // were made last.
    EXPECT_TRUE(b.explosion.Collect(flagged, Vector2::Zero, b.world.BodyList().back()->FixtureList()[0]));
    EXPECT_TRUE(flagged.Inside);
    EXPECT_TRUE(flagged.Containing.empty());
}

TEST(RayAngleComparer, OrdersAnglesAndTakesNaNAsEqual) {
    RayAngleComparer c;
    EXPECT_EQ(c.Compare(0.3f, 0.1f), 1);
    EXPECT_EQ(c.Compare(0.1f, 0.3f), -1);
    EXPECT_EQ(c.Compare(0.2f, 0.2f), 0);
    // NaN is neither less nor greater than anything, so neither ordering applies and the result is
    // 0.
    EXPECT_EQ(c.Compare(std::nanf(""), 0.2f), 0);
}

TEST(RayExplosion, RefusesANonFiniteCentreRadiusOrForce) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    Blast blast;
    Body* box = blast.Box(Vector2(3, 0));
    blast.world.ProcessChanges();
    struct Case {
        Vector2 centre;
        float radius, force;
        const char* param;
    };
    for (const Case& c : {Case{Vector2(nan, 0), 10, 1, "position"}, Case{Vector2(0, inf), 10, 1, "position"},
                          Case{Vector2::Zero, nan, 1, "radius"}, Case{Vector2::Zero, inf, 1, "radius"},
                          Case{Vector2::Zero, -inf, 1, "radius"}, Case{Vector2::Zero, 10, nan, "maxForce"},
                          Case{Vector2::Zero, 10, inf, "maxForce"}}) {
        try {
            blast.explosion.Activate(c.centre, c.radius, c.force);
            ADD_FAILURE() << "no error for " << c.param;
        } catch (const Corbel::Framework::ArgumentException& e) {
            EXPECT_EQ(e.ParamName, c.param);
        }
    }
    EXPECT_EQ(box->LinearVelocity(), Vector2::Zero);
    // The same explosion object must still work after seven refusals.
    EXPECT_FALSE(blast.Go().empty());
}

// A finite force can still give impulses, or speeds summed from them, beyond float: nothing is pushed then.
TEST(RayExplosion, RefusesAForceTooLargeForTheEngineBeforePushingAnything) {
    // All three are finite floats, below the maximum of about 3.4e38, so a check of the argument
    // for finiteness alone would let them through.
    for (float force : {1e37f, 3e37f, 1e38f}) {
        SCOPED_TRACE(force);
        Blast blast;
        // The small far box's span comes first and takes the smaller impulses.
        Body* far = blast.Box(Vector2(0, -8), 0, 0.5f);
        Body* near = blast.Box(Vector2(0, 2.5f), 0, 3.0f);
        try {
            blast.Go(10, force);
            ADD_FAILURE() << "no error";
        } catch (const Corbel::Framework::ArgumentException& e) {
            EXPECT_EQ(e.ParamName, "maxForce");
        }
        // Both are checked because pushing span by span would already have moved the far box by
        // the time the near one's overflow showed.
        for (const Body* body : {near, far}) {
            EXPECT_EQ(body->LinearVelocity(), Vector2::Zero);
            EXPECT_EQ(body->AngularVelocity(), 0.0f);
        }
        blast.world.Step(1.0f / 60.0f);
        EXPECT_EQ(near->Position(), Vector2(0, 2.5f));
    }
    // A heavy body turns little, but still beyond the spin a body may have.
    {
        Blast blast;
        // Mass 100 x 100 x 4e5 = 4e9, with the near face 10 from the centre.
        Body* heavy = BodyBuilder::CreateRectangleAt(blast.world, 100, 100, 4e5f, Vector2(60, 0));
        heavy->SetBodyType(BodyType::Dynamic);
        EXPECT_THROW(blast.Go(200, 9.6e36f), Corbel::Framework::ArgumentOutOfRangeException);
        EXPECT_EQ(heavy->AngularVelocity(), 0.0f);
        for (int i = 0; i < 3; ++i) blast.world.Step(1.0f / 60.0f);
        EXPECT_EQ(heavy->Position(), Vector2(60, 0));
    }
    // A large force that the engine can carry still pushes, and the step stays finite.
    Blast blast;
    Body* box = blast.Box(Vector2(3, 0));
    EXPECT_FALSE(blast.Go(10, 10.0f).empty());
    blast.world.Step(1.0f / 60.0f);
    EXPECT_GT(box->Position().X, 3.0f);
    EXPECT_TRUE(std::isfinite(box->Position().Y));
}

// The heaviest box the layer lets in, resting on ground with a bouncy skin: the contact that stops it after a
// push takes about (1 + restitution) x mass x speed, beyond float for pushes whose speed alone would do.
TEST(RayExplosion, RefusesAPushTheContactsCannotStop) {
    // Gravity points to +Y here, so the ground's top is y = 0 and the box, 10 high and centred at
    // -5.015, starts 0.015 above it. Its mass is 10 x 10 x 4e7 = 4e9.
    struct Scene {
        PhysicsWorld world{Vector2(0, 23)};
        RayExplosion explosion{&world};
        Body* box = BodyBuilder::CreateRectangleAt(world, 10, 10, 4e7f, Vector2(0, -5.015f));
        explicit Scene(float restitution) {
            BodyBuilder::CreateRectangleAt(world, 1000, 20, 1, Vector2(0, 10));
            box->SetBodyType(BodyType::Dynamic);
            box->SetRestitution(restitution);
            // One second of steps lets the box settle on the ground before the blast.
            for (int i = 0; i < 60; ++i) world.Step(1.0f / 60.0f);
        }
        bool Finite() const {
            return std::isfinite(box->Position().X) && std::isfinite(box->Position().Y) &&
                   std::isfinite(box->Rotation());
        }
    };
    // For restitution 16 the stopping impulse is 17 x 4e9 = 6.8e10 times the speed, which passes
    // the float maximum at a speed of about 5e27, far below what a float speed could hold.
    for (auto [restitution, force] : {std::pair{16.0f, 1e33f}, std::pair{16.0f, 1e34f}, std::pair{0.0f, 1e31f}}) {
        SCOPED_TRACE(testing::Message() << "restitution " << restitution << ", force " << force);
        Scene scene(restitution);
        // Kept for an exact comparison, since a settled box need not have a velocity of exactly
        // zero.
        const Vector2 velocity = scene.box->LinearVelocity();
        // The centre is about 20 above the box's top, so the push drives it into the ground.
        EXPECT_THROW(scene.explosion.Activate(Vector2(0, -30), 100, force),
                     Corbel::Framework::ArgumentOutOfRangeException);
        EXPECT_EQ(scene.box->LinearVelocity(), velocity);
        scene.world.Step(1.0f / 60.0f);
        EXPECT_TRUE(scene.Finite());
    }
    // With an ordinary skin a strong push of that box goes ahead, and the step stays finite.
    Scene scene(1);
    EXPECT_FALSE(scene.explosion.Activate(Vector2(0, -30), 100, 1e10f).empty());
    scene.world.Step(1.0f / 60.0f);
    EXPECT_TRUE(scene.Finite());
    EXPECT_NE(scene.box->LinearVelocity(), Vector2::Zero);
}

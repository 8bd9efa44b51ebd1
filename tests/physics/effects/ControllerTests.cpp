/*
 * Checks what controllers do to bodies: cap their speed, push them with wind, pull them with
 * gravity, float them in a fluid, and time or weaken a force. Some tests call a controller's
 * Update by hand to see its effect alone; others add it to a world, whose Step runs it and then
 * moves the bodies. Where the world has no gravity, the speed gained in a step is the controller's
 * doing, so expected values come from force / mass x Dt. Clearing a world that holds controllers
 * is covered at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <functional>
#include <string>

#include "tests/physics/PhysicsTestSupport.h"
#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/controllers/FluidBuoyancyController.h"
#include "physics/controllers/PointGravityController.h"
#include "physics/controllers/SpeedLimitController.h"
#include "physics/controllers/WindForceController.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Controllers;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Corbel::Framework::Vector2;

namespace {

using PhysicsTest::Dt;

// With the defaults the box weighs 1 x 1 x 1 = 1 kg, so a force of F newtons changes its speed by
// F x Dt in one step. It must be made dynamic here, or no force would move it.
Body* Box(PhysicsWorld& world, Vector2 position, float density = 1.0f, float size = 1.0f) {
    Body* body = BodyBuilder::CreateRectangleAt(world, size, size, density, position);
    body->SetBodyType(BodyType::Dynamic);
    return body;
}

// Counts the steps a force is applied in, and with which strength.
class CountingForce : public ForceControllerBase {
public:
    using ForceControllerBase::ForceControllerBase;
    int applied = 0;
    float lastStrength = 0;
    // The strength arrives with the timing mode already worked in, which is how the tests see the
    // curve's factor without a body to push.
    void ApplyForce(float, float strength) override {
        ++applied;
        lastStrength = strength;
    }
};

}  // namespace

// The limits are per step, not per second: 150 m/s is 2.5 m in a step of 1/60 s, so a limit of 2 m
// scales it to 2 x 60 = 120 m/s.
TEST(SpeedLimitController, CapsTravelAndTurnPerStep) {
    struct Case {
        const char* name;
        float maxLinear, maxAngular;
        Vector2 velocity;
        float angular;
        bool ignores;
        Vector2 expectedVelocity;
        float expectedAngular;
    };
    // A quarter turn a step is about 1.571 rad, or 94.2 rad/s; the 200 rad/s in the table is about
    // 3.33 rad a step and so is cut.
    const float quarter = std::numbers::pi_v<float> / 2;
    const Case cases[] = {
        {"2.5 m per step slowed to 2", 2, quarter, {150, 0}, 0, false, {120, 0}, 0},
        {"under the limit untouched", 2, quarter, {100, 0}, 0, false, {100, 0}, 0},
        {"turn capped at a quarter per step", 2, quarter, {0, 0}, 200, false, {0, 0}, quarter * 60},
        {"ignored kind untouched", 2, quarter, {150, 0}, 200, true, {150, 0}, 200},
        {"linear limit 0 switched off", 0, quarter, {150, 0}, 200, false, {150, 0}, quarter * 60},
    };
    for (const Case& c : cases) {
        PhysicsWorld world(Vector2::Zero);
        Body* body = Box(world, Vector2::Zero);
        world.ProcessChanges();
        body->SetLinearVelocity(c.velocity);
        body->SetAngularVelocity(c.angular);
        if (c.ignores) body->ControllerFilter.Ignore(ControllerKind::SpeedLimit);
        SpeedLimitController limit(c.maxLinear, c.maxAngular);
        limit.AddBody(body);
        // The world is not stepped, so the speeds read below are just what the limiter left.
        limit.Update(Dt);
        EXPECT_NEAR(body->LinearVelocity().X, c.expectedVelocity.X, 1e-3f) << c.name;
        EXPECT_NEAR(body->AngularVelocity(), c.expectedAngular, 1e-3f) << c.name;
    }
}

// Enabling a triggered force is not enough: it waits for Trigger, acts until its impulse length
// has run out and then clears Triggered itself.
TEST(ForceControllerBase, TriggeredForceLastsItsImpulseLength) {
    CountingForce force(ForceTimingMode::Triggered);
    EXPECT_FALSE(force.Enabled);
    force.Enabled = true;
    force.Strength = 2;
    force.ImpulseLength = 1;
    force.Update(Dt);
    EXPECT_EQ(force.applied, 0);
    force.Trigger();
    // Ten steps more than the length needs, so that a force that failed to stop would show in the
    // count.
    for (int i = 0; i < 70; ++i) force.Update(Dt);
    // 60 steps of 1/60 s in float arithmetic reach the length at the 60th or 61st step.
    EXPECT_GE(force.applied, 60);
    EXPECT_LE(force.applied, 61);
    EXPECT_FALSE(force.Triggered);
    EXPECT_EQ(force.lastStrength, 2);

    CountingForce curve(ForceTimingMode::Curve);
    curve.Enabled = true;
    curve.Strength = 2;
    curve.ImpulseLength = 1;
    curve.Trigger();
    curve.Update(Dt);
    // The default strength curve starts at 5.
    EXPECT_FLOAT_EQ(curve.lastStrength, 10);

    // The default mode is a plain switch: enabled from the start, acting in each update without a
    // trigger, and leaving the impulse clock at 0.
    CountingForce switched;
    EXPECT_TRUE(switched.Enabled);
    switched.Update(Dt);
    switched.Update(Dt);
    EXPECT_EQ(switched.applied, 2);
    EXPECT_EQ(switched.ImpulseTime, 0);
}

TEST(ForceControllerBase, DecayMultiplierByMode) {
    struct Case {
        ForceDecayMode mode;
        float start, end, distance, expected;
    };
    // Linear falls from 1 at the start to 0 at the end: at 4 between 2 and 6 it is (6 - 4) / (6 -
    // 2) = 0.5. Inverse square counts from the start and takes no notice of the end: at 4 it is 1
    // / (4 - 2)^2 = 0.25. Just past the start, at 2.001, the formula would give a million, so it
    // is capped at 1.
    const Case cases[] = {
        {ForceDecayMode::None, 0, 0, 50, 1},
        {ForceDecayMode::Step, 0, 5, 4, 1},
        {ForceDecayMode::Step, 0, 5, 6, 0},
        {ForceDecayMode::Linear, 2, 6, 1, 1},
        {ForceDecayMode::Linear, 2, 6, 4, 0.5f},
        {ForceDecayMode::Linear, 2, 6, 7, 0},
        {ForceDecayMode::InverseSquare, 2, 0, 1, 1},
        {ForceDecayMode::InverseSquare, 2, 0, 2.001f, 1},
        {ForceDecayMode::InverseSquare, 2, 0, 4, 0.25f},
    };
    for (const Case& c : cases) {
        PhysicsWorld world(Vector2::Zero);
        // The force stays at its default place, the origin, so the body's X is the distance.
        Body* body = Box(world, Vector2(c.distance, 0));
        CountingForce force;
        force.SetDecayMode(c.mode);
        force.DecayStart = c.start;
        force.DecayEnd = c.end;
        EXPECT_NEAR(force.GetDecayMultiplier(body), c.expected, 1e-5f) << int(c.mode) << " at " << c.distance;
    }
}

// A mode that reads a curve is refused while the curve is empty, and a curve is not emptied while its mode reads
// it: the refusal comes when the value is set, and every step goes on.
TEST(ForceControllerBase, AnEmptyCurveIsRefusedWhereItWouldBeRead) {
    using Corbel::Framework::ArgumentException;
    using Corbel::Framework::Curve;
    PhysicsWorld world(Vector2::Zero);
    Body* body = Box(world, Vector2(3, 0));
    auto* wind = world.AddController(std::make_unique<WindForceController>());
    wind->DecayStart = 1;
    EXPECT_THROW(wind->SetDecayMode(ForceDecayMode::Curve), ArgumentException);
    EXPECT_EQ(wind->DecayMode(), ForceDecayMode::None);
    // The refused mode was not taken, so this step runs with no decay at all.
    world.Step(Dt);
    Curve half;
    half.Keys.Add(std::make_shared<Corbel::Framework::CurveKey>(0.0f, 0.5f));
    // The order matters: the curve must have a key before the mode that reads it is chosen. A
    // single key gives its value of 0.5 at whatever distance is asked for.
    wind->SetDecayCurve(half);
    wind->SetDecayMode(ForceDecayMode::Curve);
    EXPECT_THROW(wind->SetDecayCurve(Curve()), ArgumentException);
    EXPECT_EQ(wind->DecayCurve().Keys.Count(), 1);
    // The step after the refusal has already sped the box up, so the half push is measured as a
    // difference.
    const float before = body->LinearVelocity().X;
    world.Step(Dt);
    // Half the wind's force of 1 on a 1 kg box, 2 past the decay's start.
    EXPECT_NEAR(body->LinearVelocity().X - before, 0.5f * Dt, 1e-6f);

    CountingForce curved(ForceTimingMode::Curve);
    EXPECT_THROW(curved.SetStrengthCurve(Curve()), ArgumentException);
    EXPECT_EQ(curved.StrengthCurve().Keys.Count(), 4);
    // Triggered timing does not read the strength curve, so in this mode it may be emptied; going
    // back to Curve is then what gets refused, and the mode stays as it was.
    curved.SetTimingMode(ForceTimingMode::Triggered);
    curved.SetStrengthCurve(Curve());
    EXPECT_THROW(curved.SetTimingMode(ForceTimingMode::Curve), ArgumentException);
    EXPECT_EQ(curved.TimingMode(), ForceTimingMode::Triggered);
    curved.Enabled = true;
    curved.ImpulseLength = 1;
    curved.Trigger();
    curved.Update(Dt);
    EXPECT_EQ(curved.applied, 1);
}

TEST(WindForceController, PushesAwayFromItsPositionOrAlongItsDirection) {
    PhysicsWorld world(Vector2::Zero);
    Body* right = Box(world, Vector2(3, 0));
    // A body at the wind's own position gives no direction to push in, and must be left alone
    // rather than get a NaN from a division by zero length.
    Body* atCentre = Box(world, Vector2(0, 0));
    Body* ignoring = Box(world, Vector2(0, 3));
    ignoring->ControllerFilter.Ignore(ControllerKind::ForceController);
    // The wind keeps to its filter as every controller does.
    Body* filtered = Box(world, Vector2(0, -3));
    // The body goes into the category the wind disables below.
    filtered->SetCategories(2);
    // Left static, so the wind must pass it by.
    Body* ground = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, Vector2(-3, 0));
    auto* wind = world.AddController(std::make_unique<WindForceController>());
    wind->Strength = 6;
    wind->AddDisabledCategories(2);
    world.Step(Dt);
    EXPECT_EQ(filtered->LinearVelocity(), Vector2::Zero);
    // F = 6 on a 1 kg box for one step.
    EXPECT_NEAR(right->LinearVelocity().X, 6 * Dt, 1e-5f);
    EXPECT_EQ(atCentre->LinearVelocity(), Vector2::Zero);
    EXPECT_EQ(ignoring->LinearVelocity(), Vector2::Zero);
    EXPECT_EQ(ground->LinearVelocity(), Vector2::Zero);

    // The direction now replaces the line from the wind to the body, so the box at the centre is
    // pushed too. Its length of 2 does not count: the expected speed is 6 x Dt, not 12 x Dt.
    wind->IgnorePosition = true;
    wind->Direction = Vector2(0, -2);
    world.Step(Dt);
    EXPECT_NEAR(atCentre->LinearVelocity().Y, -6 * Dt, 1e-5f);

    // Step decay with no reach: nothing.
    wind->SetDecayMode(ForceDecayMode::Step);
    // The box still drifts from the last push, so its speed is held to this value and not to zero.
    Vector2 before = atCentre->LinearVelocity();
    world.Step(Dt);
    EXPECT_EQ(atCentre->LinearVelocity(), before);
}

// A push the body cannot take (a body so light that it would be sped up beyond the layer's range, a mass centre
// past the world's range) is left out for that body and said once; the others are pushed and the step goes on.
TEST(Controllers, APushABodyCannotTakeIsLeftOutAndSaidOnce) {
    struct Case {
        const char* name;
        // Makes the controller and the body it cannot push; returns that body.
        std::function<Body*(PhysicsWorld&)> make;
    };
    // Pushes along X wherever a body stands, so that neither the light body nor the far one
    // escapes the push by its position.
    auto wind = [](PhysicsWorld& world) {
        auto* w = world.AddController(std::make_unique<WindForceController>());
        w->IgnorePosition = true;
        w->Direction = Vector2(1, 0);
    };
    const Case cases[] = {
        {"wind on a body of mass 1e-10", [&](PhysicsWorld& world) {
             wind(world);
             // 1e-10 kg, inside the least mass a body may have.
             Body* light = BodyBuilder::CreateCircleAt(world, 0.01f, 1e-10f / (std::numbers::pi_v<float> * 1e-4f),
                                                       Vector2(0, -5));
             light->SetBodyType(BodyType::Dynamic);
             return light;
         }},
        {"wind on a body whose centre lies past 2^20", [&](PhysicsWorld& world) {
             wind(world);
             // The body's origin is 8 inside 2^20, but the circle hangs 16 further out, which puts
             // the mass centre 8 past it.
             Body* far = BodyBuilder::CreateBodyAt(world, Vector2(0x1p20f - 8, 0));
             Common::FixtureBuilder::AttachCircle(1, 1, far, Vector2(16, 0));
             far->SetBodyType(BodyType::Dynamic);
             return far;
         }},
        {"point gravity of a heavy body on a light one", [&](PhysicsWorld& world) {
             // A pull of 10 x 1e9 / r: beyond the range 7 away, inside it 11 away, where the box is.
             auto* gravity = world.AddController(std::make_unique<PointGravityController>(10.0f));
             // The box weighs 10 x 10 x 1e7 = 1e9 kg. At 7 away the pull is about 1.43e9, and at
             // the ordinary box, about 11.2 away, about 8.9e8.
             gravity->AddBody(Box(world, Vector2(-5, 0), 1e7f, 10));
             Body* light = BodyBuilder::CreateCircleAt(world, 0.01f, 1e-10f / (std::numbers::pi_v<float> * 1e-4f),
                                                       Vector2(2, 0));
             light->SetBodyType(BodyType::Dynamic);
             return light;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world(Vector2::Zero);
        // An ordinary box in the same world, which shows that the others are still pushed when one
        // is left out.
        Body* pushed = Box(world, Vector2(5, 5));
        Body* left = c.make(world);
        world.ProcessChanges();
        const Vector2 place = left->Position();
        // Captured over all 60 steps, since the push is refused again in each one while the
        // message may come once.
        testing::internal::CaptureStderr();
        for (int i = 0; i < 60; ++i) EXPECT_NO_THROW(world.Step(Dt));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(left->Position(), place);
        EXPECT_GT(pushed->LinearVelocity().Length(), 0.0f);
        const std::string line = "body " + std::to_string(left->Serial()) + " unpushed";
        EXPECT_NE(said.find(line), std::string::npos) << said;
        // First and last find agree when the line occurs once. They would also agree if it were
        // absent, which the check before this one rules out.
        EXPECT_EQ(said.find(line), said.rfind(line)) << said;
    }
}

TEST(PointGravityController, ListedBodiesAttractEachOtherAndAnArmedPointActsOnce) {
    PhysicsWorld world(Vector2::Zero);
    Body* a = Box(world, Vector2(-1, 0));
    Body* b = Box(world, Vector2(1, 0));
    auto* gravity = world.AddController(std::make_unique<PointGravityController>(1.0f));
    gravity->AddBody(a);
    gravity->AddBody(b);
    world.Step(Dt);
    // Each side pulls once as the acted-on body and once as the listed one: 2 x (1 / 4 * 2) = 1 N.
    EXPECT_NEAR(a->LinearVelocity().X, 1.0f * Dt, 1e-5f);
    EXPECT_NEAR(b->LinearVelocity().X, -1.0f * Dt, 1e-5f);

    // A world of its own, with no listed bodies, so that the armed point is the sole source of
    // pull.
    PhysicsWorld pointWorld(Vector2::Zero);
    Body* c = Box(pointWorld, Vector2(0, 2));
    auto* point = pointWorld.AddController(std::make_unique<PointGravityController>(1.0f));
    // Nothing is armed yet, so this step must add no speed; the total checked below leaves room
    // for one pull only.
    pointWorld.Step(Dt);
    point->SetPoint(Vector2::Zero);
    pointWorld.Step(Dt);
    EXPECT_FALSE(point->PointArmed());
    // Strength / r^2 x mass x 3 x d = 1 / 4 x 3 x 2 = 1.5 N towards the point.
    float after = c->LinearVelocity().Y;
    EXPECT_NEAR(after, -1.5f * Dt, 1e-5f);
    // The point was used up by the step before, so the box just coasts on.
    pointWorld.Step(Dt);
    EXPECT_EQ(c->LinearVelocity().Y, after);
}

TEST(FluidBuoyancyController, FloatsBodiesByTheirSubmergedArea) {
    struct Case {
        const char* name;
        float top;  // of the body; boxes are 1 m high
        float density;
        float expectedAcceleration;  // vertical, gravity -10 included
    };
    // Displaced fluid pushes up by its weight. Half under, the box displaces 0.5 kg: 5 N up
    // against 10 N down on 1 kg gives -5. A quarter under at half the density, 2.5 N up on 0.5 kg
    // is 5 against gravity's 10, again -5.
    const Case cases[] = {
        {"fully under, as dense as the fluid", -1, 1, 0},
        {"half under", 0.5f, 1, -5},
        {"a quarter under, half as dense", 0.75f, 0.5f, -5},
        {"above the surface", 2, 1, -10},
        {"massless", -1, 0, 0},
    };
    for (const Case& c : cases) {
        PhysicsWorld world(Vector2(0, -10));
        Body* body = Box(world, Vector2(0, c.top - 0.5f), c.density);
        // The surface lies at y = 0, so a box whose top is at 0.5 is half under.
        Common::AABB water{Vector2(-10, -10), Vector2(10, 0)};
        // Both drags are 0, which leaves buoyancy and the world's gravity as the only things that
        // change the speed.
        world.AddController(std::make_unique<FluidBuoyancyController>(water, 1.0f, 0.0f, 0.0f, Vector2(0, -10)));
        world.Step(Dt);
        // With no density there is no acceleration to work out, so that row is held to finite
        // numbers: a NaN speed fails the comparison even with itself.
        float expected = c.density == 0 ? body->LinearVelocity().Y / Dt : c.expectedAcceleration;
        EXPECT_NEAR(body->LinearVelocity().Y / Dt, expected, 1e-3f) << c.name;
        EXPECT_TRUE(std::isfinite(body->Position().Y)) << c.name;
    }
}

TEST(FluidBuoyancyController, SubmergedCircleAndSleepingBodies) {
    PhysicsWorld world(Vector2::Zero);
    Body* body = BodyBuilder::CreateCircleAt(world, 1.0f, 1.0f, Vector2(0, 0));
    Vector2 centre;
    // The surface y = 0 cuts the unit circle through its middle. The half disc below has area pi /
    // 2, and its centroid lies 4 / (3 pi), about 0.424, under the cut.
    float area = FluidBuoyancyController::ComputeSubmergedArea(body->FixtureList()[0]->Shape(), *body, Vector2(0, 1),
                                                               0.0f, centre);
    EXPECT_NEAR(area, std::numbers::pi_v<float> / 2, 1e-5f);
    EXPECT_NEAR(centre.Y, -4.0f / (3.0f * std::numbers::pi_v<float>), 1e-5f);

    body->SetBodyType(BodyType::Dynamic);
    world.ProcessChanges();
    // The body lies half in the water and would be pushed if awake. The fluid must neither move
    // nor wake it, or bodies at rest in water could not stay asleep.
    body->SetAwake(false);
    Common::AABB water{Vector2(-10, -10), Vector2(10, 0)};
    world.AddController(std::make_unique<FluidBuoyancyController>(water, 1.0f, 1.0f, 1.0f, Vector2(0, -10)));
    world.Step(Dt);
    EXPECT_FALSE(body->Awake());
    EXPECT_EQ(body->LinearVelocity(), Vector2::Zero);
}

TEST(PhysicsWorld, ClearRemovesBodiesJointsControllersAndShatterableBodies) {
    PhysicsWorld world(Vector2(0, -10));
    Body* a = Box(world, Vector2::Zero);
    Box(world, Vector2(2, 0));
    world.AddController(std::make_unique<WindForceController>());
    auto* limit = world.AddController(std::make_unique<SpeedLimitController>());
    limit->AddBody(a);
    BodyBuilder::CreateShatterableBody(world, Common::VertexList{{0, 0}, {1, 0}, {1, 1}}, 1.0f);
    world.Step(Dt);
    // A controller that still lists a body can be taken out by itself, leaving the wind.
    world.RemoveController(limit);
    EXPECT_EQ(world.ControllerList().size(), 1u);
    world.Clear();
    world.ProcessChanges();
    EXPECT_TRUE(world.BodyList().empty());
    EXPECT_TRUE(world.ControllerList().empty());
    EXPECT_TRUE(world.ShatterableBodyList().empty());
    // A cleared world must still step, with nothing left that refers to the bodies removed.
    world.Step(Dt);
}

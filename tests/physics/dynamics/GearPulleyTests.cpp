/*
 * Builds small worlds, steps them and checks how gear and pulley joints behave, and when a gear
 * has an engine joint at all. The gear tests pin two wheels, gear the two pins together, step the
 * world and then read Engine(): null means the gear is left out, non-null that it couples. Joints
 * and bodies added or removed between steps enter or leave the world during the next Step, so a
 * Step stands between such a change and the checks on it. Two parameterized suites repeat one
 * scenario over several ways to lose a pin or disable a body. Where gravity is (0, 10) it points
 * towards positive Y, so a larger Y means lower.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/physics/PhysicsTestSupport.h"
#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/JointBuilder.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using namespace GirderPhysics::Dynamics::Joints;
using Common::BodyBuilder;
using Common::JointBuilder;
using Corbel::Framework::ArgumentOutOfRangeException;
using Corbel::Framework::Vector2;

namespace {

using PhysicsTest::Dt;

// Makes a wheel of radius 0.5. The type is set explicitly because a gear needs dynamic driven
// bodies.
Body* Ball(PhysicsWorld& world, Vector2 position, float density) {
    Body* body = BodyBuilder::CreateCircleAt(world, 0.5f, density, position);
    body->SetBodyType(BodyType::Dynamic);
    return body;
}

// With ratio 2 the gear holds angleA + 2 * angleB at zero. The wheels have equal inertia and are
// pinned at their centres, so gravity turns neither. Of the initial speed 3, an impulse of 0.6 (in
// units of the inertia) leaves a at 3 - 0.6 = 2.4 and b at -2 * 0.6 = -1.2, and 2.4 + 2 * -1.2 =
// 0.
TEST(GearJoint, CouplesTheAnglesOfTwoPinnedWheels) {
    PhysicsWorld world(Vector2(0, 10));
    Body* a = Ball(world, Vector2(0, 0), 1);
    Body* b = Ball(world, Vector2(3, 0), 1);
    Joint* pinA = JointBuilder::CreateFixedRevoluteJoint(world, a, Vector2::Zero, a->Position());
    Joint* pinB = JointBuilder::CreateFixedRevoluteJoint(world, b, Vector2::Zero, b->Position());
    // Queued with the joints it couples: they join first in the same step.
    GearJoint* gear = JointBuilder::CreateGearJoint(world, pinA, pinB, 2);
    a->SetAngularVelocity(3);
    for (int i = 0; i < 60; ++i) world.Step(Dt);
    ASSERT_NE(gear->Engine(), nullptr);
    EXPECT_EQ(gear->BodyA(), a);
    EXPECT_EQ(gear->BodyB(), b);
    // Rules out a pass in which neither wheel turned, since the two sums below would be zero then
    // as well.
    EXPECT_GT(std::abs(a->Rotation()), 0.5f);
    EXPECT_NEAR(a->Rotation() + 2 * b->Rotation(), 0, 1e-3f);
    EXPECT_NEAR(a->AngularVelocity() + 2 * b->AngularVelocity(), 0, 1e-3f);
}

TEST(GearJoint, LeavesTheWorldWithAJointItCouples) {
    // Removing a frame body takes its revolute joint, removing a joint takes itself; the gear goes with either.
    for (bool removeBody : {true, false}) {
        SCOPED_TRACE(removeBody ? "frame body removed" : "joint removed");
        PhysicsWorld world(Vector2(0, 10));
        Body* frameA = BodyBuilder::CreateBodyAt(world, Vector2(0, 0));
        Body* frameB = BodyBuilder::CreateBodyAt(world, Vector2(3, 0));
        Body* a = Ball(world, Vector2(0, 0), 1);
        Body* b = Ball(world, Vector2(3, 0), 1);
        // The frame comes first and the wheel second: the second body of each pin is the one the
        // gear drives.
        Joint* pinA = JointBuilder::CreateRevoluteJoint(world, frameA, a, Vector2::Zero);
        Joint* pinB = JointBuilder::CreateRevoluteJoint(world, frameB, b, Vector2::Zero);
        GearJoint* gear = JointBuilder::CreateGearJoint(world, pinA, pinB, 1);
        // Realises the gear first, so that the null engine pointer checked later comes from the
        // removal and not from a gear that was never made.
        world.Step(Dt);
        ASSERT_NE(gear->Engine(), nullptr);
        if (removeBody)
            world.RemoveBody(frameA);
        else
            world.RemoveJoint(pinA);
        // The removal is carried out in this step, and the gear has to go in the same one.
        world.Step(Dt);
        EXPECT_FALSE(pinA->InWorld());
        EXPECT_FALSE(gear->InWorld());
        EXPECT_EQ(gear->Engine(), nullptr);
        // Only the pin that was taken away goes with the gear; the other one stays.
        EXPECT_TRUE(pinB->InWorld());
        // Steps on without the gear, which would show an engine joint still referring to what was
        // removed.
        for (int i = 0; i < 10; ++i) world.Step(Dt);
        EXPECT_NEAR(b->Position().X, 3, 1e-3f);
    }
}

// A wheel geared to one a motor drives is freed by what befalls its own pin: from the step it happens in, it turns
// as it turned then, whatever the motor does, and falls away.
enum class PinFate { Breaks, IsRemoved, LosesItsFrame };
// Indexed by the integer value of PinFate, so the order here must follow the enumerators.
const char* const PinFates[] = {"breaks", "is removed", "loses its frame"};

class GearOverAPinThatGoes : public testing::TestWithParam<PinFate> {};

// The motor holds b at 2 and the gear of ratio 1 makes a turn at -2. After the pin of a has gone,
// the motor speed is raised to 20: a wheel still coupled would be dragged towards -20, a freed one
// keeps the speed it had.
TEST_P(GearOverAPinThatGoes, NoLongerCouplesTheWheelFromThatStep) {
    PhysicsWorld world(Vector2(0, 10));
    Body* frameA = BodyBuilder::CreateBodyAt(world, Vector2(0, 0));
    Body* frameB = BodyBuilder::CreateBodyAt(world, Vector2(3, 0));
    Body* a = Ball(world, Vector2(0, 0), 1);
    Body* b = Ball(world, Vector2(3, 0), 1);
    RevoluteJoint* pinA = JointBuilder::CreateRevoluteJoint(world, frameA, a, Vector2::Zero);
    RevoluteJoint* pinB = JointBuilder::CreateRevoluteJoint(world, frameB, b, Vector2::Zero);
    pinB->SetMotorSpeed(2);
    pinB->SetMaxMotorTorque(1000);
    pinB->EnableMotor(true);
    GearJoint* gear = JointBuilder::CreateGearJoint(world, pinA, pinB, 1);
    for (int i = 0; i < 30; ++i) world.Step(Dt);
    // Confirms that the coupling works before the pin goes: a + 1 * 2 = 0.
    ASSERT_NEAR(a->AngularVelocity(), -2, 1e-2f);

    // For the breaking case, a has the area 3.14 * 0.5 * 0.5 = 0.785 and density 1, so it weighs
    // about 7.85 under gravity 10, well above a BreakForce of 1.
    switch (GetParam()) {
        // The wheel's weight alone breaks it at the step's end.
        case PinFate::Breaks: pinA->BreakForce = 1; break;
        case PinFate::IsRemoved: world.RemoveJoint(pinA); break;
        case PinFate::LosesItsFrame: frameA->SetEnabled(false); break;
    }
    world.Step(Dt);
    // Each fate makes a different one of the three terms false, so one check serves them all.
    EXPECT_FALSE(pinA->Enabled() && pinA->InWorld() && frameA->Enabled());
    // Read after the step in which the pin went, and before the motor speed changes, so it is the
    // speed the wheel must keep.
    const float freed = a->AngularVelocity();
    pinB->SetMotorSpeed(20);
    for (int i = 0; i < 60; ++i) world.Step(Dt);
    EXPECT_EQ(gear->Engine(), nullptr);
    EXPECT_NEAR(b->AngularVelocity(), 20, 1e-2f);
    EXPECT_NEAR(a->AngularVelocity(), freed, 1e-3f);
    // No pin holds the wheel any more, so it falls towards positive Y.
    EXPECT_GT(a->Position().Y, 5);
}

INSTANTIATE_TEST_SUITE_P(Each, GearOverAPinThatGoes,
                         testing::Values(PinFate::Breaks, PinFate::IsRemoved, PinFate::LosesItsFrame),
                         [](const testing::TestParamInfo<PinFate>& info) {
                             return PhysicsTest::CaseName(PinFates[int(info.param)]);
                         });

// The engine's gear joint takes only revolute and prismatic joints, so one over a distance joint
// is never realised. The pin it names is unaffected and gets its engine joint as usual.
TEST(GearJoint, IsLeftOutWithoutTwoGearableJoints) {
    PhysicsWorld world(Vector2(0, 10));
    Body* a = Ball(world, Vector2(0, 0), 1);
    Body* b = Ball(world, Vector2(3, 0), 1);
    Joint* pin = JointBuilder::CreateFixedRevoluteJoint(world, a, Vector2::Zero, a->Position());
    Joint* rope = JointBuilder::CreateFixedDistanceJoint(world, b, Vector2::Zero, Vector2(3, -2));
    GearJoint* gear = JointBuilder::CreateGearJoint(world, pin, rope, 1);
    world.Step(Dt);
    EXPECT_EQ(gear->Engine(), nullptr);
    EXPECT_NE(pin->Engine(), nullptr);
}

// The engine asserts when a gear is made on a joint whose driven body is not dynamic; the gear is left out,
// also when it comes back into the world after such a change.
TEST(GearJoint, IsLeftOutWhileADrivenBodyIsNotDynamic) {
    // The wall is not dynamic at first, then is made so, and at last the other wheel becomes
    // kinematic. Each time the gear is removed and added again, with a step after each, so that it
    // truly leaves the world and is judged anew on its return.
    PhysicsWorld world(Vector2(0, 10));
    Body* a = Ball(world, Vector2(0, 0), 1);
    Body* wall = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(3, 0));
    Joint* pinA = JointBuilder::CreateFixedRevoluteJoint(world, a, Vector2::Zero, a->Position());
    Joint* pinB = JointBuilder::CreateFixedRevoluteJoint(world, wall, Vector2::Zero, wall->Position());
    GearJoint* gear = JointBuilder::CreateGearJoint(world, pinA, pinB, 1);
    world.Step(Dt);
    EXPECT_EQ(gear->Engine(), nullptr);
    // A pin may hold a body that is not dynamic; only the gear is left out.
    EXPECT_NE(pinB->Engine(), nullptr);

    wall->SetBodyType(BodyType::Dynamic);
    world.RemoveJoint(gear);
    world.Step(Dt);
    world.AddJoint(gear);
    world.Step(Dt);
    ASSERT_NE(gear->Engine(), nullptr);
    a->SetBodyType(BodyType::Kinematic);
    world.RemoveJoint(gear);
    world.Step(Dt);
    world.AddJoint(gear);
    world.Step(Dt);
    EXPECT_EQ(gear->Engine(), nullptr);
}

// The engine steps a gear while its driven bodies are enabled, with the bodies its two joints hold them to, which
// it reaches only through those joints: while one of these is disabled the gear is left out, and it comes back
// once it is enabled. A disabled driven body only keeps the engine from stepping the gear.
const char* const GearBodies[] = {"first joint frame", "first driven body", "second joint frame",
                                  "second driven body"};

class GearOverADisabledBody : public testing::TestWithParam<int> {};

// The frames are dynamic balls here, of density 4 against the wheels' 1, so they turn too and the
// gear acts on four moving bodies. There is no gravity, so the motion comes from the two speeds
// set below, which do not fit the ratio: 3 + 2 * -1 = 1, not 0.
TEST_P(GearOverADisabledBody, IsLeftOutUntilTheBodyIsEnabled) {
    PhysicsWorld world(Vector2::Zero);
    Body* frameA = Ball(world, Vector2(0, 0), 4);
    Body* a = Ball(world, Vector2(0, 0), 1);
    Body* frameB = Ball(world, Vector2(3, 0), 4);
    Body* b = Ball(world, Vector2(3, 0), 1);
    Joint* pinA = JointBuilder::CreateRevoluteJoint(world, frameA, a, Vector2::Zero);
    Joint* pinB = JointBuilder::CreateRevoluteJoint(world, frameB, b, Vector2::Zero);
    GearJoint* gear = JointBuilder::CreateGearJoint(world, pinA, pinB, 2);
    // In the order of GearBodies, as the same parameter picks the body here and the case name
    // there.
    Body* const bodies[] = {frameA, a, frameB, b};
    Body* disabled = bodies[GetParam()];
    disabled->SetEnabled(false);
    a->SetAngularVelocity(3);
    b->SetAngularVelocity(-1);
    for (int i = 0; i < 30; ++i) world.Step(Dt);
    // Compares two truths: the engine joint is missing exactly when the disabled body is one of
    // the frames, parameters 0 and 2. For a disabled wheel, 1 or 3, it must exist.
    EXPECT_EQ(gear->Engine() == nullptr, disabled == frameA || disabled == frameB);
    for (Body* body : bodies) EXPECT_TRUE(PhysicsTest::Finite(body->Position()));

    disabled->SetEnabled(true);
    for (int i = 0; i < 30; ++i) world.Step(Dt);
    ASSERT_NE(gear->Engine(), nullptr);
    // The gear couples the angles of its two joints, each the wheel's turn relative to its frame.
    // As the frames may turn, their speeds are subtracted before the ratio 2 is applied.
    const float relative =
        (a->AngularVelocity() - frameA->AngularVelocity()) + 2 * (b->AngularVelocity() - frameB->AngularVelocity());
    EXPECT_NEAR(relative, 0, 1e-3f);
}

// The end of Range is excluded, so the parameters are 0 to 3, one for each body.
INSTANTIATE_TEST_SUITE_P(Each, GearOverADisabledBody, testing::Range(0, 4),
                         [](const testing::TestParamInfo<int>& info) {
                             return PhysicsTest::CaseName(GearBodies[info.param]);
                         });

// A definition handed in whole is held to what the engine asserts on, before anything changes.
TEST(EngineJoints, RefuseDefinitionsTheEngineCannotTake) {
    // Each call takes a copy of a joint's definition, spoils one value and hands it back. The
    // joints are owned by the test and are not in the world yet.
    PhysicsWorld world(Vector2(0, 10));
    Body* a = Ball(world, Vector2(0, 0), 1);
    Body* b = Ball(world, Vector2(3, 0), 1);
    auto revolute = std::make_unique<RevoluteJoint>(a, b, Vector2::Zero, Vector2::Zero);
    auto prismatic = std::make_unique<PrismaticJoint>(a, b, Vector2::Zero, Vector2::Zero, Vector2(1, 0));
    auto line = std::make_unique<LineJoint>(a, b, Vector2::Zero, Vector2(1, 0));
    auto friction = std::make_unique<FrictionJoint>(a, b, Vector2::Zero, Vector2::Zero);
    auto pulley = std::make_unique<PulleyJoint>(a, b, Vector2(0, -5), Vector2(3, -5), Vector2::Zero, Vector2::Zero, 1);
    auto mouse = std::make_unique<WorldMouseJoint>(a, Vector2(0, 1));
    const std::function<void()> refused[] = {
        [&] { auto d = prismatic->Definition(); d.lowerTranslation = 1, d.upperTranslation = -1; prismatic->SetDefinition(d); },
        [&] { auto d = revolute->Definition(); d.lowerAngle = 1, d.upperAngle = 0; revolute->SetDefinition(d); },
        [&] { auto d = revolute->Definition(); d.localAnchorA.x = NAN; revolute->SetDefinition(d); },
        [&] { auto d = line->Definition(); d.lowerTranslation = 2, d.upperTranslation = 1; line->SetDefinition(d); },
        [&] { auto d = friction->Definition(); d.maxTorque = -1; friction->SetDefinition(d); },
        [&] { auto d = pulley->Definition(); d.ratio = 1e-9f; pulley->SetDefinition(d); },
        [&] { auto d = mouse->Definition(); d.maxForce = -1; mouse->SetDefinition(d); },
    };
    for (const auto& call : refused) EXPECT_THROW(call(), Corbel::Framework::ArgumentException);
    // The refused definition had -1 here; 0 shows that none of it was taken over.
    EXPECT_FLOAT_EQ(prismatic->Definition().upperTranslation, 0);
    EXPECT_FLOAT_EQ(pulley->Definition().ratio, 1);
    // Ownership passes to the world, which leaves prismatic null, so the calls above that use it
    // must have run before this line. The joint is then realised, which shows that a refusal
    // leaves it usable.
    PrismaticJoint* held = world.AddJoint(std::move(prismatic));
    world.Step(Dt);
    EXPECT_NE(held->Engine(), nullptr);
}

// The pulley keeps lengthA + ratio * lengthB constant. With ratio 2 and masses 3 to 1, the heavy
// side accelerates down at about 7.7 and the light side up at half that, 3.8, under gravity 10.
// With ratio 1 both move at 5.
TEST(PulleyJoint, HeavierSideSinksAndTheRopeKeepsItsLength) {
    for (float ratio : {1.0f, 2.0f}) {
        PhysicsWorld world(Vector2(0, 10));
        Body* heavy = Ball(world, Vector2(-2, 5), 3);
        Body* light = Ball(world, Vector2(2, 5), 1);
        Vector2 groundA(-2, 0), groundB(2, 0);
        JointBuilder::CreatePulleyJoint(world, heavy, light, groundA, groundB, Vector2::Zero, Vector2::Zero, ratio);
        // Both balls start 5 straight below their ground points, so the constant is 10 for ratio 1
        // and 15 for ratio 2.
        float rope = 5 + ratio * 5;
        for (int i = 0; i < 30; ++i) world.Step(Dt);
        EXPECT_GT(heavy->Position().Y, 5.1f) << ratio;
        EXPECT_LT(light->Position().Y, 4.9f) << ratio;
        float length = Vector2::Distance(heavy->Position(), groundA) + ratio * Vector2::Distance(light->Position(), groundB);
        EXPECT_NEAR(length, rope, 0.01f) << ratio;
    }
}

TEST(PulleyJoint, RefusesARatioThatIsNotPositive) {
    PhysicsWorld world(Vector2(0, 10));
    Body* a = Ball(world, Vector2(-2, 5), 1);
    Body* b = Ball(world, Vector2(2, 5), 1);
    EXPECT_THROW(JointBuilder::CreatePulleyJoint(world, a, b, Vector2(-2, 0), Vector2(2, 0), Vector2(), Vector2(), 0),
                 ArgumentOutOfRangeException);
    // A step of no duration takes queued changes without moving anything, so a joint left in the
    // queue by the failed call would show up in the list.
    world.Step(0);
    EXPECT_TRUE(world.JointList().empty());
}

}  // namespace

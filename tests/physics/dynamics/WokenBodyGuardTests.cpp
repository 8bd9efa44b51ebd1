// The guard after the step looks only at the bodies awake since its last look, so each way a sleeping body wakes
// must bring it to the guard's look. Each case wakes a box that sleeps with a speed of two units a step 1.5 units
// inside the edge of the domain: the step that wakes it takes it beyond the edge, and the guard puts it back where it
// last was in that very step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "physics/common/BodyBuilder.h"
#include "physics/common/Domain.h"
#include "physics/common/JointBuilder.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace WokenBodyGuardTest {
namespace {

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Common::JointBuilder;
using Corbel::Framework::Vector2;
using PhysicsTest::Dt;

const float Edge = Common::Domain::Coordinate.High;

Body* Box(PhysicsWorld& world, Vector2 at, Vector2 velocity, bool awake) {
    Body* box = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, at);
    box->SetBodyType(BodyType::Dynamic);
    box->SetLinearVelocity(velocity);
    box->SetAwake(awake);
    return box;
}

struct Case {
    const char* name;
    // Makes the world round the sleeper; then, once it has slept through some steps, wakes it.
    std::function<std::function<void()>(PhysicsWorld&, Body* sleeper)> make;
};

const Case Cases[] = {
    {"a call", [](PhysicsWorld&, Body* sleeper) {
         return [sleeper] { sleeper->ApplyAngularImpulse(0.001f); };
     }},
    {"its fixtures made sensors", [](PhysicsWorld&, Body* sleeper) {
         return [sleeper] { sleeper->SetIsSensor(true); };
     }},
    {"a box it is joined to woken by a call",
     [](PhysicsWorld& world, Body* sleeper) {
         // Free to slide along the axis of the speed.
         Body* other = Box(world, sleeper->Position() + Vector2(0, -3), Vector2::Zero, false);
         JointBuilder::CreatePrismaticJoint(world, other, sleeper, Vector2::Zero, Vector2(1, 0));
         return [other] { other->ApplyAngularImpulse(0.001f); };
     }},
    {"a box it is joined to woken by a box it starts to touch",
     [](PhysicsWorld& world, Body* sleeper) {
         Body* other = Box(world, sleeper->Position() + Vector2(0, -3), Vector2::Zero, false);
         JointBuilder::CreatePrismaticJoint(world, other, sleeper, Vector2::Zero, Vector2(1, 0));
         Body* hitter = Box(world, other->Position() + Vector2(0, -1.5f), Vector2::Zero, false);
         return [hitter] { hitter->SetLinearVelocity(Vector2(0, 30)); };
     }},
    {"a change of the joint it is held by",
     [](PhysicsWorld& world, Body* sleeper) {
         Body* other = Box(world, sleeper->Position() + Vector2(0, -3), Vector2::Zero, false);
         Joints::PrismaticJoint* slide =
             JointBuilder::CreatePrismaticJoint(world, other, sleeper, Vector2::Zero, Vector2(1, 0));
         return [slide] { slide->SetMotorSpeed(1); };
     }},
    {"a layer-solved joint to a box woken by a call",
     [](PhysicsWorld& world, Body* sleeper) {
         Body* other = Box(world, sleeper->Position() + Vector2(0, -3), Vector2::Zero, false);
         JointBuilder::CreateRangeJoint(world, other, sleeper, Vector2::Zero, Vector2::Zero, 0, 100);
         return [other] { other->ApplyAngularImpulse(0.001f); };
     }},
    // The box the joint holds it to is woken by the engine and looked at in one step, and the joint's pass wakes
    // the sleeper in the next.
    {"a layer-solved joint to a box woken by a box it starts to touch",
     [](PhysicsWorld& world, Body* sleeper) {
         Body* other = Box(world, sleeper->Position() + Vector2(0, -3), Vector2::Zero, false);
         JointBuilder::CreateRangeJoint(world, other, sleeper, Vector2::Zero, Vector2::Zero, 0, 100);
         Body* hitter = Box(world, other->Position() + Vector2(0, -1.5f), Vector2::Zero, false);
         return [hitter] { hitter->SetLinearVelocity(Vector2(0, 30)); };
     }},
    // The bullet reaches the box only after the engine has solved its islands, and wakes it alone: the sleeper is
    // pulled along in the next step. The box lies by the origin, where the engine finds the hit, along the axis of
    // the speed, and is light enough to be dragged along.
    {"a light box it is joined to woken by a bullet after the islands are solved",
     [](PhysicsWorld& world, Body* sleeper) {
         Body* other = BodyBuilder::CreateRectangleAt(world, 1, 1, 0.01f, Vector2::Zero);
         other->SetBodyType(BodyType::Dynamic);
         other->SetAwake(false);
         JointBuilder::CreateDistanceJoint(world, other, sleeper, Vector2::Zero, Vector2::Zero);
         // Lighter still, and more than a step's travel away.
         Body* bullet = BodyBuilder::CreateRectangleAt(world, 0.25f, 0.25f, 0.01f, Vector2(0, 3));
         bullet->SetBodyType(BodyType::Dynamic);
         bullet->SetIsBullet(true);
         bullet->SetAwake(false);
         return [bullet] { bullet->SetLinearVelocity(Vector2(0, -600)); };
     }},
    {"a box it starts to touch",
     [](PhysicsWorld& world, Body* sleeper) {
         Body* hitter = Box(world, sleeper->Position() + Vector2(0, -1.5f), Vector2::Zero, false);
         return [hitter] { hitter->SetLinearVelocity(Vector2(0, 30)); };
     }},
};

class WokenBody : public testing::TestWithParam<Case> {};

TEST_P(WokenBody, IsHeldToTheDomainInTheStepThatWakesIt) {
    PhysicsWorld world(Vector2::Zero);
    Body* sleeper = Box(world, Vector2(Edge - 1.5f, 0), Vector2(120, 0), false);
    const std::function<void()> wake = GetParam().make(world, sleeper);
    for (int i = 0; i < 3; ++i) world.Step(Dt);
    ASSERT_FALSE(sleeper->Awake());
    const Vector2 start = sleeper->Position();
    wake();
    testing::internal::CaptureStderr();
    // Until it moves, or is put back and stops.
    for (int i = 0; i < 10 && sleeper->Position() == start && sleeper->LinearVelocity() != Vector2::Zero; ++i)
        world.Step(Dt);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(sleeper->Awake());
    EXPECT_LE(sleeper->Position().X, Edge);
    EXPECT_EQ(sleeper->Position(), start);
    EXPECT_EQ(sleeper->LinearVelocity(), Vector2::Zero);
}

INSTANTIATE_TEST_SUITE_P(Each, WokenBody, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return PhysicsTest::CaseName(info.param.name); });

}  // namespace
}  // namespace WokenBodyGuardTest

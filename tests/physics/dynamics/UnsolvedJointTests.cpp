// A joint the engine has not solved yet reports no reaction: the engine sets a distance, rope or pulley joint's
// direction only when it first solves it, and until then the memory holds whatever it held before. Each case leaves
// such memory holding NaN where the direction goes (the engine's own joint of the same kind, solved once with a body
// at an infinite place, then destroyed), and joins a sleeping body to a static one there.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <functional>
#include <limits>

#include "physics/common/BodyBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/joints/EngineJoints.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace UnsolvedJointTest {
namespace {

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Common::JointBuilder;
using Corbel::Framework::Vector2;
using PhysicsTest::Dt;

// Solves an engine joint of the definition's kind between two bodies of the engine's own, the second at an infinite
// place, and destroys it with its bodies: the next joint of its kind takes its memory.
void LeaveNaNBehind(PhysicsWorld& world, b2JointDef& def) {
    b2World& engine = world.Engine();
    b2BodyDef bodyDef;
    bodyDef.type = b2_dynamicBody;
    b2Body* a = engine.CreateBody(&bodyDef);
    bodyDef.position.Set(3, 0);
    b2Body* b = engine.CreateBody(&bodyDef);
    def.bodyA = a;
    def.bodyB = b;
    b2Joint* joint = engine.CreateJoint(&def);
    b->SetTransform(b2Vec2(std::numeric_limits<float>::infinity(), 0), 0);
    engine.Step(Dt, 1, 1);
    engine.DestroyJoint(joint);
    engine.DestroyBody(a);
    engine.DestroyBody(b);
}

struct Case {
    const char* name;
    std::function<void(b2JointDef*&)> engineDef;
    std::function<Joints::Joint*(PhysicsWorld&, Body* fixed, Body* sleeper)> make;
};

b2DistanceJointDef distanceDef;
b2PulleyJointDef pulleyDef;

const Case Cases[] = {
    {"distance",
     [](b2JointDef*& def) {
         distanceDef = b2DistanceJointDef();
         distanceDef.length = distanceDef.minLength = distanceDef.maxLength = 3;
         def = &distanceDef;
     },
     [](PhysicsWorld& world, Body* fixed, Body* sleeper) -> Joints::Joint* {
         return JointBuilder::CreateDistanceJoint(world, fixed, sleeper, Vector2::Zero, Vector2::Zero);
     }},
    {"rope",
     [](b2JointDef*& def) {
         distanceDef = b2DistanceJointDef();
         distanceDef.minLength = 0;
         distanceDef.length = distanceDef.maxLength = 3;
         def = &distanceDef;
     },
     [](PhysicsWorld& world, Body* fixed, Body* sleeper) -> Joints::Joint* {
         return world.AddJoint(std::make_unique<Joints::RopeJoint>(fixed, sleeper, Vector2::Zero, Vector2::Zero));
     }},
    {"pulley",
     [](b2JointDef*& def) {
         pulleyDef = b2PulleyJointDef();
         pulleyDef.groundAnchorA.Set(0, -5);
         pulleyDef.groundAnchorB.Set(3, -5);
         pulleyDef.lengthA = pulleyDef.lengthB = 5;
         pulleyDef.ratio = 1;
         def = &pulleyDef;
     },
     [](PhysicsWorld& world, Body* fixed, Body* sleeper) -> Joints::Joint* {
         return JointBuilder::CreatePulleyJoint(world, fixed, sleeper, Vector2(0, -5), Vector2(3, -5), Vector2::Zero,
                                                Vector2::Zero, 1);
     }},
};

class UnsolvedJoint : public testing::TestWithParam<Case> {};

TEST_P(UnsolvedJoint, ReportsNoReactionAndIsNotJudgedOnOne) {
    PhysicsWorld world(Vector2::Zero);
    b2JointDef* def = nullptr;
    GetParam().engineDef(def);
    LeaveNaNBehind(world, *def);
    Body* fixed = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, Vector2(0, 0));
    Body* sleeper = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, Vector2(3, 0));
    sleeper->SetBodyType(BodyType::Dynamic);
    sleeper->SetAwake(false);
    Joints::Joint* joint = GetParam().make(world, fixed, sleeper);
    world.ProcessChanges();
    const b2Joint* engine = joint->Engine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(joint->GetReactionForce(1 / Dt), Vector2::Zero);
    EXPECT_EQ(joint->GetReactionTorque(1 / Dt), 0.0f);
    // Nothing moves, so the engine solves nothing: the joint stays, and its body sleeps on.
    for (int i = 0; i < 3; ++i) world.Step(Dt);
    EXPECT_EQ(joint->Engine(), engine);
    EXPECT_FALSE(sleeper->Awake());
    EXPECT_EQ(joint->GetReactionForce(1 / Dt), Vector2::Zero);
    // Once solved, it reports what the engine says.
    sleeper->SetAwake(true);
    sleeper->ApplyLinearImpulse(Vector2(5, 5));
    world.Step(Dt);
    EXPECT_TRUE(PhysicsTest::Finite(joint->GetReactionForce(1 / Dt)));
    EXPECT_NE(joint->GetReactionForce(1 / Dt), Vector2::Zero);
}

INSTANTIATE_TEST_SUITE_P(Each, UnsolvedJoint, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) { return PhysicsTest::CaseName(info.param.name); });

}  // namespace
}  // namespace UnsolvedJointTest

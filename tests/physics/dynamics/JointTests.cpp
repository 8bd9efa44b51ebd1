/*
 * Checks how joints act on bodies by building small worlds, stepping them at a fixed Dt and
 * comparing velocities, positions and angles with values worked out by hand. The two fixtures and
 * the tilt helper set up scenes that several checks share, and the other tests build their own
 * worlds. Joints created or added wait in a queue until the world steps, so a test that reads
 * joint lists or contacts steps first. Later tests cover breaking, removal together with a body,
 * and joining at extreme angles with a save and reload.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "tests/physics/PhysicsTestSupport.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldXmlWriter.h"
#include "tests/physics/dynamics/WorldState.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using namespace GirderPhysics::Dynamics::Joints;
using Common::BodyBuilder;
using Common::JointBuilder;
using Corbel::Framework::Vector2;

namespace {

using PhysicsTest::Dt;

using PhysicsTest::DynamicCircle;

// A body one radian away from the joint's target of 0, under gravity so that tests can also see
// that falling is unaffected. Members are initialised in declaration order, so the world must stay
// first and the joint last. The constructor body runs after that, so the rotation is set when the
// joint already exists.
struct Turning {
    PhysicsWorld world{Vector2(0, 10)};
    Body* body = DynamicCircle(world, Vector2::Zero);
    WorldAngleJoint* joint = JointBuilder::CreateWorldAngleJoint(world, body);
    Turning() { body->SetRotation(1.0f); }
};

TEST(WorldAngleJoint, TurnsAFreeBodyAFifthOfTheErrorPerStep) {
    Turning t;
    t.world.Step(Dt);
    // The joint aims to remove a fifth of the error in one step: -0.2 * 60 * 1 rad = -12 rad/s,
    // and one step at that speed turns the body from 1 to 0.8.
    EXPECT_NEAR(t.body->AngularVelocity(), -12.0f, 1e-3f);
    EXPECT_NEAR(t.body->Rotation(), 0.8f, 1e-5f);
    // Starts at 1 because one step is already done. Ten steps leave 0.8^10, about 0.107 rad.
    for (int i = 1; i < 10; ++i) t.world.Step(Dt);
    EXPECT_NEAR(t.body->Rotation(), std::pow(0.8f, 10.0f), 1e-4f);
    // The joint acts on the angle only.
    EXPECT_NEAR(t.body->LinearVelocity().Y, 10 * 10 * Dt, 1e-3f);
}

TEST(WorldAngleJoint, NegativeSoftnessOvershootsEachIteration) {
    Turning t;
    t.joint->Softness = -0.7f;
    t.world.Step(Dt);
    // The velocity the joint aims for, -12 rad/s, for an error of 1 rad at 60 steps a second.
    float bias = -0.2f * 60.0f * 1.0f;
    // Each iteration applies 1.7 times the missing velocity, so the remaining error changes sign
    // and shrinks to 0.7 of its size. Two iterations would go 0, -20.4, -6.12, which is -12 * (1 -
    // 0.49). The formula gives the remainder a positive power, which fits an even number of
    // iterations.
    float expected = bias * (1.0f - std::pow(0.7f, float(Settings::VelocityIterations)));
    EXPECT_NEAR(t.body->AngularVelocity(), expected, 1e-3f);
}

TEST(WorldAngleJoint, WorksOnTheVelocityTheStepIntegrates) {
    Turning t;
    t.joint->Softness = 0.5f;
    t.body->SetAngularDamping(2.0f);
    float torque = 3.0f;
    t.body->ApplyTorque(torque);
    // Read before the step, since the expected value needs the same inverse inertia the step uses
    // to turn torque into velocity.
    float invI = t.body->InverseInertia();
    t.world.Step(Dt);
    float bias = -12.0f;
    // Torque and damping are applied before the joint's iterations. The damping divides by 1 + 2 /
    // 60, so the joint starts from this velocity and not from zero.
    float integrated = (Dt * invI * torque) / (1.0f + Dt * 2.0f);
    // With softness 0.5 each iteration halves the gap between the current velocity and the bias.
    // The gap starts at integrated - bias, so two iterations would leave a quarter of it.
    float expected = bias + (integrated - bias) * std::pow(0.5f, float(Settings::VelocityIterations));
    EXPECT_NEAR(t.body->AngularVelocity(), expected, 1e-3f);
}

TEST(WorldAngleJoint, CasesWithoutEffect) {
    // Each setup on its own must keep the joint from turning the body. The lambdas capture
    // nothing, which lets them convert to plain function pointers.
    struct Case {
        const char* name;
        void (*setup)(Turning&);
    };
    const Case cases[] = {
        {"static body", [](Turning& t) { t.body->SetBodyType(BodyType::Static); }},
        {"impulse limit 0", [](Turning& t) { t.joint->ImpulseLimit = 0; }},
        {"softness 1", [](Turning& t) { t.joint->Softness = 1; }},
        {"fixed rotation", [](Turning& t) { t.body->SetFixedRotation(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Turning t;
        c.setup(t);
        // With a break force of 0, even a small reaction would disable the joint. That it is still
        // enabled at the end shows it applied nothing, which the unchanged angle alone would not
        // prove.
        t.joint->BreakForce = 0;
        for (int i = 0; i < 3; ++i) t.world.Step(Dt);
        EXPECT_FLOAT_EQ(t.body->Rotation(), 1.0f);
        EXPECT_FLOAT_EQ(t.body->AngularVelocity(), 0.0f);
        EXPECT_TRUE(t.joint->Enabled());
    }
}

TEST(WorldAngleJoint, OnlyANewTargetWakesTheBody) {
    Turning t;
    t.world.Step(Dt);
    t.body->SetAwake(false);
    // The target is 0 already, so this call changes nothing and must leave the body asleep.
    t.joint->SetTargetAngle(0.0f);
    EXPECT_FALSE(t.body->Awake());
    t.joint->SetTargetAngle(0.5f);
    EXPECT_TRUE(t.body->Awake());
}

// The largest tilt of a box riding a driven wheel over flat ground, with or without the angle joint.
float WorstTilt(bool holdUpright) {
    PhysicsWorld world(Vector2(0, 23));
    // The slab is 1 high and centred at y = 0.5, and y grows downwards, so its surface lies at y =
    // 0.
    BodyBuilder::CreateRectangleAt(world, 200, 1, 1, Vector2(0, 0.5f));
    Body* box = BodyBuilder::CreateRectangleAt(world, 0.6f, 1.2f, 1, Vector2(0, -2));
    Body* wheel = DynamicCircle(world, Vector2(0, -1.1f), 0.45f);
    box->SetBodyType(BodyType::Dynamic);
    wheel->SetFriction(0.9f);
    // The anchor is in the wheel's own coordinates, so the box hangs on the wheel's centre. That
    // pivot is 0.9 below the box's centre and 0.3 below its lower edge, which makes the box
    // top-heavy and ready to tip when the wheel is driven.
    JointBuilder::CreateRevoluteJoint(world, box, wheel, Vector2::Zero);
    if (holdUpright) JointBuilder::CreateWorldAngleJoint(world, box)->Softness = -0.7f;
    float worst = 0;
    for (int i = 0; i < 300; ++i) {
        wheel->ApplyTorque(6.0f);
        world.Step(Dt);
        // Keeps the largest tilt to either side over the whole run, so a box that tips and swings
        // back still counts.
        worst = std::max(worst, std::fabs(box->Rotation()));
    }
    return worst;
}

TEST(WorldAngleJoint, KeepsAWheeledBoxUprightWhileItDrives) {
    // Limits are in radians. The second check proves that the scene does tip without the joint,
    // since otherwise the first would pass for nothing.
    EXPECT_LT(WorstTilt(true), 0.3f);
    EXPECT_GT(WorstTilt(false), 1.0f);
}

TEST(RelativeAngleJoint, AlignsTwoFreeBodies) {
    PhysicsWorld world(Vector2::Zero);
    Body* a = DynamicCircle(world, Vector2(-2, 0));
    Body* b = DynamicCircle(world, Vector2(2, 0));
    b->SetRotation(1.0f);
    RelativeAngleJoint* joint = JointBuilder::CreateRelativeAngleJoint(world, a, b);
    // The error is 1 - 0.25 = 0.75 rad. Shared equally, a turns to 0.375 and b to 0.625, which are
    // 0.25 apart.
    joint->SetTargetAngle(0.25f);
    for (int i = 0; i < 60; ++i) world.Step(Dt);
    EXPECT_NEAR(b->Rotation() - a->Rotation(), 0.25f, 1e-3f);
    // Equal bodies share the correction.
    EXPECT_NEAR(a->Rotation(), -(b->Rotation() - 1.0f), 1e-4f);
}

// A weight 1 m below a fixed anchor, inside the joint's range of 0.5 to 2, so it falls 1 m before
// the joint acts. As the joint needs both bodies and they need the world, the declaration order
// matters.
struct Hanging {
    PhysicsWorld world{Vector2(0, 10)};
    Body* anchor = BodyBuilder::CreateBody(world);
    Body* weight = DynamicCircle(world, Vector2(0, 1));
    RangeJoint* joint = JointBuilder::CreateRangeJoint(world, anchor, weight, Vector2::Zero, Vector2::Zero, 0.5f, 2.0f);
    float Distance() const { return (joint->WorldAnchorB() - joint->WorldAnchorA()).Length(); }
};

TEST(RangeJoint, IsSlackInsideTheRangeAndHoldsTheMaximum) {
    Hanging h;
    h.world.Step(Dt);
    // Exactly zero, because a slack joint applies no impulse. The velocity check below confirms
    // free fall.
    EXPECT_EQ(h.joint->Impulse(), 0.0f);
    EXPECT_NEAR(h.weight->LinearVelocity().Y, 10 * Dt, 1e-4f);
    float longest = 0;
    for (int i = 0; i < 240; ++i) {
        h.world.Step(Dt);
        // Sampled after each step, since the overshoot is brief and the final distance would not
        // show it. Falling 1 m at 10 m/s² gives about 4.47 m/s, hence the 4.5 * Dt allowed below.
        longest = std::max(longest, h.Distance());
    }
    // The step that crosses the maximum starts slack, so it may overshoot by one step's travel.
    EXPECT_LT(longest, 2.0f + 4.5f * Dt);
    EXPECT_NEAR(h.Distance(), 2.0f, 0.01f);
    EXPECT_NEAR(h.weight->LinearVelocity().Y, 0.0f, 0.05f);
}

TEST(RangeJoint, PushesAnchorsApartBelowTheMinimumUntilSlack) {
    PhysicsWorld world(Vector2::Zero);
    Body* anchor = BodyBuilder::CreateBody(world);
    Body* weight = DynamicCircle(world, Vector2(0.2f, 0));
    // The anchors start 0.2 apart, 0.8 short of the minimum.
    RangeJoint* joint = JointBuilder::CreateRangeJoint(world, anchor, weight, Vector2::Zero, Vector2::Zero, 1.0f, 3.0f);
    world.Step(Dt);
    float first = weight->Position().X;
    // One position correction is at most 0.2 per iteration.
    EXPECT_GT(first, 0.2f);
    EXPECT_LE(first, 0.2f + 0.2f * float(Settings::PositionIterations) + 1e-5f);
    for (int i = 0; i < 10; ++i) world.Step(Dt);
    float distance = (joint->WorldAnchorB() - joint->WorldAnchorA()).Length();
    EXPECT_GT(distance, 1.0f);
    EXPECT_LT(distance, 3.0f);
}

TEST(RangeJoint, SoftJointMakesNoPositionCorrection) {
    PhysicsWorld world(Vector2::Zero);
    Body* anchor = BodyBuilder::CreateBody(world);
    Body* weight = DynamicCircle(world, Vector2(0.2f, 0));
    RangeJoint* joint = JointBuilder::CreateRangeJoint(world, anchor, weight, Vector2::Zero, Vector2::Zero, 1.0f, 3.0f);
    // A frequency above 0 turns the limit into a spring. The position check below would fail if
    // the joint also shifted the body directly, as the rigid one does in the test above.
    joint->Frequency = 2.0f;
    joint->DampingRatio = 0.5f;
    world.Step(Dt);
    // The spring starts from rest, so the first step moves the weight by its new velocity only.
    EXPECT_NEAR(weight->Position().X, 0.2f + weight->LinearVelocity().X * Dt, 1e-5f);
    EXPECT_GT(weight->LinearVelocity().X, 0.0f);
}

TEST(RopeJoint, HoldsTheMaximumAndIsSlackInside) {
    PhysicsWorld world(Vector2(0, 10));
    Body* anchor = BodyBuilder::CreateBody(world);
    Body* weight = DynamicCircle(world, Vector2(0, 1));
    auto* rope = world.AddJoint(std::make_unique<RopeJoint>(anchor, weight, Vector2::Zero, Vector2::Zero));
    EXPECT_EQ(rope->GetJointType(), JointType::Rope);
    EXPECT_FALSE(rope->IsWorldAnchored());
    // The rope takes its initial maximum from the distance between the anchors when it is built,
    // here 1.
    EXPECT_FLOAT_EQ(rope->MaxLength(), 1.0f);
    rope->SetMaxLength(2);
    // Slack: the weight falls freely until the rope is taut.
    world.Step(Dt);
    EXPECT_NEAR(weight->LinearVelocity().Y, 10 * Dt, 1e-4f);
    for (int i = 0; i < 120; ++i) world.Step(Dt);
    EXPECT_NEAR(weight->Position().Y, 2.0f, 0.02f);
    // Read after stepping, when the queued joint has been linked to both bodies.
    EXPECT_EQ(anchor->JointList().size(), 1u);
    EXPECT_EQ(weight->JointList().size(), 1u);
    // Moving towards the anchor meets no resistance.
    weight->SetLinearVelocity(Vector2(0, -3));
    // Gravity would change the speed by itself, so it is switched off to leave the rope as the
    // only possible influence.
    world.SetGravity(Vector2::Zero);
    world.Step(Dt);
    EXPECT_NEAR(weight->LinearVelocity().Y, -3.0f, 1e-4f);
}

TEST(WorldMouseJoint, PullsTheBodyToItsTarget) {
    PhysicsWorld world(Vector2::Zero);
    Body* body = DynamicCircle(world, Vector2::Zero);
    auto* mouse = world.AddJoint(std::make_unique<WorldMouseJoint>(body, Vector2::Zero));
    // Scaled by mass so that the available acceleration, 1000 m/s², does not depend on the
    // circle's size or density.
    mouse->SetMaxForce(1000 * body->Mass());
    mouse->SetTarget(Vector2(3, 1));
    EXPECT_EQ(mouse->GetJointType(), JointType::WorldMouse);
    EXPECT_TRUE(mouse->IsWorldAnchored());
    for (int i = 0; i < 180; ++i) world.Step(Dt);
    EXPECT_NEAR(body->Position().X, 3.0f, 0.05f);
    EXPECT_NEAR(body->Position().Y, 1.0f, 0.05f);
    // Anchor A of this joint is the target point, not a point on the body.
    EXPECT_EQ(mouse->WorldAnchorA(), Vector2(3, 1));
    EXPECT_EQ(body->JointList().size(), 1u);
    // Without force it holds nothing.
    mouse->SetMaxForce(0);
    body->SetLinearVelocity(Vector2(0, 2));
    world.Step(Dt);
    EXPECT_NEAR(body->LinearVelocity().Y, 2.0f, 1e-4f);
}

TEST(WorldLineJoint, KeepsTheBodyOnAWorldLineAndLetsItTurn) {
    PhysicsWorld world(Vector2(0, 10));
    Body* body = DynamicCircle(world, Vector2(1, 2));
    auto* line = world.AddJoint(std::make_unique<WorldLineJoint>(body, Vector2(1, 2), Vector2(1, 1)));
    EXPECT_EQ(line->GetJointType(), JointType::WorldLine);
    EXPECT_TRUE(line->IsWorldAnchored());
    for (int i = 0; i < 60; ++i) {
        body->ApplyTorque(1);
        world.Step(Dt);
    }
    // Gravity slides it down the 45 degree line.
    Vector2 p = body->Position();
    // Along the line only half of gravity shows up in y, 5 m/s², so one second moves the body
    // about 2.5 down from 2, well past 3.
    EXPECT_GT(p.Y, 3.0f);
    // The equation of the line through (1, 2) with direction (1, 1): x - 1 equals y - 2.
    EXPECT_NEAR(p.X - 1, p.Y - 2, 0.01f);
    EXPECT_GT(body->AngularVelocity(), 0.5f);
}

TEST(JointBreaking, ExceedingTheBreakForceDisablesOnceAndKeepsTheJoint) {
    struct Case {
        const char* name;
        // The lambdas name Joint* as their return type because the builders return derived
        // pointers, and a lambda converts only to a function pointer with the same return type.
        Joint* (*make)(PhysicsWorld&, Body*, Body*);
    };
    const Case cases[] = {
        {"range", [](PhysicsWorld& w, Body* a, Body* b) -> Joint* {
             return JointBuilder::CreateRangeJoint(w, a, b, Vector2::Zero, Vector2::Zero, 0.0f, 1.0f);
         }},
        {"revolute", [](PhysicsWorld& w, Body* a, Body* b) -> Joint* {
             // The anchor is in the weight's coordinates: (0, -1) from a weight at (0, 1) is the
             // origin, where the fixed body stands.
             return JointBuilder::CreateRevoluteJoint(w, a, b, Vector2(0, -1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world(Vector2(0, 10));
        Body* anchor = BodyBuilder::CreateBody(world);
        Body* weight = DynamicCircle(world, Vector2(0, 1));
        Joint* joint = c.make(world, anchor, weight);
        joint->BreakForce = 5.0f;
        int broken = 0;
        float reported = 0;
        joint->JointBroken.Add([&](Joint* j, float force) {
            EXPECT_EQ(j, joint);
            ++broken;
            reported = force;
        });
        // The joint is still queued, so the handler is attached before it can first act.
        EXPECT_TRUE(world.JointList().empty());
        for (int i = 0; i < 60; ++i) world.Step(Dt);
        // Breaking disables the joint, so later steps do not report it again, yet it stays in the
        // world's list. The weight then falls freely past 2, where a holding joint would have kept
        // it near 1.
        EXPECT_EQ(broken, 1);
        EXPECT_GT(reported, 5.0f);
        EXPECT_FALSE(joint->Enabled());
        EXPECT_EQ(world.JointList().size(), 1u);
        EXPECT_GT(weight->Position().Y, 2.0f);
    }
}

TEST(JointQueues, RemovingABodyRemovesItsJoints) {
    PhysicsWorld world(Vector2(0, 10));
    Body* a = DynamicCircle(world, Vector2::Zero);
    Body* b = DynamicCircle(world, Vector2(3, 0));
    JointBuilder::CreateDistanceJoint(world, a, b, Vector2::Zero, Vector2::Zero);
    JointBuilder::CreateWorldAngleJoint(world, a);
    world.Step(Dt);
    ASSERT_EQ(world.JointList().size(), 2u);
    // Body a carries both joints, b only the distance joint.
    EXPECT_EQ(a->JointList().size(), 2u);
    EXPECT_EQ(b->JointList().size(), 1u);
    int removed = 0;
    world.JointRemoved.Add([&](Joint*) { ++removed; });
    // Removal is queued too, and the next step carries it out along with both joints. After that
    // step only b is used, as a no longer belongs to the world.
    world.RemoveBody(a);
    world.Step(Dt);
    EXPECT_TRUE(world.JointList().empty());
    EXPECT_TRUE(b->JointList().empty());
    EXPECT_EQ(removed, 2);
}

TEST(JointQueues, JointedBodiesDoNotCollideUnlessAsked) {
    PhysicsWorld world(Vector2::Zero);
    Body* a = DynamicCircle(world, Vector2::Zero);
    Body* b = DynamicCircle(world, Vector2(0.5f, 0));
    // The distance of 0.5 lies inside the range, so the joint itself pushes nothing. The missing
    // contact comes from the joint's default of keeping its bodies from colliding.
    JointBuilder::CreateRangeJoint(world, a, b, Vector2::Zero, Vector2::Zero, 0.1f, 5.0f);
    world.Step(Dt);
    EXPECT_EQ(world.ContactCount(), 0);
    EXPECT_FALSE(a->ShouldCollideWith(b));
}

}  // namespace

// A joint holds the angle between its bodies: any two angles a body may take can be joined, by every joint that
// keeps that angle, and the joints saved and loaded back. A body refuses an angle beyond its own bound.
TEST(JointAngles, AnyTwoAnglesABodyMayTakeCanBeJoined) {
    const float most = Common::Domain::Angle.High;
    // With -most and most the angle between the bodies is twice what one body may take. Swapping
    // which body gets which angle tests that difference with both signs.
    for (float other : {-100.0f, -most, most})
        for (bool mostFirst : {false, true}) {
            PhysicsWorld world(Vector2(0, 10));
            Body* a = DynamicCircle(world, Vector2(0, 0));
            Body* b = DynamicCircle(world, Vector2(1, 0));
            a->SetRotation(mostFirst ? most : other);
            b->SetRotation(mostFirst ? other : most);
            JointBuilder::CreateWeldJoint(world, a, b, Vector2(0.5f, 0));
            JointBuilder::CreateRevoluteJoint(world, a, b, Vector2(-0.5f, 0));
            JointBuilder::CreatePrismaticJoint(world, a, b, Vector2(-0.5f, 0), Vector2(1, 0));
            for (int i = 0; i < 10; ++i) world.Step(Dt);
            EXPECT_TRUE(PhysicsTest::AllFinite(world)) << other;
            std::ostringstream out;
            Common::WorldXmlWriter::Serialize(world, out);
            std::istringstream in(out.str());
            auto loaded = Common::WorldXmlReader::Deserialize(in);
            // Loaded joints are queued like new ones, so the list would be empty without this
            // call.
            loaded->ProcessChanges();
            EXPECT_EQ(loaded->JointList().size(), 3u) << other;
        }
    PhysicsWorld world(Vector2(0, 10));
    Body* body = DynamicCircle(world, Vector2(0, 0));
    // The next float above the bound, the smallest angle that must be refused.
    EXPECT_THROW(body->SetRotation(std::nextafter(most, 2 * most)), Corbel::Framework::ArgumentException);
}

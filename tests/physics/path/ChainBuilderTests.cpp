/*
 * Builds chains of linked bodies in a real PhysicsWorld and checks their layout, joints, pins,
 * resting shape and refused input. New bodies and joints wait in a queue, so the tests call
 * Step(0) before they read BodyList or JointList. The expectations lean on list order: links
 * follow the path from its start, and pins come ahead of the joints between links.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/Exceptions.h"
#include "physics/common/ChainBuilder.h"
#include "physics/dynamics/joints/EngineJoints.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Common;
using namespace GirderPhysics::Dynamics;
using namespace GirderPhysics::Dynamics::Joints;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::ArgumentOutOfRangeException;
using Corbel::Framework::Vector2;

namespace {

int CountOf(const PhysicsWorld& world, JointType type) {
    int n = 0;
    // The comparison adds 0 or 1. Joints still queued are not seen, so step the world before
    // calling this.
    for (Joint* j : world.JointList()) n += j->GetJointType() == type;
    return n;
}

TEST(ChainBuilder, LaysTheLinksAlongThePathAndJoinsThem) {
    PhysicsWorld world(Vector2(0, 10));
    // The 0.05 and 0.2 are half sizes, so a link is a 0.1 by 0.4 box and weighs 0.04 at density 1.
    SplinePath path = ChainBuilder::CreateChain(world, Vector2(0, 0), Vector2(4, 0), 0.05f, 0.2f, false, false, 8, 1);
    EXPECT_EQ(path.ControlPoints, VertexList({Vector2(0, 0), Vector2(4, 0)}));
    world.Step(0);
    const auto& links = world.BodyList();
    ASSERT_EQ(links.size(), 8u);
    EXPECT_EQ(CountOf(world, JointType::WorldRevolute), 0);
    ASSERT_EQ(CountOf(world, JointType::Revolute), 7);
    for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i]->GetBodyType(), BodyType::Dynamic);
        ASSERT_EQ(links[i]->FixtureList().size(), 1u);
        // The link's own y axis runs along the path.
        EXPECT_NEAR(links[i]->Rotation(), -M_PI / 2, 1e-3);
        EXPECT_NEAR(links[i]->Position().Y, 0, 1e-5f);
        if (i > 0) {
            EXPECT_GT(links[i]->Position().X, links[i - 1]->Position().X);
        }
    }
    // Half-extents: 0.1 by 0.4.
    EXPECT_NEAR(links[0]->Mass(), 0.04f, 1e-5f);
    // Joint i ties link i + 1 as body A to link i as body B. The near end of the later link, at
    // local y -0.2, meets the far end of the earlier one, at 0.2.
    for (size_t i = 0; i < 7; ++i) {
        auto* joint = static_cast<RevoluteJoint*>(world.JointList()[i]);
        EXPECT_EQ(joint->BodyA(), links[i + 1]);
        EXPECT_EQ(joint->BodyB(), links[i]);
        EXPECT_EQ(joint->LocalAnchorA(), Vector2(0, -0.2f));
        EXPECT_EQ(joint->LocalAnchorB(), Vector2(0, 0.2f));
        EXPECT_FALSE(joint->CollideConnected());
    }
}

TEST(ChainBuilder, PinsHoldTheEndLinksWhereTheyStart) {
    PhysicsWorld world(Vector2(0, 10));
    ChainBuilder::CreateChain(world, Vector2(0, 0), Vector2(0, 3), 0.05f, 0.2f, true, true, 5, 1);
    world.Step(0);
    const auto& links = world.BodyList();
    ASSERT_EQ(links.size(), 5u);
    ASSERT_EQ(CountOf(world, JointType::WorldRevolute), 2);
    EXPECT_EQ(CountOf(world, JointType::Revolute), 4);
    // Indexes 0 and 1 are the two pins; the four link joints follow them.
    auto* first = static_cast<RevoluteJoint*>(world.JointList()[0]);
    auto* last = static_cast<RevoluteJoint*>(world.JointList()[1]);
    EXPECT_EQ(first->BodyA(), links.front());
    EXPECT_EQ(last->BodyA(), links.back());
    EXPECT_EQ(first->WorldAnchorA(), links.front()->Position());
    EXPECT_EQ(last->WorldAnchorA(), links.back()->Position());
    EXPECT_EQ(last->LocalAnchorB(), Vector2(0, 0.1f));
}

TEST(ChainBuilder, PinnedChainSwingsDownAndHangsBelowItsPin) {
    PhysicsWorld world(Vector2(0, 10));
    const int count = 10;
    ChainBuilder::CreateChain(world, Vector2(0, 0), Vector2(4, 0), 0.05f, 0.18f, true, false, count, 1);
    world.Step(0);
    const auto links = world.BodyList();
    ASSERT_EQ(links.size(), size_t(count));
    for (Body* link : links) {
        link->SetLinearDamping(1);
        link->SetAngularDamping(1);
    }
    Vector2 pin = world.JointList()[0]->WorldAnchorA();
    // Twenty simulated seconds with damping let the swing die out. Gravity is +10 in Y, so hanging
    // lower means a larger Y.
    for (int i = 0; i < 60 * 20; ++i) world.Step(1.0f / 60);
    for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_GT(links[i]->Position().Y, pin.Y) << i;
        EXPECT_NEAR(links[i]->Position().X, pin.X, 0.1f) << i;
        if (i > 0) {
            EXPECT_GT(links[i]->Position().Y, links[i - 1]->Position().Y) << i;
        }
    }
    // Anchors 0.18 either side of the centre put neighbours 0.36 apart, so the tenth link hangs
    // about 9 * 0.36 = 3.24 below the first, and 2.5 leaves slack.
    EXPECT_GT(links.back()->Position().Y, 2.5f);
    for (Joint* joint : world.JointList()) {
        EXPECT_TRUE(joint->Enabled());
        EXPECT_LT(Vector2::Distance(joint->WorldAnchorA(), joint->WorldAnchorB()), 0.02f);
    }
}

TEST(ChainBuilder, RefusedChainLeavesNothingInTheWorld) {
    PhysicsWorld world(Vector2(0, 10));
    auto chain = [&](Vector2 end, float width, int count) {
        ChainBuilder::CreateChain(world, Vector2(0, 0), end, width, 0.2f, true, true, count, 1);
    };
    EXPECT_THROW(chain(Vector2(4, 0), 0.05f, 0), ArgumentOutOfRangeException);
    EXPECT_THROW(chain(Vector2(4, 0), 0.0f, 6), ArgumentException);
    EXPECT_THROW(chain(Vector2(0, 0), 0.05f, 6), ArgumentException);
    // Without this step, leftovers in the queue would not show in the lists and the checks below
    // would pass regardless.
    world.Step(0);
    EXPECT_TRUE(world.BodyList().empty());
    EXPECT_TRUE(world.JointList().empty());
}

}  // namespace

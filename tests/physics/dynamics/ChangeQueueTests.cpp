// The world's queues of bodies and joints to add and to remove: each waits once, in the order it was first queued,
// however long the queue; a body discarded from the middle of a queue leaves the others in order; once the world
// has taken a queue, what is queued again waits anew. A body or joint of another world is refused.
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "tests/physics/PhysicsTestSupport.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Common::JointBuilder;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::Vector2;

namespace ChangeQueueTest {
namespace {

using PhysicsTest::Dt;
using PhysicsTest::DynamicCircle;

constexpr int Many = 600;

struct Record {
    std::vector<Body*> added, removed;
    std::vector<Joints::Joint*> joined, left;
    explicit Record(PhysicsWorld& world) {
        world.BodyAdded.Add([this](Body* b) { added.push_back(b); });
        world.BodyRemoved.Add([this](Body* b) { removed.push_back(b); });
        world.JointAdded.Add([this](Joints::Joint* j) { joined.push_back(j); });
        world.JointRemoved.Add([this](Joints::Joint* j) { left.push_back(j); });
    }
};

TEST(ChangeQueues, BodiesJoinAndLeaveInTheOrderFirstQueuedEachOnce) {
    PhysicsWorld world(Vector2(0, 10));
    Record record(world);
    std::vector<Body*> made;
    for (int i = 0; i < Many; ++i) made.push_back(BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(2.0f * float(i), 0)));
    // Queued again, last first: each keeps its first place.
    for (int i = Many - 1; i >= 0; i -= 3) world.AddBody(made[size_t(i)]);
    // Every seventh, from the middle of both queues, is discarded (some queued for removal first); every fifth
    // joins and leaves in the same call, in the order its removal was asked, itself asked twice.
    std::vector<Body*> kept, removed;
    for (int i = Many - 1; i >= 0; --i) {
        Body* body = made[size_t(i)];
        if (i % 7 == 3) {
            if (i % 2) world.RemoveBody(body);
            world.Discard(body);
        } else if (i % 5 == 0) {
            world.RemoveBody(body);
            world.RemoveBody(body, true);
            removed.push_back(body);
        }
    }
    for (int i = 0; i < Many; ++i)
        if (i % 7 != 3 && i % 5 != 0) kept.push_back(made[size_t(i)]);
    std::vector<Body*> joined;
    for (int i = 0; i < Many; ++i)
        if (i % 7 != 3) joined.push_back(made[size_t(i)]);
    world.Step(0);
    EXPECT_EQ(record.added, joined);
    EXPECT_EQ(record.removed, removed);
    EXPECT_EQ(world.BodyList(), kept);

    // The queues were emptied: a body in the world queued again joins no second time, and one removed and
    // queued again joins at the end, also when it is queued to leave and to join in the same call.
    record.added.clear();
    record.removed.clear();
    world.AddBody(kept[0]);
    world.AddBody(removed[0]);
    world.AddBody(removed[1]);
    world.RemoveBody(removed[1]);
    world.Step(0);
    EXPECT_EQ(record.added, (std::vector<Body*>{removed[0], removed[1]}));
    EXPECT_EQ(record.removed, std::vector<Body*>{removed[1]});
    kept.push_back(removed[0]);
    EXPECT_EQ(world.BodyList(), kept);
}

TEST(ChangeQueues, JointsJoinAndLeaveInTheOrderFirstQueuedEachOnce) {
    PhysicsWorld world(Vector2(0, 10));
    Record record(world);
    std::vector<Body*> bodies;
    std::vector<Joints::Joint*> joints;
    for (int i = 0; i < Many; ++i) bodies.push_back(DynamicCircle(world, Vector2(2.0f * float(i), 0)));
    for (int i = 0; i + 1 < Many; ++i)
        joints.push_back(JointBuilder::CreateDistanceJoint(world, bodies[size_t(i)], bodies[size_t(i + 1)],
                                                           Vector2::Zero, Vector2::Zero));
    for (int i = Many - 2; i >= 0; i -= 4) world.AddJoint(joints[size_t(i)]);
    world.Step(0);
    EXPECT_EQ(record.joined, joints);
    EXPECT_EQ(world.JointList(), joints);
    EXPECT_EQ(bodies[1]->JointList(), (std::vector<Joints::Joint*>{joints[0], joints[1]}));

    // Asked removals first, in the order asked, each once; then the joints of a removed body not asked already,
    // in the order of its list.
    world.RemoveJoint(joints[10]);
    world.RemoveJoint(joints[4]);
    world.RemoveJoint(joints[10], true);
    world.RemoveBody(bodies[4]);
    world.RemoveBody(bodies[21]);
    world.Step(0);
    const std::vector<Joints::Joint*> left{joints[10], joints[4], joints[3], joints[20], joints[21]};
    EXPECT_EQ(record.left, left);
    EXPECT_EQ(world.JointList().size(), joints.size() - left.size());
    EXPECT_TRUE(bodies[3]->JointList() == std::vector<Joints::Joint*>{joints[2]});

    // A removed joint whose bodies are in the world joins again, at the end.
    record.joined.clear();
    world.AddJoint(joints[10]);
    world.AddJoint(joints[10]);
    world.Step(Dt);
    EXPECT_EQ(record.joined, std::vector<Joints::Joint*>{joints[10]});
    EXPECT_EQ(world.JointList().back(), joints[10]);
    EXPECT_EQ(bodies[11]->JointList(), (std::vector<Joints::Joint*>{joints[11], joints[10]}));
}

// Another world's body or joint was taken out of this world's engine, which belongs to neither.
TEST(ChangeQueues, ABodyOrJointOfAnotherWorldIsRefused) {
    PhysicsWorld world(Vector2(0, 10)), other(Vector2(0, 10));
    Body* a = DynamicCircle(other, Vector2(0, 0));
    Body* b = DynamicCircle(other, Vector2(3, 0));
    Joints::Joint* joint = JointBuilder::CreateDistanceJoint(other, a, b, Vector2::Zero, Vector2::Zero);
    Body* mine = DynamicCircle(world, Vector2(0, 0));
    other.Step(Dt);
    world.Step(Dt);
    EXPECT_THROW(world.RemoveBody(a), ArgumentException);
    EXPECT_THROW(world.RemoveJoint(joint), ArgumentException);
    EXPECT_THROW(world.AddJoint(joint), ArgumentException);
    world.Step(Dt);
    other.Step(Dt);
    EXPECT_EQ(world.BodyList(), std::vector<Body*>{mine});
    EXPECT_EQ(other.BodyList(), (std::vector<Body*>{a, b}));
    EXPECT_TRUE(joint->InWorld());
    // Its own world still takes it out.
    other.RemoveBody(a);
    other.Step(Dt);
    EXPECT_EQ(other.BodyList(), std::vector<Body*>{b});
    EXPECT_FALSE(joint->InWorld());
}

}  // namespace
}  // namespace ChangeQueueTest

// The world's body and joint lists as bodies and joints leave them: the rest keep the order they joined in; a
// handler that runs while they leave (a body's or joint's removal, a contact a removal ends) finds in the lists
// everything but what it has been told left; removals asked while the list is walked or the world steps wait for
// the next step; Clear empties them. A body whose force waits keeps it while others leave, and one forced as it
// leaves can be discarded with nothing left of it. Removing bodies and joints passes over each list once for all
// of them, however many leave, handlers or not (counted in the test build).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "physics/common/BodyBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/WorkCount.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "tests/physics/PhysicsTestSupport.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Common::JointBuilder;
using Corbel::Framework::Vector2;

namespace BodyListTest {
namespace {

using PhysicsTest::Dt;
using PhysicsTest::DynamicCircle;

template <typename T>
std::vector<T*> Without(std::vector<T*> list, const std::vector<T*>& gone) {
    std::erase_if(list, [&](T* item) { return std::find(gone.begin(), gone.end(), item) != gone.end(); });
    return list;
}

TEST(BodyList, HandlersFindEveryBodyButThoseTheyWereToldLeft) {
    PhysicsWorld world(Vector2(0, 0));
    // A row of circles, each overlapping the next, so that a removal ends touching contacts.
    std::vector<Body*> made;
    for (int i = 0; i < 8; ++i) made.push_back(DynamicCircle(world, Vector2(0.8f * float(i), 0)));
    // Joined in pairs: a body's removal takes its joint.
    std::vector<Joints::Joint*> joints;
    for (size_t i = 0; i < made.size(); i += 2)
        joints.push_back(JointBuilder::CreateDistanceJoint(world, made[i], made[i + 1], Vector2::Zero, Vector2::Zero));
    world.Step(Dt);
    ASSERT_GT(world.ContactCount(), 0);

    std::vector<Body*> told;
    std::vector<Joints::Joint*> toldJoints;
    int looks = 0;
    auto look = [&] {
        ++looks;
        EXPECT_EQ(world.BodyList(), Without(made, told)) << "after " << told.size() << " removals";
        EXPECT_EQ(world.JointList(), Without(joints, toldJoints)) << "after " << toldJoints.size() << " removals";
    };
    world.BodyRemoved.Add([&](Body* b) {
        told.push_back(b);
        look();
    });
    world.JointRemoved.Add([&](Joints::Joint* j) {
        toldJoints.push_back(j);
        look();
    });
    world.GetContactManager().ContactEnded = [&](Contacts::Contact*) { look(); };
    for (int i : {5, 1, 3, 7}) world.RemoveBody(made[size_t(i)]);
    world.Step(0);
    EXPECT_EQ(told, (std::vector<Body*>{made[5], made[1], made[3], made[7]}));
    EXPECT_GT(looks, int(told.size()));
    EXPECT_EQ(world.BodyList(), (std::vector<Body*>{made[0], made[2], made[4], made[6]}));
    EXPECT_EQ(toldJoints, (std::vector<Joints::Joint*>{joints[2], joints[0], joints[1], joints[3]}));
    EXPECT_TRUE(world.JointList().empty());

    // Ones that join again go to the end.
    world.AddBody(made[3]);
    world.AddBody(made[1]);
    world.Step(0);
    world.AddJoint(joints[1]);
    world.AddJoint(joints[0]);
    world.Step(0);
    EXPECT_EQ(world.BodyList(), (std::vector<Body*>{made[0], made[2], made[4], made[6], made[3], made[1]}));
    EXPECT_EQ(world.JointList(), (std::vector<Joints::Joint*>{joints[1], joints[0]}));
}

TEST(BodyList, RemovalsAskedWhileTheListIsWalkedOrTheWorldStepsWaitForTheNextStep) {
    PhysicsWorld world(Vector2(0, 10));
    Body* ground = BodyBuilder::CreateRectangleAt(world, 40, 1, 1, Vector2(0, 1));
    // Circles that overlap the ground: each touches it in the first step.
    std::vector<Body*> made, odd{ground};
    for (int i = 0; i < 6; ++i) made.push_back(DynamicCircle(world, Vector2(3.0f * float(i) - 9, 0.2f)));
    // The odd ones leave from the handler of their contact with the ground, inside the step.
    for (size_t i = 1; i < made.size(); i += 2) {
        odd.push_back(made[i]);
        made[i]->AddCollisionBegan([&world](Fixture* self, Fixture*, Contacts::Contact*) {
            world.RemoveBody(self->GetBody());
            return true;
        });
    }
    world.Step(0);
    // The even ones, asked while the list is walked: the list stays as it is until the changes are made.
    const std::vector<Body*> before = world.BodyList();
    for (Body* body : world.BodyList())
        if (const auto at = std::find(made.begin(), made.end(), body); at != made.end() && (at - made.begin()) % 2 == 0)
            world.RemoveBody(body);
    EXPECT_EQ(world.BodyList(), before);
    world.Step(Dt);
    EXPECT_EQ(world.BodyList(), odd);
    world.Step(Dt);
    EXPECT_EQ(world.BodyList(), (std::vector<Body*>{ground}));

    // Clear takes the bodies waiting to join with those in the world.
    world.AddBody(made[0]);
    DynamicCircle(world, Vector2(0, -5));
    std::vector<Body*> told;
    world.BodyRemoved.Add([&](Body* b) { told.push_back(b); });
    world.Clear();
    EXPECT_TRUE(world.BodyList().empty());
    EXPECT_EQ(told.size(), 3u);
    world.Step(Dt);
    EXPECT_TRUE(world.BodyList().empty());
}

TEST(BodyList, AForceWaitsThroughOthersLeavingAndGoesWithTheBodyDiscarded) {
    PhysicsWorld world(Vector2(0, 0));
    world.SetAutoClearForces(false);
    Body* leaving = DynamicCircle(world, Vector2(0, 0));
    Body* staying = DynamicCircle(world, Vector2(5, 0));
    world.Step(0);
    leaving->ApplyForce(Vector2(1, 0));
    staying->ApplyForce(Vector2(0, 2));
    // Forced again as it leaves: out of the world, its force waits for it to join.
    world.BodyRemoved.Add([](Body* b) { b->ApplyForce(Vector2(3, 0)); });
    world.RemoveBody(leaving);
    world.Step(0);
    world.Discard(leaving);
    world.Step(Dt);
    EXPECT_FLOAT_EQ(staying->LinearVelocity().Y, 2 / staying->Mass() * Dt);
    // Cleared, the staying body's force goes; what is left of the discarded one would be read here.
    world.ClearForces();
    const Vector2 v = staying->LinearVelocity();
    world.Step(Dt);
    EXPECT_EQ(staying->LinearVelocity(), v);
}

#ifdef GIRDER_TEST_SWITCHES
TEST(BodyList, RemovingBodiesPassesOverTheListOnceHoweverManyLeave) {
    using Common::TakeWorkCount;
    using Common::Work;
    for (int n : {500, 4000}) {
        PhysicsWorld world(Vector2(0, 10));
        int told = 0;
        world.BodyRemoved.Add([&told](Body*) { ++told; });
        for (int i = 0; i < n; ++i) DynamicCircle(world, Vector2(2.0f * float(i % 200), 2.0f * float(i / 200)));
        world.Step(0);
        // Every two odd ones joined: the joints stay while the even ones leave, and go with the rest.
        const std::vector<Body*> bodies = world.BodyList();
        for (size_t i = 1; i + 2 < bodies.size(); i += 4)
            JointBuilder::CreateDistanceJoint(world, bodies[i], bodies[i + 2], Vector2::Zero, Vector2::Zero);
        world.Step(Dt);
        TakeWorkCount(Work::ListPlaces);
        for (size_t i = 0; i < bodies.size(); i += 2) world.RemoveBody(bodies[i]);
        world.Step(0);
        EXPECT_LE(TakeWorkCount(Work::ListPlaces), n) << n << " bodies, every second removed";
        EXPECT_EQ(world.JointList().size(), size_t(n / 4));
        world.Clear();
        EXPECT_LE(TakeWorkCount(Work::ListPlaces), n) << n << " bodies, cleared";
        EXPECT_EQ(told, n);
        EXPECT_TRUE(world.JointList().empty());
    }
}
#endif

}  // namespace
}  // namespace BodyListTest

// A fixture made solid while it touches something as a sensor: its contact holds no points until the engine works
// it out again, which it does only while one of its bodies is awake and not static. However the change is made, and
// whatever sleeps, the engine must never be handed such a contact to solve, and the fixture is solid from then on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "physics/common/BodyBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace SensorFlipTest {
namespace {

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Common::JointBuilder;
using Corbel::Framework::Vector2;
using PhysicsTest::Dt;

// The engine steps a contact it does not work out again (neither body awake and moving) as it stands: one that
// touches, counts and is not a sensor's must have points, or the solver asserts when a sleeping body of it is pulled
// into an awake island.
std::string PointlessContact(b2World& world) {
    for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
        if (!c->IsTouching() || !c->IsEnabled() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor())
            continue;
        auto active = [](const b2Body* b) { return b->IsAwake() && b->GetType() != b2_staticBody; };
        if (!active(c->GetFixtureA()->GetBody()) && !active(c->GetFixtureB()->GetBody()) &&
            c->GetManifold()->pointCount == 0)
            return "a touching contact with no points between bodies the engine does not update";
    }
    return {};
}

const b2Contact* ContactBetween(b2World& world, const Fixture* a, const Fixture* b) {
    for (const b2Contact* c = world.GetContactList(); c; c = c->GetNext())
        if ((c->GetFixtureA() == a->Engine() && c->GetFixtureB() == b->Engine()) ||
            (c->GetFixtureA() == b->Engine() && c->GetFixtureB() == a->Engine()))
            return c;
    return nullptr;
}

struct Way {
    const char* name;
    // The box's own fixture is the sensor, in a solid static block; else the static zone is.
    bool boxIsSensor;
    // Made solid by a post-solve handler, which takes effect at the step's end.
    bool fromHandler;
    // The box after the change: put to sleep again, or woken.
    bool sleepAfter;
    bool wakeAfter;
};

class SensorMadeSolid : public testing::TestWithParam<Way> {};

// A box rests asleep inside a static zone, one of them a sensor, which is then made solid; later an awake body is
// joined to the sleeping box, and the engine pulls the box into the awake body's island.
TEST_P(SensorMadeSolid, LeavesNoContactTheEngineCannotSolve) {
    const Way& way = GetParam();
    PhysicsWorld world(Vector2::Zero);
    Body* zone = BodyBuilder::CreateRectangleAt(world, 4, 4, 1, Vector2::Zero);
    Body* box = PhysicsTest::DynamicCircle(world, Vector2::Zero);
    Fixture* zoneFixture = zone->FixtureList()[0];
    Fixture* boxFixture = box->FixtureList()[0];
    Fixture* sensor = way.boxIsSensor ? boxFixture : zoneFixture;
    sensor->SetIsSensor(true);
    // Two bodies pushing apart far away, whose contact the engine solves at every step.
    PhysicsTest::DynamicCircle(world, Vector2(40, 0));
    PhysicsTest::DynamicCircle(world, Vector2(40.5f, 0));
    int solved = 0;
    world.GetContactManager().PostSolve.Add([&](Contacts::Contact*, const b2ContactImpulse*) {
        if (way.fromHandler && solved++ == 0) sensor->SetIsSensor(false);
    });
    world.Step(Dt);
    ASSERT_NE(ContactBetween(world.Engine(), zoneFixture, boxFixture), nullptr);
    box->SetAwake(false);
    if (way.fromHandler) {
        solved = 0;
        world.Step(Dt);
        ASSERT_GE(solved, 1);
    } else {
        sensor->SetIsSensor(false);
    }
    ASSERT_FALSE(sensor->IsSensor());
    if (way.sleepAfter) box->SetAwake(false);
    if (way.wakeAfter) box->SetAwake(true);
    world.Step(Dt);

    Body* partner = PhysicsTest::DynamicCircle(world, Vector2(3, 0), 0.25f);
    partner->SetLinearVelocity(Vector2(0, 1));
    JointBuilder::CreateDistanceJoint(world, partner, box, Vector2::Zero, Vector2::Zero);
    world.ProcessChanges();
    ASSERT_EQ(PointlessContact(world.Engine()), "");
    world.Step(Dt);
    world.Step(Dt);
    // The fixture made solid pushes the box from then on.
    const b2Contact* contact = ContactBetween(world.Engine(), zoneFixture, boxFixture);
    ASSERT_NE(contact, nullptr);
    EXPECT_TRUE(contact->IsTouching());
    EXPECT_GT(contact->GetManifold()->pointCount, 0);
    EXPECT_EQ(PointlessContact(world.Engine()), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, SensorMadeSolid,
                         testing::Values(Way{"a static zone made solid between steps", false, false, false, false},
                                         Way{"a static zone made solid by a handler", false, true, false, false},
                                         Way{"the box own sensor made solid and the box slept", true, false, true,
                                             false},
                                         Way{"a static zone made solid and the box woken", false, false, false, true}),
                         [](const testing::TestParamInfo<Way>& info) { return PhysicsTest::CaseName(info.param.name); });

// A sensor that refused the box is asked again at the end of the step that pulled the sleeping box in, after the
// sensor was made solid, and accepts: the contact it enables has still not been worked out, and the box sleeps again
// before the next step pulls it in once more. The engine's assertion ends the process, so the steps run in a child.
TEST(SensorAcceptedAgain, StaysOutOfTheSolverUntilTheEngineWorksTheContactOut) {
    EXPECT_EXIT(
        {
            PhysicsWorld world(Vector2::Zero);
            Body* zone = BodyBuilder::CreateRectangleAt(world, 4, 4, 1, Vector2::Zero);
            Body* box = PhysicsTest::DynamicCircle(world, Vector2::Zero);
            Fixture* sensor = zone->FixtureList()[0];
            sensor->SetIsSensor(true);
            int asked = 0;
            sensor->CollisionBegan.Add([&](Fixture*, Fixture*, Contacts::Contact*) { return ++asked > 1; });
            world.Step(Dt);
            box->SetAwake(false);
            sensor->SetIsSensor(false);
            Body* partner = PhysicsTest::DynamicCircle(world, Vector2(3, 0), 0.25f);
            partner->SetLinearVelocity(Vector2(0, 1));
            partner->SetSleepingAllowed(false);
            JointBuilder::CreateDistanceJoint(world, partner, box, Vector2::Zero, Vector2::Zero);
            world.Step(Dt);
            box->SetAwake(false);
            world.Step(Dt);
            world.Step(Dt);
            std::exit(asked == 2 && box->Awake() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace SensorFlipTest

// A body a handler puts to sleep inside the step: the sleep waits for the step's end, so the guard after the step
// looks at the body the engine woke and moved as it left it, and the world that step leaves saves and loads back.
// A handler's calls on the body after its sleep leave it as the same calls made outside a step leave it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/Domain.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldXmlWriter.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/physics/dynamics/WorldState.h"

namespace SleepInStepTest {
namespace {

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Corbel::Framework::Vector2;
using PhysicsTest::Dt;

Body* Box(PhysicsWorld& world, Vector2 at, Vector2 velocity) {
    Body* box = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, at);
    box->SetBodyType(BodyType::Dynamic);
    box->SetLinearVelocity(velocity);
    return box;
}

// A box asleep with a speed of two units a step, 1.5 units inside the edge of the domain, and one drifting into it
// from behind, half a unit a step: the contact that begins wakes the sleeping box, which then moves beyond the
// edge in the step in which a post-solve handler puts it to sleep again.
TEST(SleepInAStep, ABodyAHandlerPutsToSleepIsHeldToTheDomainAndItsWorldLoadsBack) {
    const float edge = Common::Domain::Coordinate.High;
    PhysicsWorld world(Vector2::Zero);
    Body* sleeper = Box(world, Vector2(edge - 1.5f, 0), Vector2(120, 0));
    sleeper->SetAwake(false);
    Box(world, Vector2(edge - 4, 0), Vector2(30, 0));
    bool slept = false;
    world.GetContactManager().PostSolve.Add([&](Contacts::Contact*, const b2ContactImpulse*) {
        if (std::exchange(slept, true)) return;
        sleeper->SetAwake(false);
        // The sleep waits for the step's end.
        EXPECT_TRUE(sleeper->Awake());
    });
    world.Step(Dt);
    const Vector2 start = sleeper->Position();
    for (int i = 0; i < 10 && !slept; ++i) world.Step(Dt);
    ASSERT_TRUE(slept);

    EXPECT_FALSE(sleeper->Awake());
    // Put back where it last was, at rest, in the step that took it beyond the edge (not where it was when it is
    // next looked at, some steps later).
    EXPECT_EQ(sleeper->Position(), start);
    EXPECT_EQ(sleeper->LinearVelocity(), Vector2::Zero);
    std::ostringstream saved;
    Common::WorldXmlWriter::Serialize(world, saved);
    std::unique_ptr<PhysicsWorld> loaded;
    try {
        std::istringstream in(saved.str());
        loaded = Common::WorldXmlReader::Deserialize(in);
    } catch (const Corbel::Framework::Exception& e) {
        FAIL() << "the save does not load: " << e.what();
    }
    loaded->ProcessChanges();
    EXPECT_EQ(PhysicsTest::Snapshot(*loaded), PhysicsTest::Snapshot(world));
}

struct Calls {
    const char* name;
    std::function<void(Body*)> make;
};

const Calls Orders[] = {
    {"sleep", [](Body* b) { b->SetAwake(false); }},
    {"sleep then impulse",
     [](Body* b) {
         b->SetAwake(false);
         b->ApplyLinearImpulse(Vector2(2, -1));
     }},
    {"sleep then velocity",
     [](Body* b) {
         b->SetAwake(false);
         b->SetLinearVelocity(Vector2(0, 4));
     }},
    {"sleep then spin",
     [](Body* b) {
         b->SetAwake(false);
         b->SetAngularVelocity(-2);
     }},
    {"sleep then wake",
     [](Body* b) {
         b->SetAwake(false);
         b->SetAwake(true);
     }},
    {"sleep then sensor",
     [](Body* b) {
         b->SetAwake(false);
         b->SetIsSensor(true);
     }},
    // Calls that wake no sleeping body.
    {"sleep then no velocity",
     [](Body* b) {
         b->SetAwake(false);
         b->SetLinearVelocity(Vector2::Zero);
         b->SetSleepingAllowed(true);
     }},
    {"wake then sleep",
     [](Body* b) {
         b->SetAwake(true);
         b->SetAwake(false);
     }},
    {"sleep wake sleep",
     [](Body* b) {
         b->SetAwake(false);
         b->SetAwake(true);
         b->SetAwake(false);
     }},
    {"sleep impulse sleep",
     [](Body* b) {
         b->SetAwake(false);
         b->ApplyLinearImpulse(Vector2(2, -1));
         b->SetAwake(false);
     }},
};

class HandlerOrder : public testing::TestWithParam<Calls> {};

// A free box far from a pair whose contact begins in the first step, in a world without gravity: its velocities
// are what the calls leave, whether a handler makes them inside the step or they follow it.
TEST_P(HandlerOrder, LeavesTheBodyAsTheCallsMadeOutsideAStep) {
    struct Scene {
        PhysicsWorld world{Vector2::Zero};
        Body* free = Box(world, Vector2(100, 0), Vector2(3, 1));
        Scene() {
            free->SetAngularVelocity(0.5f);
            BodyBuilder::CreateRectangleAt(world, 1, 1, 1, Vector2::Zero);
            Box(world, Vector2(0.9f, 0), Vector2(-1, 0));
        }
    };
    Scene inside, after;
    bool handled = false;
    inside.world.GetContactManager().ContactBegan = [&](Contacts::Contact*) {
        if (!std::exchange(handled, true)) GetParam().make(inside.free);
        return true;
    };
    inside.world.Step(Dt);
    ASSERT_TRUE(handled);
    after.world.Step(Dt);
    GetParam().make(after.free);

    EXPECT_EQ(inside.free->Awake(), after.free->Awake());
    EXPECT_EQ(inside.free->LinearVelocity(), after.free->LinearVelocity());
    EXPECT_EQ(inside.free->AngularVelocity(), after.free->AngularVelocity());
}

INSTANTIATE_TEST_SUITE_P(Each, HandlerOrder, testing::ValuesIn(Orders),
                         [](const testing::TestParamInfo<Calls>& info) { return PhysicsTest::CaseName(info.param.name); });

}  // namespace
}  // namespace SleepInStepTest

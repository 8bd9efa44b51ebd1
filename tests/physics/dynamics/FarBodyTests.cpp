#include <gtest/gtest.h>

#include <cmath>

#include "tests/physics/PhysicsTestSupport.h"
#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::Vector2;

namespace {

using PhysicsTest::Finite;

// A unit box dropped from (x, x) towards ground just below it, moving at the given speed on both axes.
TEST(FarBodies, StepFiniteOrAreRefused) {
    struct Case {
        float at, speed;
        bool placed;
    };
    // The layer's domain ends at 2^20 from the origin and 2^20 units per second.
    const Case cases[] = {
        {0, 0, true},          {1e5f, 1e6f, true},    {0x1p20f - 5, 0x1p20f, true}, {-0x1p20f, -0x1p20f, true},
        {0x1p20f + 1, 0, false}, {1e30f, 0, false},  {1e38f, 0, false},            {2e38f, 0, false},
        {3e38f, 1, false},     {-3e38f, 0, false},
    };
    for (const Case& c : cases) {
        PhysicsWorld world(Vector2(0, 10));
        Body* ground = BodyBuilder::CreateRectangle(world, 10, 1, 1);
        Body* box = BodyBuilder::CreateRectangle(world, 1, 1, 1);
        box->SetBodyType(BodyType::Dynamic);
        try {
            ground->SetPosition(Vector2(c.at, c.at + 5));
            box->SetPosition(Vector2(c.at, c.at));
            EXPECT_TRUE(c.placed) << c.at;
        } catch (const ArgumentException&) {
            EXPECT_FALSE(c.placed) << c.at;
            // A refused place changes nothing.
            EXPECT_EQ(box->Position(), Vector2::Zero) << c.at;
            continue;
        }
        box->SetLinearVelocity(Vector2(c.speed, c.speed));
        for (int step = 0; step < 120; ++step) world.Step(1.0f / 60.0f);
        EXPECT_TRUE(Finite(box->Position()) && std::isfinite(box->Rotation())) << c.at << " " << c.speed;
        EXPECT_TRUE(Finite(ground->Position())) << c.at;
    }
}

}  // namespace

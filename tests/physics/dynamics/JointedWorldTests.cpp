// Bodies pinned and welded together at one point, moved, turned and changed between steps: what the engine cannot
// step is left out of the step, and every position stays finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "tests/physics/PhysicsTestSupport.h"
#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using namespace GirderPhysics::Dynamics::Joints;
using Common::BodyBuilder;
using Common::FixtureBuilder;
using Common::JointBuilder;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::Vector2;

namespace {

using PhysicsTest::Draw;
using PhysicsTest::Dt;

bool BodyFinite(const Body* body) {
    return std::isfinite(body->Position().X) && std::isfinite(body->Position().Y) && std::isfinite(body->Rotation());
}

// 2 to 6 bodies at one point, some without fixtures, some with fixed rotation, of densities 0.001 to 1000 on
// shapes up to 10 m off their origin; static, kinematic and dynamic, moving; pinned and welded together at the
// point, pins with limits and motors. Between steps bodies are given speeds, moved, turned, switched between
// the three types, let turn or not, and lose fixtures. Returns whether every position stayed finite.
bool JointedWorldStaysFinite(uint32_t seed) {
    Draw draw(seed);
    PhysicsWorld world(Vector2(0, 10));
    BodyBuilder::CreateRectangleAt(world, 40, 1, 1, Vector2(0, 6));
    const Vector2 point(draw.Between(-2, 2), draw.Between(-2, 2));
    const int count = 2 + draw.Below(5);
    std::vector<Body*> bodies;
    // Changes the engine could not hold are refused; the world goes on without them.
    auto attempt = [](auto&& change) {
        try {
            change();
        } catch (const ArgumentException&) {
        }
    };
    for (int i = 0; i < count; ++i) {
        Body* body = BodyBuilder::CreateBodyAt(world, point);
        const float density = std::pow(10.0f, draw.Between(-3, 3));
        const int shapes = draw.Chance(0.25f) ? 0 : 1 + draw.Below(2);
        for (int f = 0; f < shapes; ++f) {
            const Vector2 offset =
                draw.Chance(0.5f) ? Vector2(draw.Between(-10, 10), draw.Between(-10, 10)) : Vector2::Zero;
            const float size = draw.Between(0.05f, 1);
            if (draw.Chance(0.5f)) {
                attempt([&] { FixtureBuilder::AttachCircle(size, density, body, offset); });
            } else {
                const float h = size * draw.Between(0.1f, 1);
                attempt([&] {
                    body->CreateFixture(Collision::Shapes::PolygonShape(
                        Common::VertexList{offset + Vector2(-size, -h), offset + Vector2(size, -h),
                                           offset + Vector2(size, h), offset + Vector2(-size, h)},
                        density));
                });
            }
        }
        if (draw.Chance(0.3f)) attempt([&] { body->SetFixedRotation(true); });
        const int type = draw.Below(10);
        attempt([&] {
            body->SetBodyType(type < 2 ? BodyType::Static : type < 4 ? BodyType::Kinematic : BodyType::Dynamic);
        });
        body->SetRotation(draw.Between(-3, 3));
        body->SetLinearVelocity(Vector2(draw.Between(-5, 5), draw.Between(-5, 5)));
        bodies.push_back(body);
    }
    const int joints = count - 1 + draw.Below(count + 1);
    for (int k = 0; k < joints; ++k) {
        const int i = draw.Below(count);
        int j = draw.Below(count - 1);
        if (j >= i) ++j;
        Body* a = bodies[size_t(i)];
        Body* b = bodies[size_t(j)];
        if (draw.Chance(0.5f)) {
            RevoluteJoint* joint = JointBuilder::CreateRevoluteJoint(world, a, b, b->GetLocalPoint(point));
            if (draw.Chance(0.4f)) {
                const float lower = draw.Between(-1.5f, 0.5f);
                joint->SetLimits(lower, lower + draw.Between(0, 1.5f));
                joint->EnableLimit(true);
            }
            if (draw.Chance(0.4f)) {
                joint->SetMotorSpeed(draw.Between(-5, 5));
                joint->SetMaxMotorTorque(std::pow(10.0f, draw.Between(-1, 3)));
                joint->EnableMotor(true);
            }
        } else {
            JointBuilder::CreateWeldJoint(world, a, b, point);
        }
    }
    for (int step = 0; step < 120; ++step) {
        for (Body* body : bodies) {
            if (!draw.Chance(0.1f)) continue;
            switch (draw.Below(6)) {
                case 0:
                    body->SetLinearVelocity(Vector2(draw.Between(-10, 10), draw.Between(-10, 10)));
                    body->SetAngularVelocity(draw.Between(-5, 5));
                    break;
                case 1:
                    body->SetTransform(body->Position() + Vector2(draw.Between(-2, 2), draw.Between(-2, 2)),
                                       body->Rotation() + draw.Between(-3, 3));
                    break;
                case 2: {
                    const auto type = BodyType(draw.Below(3));
                    attempt([&] { body->SetBodyType(type); });
                    break;
                }
                case 3: {
                    const bool flag = draw.Chance(0.5f);
                    attempt([&] { body->SetFixedRotation(flag); });
                    break;
                }
                case 4:
                    if (!body->FixtureList().empty()) attempt([&] { body->DestroyFixture(body->FixtureList().back()); });
                    break;
                default:
                    body->SetRotation(body->Rotation() + draw.Between(-1, 1));
            }
        }
        world.Step(Dt);
        for (const Body* body : world.BodyList())
            if (!BodyFinite(body)) return false;
    }
    return true;
}

// A dynamic body whose only fixture, a small circle, lies 3 m from its origin: a lever arm long for its inertia.
Body* FarWeighted(PhysicsWorld& world, Vector2 position, float radius) {
    Body* body = BodyBuilder::CreateBodyAt(world, position);
    FixtureBuilder::AttachCircle(radius, 1, body, Vector2(2.4f, 1.8f));
    body->SetBodyType(BodyType::Dynamic);
    return body;
}

}  // namespace

// Three of these worlds used to step to NaN, their static bodies' positions included.
TEST(JointedWorlds, RandomWorldsKeepEveryPositionFinite) {
    for (uint32_t seed = 1; seed <= 300; ++seed) EXPECT_TRUE(JointedWorldStaysFinite(seed)) << "seed " << seed;
}

// Welded at its origin, the body's mass matrix has products of about (3 / 0.02)^2 times the determinant's square
// root; float loses the determinant and the engine's inverse of it. The weld is left out of the step, and so the
// body falls; a larger circle makes it one the engine can step, and it holds.
TEST(JointedWorlds, AWeldWhoseMassMatrixFloatCannotInvertIsLeftOut) {
    for (float radius : {0.02f, 0.5f}) {
        SCOPED_TRACE(radius);
        PhysicsWorld world(Vector2(0, 10));
        Body* anchor = BodyBuilder::CreateBodyAt(world, Vector2::Zero);
        Body* held = FarWeighted(world, Vector2::Zero, radius);
        WeldJoint* weld = JointBuilder::CreateWeldJoint(world, anchor, held, Vector2::Zero);
        for (int i = 0; i < 60; ++i) world.Step(Dt);
        EXPECT_TRUE(BodyFinite(held) && BodyFinite(anchor));
        EXPECT_EQ(anchor->Position(), Vector2::Zero);
        if (radius < 0.1f) {
            EXPECT_EQ(weld->Engine(), nullptr);
            EXPECT_GT(held->Position().Y, 4.0f);
        } else {
            EXPECT_NE(weld->Engine(), nullptr);
            EXPECT_NEAR(held->Position().Y, 0, 0.05f);
        }
    }
}

// Welded to a static body and pinned to a kinematic one that drives away, the body is held by two joints that
// cannot both be met; the engine's pin correction turned it further each step and dragged it off the weld. The pin
// is left out once its correction would turn the body more than a step may, the weld holds the body, and the pin
// is back in the step when the kinematic body returns to the anchor.
TEST(JointedWorlds, APinThatCannotBeMetIsLeftOutUntilItCanBe) {
    PhysicsWorld world(Vector2(0, 10));
    Body* ground = BodyBuilder::CreateBodyAt(world, Vector2::Zero);
    Body* driver = BodyBuilder::CreateBodyAt(world, Vector2::Zero);
    driver->SetBodyType(BodyType::Kinematic);
    Body* held = FarWeighted(world, Vector2::Zero, 0.3f);
    WeldJoint* weld = JointBuilder::CreateWeldJoint(world, ground, held, Vector2::Zero);
    RevoluteJoint* pin = JointBuilder::CreateRevoluteJoint(world, driver, held, Vector2::Zero);
    driver->SetLinearVelocity(Vector2(5, 0));
    bool leftOut = false;
    for (int i = 0; i < 120; ++i) {
        world.Step(Dt);
        ASSERT_TRUE(BodyFinite(held) && BodyFinite(ground) && BodyFinite(driver)) << "step " << i;
        leftOut = leftOut || pin->Engine() == nullptr;
    }
    EXPECT_TRUE(leftOut);
    EXPECT_EQ(pin->Engine(), nullptr);
    EXPECT_NE(weld->Engine(), nullptr);
    EXPECT_EQ(ground->Position(), Vector2::Zero);
    EXPECT_NEAR(held->Position().X, 0, 0.1f);
    EXPECT_NEAR(held->Position().Y, 0, 0.1f);
    driver->SetTransform(Vector2::Zero, driver->Rotation());
    driver->SetLinearVelocity(Vector2::Zero);
    world.Step(Dt);
    EXPECT_NE(pin->Engine(), nullptr);
    EXPECT_TRUE(pin->InWorld());
}

// A gear built on a pin that is left out leaves with it and comes back after it.
TEST(JointedWorlds, AGearGoesAndReturnsWithThePinItCouples) {
    PhysicsWorld world(Vector2::Zero);
    Body* ground = BodyBuilder::CreateBodyAt(world, Vector2::Zero);
    Body* wheel = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(4, 0));
    wheel->SetBodyType(BodyType::Dynamic);
    Body* held = FarWeighted(world, Vector2::Zero, 0.3f);
    RevoluteJoint* pin = JointBuilder::CreateRevoluteJoint(world, ground, held, Vector2::Zero);
    Joint* axle = JointBuilder::CreateFixedRevoluteJoint(world, wheel, Vector2::Zero, Vector2(4, 0));
    world.Step(Dt);
    GearJoint* gear = JointBuilder::CreateGearJoint(world, pin, axle, 1);
    world.Step(Dt);
    ASSERT_NE(gear->Engine(), nullptr);
    // Moved 8 m off its pin, the body would be turned about 2 radians back by the engine's first correction.
    held->SetTransform(Vector2(0, 8), held->Rotation());
    world.Step(Dt);
    EXPECT_EQ(pin->Engine(), nullptr);
    EXPECT_EQ(gear->Engine(), nullptr);
    held->SetTransform(Vector2::Zero, held->Rotation());
    world.Step(Dt);
    EXPECT_NE(pin->Engine(), nullptr);
    world.Step(Dt);
    EXPECT_NE(gear->Engine(), nullptr);
    for (int i = 0; i < 30; ++i) world.Step(Dt);
    EXPECT_TRUE(BodyFinite(held) && BodyFinite(wheel));
}

// The joints of bodies that sleep are looked at again when the layer changes the bodies, as when they move: the
// pin of a sleeping link moved 8 m to the side, and of a sleeping link made so light that the impulse the pin holds
// would throw it, is left out at the next step.
TEST(JointedWorlds, AChangedSleepingBodysJointsAreJudgedAgain) {
    struct Case {
        const char* name;
        std::function<void(Body* link, Fixture* heavy)> change;
    };
    const Case cases[] = {
        {"moved off its pin", [](Body* link, Fixture*) { link->SetTransform(Vector2(8, 0.5f), link->Rotation()); }},
        {"made light", [](Body* link, Fixture* heavy) { link->DestroyFixture(heavy); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world(Vector2(0, 10));
        Body* anchor = BodyBuilder::CreateBodyAt(world, Vector2::Zero);
        Body* link = BodyBuilder::CreateRectangleAt(world, 0.2f, 1, 50, Vector2(0, 0.5f));
        Fixture* heavy = link->FixtureList()[0];
        FixtureBuilder::AttachCircle(0.05f, 0.001f, link);
        link->SetBodyType(BodyType::Dynamic);
        Body* weight = BodyBuilder::CreateRectangleAt(world, 1, 1, 100, Vector2(0, 1.5f));
        weight->SetBodyType(BodyType::Dynamic);
        RevoluteJoint* top = JointBuilder::CreateRevoluteJoint(world, anchor, link, Vector2(0, -0.5f));
        RevoluteJoint* bottom = JointBuilder::CreateRevoluteJoint(world, link, weight, Vector2(0, -0.5f));
        for (int i = 0; i < 30; ++i) world.Step(Dt);
        ASSERT_NE(top->Engine(), nullptr);
        ASSERT_NE(bottom->Engine(), nullptr);
        link->SetAwake(false);
        weight->SetAwake(false);
        c.change(link, heavy);
        world.Step(Dt);
        EXPECT_EQ(top->Engine(), nullptr);
        EXPECT_TRUE(BodyFinite(link) && BodyFinite(weight));
    }
}

// Ordinary jointed bodies, the racer's box and wheel and a hanging chain of pinned and welded links with a weight
// ten times theirs at its end, are never left out.
TEST(JointedWorlds, OrdinaryJointsStayInTheStep) {
    PhysicsWorld world(Vector2(0, 10));
    BodyBuilder::CreateRectangleAt(world, 100, 1, 1, Vector2(0, 3));
    Body* box = BodyBuilder::CreateRectangleAt(world, 0.238f, 0.5f, 1, Vector2::Zero);
    box->SetBodyType(BodyType::Dynamic);
    Body* wheel = BodyBuilder::CreateCircleAt(world, 0.32f, 1, Vector2(0, 0.65f));
    wheel->SetBodyType(BodyType::Dynamic);
    std::vector<Joint*> joints{JointBuilder::CreateRevoluteJoint(world, box, wheel, Vector2::Zero)};
    Body* previous = BodyBuilder::CreateBodyAt(world, Vector2(10, -5));
    for (int i = 0; i < 8; ++i) {
        Body* link = BodyBuilder::CreateRectangleAt(world, 0.5f, 0.1f, i == 7 ? 10.0f : 1.0f, Vector2(10.25f + 0.5f * float(i), -5));
        link->SetBodyType(BodyType::Dynamic);
        joints.push_back(i % 2 ? static_cast<Joint*>(JointBuilder::CreateWeldJoint(world, previous, link, Vector2(10 + 0.5f * float(i), -5)))
                               : JointBuilder::CreateRevoluteJoint(world, previous, link, Vector2(-0.25f, 0)));
        previous = link;
    }
    for (int i = 0; i < 300; ++i) {
        if (i < 200) wheel->ApplyTorque(4.9f);
        world.Step(Dt);
        for (Joint* joint : joints) ASSERT_NE(joint->Engine(), nullptr) << "step " << i;
    }
    EXPECT_GT(box->Position().X, 1.0f);
}

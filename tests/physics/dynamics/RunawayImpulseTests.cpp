// Worlds of accepted values whose contacts the solver once ran away with: a light body held by a joint on a short
// lever and touching on a long one. Stepped, they hand no handler a number beyond float, and the post-step guard
// has nothing to put back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/joints/EngineJoints.h"
#include "physics/dynamics/joints/RangeJoint.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/Domain.h"
#include "tests/physics/dynamics/WorldState.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using namespace GirderPhysics::Dynamics::Joints;
using Common::BodyBuilder;
using Common::FixtureBuilder;
using Common::JointBuilder;
using Corbel::Framework::Vector2;

namespace RunawayImpulseTest {
namespace Domain = Common::Domain;
namespace {

// Watches what the world hands its handlers and what its guard says while it steps.
struct Watch {
    PhysicsWorld& world;
    std::string firstBad;
    std::ostringstream said;
    std::streambuf* stderrBefore = std::cerr.rdbuf(said.rdbuf());
    int step = 0;

    explicit Watch(PhysicsWorld& w) : world(w) {
        world.GetContactManager().PostSolve += [this](Contacts::Contact* contact, const b2ContactImpulse* impulse) {
            for (int i = 0; i < impulse->count; ++i)
                if (!std::isfinite(impulse->normalImpulses[i]) || !std::isfinite(impulse->tangentImpulses[i]))
                    Bad("a contact impulse");
            // What the contact keeps for the next step's warm start changes no body's speed beyond the bound.
            const b2Manifold* kept = contact->Engine()->GetManifold();
            for (Fixture* f : {contact->FixtureA(), contact->FixtureB()}) {
                const Body* body = f->GetBody();
                if (body->GetBodyType() != BodyType::Dynamic || !(body->Mass() > 0)) continue;
                for (int i = 0; i < kept->pointCount; ++i)
                    if (!(std::max(std::fabs(kept->points[i].normalImpulse), std::fabs(kept->points[i].tangentImpulse)) <=
                          Domain::Speed.High * body->Mass()))
                        Bad("a kept contact impulse", "beyond a body's speed");
            }
        };
    }
    ~Watch() { std::cerr.rdbuf(stderrBefore); }

    void Bad(const char* what, const char* beyond = "beyond float") {
        if (firstBad.empty()) firstBad = std::string(what) + " " + beyond + " at step " + std::to_string(step);
    }

    // Steps, watching every joint's break test too.
    void Steps(int count, float dt) {
        world.ProcessChanges();
        for (Joint* joint : world.JointList()) {
            joint->BreakForce = 0x1p126f;
            joint->JointBroken += [this](Joint*, float force) {
                if (!std::isfinite(force)) Bad("a joint's reaction");
            };
        }
        for (step = 1; step <= count && firstBad.empty(); ++step) {
            world.Step(dt);
            if (!PhysicsTest::AllFinite(world, 1 / dt)) Bad("the world's state");
        }
    }
    std::string Guard() const {
        const std::string text = said.str();
        const bool spoke = text.find("beyond float's range") != std::string::npos ||
                           text.find("left the layer's domain") != std::string::npos;
        return spoke ? text.substr(0, 300) : std::string();
    }
};

// A box of one unit inside a static octagon 500,000 units across, a massless edge of 500,000 units on it along
// its line joint's axis, the joint's limit holding it to a kinematic slab 400 units off.
TEST(RunawayImpulses, TheReducedWorldStepsWithoutNumbersBeyondFloat) {
    std::ifstream file(std::string(ZELL_FIXTURES_DIR) + "/physics/physics-nan-world.xml");
    ASSERT_TRUE(file.good());
    // The first line names the step the world was stepped at: <!-- dt 0x1p-6 -->.
    std::string first;
    std::getline(file, first);
    const size_t at = first.find("dt ");
    ASSERT_NE(at, std::string::npos) << first;
    const float dt = std::strtof(first.c_str() + at + 3, nullptr);
    ASSERT_EQ(dt, 1.0f / 64);
    std::stringstream rest;
    rest << file.rdbuf();
    std::unique_ptr<PhysicsWorld> world = Common::WorldXmlReader::Deserialize(rest);

    Watch watch(*world);
    watch.Steps(600, dt);
    EXPECT_EQ(watch.firstBad, "");
    EXPECT_EQ(watch.Guard(), "");
}

// Seeded worlds of that kind: a large static octagon, a kinematic slab, small dynamic boxes with long massless
// edges, line joints on anchors up to 1024 units out, limited or not, stepped at 1/64 s. The seeds hold one that
// stepped to NaN before (1796).
TEST(RunawayImpulses, RandomWorldsOfLongLeversHandNoHandlerNumbersBeyondFloat) {
    int stepped = 0;
    for (unsigned seed = 1700; seed < 1900; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 random(seed);
        auto unit = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
        auto chance = [&](float p) { return unit(0, 1) < p; };
        auto pick = [&](size_t n) { return size_t(unit(0, 0.999f) * float(n)); };
        PhysicsWorld world(Vector2(0, 10));
        // One draw a statement, so that every compiler draws in the same order.
        auto point = [&](float lowX, float highX, float lowY, float highY) {
            const float x = unit(lowX, highX);
            return Vector2(x, unit(lowY, highY));
        };
        try {
            const float radius = std::exp2(unit(10, 19.5f));
            const float yRadius = radius * unit(0.7f, 1);
            const Vector2 off = point(-1, 1, -1, 1);
            BodyBuilder::CreateEllipseAt(world, radius, yRadius, 8, 1,
                                         Vector2(off.X * radius / 20, off.Y * radius / 20));
            const float width = unit(10, 2000), height = unit(1, 10);
            Body* slab = BodyBuilder::CreateRectangleAt(world, width, height, 1, point(-20, 20, 10, 40));
            slab->SetBodyType(BodyType::Kinematic);
            if (chance(0.3f)) slab->SetLinearVelocity(point(-2, 2, -2, 2));
            std::vector<Body*> boxes;
            for (int i = 0, n = 1 + int(unit(0, 3)); i < n; ++i) {
                const float w = unit(0.1f, 5), h = unit(0.1f, 5);
                const float density = std::exp2(unit(-4, 4));
                Body* box = BodyBuilder::CreateRectangleAt(world, w, h, density, point(-20, 20, -20, 20));
                box->SetRotation(unit(-3, 3));
                if (chance(0.8f)) {
                    const float length = std::exp2(unit(8, 19.5f)), angle = unit(-3.2f, 3.2f);
                    FixtureBuilder::AttachEdge(Vector2::Zero, length * Vector2(std::cos(angle), std::sin(angle)), box);
                }
                box->SetBodyType(BodyType::Dynamic);
                boxes.push_back(box);
            }
            for (int i = 0, n = 1 + int(unit(0, 2)); i < n; ++i) {
                Body* a = boxes[pick(boxes.size())];
                Body* b = chance(0.6f) ? slab : boxes[pick(boxes.size())];
                if (a == b) b = slab;
                auto joint = std::make_unique<LineJoint>(a, b);
                b2WheelJointDef d = joint->Definition();
                auto lever = [&] {
                    const float side = unit(-1, 1);
                    return side * std::exp2(unit(0, 10));
                };
                const float ax = lever(), ay = lever(), bx = lever(), by = lever();
                d.localAnchorA.Set(ax, ay);
                d.localAnchorB.Set(bx, by);
                const float axis = unit(-3.2f, 3.2f);
                d.localAxisA.Set(std::cos(axis), std::sin(axis));
                d.enableLimit = chance(0.8f);
                d.lowerTranslation = -unit(0, 10);
                d.upperTranslation = unit(0, 10);
                try {
                    joint->SetDefinition(d);
                    world.AddJoint(std::move(joint));
                } catch (const Corbel::Framework::ArgumentException&) {
                }
            }
        } catch (const Corbel::Framework::ArgumentException&) {
            continue;
        }
        Watch watch(world);
        watch.Steps(300, 1.0f / 64);
        EXPECT_EQ(watch.firstBad, "");
        EXPECT_EQ(watch.Guard(), "");
        ++stepped;
    }
    EXPECT_GT(stepped, 150);
}

// A contact's impulse that would change a body's speed by more than any speed a body may have is not kept for the
// next step's warm start: the cap weighs it against the body's mass. A light ball that a motor at its bounds, on
// a slide from a heavy box, drives into a wall meets it with impulses 64 times what would throw it.
TEST(RunawayImpulses, AnImpulseKeptForTheNextStepChangesNoBodysSpeedBeyondTheBound) {
    PhysicsWorld world(Vector2::Zero);
    BodyBuilder::CreateRectangleAt(world, 1, 20, 1, Vector2(3, 0));
    Body* heavy = BodyBuilder::CreateRectangleAt(world, 1, 1, 512, Vector2(-3, 0));
    heavy->SetBodyType(BodyType::Dynamic);
    Body* light = BodyBuilder::CreateCircleAt(world, 0.25f, 0x1p-8f, Vector2(0, 0));
    light->SetBodyType(BodyType::Dynamic);
    PrismaticJoint* slide = JointBuilder::CreatePrismaticJoint(world, heavy, light, Vector2::Zero, Vector2(1, 0));
    slide->EnableMotor(true);
    slide->SetMotorSpeed(Domain::Speed.High);
    slide->SetMaxMotorForce(Domain::MotorForce.High);
    int solved = 0;
    world.GetContactManager().PostSolve += [&](Contacts::Contact*, const b2ContactImpulse*) { ++solved; };
    Watch watch(world);
    watch.Steps(60, PhysicsTest::Dt);
    EXPECT_EQ(watch.firstBad, "");
    EXPECT_GT(solved, 30);
    EXPECT_TRUE(PhysicsTest::Finite(light->Position()));
}

// The solver moves no static or kinematic body, but a push beyond float from a body it touches leaves them not
// finite. The guard puts back the body that went beyond float; the kinematic one goes on with its own motion and
// the static one stays where it is.
TEST(RunawayImpulses, TheGuardLeavesKinematicAndStaticBodiesTheirOwnMotion) {
    PhysicsWorld world(Vector2(0, 10));
    Body* ground = BodyBuilder::CreateRectangleAt(world, 20, 1, 1, Vector2(0, 1));
    Body* slab = BodyBuilder::CreateRectangleAt(world, 4, 1, 1, Vector2(0, -0.9f));
    slab->SetBodyType(BodyType::Kinematic);
    slab->SetLinearVelocity(Vector2(0.5f, 0));
    slab->SetAngularVelocity(0.25f);
    Body* box = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, Vector2(0, 0));
    box->SetBodyType(BodyType::Dynamic);
    for (int i = 0; i < 10; ++i) world.Step(PhysicsTest::Dt);
    ASSERT_GE(world.ContactCount(), 2);
    const Vector2 boxAt = box->Position(), slabAt = slab->Position(), groundAt = ground->Position();
    const float slabAngle = slab->Rotation();
    // A body made not finite behind the layer's back, as a push beyond float would leave it.
    for (b2Body* e = world.Engine().GetBodyList(); e; e = e->GetNext())
        if (e->GetType() == b2_dynamicBody) e->SetLinearVelocity(b2Vec2(std::nanf(""), 0));
    std::ostringstream said;
    std::streambuf* before = std::cerr.rdbuf(said.rdbuf());
    world.Step(PhysicsTest::Dt);
    std::cerr.rdbuf(before);
    EXPECT_NE(said.str().find("beyond float's range"), std::string::npos) << said.str();
    EXPECT_TRUE(PhysicsTest::AllFinite(world));
    EXPECT_EQ(box->Position(), boxAt);
    EXPECT_EQ(box->LinearVelocity(), Vector2::Zero);
    EXPECT_EQ(ground->Position(), groundAt);
    EXPECT_EQ(slab->LinearVelocity(), Vector2(0.5f, 0));
    EXPECT_EQ(slab->AngularVelocity(), 0.25f);
    EXPECT_NEAR(slab->Position().X, slabAt.X + 0.5f * PhysicsTest::Dt, 1e-6f);
    EXPECT_NEAR(slab->Position().Y, slabAt.Y, 1e-6f);
    EXPECT_NEAR(slab->Rotation(), slabAngle + 0.25f * PhysicsTest::Dt, 1e-6f);
}

// Stacked chains of light and heavy bodies (densities 2^-18 to 2^-4 beside 2^4 to 2^28), each link a joint of
// one kind, motors at their bounds: one that a seeded generator of such worlds ran beyond float at its fourth
// step. The guard puts four bodies back; the range joint between two of them, which the engine does not solve,
// is put back with them and reports no force, and nothing the world hands out is beyond float.
TEST(RunawayImpulses, AJointTheGuardPutsBackReportsNoForce) {
    std::ifstream file(std::string(ZELL_FIXTURES_DIR) + "/physics/stacked-chains-world.xml");
    ASSERT_TRUE(file.good());
    std::unique_ptr<PhysicsWorld> world = Common::WorldXmlReader::Deserialize(file);
    world->ProcessChanges();
    RangeJoint* range = nullptr;
    for (Joint* joint : world->JointList())
        if (joint->GetJointType() == JointType::Range) range = static_cast<RangeJoint*>(joint);
    ASSERT_NE(range, nullptr);

    Watch watch(*world);
    watch.Steps(0, PhysicsTest::Dt);
    for (watch.step = 1; watch.step <= 10 && watch.Guard().empty(); ++watch.step) {
        world->Step(PhysicsTest::Dt);
        if (!PhysicsTest::AllFinite(*world, 1 / PhysicsTest::Dt)) watch.Bad("the world's state");
    }
    ASSERT_NE(watch.Guard(), "") << "the guard had nothing to put back";
    EXPECT_EQ(watch.firstBad, "");
    EXPECT_EQ(range->GetReactionForce(1 / PhysicsTest::Dt), Vector2::Zero);
    EXPECT_EQ(range->Impulse(), 0.0f);
    watch.Steps(300, PhysicsTest::Dt);
    EXPECT_EQ(watch.firstBad, "");
}

// A range joint whose bodies leave the domain's positions, finite, is put back with them: the impulse it took in
// the step they are put back from is dropped, and it reports no force.
TEST(RunawayImpulses, ARangeJointWhoseBodiesLeaveTheDomainIsPutBackWithThem) {
    PhysicsWorld world(Vector2::Zero);
    const float edge = Domain::Coordinate.High;
    Body* a = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(edge - 0.25f, 0));
    Body* b = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(edge - 2.25f, 0));
    a->SetBodyType(BodyType::Dynamic);
    b->SetBodyType(BodyType::Dynamic);
    // Taut: the bodies lie as far apart as the joint allows, and the first pulls away along it.
    RangeJoint* range = JointBuilder::CreateRangeJoint(world, a, b, Vector2::Zero, Vector2::Zero, 0, 2);
    a->SetLinearVelocity(Vector2(60, 0));
    Watch watch(world);
    watch.Steps(1, PhysicsTest::Dt);
    ASSERT_NE(watch.Guard().find("left the layer's domain"), std::string::npos) << watch.Guard();
    EXPECT_EQ(watch.firstBad, "");
    EXPECT_EQ(a->Position(), Vector2(edge - 0.25f, 0));
    EXPECT_EQ(range->Impulse(), 0.0f);
    EXPECT_EQ(range->GetReactionForce(1 / PhysicsTest::Dt), Vector2::Zero);
}

}  // namespace
}  // namespace RunawayImpulseTest

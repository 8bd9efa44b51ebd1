// Values a user of the layer once used to step a world to NaN, leave half-made bodies behind or end the
// process, one row each: every value outside the layer's domain is refused before anything changes, and what
// the layer takes steps finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/Domain.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/PolygonCutter.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldXmlWriter.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/ShatterableBody.h"
#include "physics/dynamics/joints/AngleJoints.h"
#include "physics/dynamics/joints/EngineJoints.h"
#include "physics/dynamics/joints/RangeJoint.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/physics/dynamics/WorldState.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using namespace GirderPhysics::Dynamics::Joints;
using Common::BodyBuilder;
using Common::FixtureBuilder;
using Common::JointBuilder;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::Exception;
using Corbel::Framework::FormatException;
using Corbel::Framework::InvalidOperationException;
using Corbel::Framework::Vector2;

namespace DomainCaseTest {
namespace {

using PhysicsTest::Dt;

constexpr float Huge = 3e38f;
const float NaN = std::nanf("");
const float Inf = INFINITY;

// A 0.5 by 0.5 box of density 1.
Body* Box(PhysicsWorld& world, Vector2 at, BodyType type = BodyType::Dynamic) {
    Body* body = BodyBuilder::CreateRectangleAt(world, 0.5f, 0.5f, 1, at);
    body->SetBodyType(type);
    return body;
}

using PhysicsTest::Snapshot;

bool Finite(PhysicsWorld& world) { return PhysicsTest::AllFinite(world); }

// The call is an argument error and leaves the world as it was, bit for bit, also after the queued changes.
void ExpectRefused(PhysicsWorld& world, const std::function<void()>& call) {
    world.ProcessChanges();
    const auto before = Snapshot(world);
    EXPECT_THROW(call(), ArgumentException);
    world.ProcessChanges();
    EXPECT_EQ(Snapshot(world), before);
}

void StepFinite(PhysicsWorld& world, int steps = 60, float dt = Dt) {
    for (int i = 0; i < steps; ++i) {
        world.Step(dt);
        ASSERT_TRUE(Finite(world)) << "step " << i;
    }
}

std::string Save(const PhysicsWorld& world) {
    std::ostringstream out;
    Common::WorldXmlWriter::Serialize(world, out);
    return out.str();
}

std::unique_ptr<PhysicsWorld> Load(const std::string& text) {
    std::istringstream in(text);
    auto world = Common::WorldXmlReader::Deserialize(in);
    world->ProcessChanges();
    return world;
}

// The saved text with the first element of that name, after the given one, holding the value instead.
std::string WithValue(std::string text, const std::string& element, const std::string& value, size_t after = 0) {
    const size_t open = text.find("<" + element + ">", after);
    EXPECT_NE(open, std::string::npos) << element;
    if (open == std::string::npos) return text;
    const size_t start = open + element.size() + 2;
    const size_t end = text.find("</" + element + ">", start);
    return text.replace(start, end - start, value);
}

// A file the reader refuses with a format error that names the element it stopped at.
void ExpectFileRefused(const std::string& text, const std::string& names) {
    try {
        Load(text);
        ADD_FAILURE() << "loaded";
    } catch (const FormatException& e) {
        EXPECT_NE(std::string(e.what()).find(names), std::string::npos) << e.what();
    }
}

// Ground and two boxes, saved.
std::string SmallWorld(const std::function<void(PhysicsWorld&, Body*, Body*)>& extra = {}) {
    PhysicsWorld world(Vector2(0, 10));
    BodyBuilder::CreateRectangleAt(world, 20, 1, 1, Vector2(0, 2));
    Body* a = Box(world, Vector2(0, 0));
    Body* b = Box(world, Vector2(2, 0));
    if (extra) extra(world, a, b);
    world.ProcessChanges();
    return Save(world);
}

struct Row {
    int number;
    const char* what;
    std::function<void()> run;
};

const Row Rows[] = {
    {1, "pushes beyond the domain are refused, bullet or not", [] {
         for (bool bullet : {false, true}) {
             PhysicsWorld world(Vector2(0, 10));
             Body* box = Box(world, Vector2::Zero);
             box->SetIsBullet(bullet);
             ExpectRefused(world, [&] { box->ApplyLinearImpulse(Vector2(Huge, 0)); });
             ExpectRefused(world, [&] { box->ApplyAngularImpulse(Huge); });
             ExpectRefused(world, [&] { box->ApplyTorque(Huge); });
             ExpectRefused(world, [&] { box->ApplyForce(Vector2(0, Huge)); });
             ExpectRefused(world, [&] { box->SetGravityScale(Huge); });
             // At the domain's edge the push is taken and the world steps finite.
             box->ApplyLinearImpulse(Vector2(Common::Domain::Speed.High * box->Mass() * 0.5f, 0));
             box->ApplyAngularImpulse(Common::Domain::Spin.High * 0.5f / box->InverseInertia());
             box->SetGravityScale(Common::Domain::GravityScale.High);
             StepFinite(world);
         }
     }},
    {2, "a spin at the domain's edge with a far fixture, or made dynamic, steps finite", [] {
         PhysicsWorld world(Vector2(0, 10));
         Body* box = Box(world, Vector2::Zero);
         ExpectRefused(world, [&] { box->SetAngularVelocity(1e38f); });
         box->SetAngularVelocity(Common::Domain::Spin.High);
         FixtureBuilder::AttachCircle(0.5f, 1, box, Vector2(20, 0));
         Body* kinematic = Box(world, Vector2(5, 0), BodyType::Kinematic);
         FixtureBuilder::AttachCircle(0.5f, 1, kinematic, Vector2(20, 0));
         kinematic->SetAngularVelocity(Common::Domain::Spin.High);
         world.Step(Dt);
         kinematic->SetBodyType(BodyType::Dynamic);
         StepFinite(world);
         ExpectFileRefused(WithValue(SmallWorld(), "AngularVelocity", "1e38"), "body 0");
     }},
    {3, "joint settings beyond the domain are refused or leave the joint out, the ground finite", [] {
         PhysicsWorld world(Vector2(0, 10));
         Body* ground = BodyBuilder::CreateBody(world);
         Body* a = Box(world, Vector2(0, 0));
         Body* b = Box(world, Vector2(2, 0));
         Body* c = Box(world, Vector2(4, 0));
         RevoluteJoint* pinA = JointBuilder::CreateRevoluteJoint(world, ground, a, Vector2::Zero);
         RevoluteJoint* pinB = JointBuilder::CreateRevoluteJoint(world, ground, b, Vector2::Zero);
         GearJoint* gear = JointBuilder::CreateGearJoint(world, pinA, pinB, 1);
         ExpectRefused(world, [&] { gear->SetRatio(1e38f); });
         EXPECT_THROW(JointBuilder::CreatePulleyJoint(world, a, c, Vector2(0, -5), Vector2(4, -5), Vector2::Zero,
                                                      Vector2::Zero, 1e38f),
                      ArgumentException);
         auto* mouse = world.AddJoint(std::make_unique<WorldMouseJoint>(c, Vector2(4, 0)));
         ExpectRefused(world, [&] { mouse->SetFrequency(1e20f); });
         ExpectRefused(world, [&] { pinA->SetMotorSpeed(Huge); });
         ExpectRefused(world, [&] { pinA->SetMaxMotorTorque(Huge); });
         ExpectRefused(world, [&] { world.Step(10); });
         auto* turn = JointBuilder::CreateWorldAngleJoint(world, c);
         auto* relative = JointBuilder::CreateRelativeAngleJoint(world, a, c);
         ExpectRefused(world, [&] { turn->SetTargetAngle(1e38f); });
         ExpectRefused(world, [&] { relative->SetTargetAngle(Huge); });
         auto* range = JointBuilder::CreateRangeJoint(world, b, c, Vector2::Zero, Vector2::Zero, 0.5f, 3);
         range->Frequency = 1e30f;
         turn->BiasFactor = 1e38f;
         pinA->EnableMotor(true);
         pinA->SetMotorSpeed(Common::Domain::Spin.High);
         pinA->SetMaxMotorTorque(Common::Domain::MotorForce.High);
         mouse->SetFrequency(Common::Domain::Frequency.High);
         StepFinite(world);
         EXPECT_TRUE(PhysicsTest::Finite(ground->Position()));
         // From a file, the pulley's ratio is judged as the constructor judges it.
         std::string pulley = SmallWorld([](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreatePulleyJoint(w, a, b, Vector2(0, -5), Vector2(2, -5), Vector2::Zero, Vector2::Zero, 1);
         });
         ExpectFileRefused(WithValue(pulley, "Ratio", "1e38"), "joint 0");
     }},
    {4, "time steps too small for 1 / dt are refused", [] {
         PhysicsWorld world(Vector2(0, 10));
         BodyBuilder::CreateRectangleAt(world, 20, 1, 1, Vector2(0, 2));
         Box(world, Vector2::Zero);
         for (float dt : {1e-40f, 1.4e-45f, 1e-9f}) ExpectRefused(world, [&] { world.Step(dt); });
         StepFinite(world, 2, Common::Domain::TimeStep.Low);
     }},
    {5, "distance and rope joints at the domain's far edge step finite; farther is refused", [] {
         for (int rope = 0; rope < 2; ++rope) {
             PhysicsWorld world(Vector2(0, 10));
             Body* a = Box(world, Vector2::Zero);
             Body* b = Box(world, Vector2(1, 0));
             if (rope)
                 world.AddJoint(std::make_unique<RopeJoint>(a, b, Vector2::Zero, Vector2::Zero));
             else
                 JointBuilder::CreateDistanceJoint(world, a, b, Vector2::Zero, Vector2::Zero);
             ExpectRefused(world, [&] { b->SetPosition(Vector2(1.3e36f, 1.3e36f)); });
             const float edge = Common::Domain::Coordinate.High;
             a->SetPosition(Vector2(-edge, -edge));
             b->SetPosition(Vector2(edge, edge));
             StepFinite(world);
         }
         ExpectFileRefused(WithValue(SmallWorld(), "Position", "1.3e36 1.3e36", SmallWorld().find("<Bodies>")),
                           "body 0");
     }},
    {6, "a circle too wide for the domain is refused, from a file too", [] {
         EXPECT_THROW(Collision::Shapes::CircleShape(1e19f, 0), ArgumentException);
         std::string text = SmallWorld([](PhysicsWorld& w, Body*, Body*) {
             BodyBuilder::CreateCircleAt(w, 3, 0, Vector2(0, 0));
         });
         ExpectFileRefused(WithValue(text, "Radius", "1e19"), "shape");
     }},
    {7, "prismatic joints at ordinary densities step finite", [] {
         std::mt19937 random(7);
         std::uniform_real_distribution<float> unit(0, 1);
         for (int world_ = 0; world_ < 300; ++world_) {
             PhysicsWorld world(Vector2(0, 10));
             BodyBuilder::CreateRectangleAt(world, 40, 1, 1, Vector2(0, 3));
             auto density = [&] { return std::pow(10.0f, unit(random) * 6 - 3); };
             Body* a = BodyBuilder::CreateRectangleAt(world, 0.2f + unit(random) * 3, 0.2f + unit(random) * 3,
                                                      density(), Vector2(unit(random) * 4 - 2, -unit(random) * 4));
             Body* b = BodyBuilder::CreateCircleAt(world, 0.1f + unit(random) * 2, density(),
                                                   Vector2(unit(random) * 4 - 2, -unit(random) * 4));
             a->SetBodyType(BodyType::Dynamic);
             b->SetBodyType(BodyType::Dynamic);
             auto* joint = JointBuilder::CreatePrismaticJoint(world, a, b, b->Position(),
                                                              Vector2(unit(random) - 0.5f, unit(random) - 0.5f));
             if (unit(random) < 0.5f) {
                 joint->EnableLimit(true);
                 joint->SetLimits(-unit(random) * 3, unit(random) * 3);
             }
             if (unit(random) < 0.5f) {
                 joint->EnableMotor(true);
                 joint->SetMotorSpeed(unit(random) * 20 - 10);
                 joint->SetMaxMotorForce(unit(random) * 1000);
             }
             for (int i = 0; i < 120; ++i) {
                 world.Step(Dt);
                 ASSERT_TRUE(Finite(world)) << "world " << world_ << " step " << i;
             }
         }
     }},
    {8, "world-file numbers beyond the domain are refused, naming the element", [] {
         std::string text = SmallWorld([](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreateWeldJoint(w, a, b, Vector2::Zero, Vector2::Zero);
         });
         ExpectFileRefused(WithValue(text, "LocalAnchorA", "1e19 0"), "joint 0");
         ExpectFileRefused(WithValue(text, "LocalAnchorB", "0 1e19"), "joint 0");
         ExpectFileRefused(WithValue(text, "Position", "2e19 0", text.find("<Bodies>")), "body 0");
         ExpectFileRefused(WithValue(text, "AngularVelocity", "3e38"), "body 0");
     }},
    {9, "friction and restitution beyond the domain are refused, from a file too", [] {
         PhysicsWorld world(Vector2(0, 10));
         Body* box = Box(world, Vector2::Zero);
         Fixture* f = box->FixtureList()[0];
         for (float v : {NaN, Inf, -1.0f}) {
             ExpectRefused(world, [&] { f->SetFriction(v); });
             ExpectRefused(world, [&] { box->SetFriction(v); });
         }
         for (float v : {Inf, Huge}) {
             ExpectRefused(world, [&] { f->SetRestitution(v); });
             ExpectRefused(world, [&] { box->SetRestitution(v); });
         }
         ExpectFileRefused(WithValue(SmallWorld(), "Friction", "inf"), "fixture");
         ExpectFileRefused(WithValue(SmallWorld(), "Restitution", "3e38"), "fixture");
     }},
    {10, "a cut whose pieces cannot all be made makes none", [] {
         PhysicsWorld world(Vector2::Zero);
         Body* slab = BodyBuilder::CreateRectangleAt(world, 8000, 10, 1, Vector2::Zero);
         slab->SetBodyType(BodyType::Dynamic);
         // Spinning at the domain's edge, each half's centre, 2000 out, moves faster than a body may.
         slab->SetAngularVelocity(Common::Domain::Spin.High);
         world.ProcessChanges();
         const auto before = Snapshot(world);
         try {
             Common::PolygonCutter::Cut(world, Vector2(0.1f, -3), Vector2(0.1f, 3), 0.01f);
         } catch (const ArgumentException&) {
         }
         world.ProcessChanges();
         EXPECT_EQ(Snapshot(world), before);
     }},
    {11, "the position builders refuse a far position and leave no body", [] {
         PhysicsWorld world(Vector2::Zero);
         const Vector2 far(1e37f, 0);
         const std::function<void()> builders[] = {
             [&] { BodyBuilder::CreateRectangleAt(world, 1, 1, 1, far); },
             [&] { BodyBuilder::CreateCircleAt(world, 1, 1, far); },
             [&] { BodyBuilder::CreateEllipseAt(world, 1, 2, 8, 1, far); },
             [&] { BodyBuilder::CreatePolygonAt(world, Common::VertexList{{0, 0}, {1, 0}, {0, 1}}, 1, far); },
             [&] { BodyBuilder::CreateLoopAt(world, Common::VertexList{{0, 0}, {1, 0}, {0, 1}}, far); },
             [&] { BodyBuilder::CreateBodyAt(world, far); },
             [&] { BodyBuilder::CreateCompoundPolygonAt(world, {Common::VertexList{{0, 0}, {1, 0}, {0, 1}}}, 1, far); },
         };
         for (const auto& build : builders) ExpectRefused(world, build);
         EXPECT_TRUE(world.BodyList().empty());
     }},
    {12, "a gear comes back with its pin, however often that failed meanwhile", [] {
         PhysicsWorld world(Vector2::Zero);
         Body* ground = BodyBuilder::CreateBody(world);
         Body* a = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(0, 0));
         Body* b = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(3, 0));
         a->SetBodyType(BodyType::Dynamic);
         b->SetBodyType(BodyType::Dynamic);
         RevoluteJoint* pinA = JointBuilder::CreateRevoluteJoint(world, ground, a, Vector2::Zero);
         RevoluteJoint* pinB = JointBuilder::CreateRevoluteJoint(world, ground, b, Vector2(0.4f, 0));
         GearJoint* gear = JointBuilder::CreateGearJoint(world, pinA, pinB, 1);
         world.Step(Dt);
         ASSERT_NE(gear->Engine(), nullptr);
         // Torn far from its pin, b's joint is left out, and the gear with it.
         b->SetPosition(Vector2(3, 3000));
         world.Step(Dt);
         EXPECT_EQ(pinB->Engine(), nullptr);
         EXPECT_EQ(gear->Engine(), nullptr);
         // While b is kinematic the gear cannot be made, though the pin can.
         b->SetBodyType(BodyType::Kinematic);
         b->SetPosition(Vector2(3, 0));
         for (int i = 0; i < 3; ++i) world.Step(Dt);
         b->SetBodyType(BodyType::Dynamic);
         world.Step(Dt);
         EXPECT_NE(gear->Engine(), nullptr);
         a->SetAngularVelocity(2);
         for (int i = 0; i < 10; ++i) world.Step(Dt);
         EXPECT_LT(b->AngularVelocity(), -0.5f);
     }},
    {13, "world changes from a break handler wait or are refused; a step inside a step is refused", [] {
         for (int variant = 0; variant < 4; ++variant) {
             SCOPED_TRACE(variant);
             PhysicsWorld world(Vector2(0, 10));
             Body* ground = BodyBuilder::CreateBody(world);
             Body* weight = Box(world, Vector2(0, 1));
             auto* pin = JointBuilder::CreateRevoluteJoint(world, ground, weight, Vector2(0, 1));
             pin->BreakForce = 0.01f;
             int refused = 0;
             pin->JointBroken.Add([&](Joint* j, float) {
                 try {
                     if (variant == 0) world.RemoveJoint(j), world.ProcessChanges();
                     if (variant == 1) world.Clear();
                     if (variant == 2) world.RemoveBody(weight), world.ProcessChanges();
                     if (variant == 3) world.Step(Dt);
                 } catch (const InvalidOperationException&) {
                     ++refused;
                 }
             });
             for (int i = 0; i < 5; ++i) world.Step(Dt);
             EXPECT_EQ(refused, 1);
             EXPECT_FALSE(pin->Enabled());
             if (variant == 0) {
                 EXPECT_TRUE(world.JointList().empty());
             }
             if (variant == 2) {
                 EXPECT_EQ(world.BodyList().size(), 1u);
             }
             EXPECT_TRUE(Finite(world));
         }
     }},
    {14, "the API refuses what the reader would refuse, and what it takes is saved and loaded back", [] {
         PhysicsWorld world(Vector2(0, 10));
         Body* wall = BodyBuilder::CreateBody(world);
         EXPECT_THROW(FixtureBuilder::AttachCircle(0.5f, -2.5f, wall), ArgumentException);
         EXPECT_TRUE(wall->FixtureList().empty());
         Fixture* f = FixtureBuilder::AttachCircle(0.5f, Common::Domain::Density.High, wall);
         EXPECT_THROW(f->SetFriction(-1), ArgumentException);
         f->SetFriction(Common::Domain::Friction.High);
         f->SetRestitution(Common::Domain::Restitution.High);
         Body* box = Box(world, Vector2(3, 0));
         box->SetAngularVelocity(Common::Domain::Spin.Low);
         box->SetLinearDamping(Common::Domain::Damping.High);
         world.ProcessChanges();
         const std::string saved = Save(world);
         std::unique_ptr<PhysicsWorld> loaded;
         ASSERT_NO_THROW(loaded = Load(saved));
         EXPECT_EQ(Save(*loaded), saved);
     }},
    {15, "a refused world file names the element", [] {
         std::string text = SmallWorld();
         ExpectFileRefused(WithValue(text, "Density", "-1"), "fixture 0");
         ExpectFileRefused(WithValue(text, "LinearDamping", "-1"), "body 0");
     }},
    {16, "a joint anchor far from its body is refused, from a definition and a file too; at the edge it steps finite", [] {
         PhysicsWorld world(Vector2(0, 10));
         BodyBuilder::CreateRectangleAt(world, 20, 1, 1, Vector2(0, 2));
         Body* a = Box(world, Vector2(0, 0));
         Body* b = Box(world, Vector2(2, 0));
         const Vector2 far(0x1p20f, 0);
         const std::function<void()> joints[] = {
             [&] { world.AddJoint(std::make_unique<RevoluteJoint>(a, b, far, Vector2::Zero)); },
             [&] { world.AddJoint(std::make_unique<WeldJoint>(a, b, Vector2::Zero, far)); },
             [&] { world.AddJoint(std::make_unique<DistanceJoint>(a, b, far, Vector2::Zero)); },
             [&] { world.AddJoint(std::make_unique<RopeJoint>(a, b, Vector2::Zero, far)); },
             [&] { world.AddJoint(std::make_unique<FrictionJoint>(a, b, far, Vector2::Zero)); },
             [&] { JointBuilder::CreatePrismaticJoint(world, a, b, far, Vector2(1, 0)); },
             [&] { JointBuilder::CreateLineJoint(world, a, b, far, Vector2(0, 1)); },
             [&] { JointBuilder::CreateRangeJoint(world, a, b, far, Vector2::Zero, 1, 2); },
             [&] { JointBuilder::CreatePulleyJoint(world, a, b, Vector2(0, -5), Vector2(2, -5), far, Vector2::Zero, 1); },
             [&] { JointBuilder::CreateFixedPrismaticJoint(world, a, far, Vector2(1, 0)); },
             [&] { JointBuilder::CreateFixedDistanceJoint(world, a, far, Vector2(0, -5)); },
             [&] { world.AddJoint(std::make_unique<WorldMouseJoint>(a, far)); },
         };
         for (const auto& make : joints) ExpectRefused(world, make);
         auto pin = std::make_unique<RevoluteJoint>(a, b, Vector2::Zero, Vector2(-2, 0));
         b2RevoluteJointDef def = pin->Definition();
         def.localAnchorB.Set(-2, 0x1p20f);
         EXPECT_THROW(pin->SetDefinition(def), ArgumentException);
         // At the edge, on both bodies, the joints step finite; a range joint's field set beyond leaves it out.
         const float edge = Common::Domain::Anchor.High;
         world.AddJoint(std::make_unique<DistanceJoint>(a, b, Vector2(edge, edge), Vector2(-edge, -edge)));
         world.AddJoint(std::make_unique<RevoluteJoint>(a, b, Vector2(-edge, edge), Vector2(edge, 0)));
         RangeJoint* range = JointBuilder::CreateRangeJoint(world, a, b, Vector2(edge, 0), Vector2::Zero, 1, 2);
         StepFinite(world);
         range->LocalAnchorA = far;
         StepFinite(world);
         // From a file, every anchor is judged, naming the joint.
         const std::string distance = SmallWorld([](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreateDistanceJoint(w, a, b, Vector2::Zero, Vector2::Zero);
         });
         ExpectFileRefused(WithValue(distance, "LocalAnchorA", "1048576 0"), "joint 0");
         const std::string ranged = SmallWorld([](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreateRangeJoint(w, a, b, Vector2::Zero, Vector2::Zero, 1, 2);
         });
         // A range joint's public field holds what it is given, from a file as from the API: it is left out of
         // the step until the field is back.
         auto loaded = Load(WithValue(ranged, "LocalAnchorB", "0 -1048576"));
         ASSERT_EQ(loaded->JointList().size(), 1u);
         EXPECT_EQ(static_cast<RangeJoint*>(loaded->JointList()[0])->LocalAnchorB, Vector2(0, -0x1p20f));
         StepFinite(*loaded);
     }},
    {17, "a shatter whose pieces cannot all be made makes none and leaves the body whole", [] {
         PhysicsWorld world(Vector2::Zero);
         // Two slabs 2,500 out each side: spinning at the domain's edge, each piece's centre would move faster
         // than a body may.
         const std::vector<Common::VertexList> slabs = {
             Common::VertexList{{-4000, -5}, {-1000, -5}, {-1000, 5}, {-4000, 5}},
             Common::VertexList{{1000, -5}, {4000, -5}, {4000, 5}, {1000, 5}}};
         auto* body = world.AddShatterableBody(std::make_unique<ShatterableBody>(slabs, &world, 1.0f, std::any()));
         body->MainBody->SetAngularVelocity(Common::Domain::Spin.High);
         world.ProcessChanges();
         body->Update();
         const auto before = Snapshot(world);
         body->Break();
         EXPECT_NO_THROW(body->Update());
         world.ProcessChanges();
         EXPECT_EQ(Snapshot(world), before);
         EXPECT_FALSE(body->Broken);
         EXPECT_EQ(world.ShatterableBodyList().size(), 1u);
         // Slower, it breaks into both.
         body->MainBody->SetAngularVelocity(1);
         body->Update();
         body->Break();
         body->Update();
         world.ProcessChanges();
         EXPECT_TRUE(body->Broken);
         EXPECT_EQ(world.BodyList().size(), 2u);
         StepFinite(world);
     }},
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.number << ": " << row.what; }

// Cases whose mend has not landed yet.
const int Pending[] = {0};

class DomainCases : public testing::TestWithParam<Row> {};

TEST_P(DomainCases, Hold) {
    if (std::find(std::begin(Pending), std::end(Pending), GetParam().number) != std::end(Pending)) GTEST_SKIP();
    GetParam().run();
}

INSTANTIATE_TEST_SUITE_P(Rows, DomainCases, testing::ValuesIn(Rows),
                         [](const testing::TestParamInfo<Row>& info) { return "Case" + std::to_string(info.param.number); });

// The net under the domain: state that is not finite, here written into the engine past the layer, is put back
// after the step to where the body last was, at rest, and said once.
TEST(PostStepCheck, PutsABodyThatIsNotFiniteBackAtRestAndSaysSoOnce) {
    PhysicsWorld world(Vector2(0, 10));
    BodyBuilder::CreateRectangleAt(world, 20, 1, 1, Vector2(0, 2));
    Body* box = Box(world, Vector2(0, 0));
    box->UserData = std::string("crate");
    Body* other = Box(world, Vector2(5, 0));
    StepFinite(world, 10);
    const Vector2 place = box->Position();
    const float angle = box->Rotation();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        box->Engine()->SetLinearVelocity(b2Vec2(NaN, 0));
        world.Step(Dt);
        EXPECT_EQ(box->Position(), place);
        EXPECT_EQ(box->Rotation(), angle);
        EXPECT_EQ(box->LinearVelocity(), Vector2::Zero);
        EXPECT_EQ(box->AngularVelocity(), 0.0f);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("'crate'"), std::string::npos) << said;
    EXPECT_EQ(said.find("'crate'"), said.rfind("'crate'")) << said;
    StepFinite(world, 30);
    EXPECT_GT(other->Position().Y, 1.0f);
}

// A contact's friction and restitution, set from a pre-solve handler, take the fixtures' ranges: a value outside
// is refused and the contact keeps its own; the box comes to rest on the ground either way.
TEST(ContactMaterials, TakeTheFixturesRanges) {
    struct Row {
        bool friction;
        float value;
        bool taken;
    };
    const Row rows[] = {
        {true, NaN, false},  {true, Inf, false},   {true, -1, false},      {true, 257, false},
        {true, 0, true},     {true, 256, true},    {false, NaN, false},    {false, -1, false},
        {false, Inf, false}, {false, 3e38f, false}, {false, 16.5f, false}, {false, 0, true},
        {false, 0.5f, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.friction ? "friction " : "restitution ") + std::to_string(row.value));
        PhysicsWorld world(Vector2(0, 10));
        BodyBuilder::CreateRectangleAt(world, 20, 1, 1, Vector2(0, 1));
        Body* box = Box(world, Vector2(0, 0));
        box->SetLinearVelocity(Vector2(1, 0));
        int refused = 0, asked = 0;
        world.GetContactManager().PreSolve = [&](Contacts::Contact* c, const b2Manifold*) {
            ++asked;
            const float before = row.friction ? c->Friction() : c->Restitution();
            try {
                row.friction ? c->SetFriction(row.value) : c->SetRestitution(row.value);
            } catch (const ArgumentException&) {
                ++refused;
                EXPECT_EQ(row.friction ? c->Friction() : c->Restitution(), before);
            }
        };
        StepFinite(world, 120);
        EXPECT_GT(asked, 0);
        EXPECT_EQ(refused, row.taken ? 0 : asked);
        EXPECT_NEAR(box->Position().Y, 0.25f, 0.05f);
        EXPECT_TRUE(std::fabs(box->Position().X) < 3.0f);
    }
}

// A static body has no velocity: one given a velocity and made static before it joins, or removed while moving,
// made static and added again, stays where it is and carries nothing on it.
TEST(StaticBodies, KeepNoVelocity) {
    const std::function<void(PhysicsWorld&, Body*)> ways[] = {
        [](PhysicsWorld&, Body* b) {
            b->SetLinearVelocity(Vector2(5, 0));
            b->SetAngularVelocity(1);
            b->SetBodyType(BodyType::Static);
        },
        [](PhysicsWorld&, Body* b) {
            b->SetCentreMotion(Vector2(5, 0), 1);
            b->SetBodyType(BodyType::Static);
        },
        [](PhysicsWorld& w, Body* b) {
            w.ProcessChanges();
            b->SetLinearVelocity(Vector2(5, 0));
            b->SetAngularVelocity(1);
            w.RemoveBody(b);
            w.ProcessChanges();
            b->SetBodyType(BodyType::Static);
            w.AddBody(b);
        },
    };
    for (size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(i);
        PhysicsWorld world(Vector2(0, 10));
        Body* plank = BodyBuilder::CreateRectangleAt(world, 10, 1, 1, Vector2(0, 1));
        plank->SetBodyType(BodyType::Dynamic);
        ways[i](world, plank);
        Body* box = Box(world, Vector2(0, 0.25f));
        StepFinite(world, 60);
        EXPECT_EQ(plank->GetBodyType(), BodyType::Static);
        EXPECT_EQ(plank->Position(), Vector2(0, 1));
        EXPECT_EQ(plank->Rotation(), 0.0f);
        EXPECT_EQ(plank->LinearVelocity(), Vector2::Zero);
        EXPECT_EQ(plank->AngularVelocity(), 0.0f);
        EXPECT_NEAR(box->Position().X, 0.0f, 1e-3f);
    }
}

// The solver hands a joint's non-finite impulse to a static body too (its inverse mass 0 times NaN): a static
// post pinned to the box, and the world's own ground under a world-anchored pin, go back with the box, so that
// the other bodies pinned to them go on as before.
TEST(PostStepCheck, PutsBackTheStaticBodiesAMovingBodyDragsBeyondFloat) {
    PhysicsWorld world(Vector2(0, 10));
    // Pendulums hang from pins 1 above their origins, on a static post and on the world's ground.
    Body* post = Box(world, Vector2(0, 0), BodyType::Static);
    Body* box = Box(world, Vector2(1, 1));
    Body* swing = Box(world, Vector2(-1, 1));
    JointBuilder::CreateRevoluteJoint(world, post, box, Vector2(0, -1));
    JointBuilder::CreateRevoluteJoint(world, post, swing, Vector2(0, -1));
    Body* hanging = Box(world, Vector2(10, 1));
    Body* other = Box(world, Vector2(12, 1));
    JointBuilder::CreateFixedRevoluteJoint(world, hanging, Vector2(0, -1), Vector2(10, 0));
    JointBuilder::CreateFixedRevoluteJoint(world, other, Vector2(0, -1), Vector2(12, 0));
    for (Body* b : {swing, other}) b->SetLinearVelocity(Vector2(3, 0));
    StepFinite(world, 5);
    const Vector2 postPlace = post->Position();
    testing::internal::CaptureStderr();
    for (Body* b : {box, hanging}) b->Engine()->SetAngularVelocity(NaN);
    world.Step(Dt);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(post->Position(), postPlace);
    EXPECT_EQ(post->LinearVelocity(), Vector2::Zero);
    EXPECT_TRUE(world.Ground()->GetPosition() == b2Vec2(0, 0) && world.Ground()->GetAngle() == 0);
    EXPECT_TRUE(world.Ground()->GetLinearVelocity() == b2Vec2(0, 0));
    EXPECT_TRUE(Finite(world));
    // The two other pendulums swing on about their pins.
    const Vector2 swingAt = swing->Position(), otherAt = other->Position();
    StepFinite(world, 10);
    EXPECT_GT((swing->Position() - swingAt).Length(), 0.05f);
    EXPECT_GT((other->Position() - otherAt).Length(), 0.05f);
    EXPECT_NEAR((swing->GetWorldPoint(Vector2(0, -1)) - Vector2(-1, 0)).Length(), 0.0f, 0.02f);
    EXPECT_NEAR((other->GetWorldPoint(Vector2(0, -1)) - Vector2(12, 0)).Length(), 0.0f, 0.02f);
}

}  // namespace
}  // namespace DomainCaseTest

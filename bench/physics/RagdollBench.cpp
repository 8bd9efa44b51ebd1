// The physics layer beside raw Box2D on a world of every engine joint kind: 24 figures of 11 bodies (torso, head,
// arms, legs and a pack on the back) in two rows, the upper row falling onto the lower one and both onto a floor,
// stepped 600 times at 1/60 s. A figure holds its head by a weld, its arms by limited pins coupled by a gear,
// its elbows by pins with motors, its hips by a limited pin with a motor and a limited pin beside a friction joint,
// a knee by a limited pin and the other by a wheel joint, its pack by a prismatic joint, its hands by a distance
// joint and a pulley, its feet by a rope. Built through the layer and directly in Box2D with the same bodies,
// shapes, joints and order; both must leave every body in the same place.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <vector>

#include "physics/common/BodyBuilder.h"
#include "physics/common/JointBuilder.h"
#include "bench/physics/PairedStepping.h"

namespace RagdollBench {

using Corbel::Framework::Vector2;
using GirderPhysics::Common::BodyBuilder;
using GirderPhysics::Common::JointBuilder;
using GirderPhysics::Common::PhysicsWorld;
using GirderPhysics::Dynamics::Body;
using GirderPhysics::Dynamics::BodyType;
namespace Joints = GirderPhysics::Dynamics::Joints;

constexpr float Dt = 1.0f / 60.0f;
constexpr int Steps = 600;
constexpr int Figures = 24;
constexpr int PerRow = 12;
const Vector2 Gravity(0, 10);
const Vector2 FloorAt(12, 4);
constexpr float FloorWidth = 60, FloorHeight = 1;

// A figure's bodies, in the order made: a box (width, height) or, with no height, a circle of that radius, each at
// its place from the figure's origin (y grows downwards), all upright.
struct Part {
    Vector2 at;
    float width, height;
};
const Part Parts[] = {
    {{0, 0}, 0.5f, 1.0f},        // torso
    {{0, -0.8f}, 0.25f, 0},      // head
    {{-0.4f, -0.2f}, 0.2f, 0.5f},  // upper arms
    {{0.4f, -0.2f}, 0.2f, 0.5f},
    {{-0.4f, 0.3f}, 0.2f, 0.5f},   // lower arms
    {{0.4f, 0.3f}, 0.2f, 0.5f},
    {{-0.15f, 0.8f}, 0.22f, 0.55f},  // upper legs
    {{0.15f, 0.8f}, 0.22f, 0.55f},
    {{-0.15f, 1.35f}, 0.2f, 0.55f},  // lower legs
    {{0.15f, 1.35f}, 0.2f, 0.55f},
    {{0, 0.1f}, 0.3f, 0.3f},     // pack
};
enum { Torso, Head, UpperArmL, UpperArmR, LowerArmL, LowerArmR, UpperLegL, UpperLegR, LowerLegL, LowerLegR, Pack };
constexpr int PartCount = sizeof(Parts) / sizeof(Parts[0]);

// The figures of the upper row start above those of the lower one, a little to the side.
Vector2 FigureAt(int figure) {
    const int row = figure / PerRow, column = figure % PerRow;
    return Vector2(2.0f * float(column) + 0.7f * float(row), 1.0f - 3.5f * float(row));
}

// The settings both worlds give the joints.
constexpr float ShoulderLimit = 1.0f, ElbowTorque = 5.0f, HipLower = -1.2f, HipUpper = 0.3f, HipSpeed = 0.5f,
                HipTorque = 2.0f, KneeUpper = 2.0f, WheelTravel = 0.05f, WheelTorque = 1.0f, PackTravel = 0.1f,
                Friction = 1.0f, PulleyRise = 2.5f, GearRatio = 1.0f;
const Vector2 ArmTop(0, -0.25f), LegTop(0, -0.275f), Hand(0, 0.25f), Foot(0, 0.275f), Down(0, 1);

using PhysicsBench::Places;
using PhysicsBench::PlacesOf;

struct LayerWorld {
    PhysicsWorld world{Gravity};
    std::vector<Body*> bodies;

    void AddFigure(Vector2 origin) {
        Body* b[PartCount];
        for (int i = 0; i < PartCount; ++i) {
            const Part& p = Parts[i];
            b[i] = p.height > 0 ? BodyBuilder::CreateRectangleAt(world, p.width, p.height, 1, origin + p.at)
                                : BodyBuilder::CreateCircleAt(world, p.width, 1, origin + p.at);
            b[i]->SetBodyType(BodyType::Dynamic);
            bodies.push_back(b[i]);
        }
        JointBuilder::CreateWeldJoint(world, b[Torso], b[Head], origin + Vector2(0, -0.525f));
        Joints::RevoluteJoint* shoulders[2];
        for (int side = 0; side < 2; ++side) {
            Joints::RevoluteJoint* shoulder = JointBuilder::CreateRevoluteJoint(world, b[Torso], b[UpperArmL + side], ArmTop);
            shoulder->SetLimits(-ShoulderLimit, ShoulderLimit);
            shoulder->EnableLimit(true);
            shoulders[side] = shoulder;
            Joints::RevoluteJoint* elbow =
                JointBuilder::CreateRevoluteJoint(world, b[UpperArmL + side], b[LowerArmL + side], ArmTop);
            elbow->SetMaxMotorTorque(ElbowTorque);
            elbow->EnableMotor(true);
        }
        Joints::RevoluteJoint* hipL = JointBuilder::CreateRevoluteJoint(world, b[Torso], b[UpperLegL], LegTop);
        hipL->SetLimits(HipLower, HipUpper);
        hipL->EnableLimit(true);
        hipL->SetMotorSpeed(HipSpeed);
        hipL->SetMaxMotorTorque(HipTorque);
        hipL->EnableMotor(true);
        Joints::RevoluteJoint* hipR = JointBuilder::CreateRevoluteJoint(world, b[Torso], b[UpperLegR], LegTop);
        hipR->SetLimits(HipLower, HipUpper);
        hipR->EnableLimit(true);
        Joints::RevoluteJoint* kneeL = JointBuilder::CreateRevoluteJoint(world, b[UpperLegL], b[LowerLegL], LegTop);
        kneeL->SetLimits(0, KneeUpper);
        kneeL->EnableLimit(true);
        Joints::LineJoint* kneeR = JointBuilder::CreateLineJoint(world, b[UpperLegR], b[LowerLegR],
                                                                 b[LowerLegR]->GetWorldPoint(LegTop), Down);
        b2WheelJointDef wheel = kneeR->Definition();
        wheel.enableLimit = true;
        wheel.lowerTranslation = -WheelTravel;
        wheel.upperTranslation = WheelTravel;
        kneeR->SetDefinition(wheel);
        kneeR->SetMaxMotorTorque(WheelTorque);
        kneeR->EnableMotor(true);
        Joints::PrismaticJoint* pack = JointBuilder::CreatePrismaticJoint(world, b[Torso], b[Pack], Vector2::Zero, Down);
        pack->SetLimits(-PackTravel, PackTravel);
        pack->EnableLimit(true);
        JointBuilder::CreateDistanceJoint(world, b[LowerArmL], b[LowerArmR], Hand, Hand);
        world.AddJoint(std::make_unique<Joints::RopeJoint>(b[LowerLegL], b[LowerLegR], Foot, Foot));
        Joints::FrictionJoint* friction = JointBuilder::CreateFrictionJoint(
            world, b[Torso], b[UpperLegL], b[Torso]->GetLocalPoint(b[UpperLegL]->GetWorldPoint(LegTop)), LegTop);
        friction->SetMaxForce(Friction);
        friction->SetMaxTorque(Friction);
        const Vector2 handL = b[LowerArmL]->GetWorldPoint(Vector2::Zero), handR = b[LowerArmR]->GetWorldPoint(Vector2::Zero);
        JointBuilder::CreatePulleyJoint(world, b[LowerArmL], b[LowerArmR], handL - Vector2(0, PulleyRise),
                                        handR - Vector2(0, PulleyRise), Vector2::Zero, Vector2::Zero, 1);
        JointBuilder::CreateGearJoint(world, shoulders[0], shoulders[1], GearRatio);
    }

    LayerWorld() {
        BodyBuilder::CreateRectangleAt(world, FloorWidth, FloorHeight, 1, FloorAt);
        for (int f = 0; f < Figures; ++f) AddFigure(FigureAt(f));
        world.Step(0);
    }

    // Out of line, so that a profiler can count the stepping alone (valgrind --toggle-collect).
    [[gnu::noinline]] void Run() { PhysicsBench::StepTimes(world, Steps, Dt); }

    Places Result() const { return PlacesOf(bodies); }
};

struct RawWorld {
    b2World world{b2Vec2(Gravity.X, Gravity.Y)};
    std::vector<b2Body*> bodies;
    // The layer makes the bodies first, in the order they were queued, and then the joints: each figure's joints
    // are made once every body is.
    std::vector<std::vector<b2Body*>> figures;

    static b2Vec2 V(Vector2 v) { return b2Vec2(v.X, v.Y); }
    // The layer's length of a vector: in double, rounded once.
    static float Length(b2Vec2 v) { return float(std::sqrt(double(v.x) * v.x + double(v.y) * v.y)); }

    b2Body* Add(b2BodyType type, Vector2 p, float width, float height) {
        return PhysicsBench::AddRawBody(world, type, V(p), width, height, 1);
    }

    static b2RevoluteJointDef Pin(b2Body* a, b2Body* b, Vector2 anchorB) {
        b2RevoluteJointDef pin;
        pin.bodyA = a;
        pin.bodyB = b;
        pin.localAnchorA = a->GetLocalPoint(b->GetWorldPoint(V(anchorB)));
        pin.localAnchorB = V(anchorB);
        return pin;
    }

    void AddJoints(const std::vector<b2Body*>& b) {
        b2WeldJointDef weld;
        weld.bodyA = b[Torso];
        weld.bodyB = b[Head];
        const b2Vec2 neck = b[Torso]->GetPosition() + b2Vec2(0, -0.525f);
        weld.localAnchorA = b[Torso]->GetLocalPoint(neck);
        weld.localAnchorB = b[Head]->GetLocalPoint(neck);
        world.CreateJoint(&weld);
        b2Joint* shoulders[2];
        for (int side = 0; side < 2; ++side) {
            b2RevoluteJointDef shoulder = Pin(b[Torso], b[UpperArmL + side], ArmTop);
            shoulder.lowerAngle = -ShoulderLimit;
            shoulder.upperAngle = ShoulderLimit;
            shoulder.enableLimit = true;
            shoulders[side] = world.CreateJoint(&shoulder);
            b2RevoluteJointDef elbow = Pin(b[UpperArmL + side], b[LowerArmL + side], ArmTop);
            elbow.maxMotorTorque = ElbowTorque;
            elbow.enableMotor = true;
            world.CreateJoint(&elbow);
        }
        b2RevoluteJointDef hipL = Pin(b[Torso], b[UpperLegL], LegTop);
        hipL.lowerAngle = HipLower;
        hipL.upperAngle = HipUpper;
        hipL.enableLimit = true;
        hipL.motorSpeed = HipSpeed;
        hipL.maxMotorTorque = HipTorque;
        hipL.enableMotor = true;
        world.CreateJoint(&hipL);
        b2RevoluteJointDef hipR = Pin(b[Torso], b[UpperLegR], LegTop);
        hipR.lowerAngle = HipLower;
        hipR.upperAngle = HipUpper;
        hipR.enableLimit = true;
        world.CreateJoint(&hipR);
        b2RevoluteJointDef kneeL = Pin(b[UpperLegL], b[LowerLegL], LegTop);
        kneeL.lowerAngle = 0;
        kneeL.upperAngle = KneeUpper;
        kneeL.enableLimit = true;
        world.CreateJoint(&kneeL);
        b2WheelJointDef kneeR;
        kneeR.bodyA = b[UpperLegR];
        kneeR.bodyB = b[LowerLegR];
        const b2Vec2 knee = b[LowerLegR]->GetWorldPoint(V(LegTop));
        kneeR.localAnchorA = b[UpperLegR]->GetLocalPoint(knee);
        kneeR.localAnchorB = b[LowerLegR]->GetLocalPoint(knee);
        kneeR.localAxisA = b[UpperLegR]->GetLocalVector(V(Down));
        kneeR.localAxisA.Normalize();
        kneeR.enableLimit = true;
        kneeR.lowerTranslation = -WheelTravel;
        kneeR.upperTranslation = WheelTravel;
        kneeR.maxMotorTorque = WheelTorque;
        kneeR.enableMotor = true;
        world.CreateJoint(&kneeR);
        b2PrismaticJointDef pack;
        pack.bodyA = b[Torso];
        pack.bodyB = b[Pack];
        pack.localAnchorA = b[Torso]->GetLocalPoint(b[Pack]->GetWorldPoint(b2Vec2(0, 0)));
        pack.localAnchorB.SetZero();
        pack.localAxisA = b[Torso]->GetLocalVector(V(Down));
        pack.localAxisA.Normalize();
        pack.lowerTranslation = -PackTravel;
        pack.upperTranslation = PackTravel;
        pack.enableLimit = true;
        world.CreateJoint(&pack);
        b2DistanceJointDef hands;
        hands.bodyA = b[LowerArmL];
        hands.bodyB = b[LowerArmR];
        hands.localAnchorA = hands.localAnchorB = V(Hand);
        hands.length = hands.minLength = hands.maxLength = b2Max(
            Length(b[LowerArmR]->GetWorldPoint(V(Hand)) - b[LowerArmL]->GetWorldPoint(V(Hand))), b2_linearSlop);
        world.CreateJoint(&hands);
        b2DistanceJointDef rope;
        rope.bodyA = b[LowerLegL];
        rope.bodyB = b[LowerLegR];
        rope.localAnchorA = rope.localAnchorB = V(Foot);
        rope.minLength = 0;
        rope.length = rope.maxLength = b2Max(
            Length(b[LowerLegR]->GetWorldPoint(V(Foot)) - b[LowerLegL]->GetWorldPoint(V(Foot))), b2_linearSlop);
        world.CreateJoint(&rope);
        b2FrictionJointDef friction;
        friction.bodyA = b[Torso];
        friction.bodyB = b[UpperLegL];
        friction.localAnchorA = b[Torso]->GetLocalPoint(b[UpperLegL]->GetWorldPoint(V(LegTop)));
        friction.localAnchorB = V(LegTop);
        friction.maxForce = Friction;
        friction.maxTorque = Friction;
        world.CreateJoint(&friction);
        b2PulleyJointDef pulley;
        pulley.bodyA = b[LowerArmL];
        pulley.bodyB = b[LowerArmR];
        pulley.groundAnchorA = b[LowerArmL]->GetPosition() - b2Vec2(0, PulleyRise);
        pulley.groundAnchorB = b[LowerArmR]->GetPosition() - b2Vec2(0, PulleyRise);
        pulley.localAnchorA.SetZero();
        pulley.localAnchorB.SetZero();
        pulley.lengthA = Length(b[LowerArmL]->GetPosition() - pulley.groundAnchorA);
        pulley.lengthB = Length(b[LowerArmR]->GetPosition() - pulley.groundAnchorB);
        pulley.ratio = 1;
        world.CreateJoint(&pulley);
        b2GearJointDef gear;
        gear.joint1 = shoulders[0];
        gear.joint2 = shoulders[1];
        gear.bodyA = shoulders[0]->GetBodyB();
        gear.bodyB = shoulders[1]->GetBodyB();
        gear.ratio = GearRatio;
        world.CreateJoint(&gear);
    }

    RawWorld() {
        // The layer's world holds a ground body for world-anchored joints; it is the first body here too.
        b2BodyDef groundDef;
        world.CreateBody(&groundDef);
        Add(b2_staticBody, FloorAt, FloorWidth, FloorHeight);
        for (int f = 0; f < Figures; ++f) {
            figures.emplace_back();
            for (const Part& p : Parts) figures.back().push_back(Add(b2_dynamicBody, FigureAt(f) + p.at, p.width, p.height));
            bodies.insert(bodies.end(), figures.back().begin(), figures.back().end());
        }
        for (const auto& figure : figures) AddJoints(figure);
    }

    [[gnu::noinline]] void Run() { PhysicsBench::StepTimes(world, Steps, Dt); }

    Places Result() const { return PlacesOf(bodies); }
};

template <typename World>
void Stepping(benchmark::State& state) {
    PhysicsBench::Stepping<World, LayerWorld, RawWorld>(state, [](const World&) {});
    state.counters["bodies"] = Figures * PartCount;
}

void LayerRagdollStep(benchmark::State& state) { Stepping<LayerWorld>(state); }
void RawBox2DRagdollStep(benchmark::State& state) { Stepping<RawWorld>(state); }

BENCHMARK(RawBox2DRagdollStep)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerRagdollStep)->Unit(benchmark::kMillisecond);

}  // namespace RagdollBench

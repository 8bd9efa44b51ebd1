#pragma once
// Base of the layer's joints. Box2D's own kinds are realised as engine joints when the world adds them;
// the kinds Box2D lacks are solved by the world in exact passes around the engine's step.
#include <box2d/box2d.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <vector>

#include "framework/core/Event.h"
#include "framework/math/Vector2.h"
#include "physics/Settings.h"
#include "physics/dynamics/EngineMass.h"

namespace GirderPhysics::Dynamics {
class Body;
class PhysicsWorld;
}  // namespace GirderPhysics::Dynamics

namespace GirderPhysics::Dynamics::Joints {

using Corbel::Framework::Vector2;

enum class JointType {
    Revolute = 0,
    Prismatic = 1,
    Distance = 2,
    Pulley = 3,
    Gear = 4,
    Line = 5,
    Weld = 6,
    Friction = 7,
    Range = 8,
    RelativeAngle = 9,
    Rope = 10,
    WorldMouse = 11,
    WorldRevolute = 12,
    WorldDistance = 13,
    WorldLine = 14,
    WorldPrismatic = 15,
    WorldAngle = 16,
    WorldFriction = 17,
};

// The state of one body during a layer-solved pass: mass centre, angle, velocities, inverse masses.
struct SolverBody {
    b2Vec2 c;
    float a = 0;
    b2Vec2 v;
    float w = 0;
    float invMass = 0;
    float invI = 0;
    b2Vec2 localCenter;
};

// What the judges of the engine joints (EngineCanStep) and the quick judgement's bounds on them agree on.
namespace Judging {
// The full judgement resolves a mass matrix whose determinant exceeds this many epsilons of the sum of the products
// it is worked out from.
inline constexpr double ResolvedEpsilons = 64;
// The bounds ask this many times the determinant the full judgement asks, and this share of a step's turn.
inline constexpr double Margin = 2;
// A widest gap is worked out in double and shrunk by this share of itself before it is rounded to float.
inline constexpr double GapShrink = 0x1p-20;
// The most the bounds take a matrix's largest eigenvalue over its least to be, so that float's solve of it stays
// within a small share of the turn the bounds allow.
inline constexpr double MostCondition = 0x1p16;
}  // namespace Judging

struct SolverStep {
    float dt = 0;
    float invDt = 0;
    float dtRatio = 1;
    bool warmStarting = true;
};

class Joint {
public:
    virtual ~Joint();
    Joint(const Joint&) = delete;
    Joint& operator=(const Joint&) = delete;

    JointType GetJointType() const { return type_; }
    Body* BodyA() const { return bodyA_; }
    Body* BodyB() const { return bodyB_; }
    bool IsWorldAnchored() const { return int(type_) >= 11 && int(type_) <= 17; }

    // False once broken; a disabled joint stays in the world and is skipped by the solver.
    bool Enabled() const { return enabled_; }
    bool CollideConnected() const { return collideConnected_; }
    // Takes effect when the world adds the joint.
    void SetCollideConnected(bool flag) { collideConnected_ = flag; }
    bool InWorld() const { return inWorld_; }

    float BreakForce = Settings::MaxFloat;
    // Raised once, with the reaction force's length, when the joint breaks.
    Corbel::Framework::Event<void(Joint*, float)> JointBroken;
    std::any UserData;

    virtual Vector2 WorldAnchorA() const = 0;
    virtual Vector2 WorldAnchorB() const = 0;
    virtual void SetWorldAnchorB(Vector2) {}
    virtual Vector2 GetReactionForce(float invDt) const = 0;
    virtual float GetReactionTorque(float invDt) const = 0;

    // What a public field holds outside the layer's domain, or null; the world leaves such a joint out of its
    // passes until the field is back, and the world file refuses it.
    virtual const char* ParameterProblem() const { return nullptr; }

    // The engine joint, when Box2D realises this kind and the joint is in the world.
    b2Joint* Engine() const { return engine_; }
    // The engine joint, once the engine has solved it: before, the engine's reaction rests on numbers it has not set.
    b2Joint* SolvedEngine() const { return engineSolved_ ? engine_ : nullptr; }

protected:
    Joint(JointType type, Body* bodyA, Body* bodyB);

    // Box2D kinds build their engine joint here; the ground is the world's static anchor body.
    virtual b2Joint* CreateEngineJoint(b2World&, b2Body* /*ground*/) { return nullptr; }
    // Layer-solved kinds take part in the passes around the engine's step.
    virtual bool SolvedByLayer() const { return false; }
    virtual bool HasPositionConstraint() const { return false; }
    virtual void InitVelocityConstraints(const SolverStep&, SolverBody*, SolverBody*) {}
    virtual void SolveVelocityConstraints(const SolverStep&, SolverBody*, SolverBody*) {}
    virtual bool SolvePositionConstraints(SolverBody*, SolverBody*) { return true; }
    // Drops what a layer-solved kind keeps from its last step (its impulse and direction), so that it starts the
    // next one afresh and reports no force meanwhile.
    virtual void ForgetImpulse() {}
    // True when this joint is built on the other one and must leave the world with it.
    virtual bool DependsOn(const Joint*) const { return false; }
    // Whether the engine joint can take part in the next step, judged on the bodies as they are now. The world
    // leaves an engine joint that cannot out of the step, and realises it again once it can. A kind that judges it
    // sets its own quick judgement (Bound).
    virtual bool EngineCanStep(b2Body* /*ground*/) const { return true; }
    // The mass of an engine body, the world's ground or one of the layer's, as the layer last noted it.
    static const EngineMass& MassOf(const b2Body* body);

    // How the quick judgement of an engine joint tells, from bounds on its mass matrix that hold however its
    // bodies turn, that the full judgement (EngineCanStep) passes on the bodies as they are. The bounds ask twice
    // what the full judgement asks of the matrix and half a step's turn of the bodies, so that float's rounding of
    // either way of working it out cannot tell them apart.
    enum class Quick : uint8_t {
        // No bounds: the full judgement decides.
        None,
        // The full judgement passes wherever the bodies are: a kind with nothing to judge, or a matrix float
        // resolves at any turn with no correction to judge.
        Always,
        // The judgement rests on no place, so that the engine's motion keeps it (a gear's).
        Placeless,
        // The gap between the anchors, and for a rigid weld the error of the angle too, within widestGap.
        Point,
        // The gap and the error across the axis and of the angle within what the masses allow (a prismatic joint).
        Axis,
        // The gap within what the levers allow and the error across the axis within widestGap (a wheel joint).
        Line,
    };
    // What the world's checks work out of the masses of the engine joint's bodies, kept while they stay the same:
    // half the impulse and the angular impulse that would change either body's speed or spin by the most a body
    // may have; and the quick judgement's bounds.
    // The parts the checks after every step read come first.
    struct Bounds {
        // Worked out for the masses of the versions named; not known before the engine joint's first check.
        bool known = false;
        Quick quick = Quick::None;
        // The error of the angle counts in a Point judgement.
        bool angled = false;
        // The last version of any body's mass in the world when they were worked out or last found to hold.
        uint64_t latest = 0;
        // The most reaction force and torque, at the inverse step named, that the world's runaway test surely
        // passes (PhysicsWorld::LeaveOutRunawayJoints).
        float invDt = 0, calmForce = 0, calmTorque = 0;
        b2Vec2 anchorA{0, 0}, anchorB{0, 0};
        float referenceAngle = 0;
        float widestGap = 0;
        // What the anchors and mass centres add to the rounding of the gap.
        float reach = 0;
        // For Axis and Line: the axis's normal in body A's frame, the lengths of the lever arms from the mass
        // centres to the anchors, and the inverse masses' sum and inverse inertias.
        b2Vec2 normalA{0, 0};
        double leverA = 0, leverB = 0, inverseMass = 0, inverseInertiaA = 0, inverseInertiaB = 0;
        const EngineMass* massA = nullptr;
        const EngineMass* massB = nullptr;
        uint64_t versionA = 0, versionB = 0;
        float halfOverturningImpulse = 0, halfOverturningAngularImpulse = 0;
    };
private:
    // Beside what the checks after every step read of the joint.
    b2Joint* engine_ = nullptr;
    // Judged able to step on its bodies as they are now (the rule: PhysicsWorld::VoidVerdicts).
    bool judged_ = false;
    // The engine joint has been solved by the engine at least once, and whether the world lists it as not solved yet
    // (PhysicsWorld::NoteJointsToSolve).
    bool engineSolved_ = false;
    bool listedUnsolved_ = false;

protected:
    // The engine joint's reaction torque is surely 0 (a kind that holds no angle, or a pin whose motor has not run and
    // whose limit is off).
    bool withoutTorque_ = false;
    // Sets the quick judgement's bounds for the two masses (bounds_, whose quick judgement is None before). This
    // one is for the kinds whose EngineCanStep always passes.
    virtual void Bound(const EngineMass& /*A*/, const EngineMass& /*B*/) const { bounds_.quick = Quick::Always; }
    // The Point bounds of a pin between the anchors (a point matrix whose float surely resolves at any turn), or none.
    void BoundAsPin(const EngineMass& A, const EngineMass& B, b2Vec2 anchorA, b2Vec2 anchorB) const;
    // The Axis or Line bounds of a joint along the axis (in body A's frame).
    void BoundOnAxis(const EngineMass& A, const EngineMass& B, b2Vec2 anchorA, b2Vec2 anchorB, b2Vec2 axis,
                     float referenceAngle, Quick quick) const;
    mutable Bounds bounds_;

    // Wakes body A and, when there is one, body B.
    void WakeBodies() const;
    // After a call of the engine joint's that may wake its bodies (Body::Stir).
    void Stir() const;
    static b2Vec2 ToB2(Vector2 v) { return b2Vec2(v.X, v.Y); }
    static Vector2 FromB2(b2Vec2 v) { return Vector2(v.x, v.y); }

private:
    friend class Dynamics::PhysicsWorld;
    friend class Dynamics::Body;

    // The bounds for the engine joint's bodies a and b as they are now, worked out again once the mass of either
    // has changed. While the world's last mass version (latest) is the one they last held for, no mass in the world
    // has changed, and they hold without a look at the bodies'.
    [[gnu::always_inline]] Bounds& BoundsOf(const b2Body* a, const b2Body* b, uint64_t latest) const {
#ifndef NDEBUG
        // Each asserts that the mass noted is the engine body's.
        MassOf(a);
        MassOf(b);
#endif
        if (bounds_.known && bounds_.latest == latest) return bounds_;
        if (!bounds_.known || bounds_.versionA != bounds_.massA->version || bounds_.versionB != bounds_.massB->version)
            Rebound(a, b);
        bounds_.latest = latest;
        return bounds_;
    }
    void Rebound(const b2Body* a, const b2Body* b) const;
    // The rounding of the gap worked out from the bodies' transforms, as a share of the places' and anchors' size:
    // far more than the rounding by which it may differ from the full judgement's, which works from the mass centres.
    static constexpr float PlaceRounding = 0x1p-18f;
    // True when the bounds show, with room to spare, what EngineCanStep would find of the engine joint's bodies a,
    // b: that the engine can step it. False says nothing.
    [[gnu::always_inline]] static bool SurelySteps(const Bounds& k, const b2Body* a, const b2Body* b) {
        if (k.quick == Quick::Point) {
            const b2Transform& xa = a->GetTransform();
            const b2Transform& xb = b->GetTransform();
            const b2Vec2 gap = b2Mul(xb, k.anchorB) - b2Mul(xa, k.anchorA);
            const float rounding = PlaceRounding * (std::fabs(xa.p.x) + std::fabs(xa.p.y) + std::fabs(xb.p.x) +
                                                    std::fabs(xb.p.y) + k.reach);
            // The full judgement works the angle's error out the same way, to the bit.
            const float turn = k.angled ? std::fabs(b->GetAngle() - a->GetAngle() - k.referenceAngle) : 0.0f;
            return std::fabs(gap.x) + std::fabs(gap.y) + rounding + turn <= k.widestGap;
        }
        if (k.quick == Quick::Always) return true;
        if (k.quick == Quick::None || k.quick == Quick::Placeless) return false;
        return SurelyStepsOnAxis(k, a, b);
    }
    static bool SurelyStepsOnAxis(const Bounds& k, const b2Body* a, const b2Body* b);

    // Disables the joint and raises JointBroken when the force exceeds BreakForce. A force the solver ran beyond
    // float is not judged: the world takes such a joint back after the step.
    void Validate(Vector2 reactionForce);

    JointType type_;
    Body* bodyA_;
    Body* bodyB_;
    bool enabled_ = true;
    bool collideConnected_ = false;
    bool inWorld_ = false;
    // In the world with no engine joint, because the engine could not step it (EngineCanStep) or make it; tried
    // again before each step.
    bool leftOut_ = false;
    // The world that owns the joint, and the joint's places in its queues of joints to add and to remove (-1: not
    // queued; ChangeQueue).
    const PhysicsWorld* owner_ = nullptr;
    int addSlot_ = -1;
    int removeSlot_ = -1;
};

}  // namespace GirderPhysics::Dynamics::Joints

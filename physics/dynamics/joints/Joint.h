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
    // leaves an engine joint that cannot out of the step, and realises it again once it can.
    virtual bool EngineCanStep(b2Body* /*ground*/) const { return true; }
    // The mass of an engine body, the world's ground or one of the layer's, as the layer last noted it.
    static const EngineMass& MassOf(const b2Body* body);

    // What the world's checks work out of the masses of the engine joint's bodies, kept while they stay the same:
    // half the impulse and the angular impulse that would change either body's speed or spin by the most a body
    // may have; and, for a kind judged as a pin (RevoluteJoint), bounds on its mass matrix that hold however the
    // bodies turn, under which float surely resolves it and neither body turns by more than half a step's turn in
    // the engine's first correction while the gap between the anchors stays below widestGap.
    struct Bounds {
        // Worked out for the masses of the versions named; not known before the engine joint's first check.
        bool known = false;
        const EngineMass* massA = nullptr;
        const EngineMass* massB = nullptr;
        uint64_t versionA = 0, versionB = 0;
        // The last version of any body's mass in the world when they were worked out or last found to hold.
        uint64_t latest = 0;
        float halfOverturningImpulse = 0, halfOverturningAngularImpulse = 0;
        // The most reaction force and torque, at the inverse step named, that the world's runaway test surely
        // passes (PhysicsWorld::LeaveOutRunawayJoints).
        float invDt = 0, calmForce = 0, calmTorque = 0;
        // Only a pin whose matrix float surely resolves has pin bounds.
        bool pin = false;
        b2Vec2 anchorA{0, 0}, anchorB{0, 0};
        float widestGap = 0;
        // What the anchors and mass centres add to the rounding of the gap.
        float reach = 0;
    };
    // The engine joint's reaction torque is surely 0 (a pin whose motor has not run and whose limit is off).
    bool withoutTorque_ = false;
    // Sets the pin bounds for the two masses; a kind not judged as a pin, or a pin not sure, leaves them unset.
    virtual void BoundPin(const EngineMass& /*A*/, const EngineMass& /*B*/) const {}
    mutable Bounds bounds_;

    // Wakes body A and, when there is one, body B.
    void WakeBodies() const;
    static b2Vec2 ToB2(Vector2 v) { return b2Vec2(v.X, v.Y); }
    static Vector2 FromB2(b2Vec2 v) { return Vector2(v.x, v.y); }

private:
    friend class Dynamics::PhysicsWorld;
    friend class Dynamics::Body;

    // The bounds for the engine joint's bodies, a and b, as they are now.
    [[gnu::always_inline]] Bounds& BoundsOf(const b2Body* a, const b2Body* b) const {
#ifndef NDEBUG
        // Each asserts that the mass noted is the engine body's.
        MassOf(a);
        MassOf(b);
#endif
        if (bounds_.known && bounds_.versionA == bounds_.massA->version && bounds_.versionB == bounds_.massB->version)
            return bounds_;
        Rebound(a, b);
        return bounds_;
    }
    // The same, knowing the last version of any body's mass in the world: while no mass has changed since the
    // bounds last held, they hold.
    [[gnu::always_inline]] Bounds& BoundsOf(const b2Body* a, const b2Body* b, uint64_t latest) const {
        if (bounds_.known && bounds_.latest == latest) return bounds_;
        BoundsOf(a, b).latest = latest;
        return bounds_;
    }
    void Rebound(const b2Body* a, const b2Body* b) const;
    // True when the pin bounds show, with room to spare, what EngineCanStep would find of the engine joint's
    // bodies: that the engine can step it. False says nothing.
    [[gnu::always_inline]] bool SurelySteps(const b2Body* a, const b2Body* b) const {
        return SurelySteps(BoundsOf(a, b), a, b);
    }
    // The same, with the bounds for the two bodies worked out already.
    [[gnu::always_inline]] static bool SurelySteps(const Bounds& k, const b2Body* a, const b2Body* b) {
        if (!k.pin) return false;
        // The gap between the anchors from the bodies' transforms, and far more than the rounding by which it may
        // differ from the full judgement's.
        const b2Transform& xa = a->GetTransform();
        const b2Transform& xb = b->GetTransform();
        const b2Vec2 gap = b2Mul(xb, k.anchorB) - b2Mul(xa, k.anchorA);
        const float rounding =
            0x1p-18f * (std::fabs(xa.p.x) + std::fabs(xa.p.y) + std::fabs(xb.p.x) + std::fabs(xb.p.y) + k.reach);
        return std::fabs(gap.x) + std::fabs(gap.y) + rounding <= k.widestGap;
    }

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
    // Judged able to step on its bodies' places and masses as they are: cleared by every change of them but the
    // engine's, after which the world judges the joints it moved at the step's end.
    bool judged_ = false;
    b2Joint* engine_ = nullptr;
    // The world that owns the joint, and the joint's places in its queues of joints to add and to remove (-1: not
    // queued; ChangeQueue).
    const PhysicsWorld* owner_ = nullptr;
    int addSlot_ = -1;
    int removeSlot_ = -1;
};

}  // namespace GirderPhysics::Dynamics::Joints

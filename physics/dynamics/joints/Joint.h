#pragma once
// Base of the layer's joints. Box2D's own kinds are realised as engine joints when the world adds them;
// the kinds Box2D lacks are solved by the world in exact passes around the engine's step.
#include <box2d/box2d.h>

#include <any>
#include <vector>

#include "framework/core/Event.h"
#include "framework/math/Vector2.h"
#include "physics/Settings.h"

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

    // Wakes body A and, when there is one, body B.
    void WakeBodies() const;
    static b2Vec2 ToB2(Vector2 v) { return b2Vec2(v.X, v.Y); }
    static Vector2 FromB2(b2Vec2 v) { return Vector2(v.x, v.y); }

private:
    friend class Dynamics::PhysicsWorld;
    friend class Dynamics::Body;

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
    b2Joint* engine_ = nullptr;
};

}  // namespace GirderPhysics::Dynamics::Joints

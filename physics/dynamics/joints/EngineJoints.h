#pragma once
// The joint kinds Box2D has, realised as engine joints when the world adds them. World-anchored kinds hold
// their body to the world's static ground body. Settings made before the joint is in the world are kept
// and handed to the engine joint.
#include <type_traits>
#include <utility>

#include "physics/dynamics/joints/Joint.h"

namespace GirderPhysics::Dynamics::Joints {

// Why the engine could not take a definition (it asserts on crossed limits, a negative force or torque, a
// pulley ratio of about 0; a number that is not finite spreads through the world; an anchor far from its body
// throws the bodies about), or null. With groundA, anchor A lies on the world's ground, a position.
const char* DefinitionProblem(const b2RevoluteJointDef& def, bool groundA);
const char* DefinitionProblem(const b2PrismaticJointDef& def, bool groundA);
const char* DefinitionProblem(const b2WheelJointDef& def, bool groundA);
const char* DefinitionProblem(const b2DistanceJointDef& def, bool groundA);
const char* DefinitionProblem(const b2MouseJointDef& def, bool groundA);
const char* DefinitionProblem(const b2WeldJointDef& def, bool groundA);
const char* DefinitionProblem(const b2FrictionJointDef& def, bool groundA);
const char* DefinitionProblem(const b2PulleyJointDef& def, bool groundA);
const char* DefinitionProblem(const b2GearJointDef& def, bool groundA);
// Throws the bad-argument error for a definition's problem.
void RefuseDefinition(const char* problem);

// What the engine cannot step in a revolute, weld, prismatic, line or friction joint, judged before each step from the bodies as they are, in
// the engine's float steps (EngineCanStep):
// - a mass matrix whose determinant float does not resolve. A lever arm long for its body's inertia (a small shape
//   far from the anchor) makes the matrix's products large and its determinant small, by the fourth power of the
//   ratio for a weld and the square for a pin; the engine's inverse is then noise, and the solver's impulses run
//   away within one step;
// - a first position correction that turns a body more than a step may turn one (b2_maxRotation). The engine
//   corrects these joints' whole position error at every position iteration (its distance joint clamps the
//   correction at 0.2), moving the anchors as if a turn moved them along a straight line; a joint that cannot be
//   met (held between bodies that cannot move, or that move apart) or that is far off after a teleport asks for
//   turns the straight line misses by more each step, until positions overflow.
// Either way the island's static bodies take NaN from 0 x inf. Such a joint is left out of the step (with the
// gears built on it) and realised again before the first step in which the engine can step it.
// The domain does not make these judges unneeded: both failures come from the bodies' places and masses together
// (prismatic joints at ordinary densities stepped to NaN without them), which no bound on one value holds.

// Shared by the engine-backed joints: the definition to realise and the live engine joint.
template <typename Def, typename E>
class EngineJoint : public Joint {
public:
    Vector2 WorldAnchorA() const override {
        return Live() ? FromB2(Live()->GetAnchorA()) : AnchorOnBody(true);
    }
    Vector2 WorldAnchorB() const override {
        return Live() ? FromB2(Live()->GetAnchorB()) : AnchorOnBody(false);
    }
    // None until the engine has solved the joint.
    Vector2 GetReactionForce(float invDt) const override {
        const b2Joint* solved = SolvedEngine();
        return solved ? FromB2(solved->GetReactionForce(invDt)) : Vector2::Zero;
    }
    float GetReactionTorque(float invDt) const override {
        const b2Joint* solved = SolvedEngine();
        return solved ? solved->GetReactionTorque(invDt) : 0.0f;
    }

    // The settings the engine joint is made from, kept in step by the setters (the engine bodies are filled in
    // when the world realises the joint).
    const Def& Definition() const { return def_; }
    // Replaces the settings of a joint that is not in the world yet; false, changing nothing, once it is. A
    // definition the engine cannot take is a bad-argument error, and changes nothing.
    bool SetDefinition(const Def& def) {
        if (InWorld()) return false;
        if (const char* problem = DefinitionProblem(def, IsWorldAnchored())) RefuseDefinition(problem);
        def_ = def;
        return true;
    }

protected:
    EngineJoint(JointType type, Body* bodyA, Body* bodyB) : Joint(type, bodyA, bodyB) {
        // The engine's distance, pulley and mouse joints hold no angle.
        withoutTorque_ = std::is_same_v<E, b2DistanceJoint> || std::is_same_v<E, b2PulleyJoint> ||
                         std::is_same_v<E, b2MouseJoint>;
    }
    E* Live() const { return static_cast<E*>(this->Engine()); }
    // The engine joint for a change, which may wake its bodies; null when there is none.
    E* Changing() const {
        if (Live()) Stir();
        return Live();
    }
    // The engine bodies the joint holds, as the definition takes them (the ground first when held by it); null
    // for a body not in the world.
    std::pair<b2Body*, b2Body*> EngineBodies(b2Body* ground) const;
    // Ground-held joints anchor A in the world and B on the body.
    b2Joint* CreateEngineJoint(b2World& world, b2Body* ground) override;
    virtual Vector2 AnchorOnBody(bool first) const = 0;
    // Anchor A or B in world coordinates from the two anchors of the definition (A in the world when held
    // by the ground).
    Vector2 LocalAnchorInWorld(bool first, b2Vec2 anchorA, b2Vec2 anchorB) const;

    Def def_;
};

class RevoluteJoint : public EngineJoint<b2RevoluteJointDef, b2RevoluteJoint> {
public:
    // The reference angle is body B's angle less body A's, which must lie within the domain's angles.
    RevoluteJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB);
    // An empty joint, the engine's defaults in its settings, for SetDefinition to fill.
    RevoluteJoint(Body* bodyA, Body* bodyB);
    Vector2 LocalAnchorA() const { return FromB2(def_.localAnchorA); }
    Vector2 LocalAnchorB() const { return FromB2(def_.localAnchorB); }
    float ReferenceAngle() const { return def_.referenceAngle; }
    float JointAngle() const;
    float JointSpeed() const { return Live() ? Live()->GetJointSpeed() : 0.0f; }
    bool LimitEnabled() const { return def_.enableLimit; }
    void EnableLimit(bool flag);
    float LowerLimit() const { return def_.lowerAngle; }
    float UpperLimit() const { return def_.upperAngle; }
    void SetLimits(float lower, float upper);
    bool MotorEnabled() const { return def_.enableMotor; }
    void EnableMotor(bool flag);
    float MotorSpeed() const { return def_.motorSpeed; }
    void SetMotorSpeed(float speed);
    float MaxMotorTorque() const { return def_.maxMotorTorque; }
    void SetMaxMotorTorque(float torque);

protected:
    RevoluteJoint(JointType type, Body* body, Vector2 localAnchor, Vector2 worldAnchor);
    Vector2 AnchorOnBody(bool first) const override;
    bool EngineCanStep(b2Body* ground) const override;
    void Bound(const EngineMass& A, const EngineMass& B) const override;
    b2Joint* CreateEngineJoint(b2World& world, b2Body* ground) override;

private:
    // The engine joint's motor has been on since it was made: the engine keeps a motor's impulse until the joint
    // is next solved with the motor off, and clears the limit's when the limit goes off.
    void NoteTurning();
    bool motorRan_ = false;
};

// Holds a point of the body to a fixed point of the world.
class WorldRevoluteJoint : public RevoluteJoint {
public:
    WorldRevoluteJoint(Body* body, Vector2 localAnchor, Vector2 worldAnchor);
};

class PrismaticJoint : public EngineJoint<b2PrismaticJointDef, b2PrismaticJoint> {
public:
    // The axis is in world coordinates.
    PrismaticJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB, Vector2 axis);
    // An empty joint, the engine's defaults in its settings, for SetDefinition to fill.
    PrismaticJoint(Body* bodyA, Body* bodyB);
    float JointTranslation() const { return Live() ? Live()->GetJointTranslation() : 0.0f; }
    bool LimitEnabled() const { return def_.enableLimit; }
    void EnableLimit(bool flag);
    void SetLimits(float lower, float upper);
    bool MotorEnabled() const { return def_.enableMotor; }
    void EnableMotor(bool flag);
    void SetMotorSpeed(float speed);
    void SetMaxMotorForce(float force);

protected:
    PrismaticJoint(JointType type, Body* body, Vector2 worldAnchor, Vector2 axis);
    Vector2 AnchorOnBody(bool first) const override;
    bool EngineCanStep(b2Body* ground) const override;
    void Bound(const EngineMass& A, const EngineMass& B) const override;
};

class WorldPrismaticJoint : public PrismaticJoint {
public:
    WorldPrismaticJoint(Body* body, Vector2 worldAnchor, Vector2 axis);
};

// Body B slides along an axis of body A and turns freely.
class LineJoint : public EngineJoint<b2WheelJointDef, b2WheelJoint> {
public:
    LineJoint(Body* bodyA, Body* bodyB, Vector2 worldAnchor, Vector2 axis);
    // An empty joint, the engine's defaults in its settings, for SetDefinition to fill.
    LineJoint(Body* bodyA, Body* bodyB);
    bool MotorEnabled() const { return def_.enableMotor; }
    void EnableMotor(bool flag);
    void SetMotorSpeed(float speed);
    void SetMaxMotorTorque(float torque);

protected:
    LineJoint(JointType type, Body* body, Vector2 worldAnchor, Vector2 axis);
    Vector2 AnchorOnBody(bool first) const override;
    bool EngineCanStep(b2Body* ground) const override;
    void Bound(const EngineMass& A, const EngineMass& B) const override;
};

// The body slides along a line of the world through the anchor and turns freely.
class WorldLineJoint : public LineJoint {
public:
    WorldLineJoint(Body* body, Vector2 worldAnchor, Vector2 axis);
};

// Keeps the anchors no farther apart than the maximum length; slack when they are closer.
class RopeJoint : public EngineJoint<b2DistanceJointDef, b2DistanceJoint> {
public:
    // The maximum length starts as the anchors' distance when the joint is made.
    RopeJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB);
    Vector2 LocalAnchorA() const { return FromB2(def_.localAnchorA); }
    Vector2 LocalAnchorB() const { return FromB2(def_.localAnchorB); }
    float MaxLength() const { return def_.maxLength; }
    void SetMaxLength(float length);

protected:
    Vector2 AnchorOnBody(bool first) const override;
};

// Pulls a point of the body towards a target in the world with a spring of at most the maximum force. The
// point is the one at the target when the joint is made.
class WorldMouseJoint : public EngineJoint<b2MouseJointDef, b2MouseJoint> {
public:
    WorldMouseJoint(Body* body, Vector2 target);
    Vector2 Target() const { return FromB2(def_.target); }
    // Wakes the body.
    void SetTarget(Vector2 target);
    float MaxForce() const { return def_.maxForce; }
    void SetMaxForce(float force);
    float Frequency() const { return frequency_; }
    void SetFrequency(float hertz);
    float DampingRatio() const { return dampingRatio_; }
    void SetDampingRatio(float ratio);

protected:
    b2Joint* CreateEngineJoint(b2World& world, b2Body* ground) override;
    Vector2 AnchorOnBody(bool first) const override;

private:
    // The engine's stiffness and damping for the spring's frequency and damping ratio.
    void Tune(const b2Body* ground, const b2Body* body);

    Vector2 grabbed_;
    float frequency_ = 5.0f;
    float dampingRatio_ = 0.7f;
};

class WeldJoint : public EngineJoint<b2WeldJointDef, b2WeldJoint> {
public:
    WeldJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB);
    // An empty joint, the engine's defaults in its settings, for SetDefinition to fill.
    WeldJoint(Body* bodyA, Body* bodyB);

protected:
    Vector2 AnchorOnBody(bool first) const override;
    bool EngineCanStep(b2Body* ground) const override;
    void Bound(const EngineMass& A, const EngineMass& B) const override;
};

// Keeps the anchors at the distance they have when the joint is made.
class DistanceJoint : public EngineJoint<b2DistanceJointDef, b2DistanceJoint> {
public:
    DistanceJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB);
    float Length() const { return def_.length; }
    void SetLength(float length);

protected:
    DistanceJoint(JointType type, Body* body, Vector2 localAnchor, Vector2 worldAnchor);
    Vector2 AnchorOnBody(bool first) const override;
};

class WorldDistanceJoint : public DistanceJoint {
public:
    WorldDistanceJoint(Body* body, Vector2 localAnchor, Vector2 worldAnchor);
};

class FrictionJoint : public EngineJoint<b2FrictionJointDef, b2FrictionJoint> {
public:
    FrictionJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB);
    float MaxForce() const { return def_.maxForce; }
    void SetMaxForce(float force);
    float MaxTorque() const { return def_.maxTorque; }
    void SetMaxTorque(float torque);

protected:
    FrictionJoint(JointType type, Body* body, Vector2 localAnchor);
    Vector2 AnchorOnBody(bool first) const override;
    bool EngineCanStep(b2Body* ground) const override;
    void Bound(const EngineMass& A, const EngineMass& B) const override;
};

// Friction of a body point against the world.
class WorldFrictionJoint : public FrictionJoint {
public:
    WorldFrictionJoint(Body* body, Vector2 localAnchor);
};

class PulleyJoint : public EngineJoint<b2PulleyJointDef, b2PulleyJoint> {
public:
    PulleyJoint(Body* bodyA, Body* bodyB, Vector2 groundAnchorA, Vector2 groundAnchorB, Vector2 localAnchorA,
                Vector2 localAnchorB, float ratio);

protected:
    Vector2 AnchorOnBody(bool first) const override;
};

// Couples two revolute or prismatic joints, which must be in the world first.
class GearJoint : public EngineJoint<b2GearJointDef, b2GearJoint> {
public:
    GearJoint(Joint* jointA, Joint* jointB, float ratio);
    float Ratio() const { return def_.ratio; }
    void SetRatio(float ratio);

protected:
    b2Joint* CreateEngineJoint(b2World& world, b2Body* ground) override;
    Vector2 AnchorOnBody(bool first) const override;
    bool DependsOn(const Joint* joint) const override { return joint == jointA_ || joint == jointB_; }
    // While both coupled joints have engine joints the engine can couple, their driven bodies dynamic, and no body
    // of theirs is disabled while the engine steps the gear (its driven bodies enabled).
    bool EngineCanStep(b2Body* ground) const override;
    // Its judgement rests on the coupled joints and the kinds of their bodies, not on where the bodies are.
    void Bound(const EngineMass&, const EngineMass&) const override { bounds_.quick = Quick::Placeless; }

private:
    Joint* jointA_;
    Joint* jointB_;
};

}  // namespace GirderPhysics::Dynamics::Joints

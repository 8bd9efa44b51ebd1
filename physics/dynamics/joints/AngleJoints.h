#pragma once
// Joints that drive angles through angular velocities only: no position correction, never broken.
#include "physics/dynamics/joints/Joint.h"

namespace GirderPhysics::Dynamics::Joints {

// The fields and target of both angle joints.
class AngleJoint : public Joint {
public:
    const char* ParameterProblem() const override;
    float TargetAngle() const { return targetAngle_; }
    // A new value wakes the bodies; the same value changes nothing.
    void SetTargetAngle(float angle);

    // The fields keep to the layer's domain (bias factor 0 to 1, softness -1 to 1, impulse limit 0 or more); while
    // one does not, the world leaves the joint out of its passes.
    float BiasFactor = 0.2f;
    float ImpulseLimit = Settings::MaxFloat;
    // 0 is stiff; towards 1 weaker; below 0 each correction overshoots.
    float Softness = 0.0f;

    Vector2 GetReactionForce(float) const override { return Vector2::Zero; }
    float GetReactionTorque(float) const override { return 0.0f; }

protected:
    AngleJoint(JointType type, Body* bodyA, Body* bodyB) : Joint(type, bodyA, bodyB) {}
    bool SolvedByLayer() const override { return true; }
    // Prepares the bias and the mass factor for an angle error and the inverse inertias involved.
    void Prepare(const SolverStep& step, float angleError, float invInertia);
    // The limited impulse of one iteration, or NaN when there is none to apply.
    float Impulse(float relativeVelocity) const;

private:
    float targetAngle_ = 0.0f;
    float bias_ = 0.0f;
    float angleError_ = 0.0f;
    float massFactor_ = 0.0f;
};

// Drives body A's angle towards the target.
class WorldAngleJoint : public AngleJoint {
public:
    explicit WorldAngleJoint(Body* body);
    Vector2 WorldAnchorA() const override;
    Vector2 WorldAnchorB() const override { return WorldAnchorA(); }

protected:
    void InitVelocityConstraints(const SolverStep& step, SolverBody* a, SolverBody* b) override;
    void SolveVelocityConstraints(const SolverStep& step, SolverBody* a, SolverBody* b) override;
};

// Drives the angle of body B relative to body A towards the target.
class RelativeAngleJoint : public AngleJoint {
public:
    RelativeAngleJoint(Body* bodyA, Body* bodyB);
    Vector2 WorldAnchorA() const override;
    Vector2 WorldAnchorB() const override;

protected:
    void InitVelocityConstraints(const SolverStep& step, SolverBody* a, SolverBody* b) override;
    void SolveVelocityConstraints(const SolverStep& step, SolverBody* a, SolverBody* b) override;
};

}  // namespace GirderPhysics::Dynamics::Joints

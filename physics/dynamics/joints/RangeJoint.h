#pragma once
// Keeps the distance between two anchors between a minimum and a maximum; slack strictly inside the range,
// outside it a distance constraint measured from the maximum, rigid or (Frequency > 0) a damped spring.
#include "physics/dynamics/joints/Joint.h"

namespace GirderPhysics::Dynamics::Joints {

class RangeJoint : public Joint {
public:
    const char* ParameterProblem() const override;
    RangeJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB, float minLength, float maxLength);

    // The fields keep to the layer's domain; while one does not, the world leaves the joint out of its passes.
    Vector2 LocalAnchorA;
    Vector2 LocalAnchorB;
    float MaxLength;
    float MinLength;
    float Frequency = 0.0f;
    float DampingRatio = 0.0f;

    Vector2 WorldAnchorA() const override;
    Vector2 WorldAnchorB() const override;
    Vector2 GetReactionForce(float invDt) const override;
    float GetReactionTorque(float) const override { return 0.0f; }
    float Impulse() const { return impulse_; }

protected:
    bool SolvedByLayer() const override { return true; }
    bool HasPositionConstraint() const override { return true; }
    void InitVelocityConstraints(const SolverStep& step, SolverBody* a, SolverBody* b) override;
    void SolveVelocityConstraints(const SolverStep& step, SolverBody* a, SolverBody* b) override;
    bool SolvePositionConstraints(SolverBody* a, SolverBody* b) override;
    void ForgetImpulse() override {
        impulse_ = 0.0f;
        axis_.SetZero();
    }

private:
    // The lever arms and the vector between the anchors for the bodies' current state.
    void Measure(const SolverBody* a, const SolverBody* b, b2Vec2& rA, b2Vec2& rB, b2Vec2& d) const;
    bool Slack(float length) const { return MinLength < length && length < MaxLength; }
    static void Apply(SolverBody* a, SolverBody* b, const b2Vec2& rA, const b2Vec2& rB, const b2Vec2& p);

    float bias_ = 0.0f;
    float gamma_ = 0.0f;
    float impulse_ = 0.0f;
    float mass_ = 0.0f;
    b2Vec2 axis_{0, 0};
};

}  // namespace GirderPhysics::Dynamics::Joints

/*
 * Holds two body anchors to a length limit in the layer's own passes, rigidly or, with a positive
 * Frequency, as a damped spring. InitVelocityConstraints works out the axis, effective mass and
 * spring terms and can reapply the last impulse; SolveVelocityConstraints reuses them and adds to
 * impulse_, which GetReactionForce reads. SolvePositionConstraints then moves the bodies directly
 * with the same mass_, so initialisation has to come first. The passes leave the bodies alone
 * while Slack holds for the anchors' distance.
 */
#include "physics/dynamics/joints/RangeJoint.h"

#include <algorithm>
#include <cmath>

#include "physics/common/Domain.h"
#include "physics/dynamics/Body.h"

namespace GirderPhysics::Dynamics::Joints {

namespace Domain = Common::Domain;

RangeJoint::RangeJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB, float minLength,
                       float maxLength)
    : Joint(JointType::Range, bodyA, bodyB),
      LocalAnchorA(localAnchorA),
      LocalAnchorB(localAnchorB),
      MaxLength(maxLength),
      MinLength(minLength) {
    Domain::Require(localAnchorA, Domain::Anchor, "localAnchorA");
    Domain::Require(localAnchorB, Domain::Anchor, "localAnchorB");
    Domain::Require(minLength, Domain::Length, "minLength");
    Domain::Require(maxLength, Domain::Length, "maxLength");
}

const char* RangeJoint::ParameterProblem() const {
    // Frequency and DampingRatio are not constructor arguments, so this is where they are checked;
    // the first problem in list order is reported.
    for (const char* problem : {Domain::Problem(LocalAnchorA, Domain::Anchor), Domain::Problem(LocalAnchorB, Domain::Anchor),
                                Domain::Problem(MinLength, Domain::Length), Domain::Problem(MaxLength, Domain::Length),
                                Domain::Problem(Frequency, Domain::Frequency),
                                Domain::Problem(DampingRatio, Domain::DampingRatio)})
        if (problem) return problem;
    return nullptr;
}

Vector2 RangeJoint::WorldAnchorA() const { return BodyA()->GetWorldPoint(LocalAnchorA); }
Vector2 RangeJoint::WorldAnchorB() const { return BodyB()->GetWorldPoint(LocalAnchorB); }

Vector2 RangeJoint::GetReactionForce(float invDt) const { return FromB2(invDt * impulse_ * axis_); }

// The lever arms run from the mass centres, which SolverBody's c tracks, not from the body
// origins; d points from A's anchor to B's.
void RangeJoint::Measure(const SolverBody* a, const SolverBody* b, b2Vec2& rA, b2Vec2& rB, b2Vec2& d) const {
    rA = b2Mul(b2Rot(a->a), ToB2(LocalAnchorA) - a->localCenter);
    rB = b2Mul(b2Rot(b->a), ToB2(LocalAnchorB) - b->localCenter);
    d = b->c + rB - a->c - rA;
}

// Equal and opposite impulses: p acts on B, its reverse on A.
void RangeJoint::Apply(SolverBody* a, SolverBody* b, const b2Vec2& rA, const b2Vec2& rB, const b2Vec2& p) {
    a->v -= a->invMass * p;
    a->w -= a->invI * b2Cross(rA, p);
    b->v += b->invMass * p;
    b->w += b->invI * b2Cross(rB, p);
}

void RangeJoint::InitVelocityConstraints(const SolverStep& step, SolverBody* a, SolverBody* b) {
    b2Vec2 rA, rB;
    Measure(a, b, rA, rB, axis_);
    float length = axis_.Length();
    if (Slack(length)) return;
    // Too short a gap gives no reliable direction; a zero axis also avoids dividing by zero.
    if (length > Settings::LinearSlop)
        axis_ *= 1.0f / length;
    else
        axis_.SetZero();
    float crA = b2Cross(rA, axis_), crB = b2Cross(rB, axis_);
    float invMassSum = a->invMass + a->invI * crA * crA + b->invMass + b->invI * crB * crB;
    mass_ = invMassSum != 0.0f ? 1.0f / invMassSum : 0.0f;
    if (Frequency > 0.0f) {
        float c = length - MaxLength;
        float omega = 6.2831855f * Frequency;
        // Damping and stiffness need the rigid mass_, before it is overwritten below. Undamped,
        // bias_ comes to c / dt: an excess of 0.1 at dt 1/60 gives 6.
        float damping = 2.0f * mass_ * DampingRatio * omega;
        float stiffness = mass_ * omega * omega;
        gamma_ = step.dt * (damping + step.dt * stiffness);
        gamma_ = gamma_ != 0.0f ? 1.0f / gamma_ : 0.0f;
        bias_ = c * step.dt * stiffness * gamma_;
        mass_ = invMassSum + gamma_;
        mass_ = mass_ != 0.0f ? 1.0f / mass_ : 0.0f;
    } else {
        // Rigid: spring terms left from an earlier positive frequency would kick the bodies.
        bias_ = 0.0f;
        gamma_ = 0.0f;
    }
    if (step.warmStarting) {
        // An impulse grows with the step's length, so the kept one is rescaled.
        impulse_ *= step.dtRatio;
        Apply(a, b, rA, rB, impulse_ * axis_);
    } else {
        impulse_ = 0.0f;
    }
}

void RangeJoint::SolveVelocityConstraints(const SolverStep&, SolverBody* a, SolverBody* b) {
    b2Vec2 rA, rB, d;
    Measure(a, b, rA, rB, d);
    if (Slack(d.Length())) return;
    b2Vec2 vpA = a->v + b2Cross(a->w, rA);
    b2Vec2 vpB = b->v + b2Cross(b->w, rB);
    float cdot = b2Dot(axis_, vpB - vpA);
    // Separating anchors give a positive cdot and so a pulling impulse: rigid, with mass_ 0.5 and
    // cdot 2, it is -1.
    float impulse = -mass_ * (cdot + bias_ + gamma_ * impulse_);
    impulse_ += impulse;
    Apply(a, b, rA, rB, impulse * axis_);
}

bool RangeJoint::SolvePositionConstraints(SolverBody* a, SolverBody* b) {
    // The spring's bias_ already works on the stretch; correcting positions too would stiffen it.
    if (Frequency > 0.0f) return true;
    b2Vec2 rA, rB, d;
    Measure(a, b, rA, rB, d);
    float length = d.Length();
    if (Slack(length)) return true;
    if (length == 0.0f) return true;
    axis_ = (1.0f / length) * d;
    float c = std::clamp(length - MaxLength, -Settings::MaxLinearCorrection, Settings::MaxLinearCorrection);
    b2Vec2 p = (-mass_ * c) * axis_;
    a->c -= a->invMass * p;
    a->a -= a->invI * b2Cross(rA, p);
    b->c += b->invMass * p;
    b->a += b->invI * b2Cross(rB, p);
    // Judged on the error found before this correction, not on what remains.
    return std::fabs(c) < Settings::LinearSlop;
}

}  // namespace GirderPhysics::Dynamics::Joints

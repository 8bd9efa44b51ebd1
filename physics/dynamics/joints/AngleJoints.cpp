/*
 * Steers body angles by changing angular velocities alone. Each step's init call turns the angle
 * error into a target velocity and a mass factor kept in the joint, and the solve calls that
 * follow read them, so init must come first. One joint works on a single body, the other on two
 * with opposite impulses.
 */
#include "physics/dynamics/joints/AngleJoints.h"

#include <algorithm>
#include <cmath>

#include "physics/common/Domain.h"
#include "physics/dynamics/Body.h"

namespace GirderPhysics::Dynamics::Joints {

namespace {

// Adds the inverse inertia times the impulse, skipping a product that is not a number.
void AddAngular(float& w, float invI, float q) {
    // An infinite impulse, possible when the limit is infinite, times a zero inverse inertia is
    // NaN, which would spoil the velocity.
    float delta = invI * q;
    if (!std::isnan(delta)) w += delta;
}

}  // namespace

void AngleJoint::SetTargetAngle(float angle) {
    Common::Domain::Require(angle, Common::Domain::Angle, "angle");
    if (angle == targetAngle_) return;
    targetAngle_ = angle;
    WakeBodies();
}

const char* AngleJoint::ParameterProblem() const {
    namespace Domain = Common::Domain;
    if (const char* problem = Domain::Problem(BiasFactor, Domain::BiasFactor)) return problem;
    if (const char* problem = Domain::Problem(Softness, Domain::Softness)) return problem;
    // Written as >= so that NaN fails too.
    return ImpulseLimit >= 0 ? nullptr : "The impulse limit must not be negative or not a number.";
}

void AngleJoint::Prepare(const SolverStep& step, float angleError, float invInertia) {
    angleError_ = angleError - targetAngle_;
    // With factor 0.2, 60 steps a second and an error of 0.1, the bias is -1.2, turning against
    // the error.
    bias_ = -BiasFactor * step.invDt * angleError_;
    massFactor_ = (1.0f - Softness) / invInertia;
}

// The limit caps each iteration's impulse by itself; no total is kept between iterations.
float AngleJoint::Impulse(float relativeVelocity) const {
    float p = (bias_ - relativeVelocity) * massFactor_;
    if (std::isnan(p)) return p;
    return std::copysign(std::min(std::fabs(p), ImpulseLimit), p);
}

WorldAngleJoint::WorldAngleJoint(Body* body) : AngleJoint(JointType::WorldAngle, body, nullptr) {}

Vector2 WorldAngleJoint::WorldAnchorA() const { return BodyA()->Position(); }

void WorldAngleJoint::InitVelocityConstraints(const SolverStep& step, SolverBody* a, SolverBody*) {
    Prepare(step, a->a, a->invI);
}

void WorldAngleJoint::SolveVelocityConstraints(const SolverStep&, SolverBody* a, SolverBody*) {
    float q = Impulse(a->w);
    if (!std::isnan(q)) AddAngular(a->w, a->invI, q);
}

RelativeAngleJoint::RelativeAngleJoint(Body* bodyA, Body* bodyB) : AngleJoint(JointType::RelativeAngle, bodyA, bodyB) {}

Vector2 RelativeAngleJoint::WorldAnchorA() const { return BodyA()->Position(); }
Vector2 RelativeAngleJoint::WorldAnchorB() const { return BodyB()->Position(); }

void RelativeAngleJoint::InitVelocityConstraints(const SolverStep& step, SolverBody* a, SolverBody* b) {
    Prepare(step, b->a - a->a, a->invI + b->invI);
}

void RelativeAngleJoint::SolveVelocityConstraints(const SolverStep&, SolverBody* a, SolverBody* b) {
    float q = Impulse(b->w - a->w);
    if (std::isnan(q)) return;
    // With both inverse inertias 1, softness 0, no relative velocity and bias 1, q is 0.5: A gets
    // -0.5, B 0.5, and their difference meets the bias.
    AddAngular(a->w, a->invI, -q);
    AddAngular(b->w, b->invI, q);
}

}  // namespace GirderPhysics::Dynamics::Joints

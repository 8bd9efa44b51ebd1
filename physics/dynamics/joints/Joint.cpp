#include "physics/dynamics/joints/Joint.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "framework/core/Exceptions.h"
#include "physics/common/Domain.h"
#include "physics/dynamics/Body.h"

namespace GirderPhysics::Dynamics::Joints {

Joint::Joint(JointType type, Body* bodyA, Body* bodyB) : type_(type), bodyA_(bodyA), bodyB_(bodyB) {
    if (!bodyA) throw Corbel::Framework::ArgumentNullException("bodyA");
    if (IsWorldAnchored()) return;
    if (!bodyB) throw Corbel::Framework::ArgumentNullException("bodyB");
    // The engine cannot join a body to itself.
    if (bodyA == bodyB) throw Corbel::Framework::ArgumentException("A joint needs two different bodies.", "bodyB");
}

Joint::~Joint() = default;

const EngineMass& Joint::MassOf(const b2Body* body) {
    static const EngineMass ground;
    const auto* layer = reinterpret_cast<const Body*>(const_cast<b2Body*>(body)->GetUserData().pointer);
    // Every change of an engine body's mass goes through the layer, which notes it.
    assert(!layer || layer->EngineMassNoted());
    return layer ? layer->engineMass_ : ground;
}

void Joint::Rebound(const b2Body* a, const b2Body* b) const {
    // A joint keeps its bodies, and so the places their masses are noted at.
    if (!bounds_.known) {
        bounds_.massA = &MassOf(a);
        bounds_.massB = &MassOf(b);
    }
    const EngineMass& A = *bounds_.massA;
    const EngineMass& B = *bounds_.massB;
    bounds_.known = true;
    bounds_.versionA = A.version;
    bounds_.versionB = B.version;
    bounds_.halfOverturningImpulse = std::min(A.halfOverturningImpulse, B.halfOverturningImpulse);
    bounds_.halfOverturningAngularImpulse = std::min(A.halfOverturningAngularImpulse, B.halfOverturningAngularImpulse);
    bounds_.invDt = 0;
    bounds_.quick = Quick::None;
    bounds_.angled = false;
    Bound(A, B);
}

bool Joint::SurelyStepsOnAxis(const Bounds& k, const b2Body* a, const b2Body* b) {
    const b2Transform& xa = a->GetTransform();
    const b2Transform& xb = b->GetTransform();
    const b2Vec2 d = b2Mul(xb, k.anchorB) - b2Mul(xa, k.anchorA);
    const float gap = std::fabs(d.x) + std::fabs(d.y);
    const double rounding = PlaceRounding * (std::fabs(xa.p.x) + std::fabs(xa.p.y) + std::fabs(xb.p.x) +
                                             std::fabs(xb.p.y) + k.reach + gap);
    // Body A's lever arm across the axis spans the whole gap between the anchors (EngineJoints.cpp, AxisError).
    const double leverA = gap + rounding + k.leverA, leverB = k.leverB;
    constexpr double MostLever = 2 * Common::Domain::Anchor.High * (1 - Judging::GapShrink);
    if (!(leverA <= MostLever && leverB <= MostLever)) return false;
    const double m = k.inverseMass, iA = k.inverseInertiaA, iB = k.inverseInertiaB;
    // The engine's effective mass across the axis, at most; float holds it with room to spare.
    const double across = m + iA * leverA * leverA + iB * leverB * leverB;
    if (!(across <= 0x1p100)) return false;
    const double error = std::fabs(b2Dot(b2Mul(xa.q, k.normalA), d)) + rounding;
    if (k.quick == Quick::Line) return error <= k.widestGap;
    // A prismatic joint's matrix [across, c; c, iA + iB]: its determinant is at least m (iA + iB), the sum of its
    // products at most 2 across (iA + iB), its least eigenvalue at least the determinant over the trace.
    const double inertia = iA + iB;
    if (inertia == 0) return true;
    if (!(m >= Judging::Margin * Judging::ResolvedEpsilons * 2 * double(b2_epsilon) * across)) return false;
    const double trace = across + inertia;
    if (!(trace * trace <= Judging::MostCondition * m * inertia)) return false;
    // Either body turns by at most the square root of its inverse inertia over the least eigenvalue, times the
    // errors across the axis and of the angle (worked out as the full judgement works it, to the bit).
    const double errors = error + std::fabs(b->GetAngle() - a->GetAngle() - k.referenceAngle);
    const double most = b2_maxRotation / Judging::Margin;
    return std::max(iA, iB) * errors * errors * trace <= most * most * m * inertia * (1 - Judging::GapShrink);
}

void Joint::WakeBodies() const {
    if (bodyA_) bodyA_->SetAwake(true);
    if (bodyB_ && !IsWorldAnchored()) bodyB_->SetAwake(true);
}

void Joint::Stir() const {
    if (bodyA_) bodyA_->Stir();
    if (bodyB_ && !IsWorldAnchored()) bodyB_->Stir();
}

void Joint::Validate(Vector2 reactionForce) {
    if (!enabled_ || !std::isfinite(reactionForce.X) || !std::isfinite(reactionForce.Y)) return;
    const float force = std::min(reactionForce.Length(), Settings::MaxFloat);
    if (!(force > BreakForce)) return;
    enabled_ = false;
    JointBroken.Raise(this, force);
}

}  // namespace GirderPhysics::Dynamics::Joints

#include "physics/dynamics/joints/Joint.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "framework/core/Exceptions.h"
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
    bounds_.pin = false;
    BoundPin(A, B);
}

void Joint::WakeBodies() const {
    if (bodyA_) bodyA_->SetAwake(true);
    if (bodyB_ && !IsWorldAnchored()) bodyB_->SetAwake(true);
}

void Joint::Validate(Vector2 reactionForce) {
    if (!enabled_ || !std::isfinite(reactionForce.X) || !std::isfinite(reactionForce.Y)) return;
    const float force = std::min(reactionForce.Length(), Settings::MaxFloat);
    if (!(force > BreakForce)) return;
    enabled_ = false;
    JointBroken.Raise(this, force);
}

}  // namespace GirderPhysics::Dynamics::Joints

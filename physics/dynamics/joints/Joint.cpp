#include "physics/dynamics/joints/Joint.h"

#include <algorithm>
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

#include "physics/dynamics/joints/Joint.h"

#include "physics/dynamics/Body.h"

namespace GirderPhysics::Dynamics::Joints {

Joint::Joint(JointType type, Body* bodyA, Body* bodyB) : type_(type), bodyA_(bodyA), bodyB_(bodyB) {}

Joint::~Joint() = default;

void Joint::WakeBodies() const {
    if (bodyA_) bodyA_->SetAwake(true);
    if (bodyB_ && !IsWorldAnchored()) bodyB_->SetAwake(true);
}

void Joint::Validate(Vector2 reactionForce) {
    if (!enabled_) return;
    float force = reactionForce.Length();
    if (!(force > BreakForce)) return;
    enabled_ = false;
    JointBroken.Raise(this, force);
}

}  // namespace GirderPhysics::Dynamics::Joints

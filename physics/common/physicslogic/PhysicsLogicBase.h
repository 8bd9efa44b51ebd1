#pragma once
// Base of the one-shot effects a caller sets off on a world (as opposed to controllers, which the world runs
// every step). A body opts out of a kind of logic through its physics-logic mask.
#include "physics/common/physicslogic/PhysicsLogicIgnoreMask.h"
#include "physics/controllers/BodyEffectFilter.h"

namespace GirderPhysics::Dynamics {
class PhysicsWorld;
}

namespace GirderPhysics::Common::PhysicsLogic {

class PhysicsLogicBase : public Controllers::BodyEffectFilter {
public:
    PhysicsLogicKind Kind() const { return kind_; }
    Dynamics::PhysicsWorld* World() const { return world_; }
    bool IsActiveOn(const Dynamics::Body* body) const override;

protected:
    PhysicsLogicBase(Dynamics::PhysicsWorld* world, PhysicsLogicKind kind) : world_(world), kind_(kind) {}

private:
    Dynamics::PhysicsWorld* world_;
    PhysicsLogicKind kind_;
};

}  // namespace GirderPhysics::Common::PhysicsLogic

#pragma once
// Base of the world-wide effects the world runs once per step, before the engine's step. A body ignores a
// controller when its controller mask holds the controller's kind.
#include "physics/controllers/BodyEffectFilter.h"
#include "physics/controllers/ControllerIgnoreMask.h"

namespace GirderPhysics::Dynamics {
class PhysicsWorld;
}

namespace GirderPhysics::Controllers {

class Controller : public BodyEffectFilter {
public:
    // Set by the world that takes the controller.
    Dynamics::PhysicsWorld* World = nullptr;
    bool Enabled = true;
    ControllerKind Kind() const { return kind_; }

    bool IsActiveOn(const Dynamics::Body* body) const override;
    virtual void Update(float dt) = 0;

protected:
    explicit Controller(ControllerKind kind) : kind_(kind) {}

private:
    ControllerKind kind_;
};

}  // namespace GirderPhysics::Controllers

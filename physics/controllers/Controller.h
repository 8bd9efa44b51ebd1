#pragma once
// Base of the world-wide effects the world runs once per step, before the engine's step. A body ignores a
// controller when its controller mask holds the controller's kind.
#include <unordered_set>

#include "framework/math/Vector2.h"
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
    // Whether the controller keeps the body in a list of its own (the world does not discard such a body).
    virtual bool Names(const Dynamics::Body*) const { return false; }

protected:
    explicit Controller(ControllerKind kind) : kind_(kind) {}

    // The body's push for this step, at its mass centre or at a point. A push the body cannot take (one that
    // would speed a very light body up beyond the layer's range, a centre or point out of the world's range, a
    // force that is not finite) is left out for that body and said once; it never ends the step.
    void Push(Dynamics::Body* body, Corbel::Framework::Vector2 force);
    void Push(Dynamics::Body* body, Corbel::Framework::Vector2 force, Corbel::Framework::Vector2 point);
    void Turn(Dynamics::Body* body, float torque);

private:
    template <typename F>
    void Apply(Dynamics::Body* body, F&& push);

    ControllerKind kind_;
    // The serials of the bodies whose push has been left out and said.
    std::unordered_set<int> leftOut_;
};

}  // namespace GirderPhysics::Controllers

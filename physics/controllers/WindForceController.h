#pragma once
// A force field that pushes the bodies it is active on (by their controller masks and its filter) along a
// direction, or away from its position when it does not ignore the position, weakened by its decay and, with a
// variation, by a random share each step.
#include "physics/controllers/ForceControllerBase.h"

namespace GirderPhysics::Controllers {

class WindForceController : public ForceControllerBase {
public:
    WindForceController() = default;

    // Used when IgnorePosition is set; a zero direction blows up (0, 1).
    Vector2 Direction = Vector2::Zero;
    // Kept with the field; the force does not read it.
    float Divergence = 0.0f;
    bool IgnorePosition = false;

    void ApplyForce(float dt, float strength) override;
};

}  // namespace GirderPhysics::Controllers

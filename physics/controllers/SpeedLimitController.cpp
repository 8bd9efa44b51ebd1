/*
 * Walks its own list, not the world's, and scales down the velocity of each active body whose
 * travel or turn over dt would exceed its limit, which keeps the direction.
 */
#include "physics/controllers/SpeedLimitController.h"

#include <algorithm>
#include <cmath>

#include "physics/Settings.h"
#include "physics/dynamics/Body.h"

namespace GirderPhysics::Controllers {

SpeedLimitController::SpeedLimitController() : SpeedLimitController(2.0f, 1.5707964f) {}

SpeedLimitController::SpeedLimitController(float maxLinearVelocity, float maxAngularVelocity)
    : Controller(ControllerKind::SpeedLimit) {
    SetMaxLinearVelocity(maxLinearVelocity);
    SetMaxAngularVelocity(maxAngularVelocity);
    // Judged only here: a later call of a limit's setter leaves the two switches as they are.
    LimitLinear = !(maxLinearVelocity == 0.0f || maxLinearVelocity == Settings::MaxFloat);
    LimitAngular = !(maxAngularVelocity == 0.0f || maxAngularVelocity == Settings::MaxFloat);
}

// Takes out one entry, so a body added twice stays listed once.
void SpeedLimitController::RemoveBody(Dynamics::Body* body) {
    auto it = std::find(Bodies.begin(), Bodies.end(), body);
    if (it != Bodies.end()) Bodies.erase(it);
}

void SpeedLimitController::Update(float dt) {
    for (Dynamics::Body* body : Bodies) {
        if (!IsActiveOn(body)) continue;
        if (LimitLinear) {
            Corbel::Framework::Vector2 translation = body->LinearVelocity() * dt;
            // At 30 m/s and dt 0.1 the travel is 3; a limit of 2 scales the velocity by 2 / 3 to
            // 20, whose travel is 2.
            float squared = translation.LengthSquared();
            if (squared > maxLinearSquared_)
                body->SetLinearVelocity(body->LinearVelocity() * (maxLinear_ / std::sqrt(squared)));
        }
        if (LimitAngular) {
            float rotation = dt * body->AngularVelocity();
            if (rotation * rotation > maxAngularSquared_)
                body->SetAngularVelocity(body->AngularVelocity() * (maxAngular_ / std::fabs(rotation)));
        }
    }
}

}  // namespace GirderPhysics::Controllers

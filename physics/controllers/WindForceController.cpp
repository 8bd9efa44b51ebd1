/*
 * Pushes every active body of the world with the strength handed over by Update, after decay and
 * variation; the direction is made a unit vector first, so its length does not matter.
 */
#include "physics/controllers/WindForceController.h"

#include <algorithm>

#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Controllers {

void WindForceController::ApplyForce(float, float strength) {
    if (!World) return;
    for (Dynamics::Body* body : World->BodyList()) {
        if (!IsActiveOn(body)) continue;
        float decay = GetDecayMultiplier(body);
        if (decay == 0.0f) continue;
        Vector2 v;
        if (IgnorePosition) {
            v = Direction.LengthSquared() == 0.0f ? Vector2(0, 1) : Direction;
        } else {
            v = body->Position() - Position;
            // A body at the field's own position has no direction to be pushed in.
            if (v.LengthSquared() == 0.0f) continue;
        }
        v.Normalize();
        float factor = 1.0f;
        // Drawn anew for each body, so bodies get different shares within one step; skipped bodies
        // use up no number.
        if (Variation != 0.0f) factor = NextRandom() * std::clamp(Variation, 0.0f, 1.0f);
        Push(body, v * (strength * decay * factor));
    }
}

}  // namespace GirderPhysics::Controllers

/*
 * Pairs every body the filter passes with every enabled listed body and gives the two opposite
 * pushes through Controller; an armed point then pulls the same filtered bodies.
 */
#include "physics/controllers/PointGravityController.h"

#include <cmath>

#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Controllers {

using Dynamics::Body;
using Dynamics::BodyType;

PointGravityController::PointGravityController(float strength)
    : Controller(ControllerKind::PointGravity), Strength(strength) {}

PointGravityController::PointGravityController(float strength, float maxRadius, float minRadius)
    : Controller(ControllerKind::PointGravity), MinRadius(minRadius), MaxRadius(maxRadius), Strength(strength) {}

void PointGravityController::SetPoint(Vector2 point) {
    point_ = point;
    pointStrength_ = 3.0f;
    pointArmed_ = true;
}

void PointGravityController::Update(float) {
    if (!World) return;
    for (Body* body : World->BodyList()) {
        if (!IsActiveOn(body)) continue;
        for (Body* other : Bodies) {
            if (other == body || !other->Enabled()) continue;
            if (body->GetBodyType() == BodyType::Static && other->GetBodyType() == BodyType::Static) continue;
            Vector2 d = other->WorldCenter() - body->WorldCenter();
            float r2 = d.LengthSquared();
            if (r2 < Settings::Epsilon) continue;
            float r = std::sqrt(r2);
            if (r < MinRadius) continue;
            float scale = Strength / r2 * body->Mass() * other->Mass();
            // d still has length r, so d * scale falls as 1 / r, and after this division as 1 /
            // r^2: at r = 2 that is a half against a quarter.
            if (Falloff == GravityFalloff::Squared) scale /= r;
            Vector2 f = d * scale;
            Push(body, f);
            Push(other, -f);
        }
        if (pointArmed_) {
            Vector2 d = point_ - body->WorldCenter();
            float r2 = d.LengthSquared();
            if (r2 < Settings::Epsilon) continue;
            Push(body, d * (Strength / r2 * body->Mass() * pointStrength_));
        }
    }
    // Cleared only after the loop, so that the point reaches every active body. Without a World
    // the early return leaves it armed.
    pointArmed_ = false;
}

}  // namespace GirderPhysics::Controllers

#pragma once
// Gravity between bodies: every body the controller acts on is pulled towards each listed body, and each
// listed body towards it. An armed point pulls the bodies towards itself for one step.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/math/Vector2.h"
#include "physics/Settings.h"
#include "physics/controllers/Controller.h"

namespace GirderPhysics::Controllers {

using Corbel::Framework::Vector2;

// Linear: the pull falls with the distance; Squared: with its square.
enum class GravityFalloff : int32_t { Linear = 0, Squared = 1 };

class PointGravityController : public Controller {
public:
    explicit PointGravityController(float strength);
    PointGravityController(float strength, float maxRadius, float minRadius);

    std::vector<Dynamics::Body*> Bodies;
    float MinRadius = 0.0f;
    // Kept with the controller; the update does not read it.
    float MaxRadius = Settings::MaxFloat;
    float Strength;
    GravityFalloff Falloff = GravityFalloff::Linear;

    void AddBody(Dynamics::Body* body) { Bodies.push_back(body); }
    // The point pulls with a mass of 3 during the next step only.
    void SetPoint(Vector2 point);
    bool PointArmed() const { return pointArmed_; }
    void Update(float dt) override;
    bool Names(const Dynamics::Body* body) const override {
        return std::find(Bodies.begin(), Bodies.end(), body) != Bodies.end();
    }

private:
    Vector2 point_ = Vector2::Zero;
    float pointStrength_ = 0.0f;
    bool pointArmed_ = false;
};

}  // namespace GirderPhysics::Controllers

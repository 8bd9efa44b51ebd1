#pragma once
// Base of the force fields: a strength that weakens with the distance from the field's position by a decay
// mode, applied every step (switched) or for a while after a trigger (triggered, or scaled by a strength curve).
#include <cstdint>
#include <random>

#include "framework/math/Curve.h"
#include "framework/math/Vector2.h"
#include "physics/controllers/Controller.h"

namespace GirderPhysics::Controllers {

using Corbel::Framework::Vector2;

enum class ForceTimingMode : int32_t { Switched = 0, Triggered = 1, Curve = 2 };

// Step: full force up to DecayEnd, none beyond. Linear: from full at DecayStart to none at DecayEnd.
// InverseSquare: 1 / (distance - DecayStart)^2 past DecayStart, never above 1. Curve: DecayCurve at the
// distance past DecayStart.
enum class ForceDecayMode : int32_t { None = 0, Step = 1, Linear = 2, InverseSquare = 3, Curve = 4 };

class ForceControllerBase : public Controller {
public:
    ForceControllerBase();
    explicit ForceControllerBase(ForceTimingMode mode);

    // The curve decay reads the decay curve, and the curve timing the strength curve: choosing such a mode while
    // its curve has no key, or a curve without keys while its mode is chosen, is a bad-argument error that
    // changes nothing. A curve is copied in; its keys are shared.
    const Corbel::Framework::Curve& DecayCurve() const { return decayCurve_; }
    void SetDecayCurve(const Corbel::Framework::Curve& curve);
    const Corbel::Framework::Curve& StrengthCurve() const { return strengthCurve_; }
    void SetStrengthCurve(const Corbel::Framework::Curve& curve);
    ForceDecayMode DecayMode() const { return decayMode_; }
    void SetDecayMode(ForceDecayMode mode);
    ForceTimingMode TimingMode() const { return timingMode_; }
    void SetTimingMode(ForceTimingMode mode);

    float Strength = 1.0f;
    Vector2 Position = Vector2::Zero;
    // Kept with the field; the force does not read them.
    float MaximumSpeed = 100.0f;
    float MaximumForce = 0.0f;
    // Seconds since the last trigger.
    float ImpulseTime = 0.0f;
    float ImpulseLength = 1.0f;
    bool Triggered = false;
    float Variation = 0.0f;
    float DecayStart = 0.0f;
    float DecayEnd = 0.0f;

    void Trigger() {
        Triggered = true;
        ImpulseTime = 0.0f;
    }
    void Update(float dt) override;
    virtual void ApplyForce(float dt, float strength) = 0;
    float GetDecayMultiplier(const Dynamics::Body* body) const;

protected:
    // Uniform in [0, 1), from the field's own generator.
    float NextRandom();

private:
    Corbel::Framework::Curve decayCurve_;
    Corbel::Framework::Curve strengthCurve_;
    ForceDecayMode decayMode_ = ForceDecayMode::None;
    ForceTimingMode timingMode_ = ForceTimingMode::Switched;
    std::mt19937 random_{1234};
};

}  // namespace GirderPhysics::Controllers

/*
 * Decides on each update whether the field acts and how strongly, then hands the strength to the
 * derived class's ApplyForce, which can ask GetDecayMultiplier for the share left at a body's
 * distance. A switched field acts on every enabled update; the other modes act from Trigger()
 * until ImpulseTime reaches ImpulseLength. The setters of modes and curves check each other's
 * state before storing anything, so neither kind of call can pair a curve mode with a keyless
 * curve.
 */
#include "physics/controllers/ForceControllerBase.h"

#include <algorithm>
#include <memory>

#include "framework/core/Exceptions.h"
#include "physics/dynamics/Body.h"

namespace GirderPhysics::Controllers {

using Corbel::Framework::CurveKey;

namespace {

void AddDefaultStrengthKeys(Corbel::Framework::Curve& curve) {
    curve.Keys.Add(std::make_shared<CurveKey>(0.0f, 5.0f));
    curve.Keys.Add(std::make_shared<CurveKey>(0.1f, 5.0f));
    curve.Keys.Add(std::make_shared<CurveKey>(0.2f, -4.0f));
    curve.Keys.Add(std::make_shared<CurveKey>(1.0f, 0.0f));
}

}  // namespace

ForceControllerBase::ForceControllerBase() : Controller(ControllerKind::ForceController) {
    AddDefaultStrengthKeys(strengthCurve_);
}

// Strength, speed and length start at 0 for the caller to set; the strength curve keeps its keys, so that a
// curve-timed force has a curve to read.
ForceControllerBase::ForceControllerBase(ForceTimingMode mode) : Controller(ControllerKind::ForceController) {
    AddDefaultStrengthKeys(strengthCurve_);
    timingMode_ = mode;
    // Triggered and curve fields start disabled. Trigger() does not enable them, so the caller has
    // to set Enabled as well.
    Enabled = mode == ForceTimingMode::Switched;
    Strength = 0.0f;
    MaximumSpeed = 0.0f;
    ImpulseLength = 0.0f;
}

namespace {

const char* const NoDecayKeys = "A curve decay needs a decay curve with at least one key.";
const char* const NoStrengthKeys = "A curve timing needs a strength curve with at least one key.";

void Refuse(const char* message, const char* name) { throw Corbel::Framework::ArgumentException(message, name); }

}  // namespace

void ForceControllerBase::SetDecayCurve(const Corbel::Framework::Curve& curve) {
    if (decayMode_ == ForceDecayMode::Curve && curve.Keys.Count() == 0) Refuse(NoDecayKeys, "curve");
    decayCurve_ = curve;
}

void ForceControllerBase::SetStrengthCurve(const Corbel::Framework::Curve& curve) {
    if (timingMode_ == ForceTimingMode::Curve && curve.Keys.Count() == 0) Refuse(NoStrengthKeys, "curve");
    strengthCurve_ = curve;
}

void ForceControllerBase::SetDecayMode(ForceDecayMode mode) {
    if (mode == ForceDecayMode::Curve && decayCurve_.Keys.Count() == 0) Refuse(NoDecayKeys, "mode");
    decayMode_ = mode;
}

void ForceControllerBase::SetTimingMode(ForceTimingMode mode) {
    if (mode == ForceTimingMode::Curve && strengthCurve_.Keys.Count() == 0) Refuse(NoStrengthKeys, "mode");
    timingMode_ = mode;
}

void ForceControllerBase::Update(float dt) {
    // While the field is disabled its impulse time stands still too.
    if (!Enabled) return;
    switch (timingMode_) {
        case ForceTimingMode::Switched:
            ApplyForce(dt, Strength);
            break;
        case ForceTimingMode::Triggered:
        case ForceTimingMode::Curve:
            if (!Triggered) break;
            // The strength is read before the time moves on, so the curve is first read at 0. With
            // dt 0.25 and a length of 1 the field pushes at 0, 0.25, 0.5 and 0.75, and the fifth
            // update clears Triggered.
            if (ImpulseTime < ImpulseLength) {
                float strength = Strength;
                if (timingMode_ == ForceTimingMode::Curve) strength *= strengthCurve_.Evaluate(ImpulseTime);
                ApplyForce(dt, strength);
                ImpulseTime += dt;
            } else {
                Triggered = false;
            }
            break;
    }
}

float ForceControllerBase::GetDecayMultiplier(const Dynamics::Body* body) const {
    float distance = (body->Position() - Position).Length();
    switch (decayMode_) {
        case ForceDecayMode::None:
            return 1.0f;
        case ForceDecayMode::Step:
            return distance < DecayEnd ? 1.0f : 0.0f;
        case ForceDecayMode::Linear:
            // With a start of 2 and an end of 6, a body 3 away gets 1 - 1 / 4 = 0.75.
            if (distance < DecayStart) return 1.0f;
            if (distance > DecayEnd) return 0.0f;
            // Start and end equal: the distance lies on both, so the force is gone.
            return DecayEnd > DecayStart ? 1.0f - (distance - DecayStart) / (DecayEnd - DecayStart) : 0.0f;
        case ForceDecayMode::InverseSquare: {
            if (distance < DecayStart) return 1.0f;
            // Two units past the start leave a quarter of the force.
            float past = distance - DecayStart;
            // Just past the start the square would blow up: the force never grows beyond its full value.
            return past <= 1.0f ? 1.0f : 1.0f / (past * past);
        }
        case ForceDecayMode::Curve:
            if (distance < DecayStart) return 1.0f;
            // The curve's value is used as it is: above 1 it strengthens the force, below 0 it
            // turns it around.
            return decayCurve_.Evaluate(distance - DecayStart);
    }
    return 1.0f;
}

// The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still below
// 1; converting all 32 bits could round up to 1.
float ForceControllerBase::NextRandom() { return float(random_() >> 8) * (1.0f / 16777216.0f); }

}  // namespace GirderPhysics::Controllers

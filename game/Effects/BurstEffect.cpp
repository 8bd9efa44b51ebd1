/*
 * Counts time up to an interval, emits one randomly placed, sized and turned particle, then lets
 * the base emitter advance.
 */
#include "game/Effects/BurstEffect.h"

#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/RandomHelper.h"

namespace ZellCore::Effects {

using Quenby::Utilities::RandomHelper;

BurstEffect::BurstEffect(int capacity) : ParticleEmitter(capacity) { ResetPool(); }

void BurstEffect::Update(float dt) {
    Timer = Timer + dt;
    if (Timer > Interval) {
        Spawn();
        // Time beyond the interval is dropped, not carried over: with Interval 1, a step of 2.5
        // still leaves 0.
        Timer = 0.0f;
    }
    ParticleEmitter::Update(dt);
}

void BurstEffect::Spawn() {
    const float x = Region.X + RandomHelper::NextFloat(0.0f, static_cast<float>(Region.Width));
    const float y = Region.Y + RandomHelper::NextFloat(0.0f, static_cast<float>(Region.Height));
    const float size = RandomHelper::NextFloat(0.5f, 1.5f) * Quenby::Platform::DeviceInfo::DisplayScale;
    // The spread applies to both sides of the base.
    const float turn = RotationBase + RandomHelper::NextFloat(-RotationSpread, RotationSpread);
    Emit(Vector2(x, y), Velocity, size, turn, Lifetime);
}

}  // namespace ZellCore::Effects

/*
 * Throws a batch of particles outwards from a point, with random speed, size and spin. Burst hands
 * each one to the base class's Emit, and the base Update later calls UpdateParticle on those still
 * alive. The constructor fills the pool itself, so a burst can follow at once.
 */
#include "engine/Particles/BurstEmitter.h"

#include "engine/Utilities/RandomHelper.h"

namespace Quenby::Particles {

using Utilities::RandomHelper;

BurstEmitter::BurstEmitter(int capacity, bool useGravity) : ParticleEmitter(capacity), UseGravity(false) {
    // The base constructor only reserves storage; without this call the free stack stays empty and
    // Burst returns early.
    ResetPool();
    UseGravity = useGravity;
}

void BurstEmitter::Burst(Vector2 centre, float radius, float speed, int count, float lifetime, float scale,
                         Vector2 baseVelocity, Color color) {
    if (freeStack.empty()) {
        return;
    }
    constexpr float TwoPi = 6.28318548f;
    // A count above the free slots is cut short, since Emit drops what does not fit: 50 asked with
    // 20 free gives 20.
    for (int i = 0; i < count; ++i) {
        const float particleSpeed = RandomHelper::NextFloat(0.4f, 1.25f) * speed;
        const Vector2 direction = RandomHelper::NextUnitVector();
        const Vector2 position = centre + direction * (radius * RandomHelper::NextFloat(0.0f, 1.0f));
        Vector2 outward = position - centre;
        if (outward.X == 0.0f && outward.Y == 0.0f) {
            outward = direction;  // a zero offset has no direction of its own
        } else {
            outward.Normalize();
        }
        const float sign = RandomHelper::Next(0, 1) == 0 ? 10.0f : -10.0f;
        const float spin = sign * RandomHelper::NextFloat(0.1f, 1.0f);
        const Vector2 velocity = baseVelocity + outward * particleSpeed;
        const float particleScale = RandomHelper::NextFloat(0.7f, 1.0f) * scale;
        const float rotation = RandomHelper::NextFloat(0.0f, TwoPi);
        Emit(position, velocity, particleScale, rotation, spin, lifetime, color);
    }
}

void BurstEmitter::Burst(Vector2 centre, float radius, float speed, int count, float lifetime, float scale,
                         Vector2 baseVelocity) {
    Burst(centre, radius, speed, count, lifetime, scale, baseVelocity, Color(255, 255, 255, 255));
}

void BurstEmitter::UpdateParticle(Particle& particle, float dt) {
    // Velocity changes before the base moves the particle, so the pull already acts in this
    // update. It is a fixed step per update, not scaled by dt: 60 updates add 600 to Velocity.Y.
    if (UseGravity) {
        particle.Velocity = particle.Velocity + Vector2(0.0f, 10.0f);
    }
    ParticleEmitter::UpdateParticle(particle, dt);
}

}  // namespace Quenby::Particles

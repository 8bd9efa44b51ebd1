#pragma once

#include "engine/Particles/ParticleEmitter.h"

namespace Quenby::Particles {

// Radial bursts of particles around a point, optionally pulled down every update.
class BurstEmitter : public ParticleEmitter {
public:
    BurstEmitter(int capacity, bool useGravity);

    void Burst(Vector2 centre, float radius, float speed, int count, float lifetime, float scale,
               Vector2 baseVelocity, Color color);
    void Burst(Vector2 centre, float radius, float speed, int count, float lifetime, float scale,
               Vector2 baseVelocity);

    void UpdateParticle(Particle& particle, float dt) override;

    bool UseGravity;
};

}  // namespace Quenby::Particles

#pragma once
// A timed emitter: one particle per interval (at most one per update) at a random point of a rectangle,
// all with the same velocity and lifetime.
#include "engine/Particles/ParticleEmitter.h"

namespace ZellCore::Effects {

class BurstEffect : public Quenby::Particles::ParticleEmitter {
public:
    explicit BurstEffect(int capacity);

    void Update(float dt) override;
    virtual void Spawn();

    float GetInterval() const { return Interval; }
    void SetInterval(float v) { Interval = v; }
    float GetLifetime() const { return Lifetime; }
    void SetLifetime(float v) { Lifetime = v; }
    Rectangle GetRegion() const { return Region; }
    void SetRegion(Rectangle v) { Region = v; }
    Vector2 GetVelocity() const { return Velocity; }
    void SetVelocity(Vector2 v) { Velocity = v; }
    float GetRotationBase() const { return RotationBase; }
    void SetRotationBase(float v) { RotationBase = v; }
    float GetRotationSpread() const { return RotationSpread; }
    void SetRotationSpread(float v) { RotationSpread = v; }

    float Timer = 0.0f;
    float Interval = 1.0f;
    float Lifetime = 1.0f;
    Rectangle Region{0, 0, 0, 0};
    Vector2 Velocity{0.0f, 0.0f};
    float RotationBase = 0.0f;
    float RotationSpread = 0.0f;
};

}  // namespace ZellCore::Effects

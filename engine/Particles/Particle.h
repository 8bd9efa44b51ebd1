/*
 * Holds the state of one particle and moves it along: Update ages it, derives LifeRatio and
 * applies spin and velocity. The emitter reads LifeRatio to fade the particle and to retire it at
 * 1.
 */
#pragma once

#include "framework/math/Color.h"
#include "framework/math/Vector2.h"

namespace Quenby::Particles {

// One pooled particle; reused by its emitter, never freed while the emitter lives.
class Particle {
public:
    using Vector2 = Corbel::Framework::Vector2;

    float GetAge() const { return age; }

    // LifeRatio keeps the value of the previous life until the next Update.
    void Reset() {
        age = 0.0f;
        IsAlive = true;
        IsInView = true;
        Alpha = 1.0f;
    }
    void Translate(Vector2 offset) { Position = Position + offset; }
    // Makes the next Update yield a ratio of at least 1, so the emitter frees the slot. Clearing
    // IsAlive here instead would keep the index off the free stack.
    void Expire() { age = age + Lifetime; }
    void Update(float dt) {
        age = age + dt;
        LifeRatio = age / Lifetime;
        Rotation = static_cast<float>(Rotation + static_cast<double>(dt) * Spin);
        Position = Position + Velocity * dt;
    }

    bool IsAlive = false;
    Vector2 Position{0.0f, 0.0f};
    Vector2 Velocity{0.0f, 0.0f};
    float Scale = 0.0f;
    float BaseScale = 0.0f;
    float Rotation = 0.0f;
    float Spin = 0.0f;
    int Frame = 0;
    Corbel::Framework::Color Color{255, 255, 255, 255};
    float Alpha = 1.0f;
    bool IsInView = false;
    float Lifetime = 0.0f;
    float LifeRatio = 0.0f;

private:
    float age = 0.0f;
};

}  // namespace Quenby::Particles

#pragma once

#include <memory>
#include <string>

#include "engine/Particles/ParticleEmitter.h"
#include "engine/Utilities/RectangleF.h"

namespace Quenby::Particles {

// An emitter tied to a rectangular region of a level.
class ParticleBox : public ParticleEmitter {
public:
    ParticleBox(int capacity, std::shared_ptr<Utilities::RectangleF> region, float density, float scale);

    std::string ToString() const override;
    void Draw(SpriteBatch& batch) override;
    void Update(float dt) override;
    void Cull(Rectangle view) override;
    void Translate(Vector2 offset) override;

    virtual void Resize() = 0;
    virtual void Spawn() = 0;

    void DrawRegionFilled(SpriteBatch& batch) const;
    void DrawRegionOutline(SpriteBatch& batch, bool highlighted) const;

    std::shared_ptr<Utilities::RectangleF> Region;
    float Density;
    bool IsVisible = false;

    // Pool size for the region's area at this density, scaled by the square of the performance factor.
    int CapacityFromArea() const;
};

// Keeps its region filled with slowly wandering particles.
class AreaParticleBox : public ParticleBox {
public:
    static constexpr const char* TypeName = "Area";

    using ParticleBox::ParticleBox;

    std::string ToString() const override;
    void Prewarm(float seconds) override;
    void Resize() override;
    void Spawn() override;
};

// Sends particles up from the bottom edge of its region.
class RisingParticleBox : public ParticleBox {
public:
    static constexpr const char* TypeName = "Ascending";

    using ParticleBox::ParticleBox;

    std::string ToString() const override;
    void Resize() override;
    void Spawn() override;
};

// Sends animated particles across its region from the left edge.
class DriftParticleBox : public ParticleBox {
public:
    static constexpr const char* TypeName = "Drift";

    using ParticleBox::ParticleBox;

    std::string ToString() const override;
    void Update(float dt) override;
    void UpdateParticle(Particle& particle, float dt) override;
    void Prewarm(float seconds) override;
    void Resize() override;
    void Spawn() override;

private:
    float frameTimer = 0.0f;
    bool advanceFrame = false;
};

}  // namespace Quenby::Particles

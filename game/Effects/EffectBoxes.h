#pragma once
// The game's four particle box kinds, made by the particle layer from a level's particle records: still
// sparkles filling the region (A), slow twinkles (B), falling swaying particles from the top edge (C) and
// a drift over the whole camera view (D). Each writes its record as its kind name and the box's record.
#include <memory>

#include "content/ContentNames.h"
#include "engine/Particles/ParticleBox.h"

namespace ZellCore::Effects {

using RegionPtr = std::shared_ptr<Quenby::Utilities::RectangleF>;

class EffectBoxA : public Quenby::Particles::ParticleBox {
public:
    static constexpr const char* TypeName = ContentNames::EffectBoxA;
    EffectBoxA(int capacity, RegionPtr region, float density, float scale);
    std::string ToString() const override;
    void Resize() override;
    void Spawn() override;
};

class EffectBoxB : public Quenby::Particles::ParticleBox {
public:
    static constexpr const char* TypeName = ContentNames::EffectBoxB;
    EffectBoxB(int capacity, RegionPtr region, float density, float scale, float period);
    std::string ToString() const override;
    void Update(float dt) override;
    void UpdateParticle(Quenby::Particles::Particle& particle, float dt) override;
    void Resize() override;
    void Spawn() override;

    float Elapsed = 0.0f;
    float NextDelay = 0.0f;
    float Period;
};

class EffectBoxC : public Quenby::Particles::ParticleBox {
public:
    static constexpr const char* TypeName = ContentNames::EffectBoxC;
    using ParticleBox::ParticleBox;
    std::string ToString() const override;
    void UpdateParticle(Quenby::Particles::Particle& particle, float dt) override;
    void Resize() override;
    void Spawn() override;
};

class EffectBoxD : public Quenby::Particles::ParticleBox {
public:
    static constexpr const char* TypeName = ContentNames::EffectBoxD;
    using ParticleBox::ParticleBox;
    std::string ToString() const override;
    void Cull(Rectangle view) override;
    void Prewarm(float) override {}
    void Resize() override;
    void Spawn() override;

    Rectangle View{0, 0, 0, 0};
};

// Registers the four kinds with the particle layer: capacity 100 for A to C, (int)(performance factor x
// 50) for D, whose particle size is doubled; B's period is 0.2 s.
void RegisterEffectBoxKinds();

}  // namespace ZellCore::Effects

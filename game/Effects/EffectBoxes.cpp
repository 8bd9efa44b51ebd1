/*
 * Four particle boxes that differ in when they spawn, where, and how they size their pool. A fills
 * its pool at once, B waits out random delays, and C and D roll a chance on each Spawn call. A, B
 * and C place particles by their region, while D uses the view last passed to Cull.
 * RegisterEffectBoxKinds ties each type name to a factory, through which the particle layer can
 * create the boxes.
 */
#include "game/Effects/EffectBoxes.h"

#include <cmath>

#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/RandomHelper.h"
#include "scene/Particles/ParticleLayer.h"

namespace ZellCore::Effects {

using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Quenby::Particles::Particle;
using Quenby::Particles::ParticleLayer;
using Quenby::Platform::DeviceInfo;
using Quenby::Utilities::RandomHelper;
using Quenby::Utilities::TruncateToInt;

namespace {
// A random point of the region.
Vector2 Inside(const Quenby::Utilities::RectangleF& r) {
    return Vector2(r.X + RandomHelper::NextFloat(0.0f, r.Width), r.Y + RandomHelper::NextFloat(0.0f, r.Height));
}
// Widening one factor makes the whole product double, so large regions keep their precision.
double RegionArea(const Quenby::Utilities::RectangleF& r) { return static_cast<double>(r.Width) * r.Height; }
}  // namespace

// --- A: still sparkles ---

EffectBoxA::EffectBoxA(int capacity, RegionPtr region, float density, float scale)
    : ParticleBox(capacity, std::move(region), density, scale) {
    FadeInEnd = 0.3f;
    FadeOutStart = 0.8f;
}
std::string EffectBoxA::ToString() const { return std::string(TypeName) + " " + ParticleBox::ToString(); }
// Capacity follows the area: 2,000,000 square units at factor 1 and density 1 give 20 particles,
// and under 100,000 give none. Spawn comes after it because it fills the slots that are free by
// then.
void EffectBoxA::Resize() {
    SetCapacity(TruncateToInt(RegionArea(*Region) * DeviceInfo::PerformanceFactor * Density / 100000.0));
    Spawn();
}
// Fills every free slot in one go. The wide spread of lifetimes, 5 to 25, keeps the particles from
// all ending together.
void EffectBoxA::Spawn() {
    const int n = FreeCount();
    for (int i = 0; i < n; ++i)
        Emit(Inside(*Region), Vector2(0.0f, 0.0f), RandomHelper::NextFloat(0.5f, 1.0f), 0.0f,
             RandomHelper::NextFloat(5.0f, 25.0f));
}

// --- B: slow twinkles ---

EffectBoxB::EffectBoxB(int capacity, RegionPtr region, float density, float scale, float period)
    : ParticleBox(capacity, std::move(region), density, scale), Period(period) {
    // The first delay is random too, so boxes made together do not twinkle in step.
    NextDelay = RandomHelper::NextFloat(0.0f, Period);
    ResetPool();
}
std::string EffectBoxB::ToString() const { return std::string(TypeName) + " " + ParticleBox::ToString(); }
void EffectBoxB::Update(float dt) {
    // Elapsed moves first, so whatever the base update runs sees a clock that includes this step.
    Elapsed = Elapsed + dt;
    ParticleBox::Update(dt);
}
void EffectBoxB::UpdateParticle(Particle& particle, float dt) {
    particle.Rotation = particle.Rotation + dt;
    ParticleBox::UpdateParticle(particle, dt);
}
void EffectBoxB::Resize() { ResetPool(); }
// At most one particle per call, once Elapsed has passed NextDelay. A new delay is then drawn and
// the clock restarts from 0, dropping any excess.
void EffectBoxB::Spawn() {
    if (!(Elapsed > NextDelay)) return;
    Emit(Inside(*Region), Vector2(0.0f, 0.0f), RandomHelper::NextFloat(0.75f, 1.2f) * DeviceInfo::DisplayScale,
         RandomHelper::NextFloat(0.0f, 6.2f), 1.0f);
    NextDelay = RandomHelper::NextFloat(0.0f, Period);
    Elapsed = 0.0f;
}

// --- C: falling, swaying particles ---

std::string EffectBoxC::ToString() const { return std::string(TypeName) + " " + ParticleBox::ToString(); }
void EffectBoxC::UpdateParticle(Particle& particle, float dt) {
    // Overwrites the horizontal velocity on each update, so the random X given in Spawn does not
    // last. As LifeRatio moves by 1 the sine runs through 10 radians, about 1.6 swings.
    particle.Velocity.X = static_cast<float>(200.0 * std::sin(10.0 * particle.LifeRatio));
    ParticleBox::UpdateParticle(particle, dt);
}
void EffectBoxC::Resize() {
    const double f = DeviceInfo::PerformanceFactor;
    // The performance factor counts twice: an area of 1,000,000 at factor 0.5 and density 1 gives
    // 25 particles, where factor 1 gives 100.
    SetCapacity(TruncateToInt(RegionArea(*Region) * f * f * Density / 10000.0));
}
void EffectBoxC::Spawn() {
    if (RandomHelper::Next(0, 10) != 0) return;
    const Quenby::Utilities::RectangleF& r = *Region;
    // Particles start on the region's top edge and fall from there.
    const Vector2 at(r.X + RandomHelper::NextFloat(0.0f, r.Width), r.Y);
    const Vector2 velocity(RandomHelper::NextFloat(-200.0f, 200.0f), RandomHelper::NextFloat(200.0f, 250.0f));
    const float size = RandomHelper::NextFloat(1.0f, 1.3f);
    const float turn = RandomHelper::NextFloat(0.5f, 1.0f);
    const float spin = RandomHelper::NextFloat(-2.0f, 2.0f);
    Emit(at, velocity, size, turn, spin, RandomHelper::NextFloat(6.0f, 10.0f), Color::White);
}

// --- D: drift over the camera view ---

std::string EffectBoxD::ToString() const { return std::string(TypeName) + " " + ParticleBox::ToString(); }
void EffectBoxD::Cull(Rectangle view) {
    // Kept for Spawn, which places particles by the view and not by the region.
    View = view;
    ParticleBox::Cull(view);
}
void EffectBoxD::Resize() { ResetPool(); }
void EffectBoxD::Spawn() {
    if (RandomHelper::Next(0, 2) != 0) return;
    const double w = View.Width;
    const double h = View.Height;
    // The spawn area is larger than the view: for one of 800 by 600 at the origin, x runs from 0
    // to 1200 and y from -120 to 720. The extra half width lies on the right because the particles
    // drift left.
    const Vector2 at(static_cast<float>(View.X + RandomHelper::NextFloat(0.0f, static_cast<float>(1.5 * w))),
                     static_cast<float>(View.Y + RandomHelper::NextFloat(static_cast<float>(-0.2 * h), static_cast<float>(1.2 * h))));
    const Vector2 velocity(RandomHelper::NextFloat(-200.0f, -50.0f), RandomHelper::NextFloat(150.0f, 300.0f));
    Emit(at, velocity, RandomHelper::NextFloat(0.5f, 1.0f), RandomHelper::NextFloat(0.0f, 6.28318548f), 2.0f);
}

// The factories run when a box is created, not here, so D reads PerformanceFactor at that moment:
// 0.5 gives a capacity of 25. The 100 passed to A and C is a starting value that their Resize
// replaces; B's Resize leaves it alone.
void RegisterEffectBoxKinds() {
    ParticleLayer::RegisterKind(EffectBoxA::TypeName, [](RegionPtr region, float density, float scale) {
        return std::make_unique<EffectBoxA>(100, std::move(region), density, scale);
    });
    ParticleLayer::RegisterKind(EffectBoxB::TypeName, [](RegionPtr region, float density, float scale) {
        return std::make_unique<EffectBoxB>(100, std::move(region), density, scale, 0.2f);
    });
    ParticleLayer::RegisterKind(EffectBoxC::TypeName, [](RegionPtr region, float density, float scale) {
        return std::make_unique<EffectBoxC>(100, std::move(region), density, scale);
    });
    ParticleLayer::RegisterKind(EffectBoxD::TypeName, [](RegionPtr region, float density, float scale) {
        const int capacity = TruncateToInt(static_cast<double>(DeviceInfo::PerformanceFactor) * 50.0);
        return std::make_unique<EffectBoxD>(capacity, std::move(region), density, scale * 2.0f);
    });
}

}  // namespace ZellCore::Effects

/*
 * Ties particles to a movable region in three variants: scattered over it, rising from its bottom
 * edge, or drifting in from its left edge. An update calls the variant's Spawn and then the base
 * Update, which ages particles and frees their slots. The pool starts empty, so Resize, which
 * fills it, has to come before spawning. Draw shows nothing until Cull has found the region in
 * view.
 */
#include "engine/Particles/ParticleBox.h"

#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/RandomHelper.h"
#include "engine/Utilities/RoundedText.h"

namespace Quenby::Particles {

using Utilities::RandomHelper;

// A null region is replaced by a default rectangle, so the methods use Region unchecked. The
// rectangle is shared: Translate moves it for its other holders too.
ParticleBox::ParticleBox(int capacity, std::shared_ptr<Utilities::RectangleF> region, float density, float scale)
    : ParticleEmitter(capacity), Region(region ? std::move(region) : std::make_shared<Utilities::RectangleF>()),
      Density(density) {
    Scale = scale;
}

std::string ParticleBox::ToString() const {
    return Region->ToString() + " " + Utilities::RoundedText(Density, 1) + " " + Utilities::RoundedText(Scale, 2) +
           " " + textureName + " " + std::to_string(frameCount);
}

void ParticleBox::Update(float dt) {
    // Spawning first gives new particles their first step in this update; slots freed below can be
    // refilled in the next.
    Spawn();
    ParticleEmitter::Update(dt);
}

void ParticleBox::Draw(SpriteBatch& batch) {
    if (IsVisible) {
        ParticleEmitter::Draw(batch);
    }
}

void ParticleBox::Cull(Rectangle view) {
    IsVisible = Region->Intersects(view);
    if (IsVisible) {
        ParticleEmitter::Cull(view);
    }
}

void ParticleBox::Translate(Vector2 offset) {
    Region->X = Region->X + offset.X;
    Region->Y = Region->Y + offset.Y;
    ParticleEmitter::Translate(offset);
}

void ParticleBox::DrawRegionFilled(SpriteBatch& batch) const {
    Region->DrawFilled(batch, Color(255, 0, 0, 255) * 0.3f);
}

void ParticleBox::DrawRegionOutline(SpriteBatch& batch, bool highlighted) const {
    Region->DrawOutline(batch, highlighted);
}

int ParticleBox::CapacityFromArea() const {
    const double f = Platform::DeviceInfo::PerformanceFactor;
    const double area = Region->Width * Region->Height;  // a float product
    // Density counts particles per 10000 square units. A 500 by 300 region at density 2 and factor
    // 0.5 gives 150000 * 0.25 * 0.0002 = 7.5, cut to 7.
    return Utilities::TruncateToInt(static_cast<double>(static_cast<float>(area)) * f * f * (Density / 10000.0));
}

std::string AreaParticleBox::ToString() const { return std::string(TypeName) + " " + ParticleBox::ToString(); }

void AreaParticleBox::Prewarm(float) {}

void AreaParticleBox::Resize() {
    SetCapacity(CapacityFromArea());
    Spawn();
}

void AreaParticleBox::Spawn() {
    // Read once before the loop, because Emit shrinks the free stack; testing against the live
    // count would stop about halfway.
    const int n = FreeCount();
    const Utilities::RectangleF& r = *Region;
    for (int i = 0; i < n; ++i) {
        const float x = RandomHelper::NextFloat(r.X, r.X + r.Width);
        const float y = RandomHelper::NextFloat(r.Y, r.Y + r.Height);
        const Vector2 velocity = RandomHelper::NextUnitVector() * 10.0f;
        const float lifetime = RandomHelper::NextFloat(1.0f, 10.0f);
        Emit(Vector2(x, y), velocity, 1.0f, 0.0f, lifetime);
    }
}

std::string RisingParticleBox::ToString() const { return std::string(TypeName) + " " + ParticleBox::ToString(); }

void RisingParticleBox::Resize() { SetCapacity(CapacityFromArea()); }

void RisingParticleBox::Spawn() {
    // At most one particle an update, and only on a draw of 0, so the rate follows the number of
    // updates, not dt.
    if (RandomHelper::Next(0, 5) != 0) {
        return;
    }
    const Utilities::RectangleF& r = *Region;
    const Vector2 position(RandomHelper::NextFloat(r.X, r.X + r.Width), r.Y + r.Height);
    const float vx = RandomHelper::NextFloat(50.0f, 100.0f);
    // Upward speed of 50 to 90, negative because Y grows downwards: a draw of 0.5 gives -70.
    const float vy = static_cast<float>(-50.0 + static_cast<double>(RandomHelper::NextFloat(0.0f, 1.0f)) * -40.0);
    const float scale = RandomHelper::NextFloat(1.0f, 1.3f);
    const float rotation = RandomHelper::NextFloat(0.5f, 1.0f);
    const float lifetime = RandomHelper::NextFloat(4.0f, 6.0f);
    Emit(position, Vector2(vx, vy), scale, rotation, lifetime);
}

std::string DriftParticleBox::ToString() const { return std::string(TypeName) + " " + ParticleBox::ToString(); }

void DriftParticleBox::Prewarm(float) {}

void DriftParticleBox::Resize() {
    ResetPool();
    Spawn();
    // ResetPool freed every slot and Spawn filled them all at the left edge, so the whole pool is
    // live here and gets spread across the width.
    for (Particle& p : pool) {
        p.Translate(Vector2(RandomHelper::NextFloat(0.0f, Region->Width), 0.0f));
    }
}

void DriftParticleBox::Spawn() {
    const int n = FreeCount();
    const Utilities::RectangleF& r = *Region;
    for (int i = 0; i < n; ++i) {
        const float y = RandomHelper::NextFloat(r.Y, r.Y + r.Height);
        const float vx = RandomHelper::NextFloat(50.0f * Scale, 70.0f * Scale);
        const float scale = RandomHelper::NextFloat(0.85f, 1.0f) * Platform::DeviceInfo::DisplayScale;
        Emit(Vector2(r.X, y), Vector2(vx, 0.0f), scale, 0.0f, 1000.0f);
    }
}

void DriftParticleBox::Update(float dt) {
    frameTimer = frameTimer + dt;
    // The timer restarts at zero and drops the excess: with dt 0.03 the frame advances every
    // fourth update, at 0.12 s.
    if (frameTimer > 0.1f) {
        advanceFrame = true;
        frameTimer = 0.0f;
    }
    ParticleBox::Update(dt);
    advanceFrame = false;
}

void DriftParticleBox::UpdateParticle(Particle& particle, float dt) {
    // Crossing the right edge ends the particle; the 1000-second lifetime is only a ceiling.
    // Expiring before the update below frees the slot in this same pass.
    if (particle.Position.X > Region->X + Region->Width) {
        particle.Expire();
    }
    if (advanceFrame) {
        particle.Frame = particle.Frame >= frameCount - 1 ? 0 : particle.Frame + 1;
    }
    // Goes straight to the particle, past the base's fades, so Scale stays as emitted.
    particle.Update(dt);
}

}  // namespace Quenby::Particles

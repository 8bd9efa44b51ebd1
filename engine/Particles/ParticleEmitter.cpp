/*
 * Runs a pool of particles through their lives: SetCapacity builds the slots, Emit takes an index
 * from freeStack, Update ages the particle and gives the index back. Emit and Update keep one rule
 * between them: a live particle's index is off the stack, a dead one's is on it once. SetTexture
 * supplies the frame strip, without which nothing is drawn. Subclasses hook in through the virtual
 * methods that Update and Prewarm call.
 */
#include "engine/Particles/ParticleEmitter.h"

#include <iostream>

#include "engine/Content/ContentCache.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"

namespace Quenby::Particles {

ParticleEmitter::ParticleEmitter(int capacity) : Capacity(capacity) {
    // A negative capacity cast to size_t would ask for a huge reserve.
    if (capacity > 0) {
        pool.reserve(static_cast<std::size_t>(capacity));
        freeStack.reserve(static_cast<std::size_t>(capacity));
    }
}

std::string ParticleEmitter::ToString() const {
    return std::to_string(pool.size()) + " / " + std::to_string(Capacity);
}

// Discards live particles. Capacity is left alone, so a later ResetPool returns to that size; n of
// zero or less leaves an empty pool.
void ParticleEmitter::SetCapacity(int n) {
    freeStack.clear();
    pool.clear();
    for (int i = 0; i < n; ++i) {
        freeStack.push_back(i);
        pool.emplace_back();
    }
}

void ParticleEmitter::ResetPool() { SetCapacity(Capacity); }

void ParticleEmitter::SetTexture(Content::ContentCache& cache, const std::string& name, int count) {
    if (count < 1) {
        std::cerr << "ParticleEmitter: texture \"" << name << "\" needs at least one frame, got " << count
                  << "; texture not set\n";
        return;
    }
    // Loaded before any member changes, so an exception from Load leaves the old texture and its
    // frame data matched.
    std::shared_ptr<Texture2D> loaded =
        cache.Load<Texture2D>(name, Content::CachePriority::Screen);
    texture = loaded;
    textureName = name;
    frameCount = count;
    // Integer division: a 130-pixel strip of 4 frames gives 32 each and leaves the last 2 pixels
    // unused.
    frameWidth = texture->Width() / count;
    frameRectangles.clear();
    for (int i = 0; i < count; ++i) {
        frameRectangles.emplace_back(i * frameWidth, 0, frameWidth, texture->Height());
    }
    origin = Vector2(static_cast<float>(frameWidth * 0.5), static_cast<float>(texture->Height() * 0.5));
}

void ParticleEmitter::SetTexture(Content::ContentCache& cache, const std::string& name) {
    SetTexture(cache, name, 1);
}

void ParticleEmitter::Emit(Vector2 position, Vector2 velocity, float scale, float rotation, float spin,
                           float lifetime, Color color) {
    // With no free slot the request is dropped; a live particle is not replaced.
    if (freeStack.empty()) {
        return;
    }
    const int index = freeStack.back();
    freeStack.pop_back();
    Particle& p = pool[static_cast<std::size_t>(index)];
    p.Reset();
    p.Position = position;
    p.Velocity = velocity;
    p.Scale = scale;
    p.BaseScale = scale;
    p.Rotation = rotation;
    p.Spin = spin;
    p.Color = color;
    p.Alpha = 1.0f;
    p.Lifetime = lifetime;
    // The guard keeps the upper bound at 0 while no texture has been set.
    p.Frame = Utilities::RandomHelper::Next(0, frameCount > 0 ? frameCount - 1 : 0);
}

void ParticleEmitter::Emit(Vector2 position, Vector2 velocity, float scale, float rotation, float lifetime) {
    Emit(position, velocity, scale, rotation, 0.0f, lifetime, Color(255, 255, 255, 255));
}

void ParticleEmitter::Update(float dt) {
    for (std::size_t i = 0; i < pool.size(); ++i) {
        Particle& p = pool[i];
        if (!p.IsAlive) {
            continue;
        }
        UpdateParticle(p, dt);
        // An override of UpdateParticle has to call Particle::Update, or this ratio stands still
        // and the slot is not freed.
        if (p.LifeRatio >= 1.0f) {
            freeStack.push_back(static_cast<int>(i));
            p.IsAlive = false;
        }
    }
}

void ParticleEmitter::UpdateParticle(Particle& particle, float dt) {
    particle.Update(dt);
    ApplyFadeIn(particle);
    ApplyFadeOut(particle);
}

void ParticleEmitter::ApplyFadeIn(Particle& particle) {
    // The fades change size, not Alpha. A ratio of 0.05 with FadeInEnd 0.2 gives a quarter of
    // BaseScale; a FadeInEnd of 0 skips the division.
    if (particle.LifeRatio < FadeInEnd) {
        particle.Scale =
            static_cast<float>(static_cast<double>(particle.LifeRatio) / FadeInEnd * particle.BaseScale);
    }
}

void ParticleEmitter::ApplyFadeOut(Particle& particle) {
    if (particle.LifeRatio >= FadeOutStart) {
        // FadeOutStart of 1 would divide by zero; such a particle is retired at this ratio anyway.
        const double span = 1.0 - static_cast<double>(FadeOutStart);
        // Ratio 0.8 with a start of 0.6 gives 1 - 0.2 / 0.4 = 0.5. Past a ratio of 1 the result
        // turns negative, but Update retires the particle in the same pass.
        const double left = span > 0.0 ? 1.0 - (static_cast<double>(particle.LifeRatio) - FadeOutStart) / span : 0.0;
        particle.Scale = static_cast<float>(left * particle.BaseScale);
    }
}

void ParticleEmitter::Cull(Rectangle view) {
    const int height = texture ? texture->Height() : 0;
    for (Particle& p : pool) {
        if (!p.IsAlive) {
            continue;
        }
        const Rectangle bounds(Utilities::TruncateToInt(p.Position.X), Utilities::TruncateToInt(p.Position.Y),
                               Utilities::TruncateToInt(static_cast<double>(frameWidth) * p.Scale),
                               Utilities::TruncateToInt(static_cast<double>(height) * p.Scale));
        // Emit sets this to true, so a new particle can be drawn before the next Cull.
        p.IsInView = view.Intersects(bounds);
    }
}

void ParticleEmitter::Prewarm(float seconds) {
    if (seconds <= 0.0f) {
        return;
    }
    // Steps are fixed, so one second takes 60 updates. Update is virtual, so a subclass's own
    // spawning runs here as well.
    do {
        const float left = seconds - 0.0167f;
        Update(0.0167f);
        if (!(left < seconds)) {
            break;  // too large for a float to count down by one step
        }
        seconds = left;
    } while (seconds > 0.0f);
}

void ParticleEmitter::Translate(Vector2 offset) {
    // Unused slots move too, which has no effect because Emit sets Position afresh.
    for (Particle& p : pool) {
        p.Translate(offset);
    }
}

void ParticleEmitter::DrawParticle(SpriteBatch& batch, const Particle& p) const {
    const std::size_t frame = static_cast<std::size_t>(p.Frame);
    // A particle emitted before a switch to a strip with fewer frames can hold an index past the
    // end; it gets an empty source.
    const Rectangle source = frame < frameRectangles.size() ? frameRectangles[frame] : Rectangle(0, 0, 0, 0);
    batch.Draw(texture, p.Position, source, p.Color * p.Alpha, p.Rotation, origin, p.Scale * Scale,
               Corbel::Framework::SpriteEffects::None, 0.0f);
}

void ParticleEmitter::Draw(SpriteBatch& batch) {
    if (!texture) {
        return;
    }
    for (const Particle& p : pool) {
        if (p.IsAlive && p.IsInView) {
            DrawParticle(batch, p);
        }
    }
}

// Ignores IsInView, so the result does not depend on an earlier Cull.
void ParticleEmitter::DrawAt(SpriteBatch& batch) {
    if (!texture) {
        return;
    }
    for (const Particle& p : pool) {
        if (p.IsAlive) {
            DrawParticle(batch, p);
        }
    }
}

}  // namespace Quenby::Particles

/*
 * Declares the pooled emitter that the burst, lightning and region emitters build on. Construction
 * only reserves memory, so ResetPool or SetCapacity has to run before Emit has an effect, and
 * SetTexture before anything is drawn. The free stack holds indices into the pool, so the two must
 * be rebuilt together.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Particles/Particle.h"
#include "framework/math/Color.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
class Texture2D;
}  // namespace Corbel::Framework::Graphics
namespace Quenby::Content {
class ContentCache;
}

namespace Quenby::Particles {

// A fixed pool of particles recycled through a stack of free indices; the texture is a
// horizontal strip of equal frames.
class ParticleEmitter {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Color = Corbel::Framework::Color;
    using Rectangle = Corbel::Framework::Rectangle;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using Texture2D = Corbel::Framework::Graphics::Texture2D;

    explicit ParticleEmitter(int capacity);
    virtual ~ParticleEmitter() = default;

    virtual std::string ToString() const;
    virtual void Draw(SpriteBatch& batch);
    virtual void DrawAt(SpriteBatch& batch);
    virtual void Update(float dt);
    virtual void UpdateParticle(Particle& particle, float dt);
    virtual void ApplyFadeOut(Particle& particle);
    virtual void ApplyFadeIn(Particle& particle);
    virtual void Cull(Rectangle view);
    virtual void Prewarm(float seconds);
    virtual void Translate(Vector2 offset);

    void SetCapacity(int n);
    void ResetPool();
    void SetTexture(Content::ContentCache& cache, const std::string& name, int frameCount);
    void SetTexture(Content::ContentCache& cache, const std::string& name);

    void Emit(Vector2 position, Vector2 velocity, float scale, float rotation, float spin, float lifetime,
              Color color);
    void Emit(Vector2 position, Vector2 velocity, float scale, float rotation, float lifetime);

    // Counts slots, dead ones included; the live ones number ParticleCount() - FreeCount().
    int ParticleCount() const { return static_cast<int>(pool.size()); }
    int FreeCount() const { return static_cast<int>(freeStack.size()); }
    // Also true before the pool has been built.
    bool IsFull() const { return freeStack.empty(); }
    const std::vector<Particle>& GetParticles() const { return pool; }
    // Particles may be edited through this, but adding or removing elements would break the
    // indices in freeStack.
    std::vector<Particle>& GetParticles() { return pool; }
    const std::shared_ptr<Texture2D>& GetTexture() const { return texture; }
    const std::string& GetTextureName() const { return textureName; }
    int GetFrameCount() const { return frameCount; }
    int GetFrameWidth() const { return frameWidth; }

    // The size ResetPool builds; SetCapacity with another size does not update it.
    int Capacity;
    // Multiplies each particle's own scale when drawing; the stored particle scales do not change.
    float Scale = 1.0f;
    // A share of the lifetime: at 0.2, a 5-second particle grows during its first second.
    float FadeInEnd = 0.2f;
    // Shrinking starts at this share: at 0.6, a 5-second particle shrinks from 3 seconds on.
    float FadeOutStart = 0.6f;

protected:
    void DrawParticle(SpriteBatch& batch, const Particle& particle) const;

    std::vector<int> freeStack;
    std::vector<Particle> pool;
    std::shared_ptr<Texture2D> texture;
    std::string textureName;
    std::vector<Rectangle> frameRectangles;
    int frameCount = 0;
    int frameWidth = 0;
    // Centre of one frame, set by SetTexture, so particles turn about their middle.
    Vector2 origin{0.0f, 0.0f};
};

}  // namespace Quenby::Particles

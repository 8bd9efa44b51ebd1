/*
 * Gives a textured sprite its placement, tint and drawing. The constructors fill the same fields
 * through Initialize and load no texture; SetTexture does that later and centres the origin on the
 * image. The Draw overloads vary position and scale for one call and meet in DrawWith, which
 * leaves the stored fields alone.
 */
#include "engine/Display/QBAsset.h"

namespace Quenby::Display {

namespace {
const Corbel::Framework::Color White(255, 255, 255, 255);
}

QBAsset::QBAsset() { Initialize(Vector2(0.0f, 0.0f), 0.0f, Vector2(1.0f, 1.0f), White, 1.0f); }

QBAsset::QBAsset(Vector2 position) { Initialize(position, 0.0f, Vector2(1.0f, 1.0f), White, 1.0f); }

QBAsset::QBAsset(float x, float y) : QBAsset(Vector2(x, y)) {}

QBAsset::QBAsset(Vector2 position, float scale) { Initialize(position, 0.0f, Vector2(scale, scale), White, 1.0f); }

QBAsset::QBAsset(Vector2 position, float rotation, float scale) {
    Initialize(position, rotation, Vector2(scale, scale), White, 1.0f);
}

QBAsset::QBAsset(float x, float y, float rotation, float scale) : QBAsset(Vector2(x, y), rotation, scale) {}

QBAsset::QBAsset(Vector2 position, float rotation, float scale, Corbel::Framework::Color color, float alpha) {
    Initialize(position, rotation, Vector2(scale, scale), color, alpha);
}

// Leaves texture, origin and source rectangle alone, so a second call on a loaded asset keeps its
// image but clears any flip.
void QBAsset::Initialize(Vector2 position, float rotation, Vector2 scale, Corbel::Framework::Color color,
                         float alpha) {
    Position = position;
    Rotation = rotation;
    Scale = scale;
    Color = color;
    Alpha = alpha;
    Effects = SpriteEffects::None;
}

void QBAsset::SetTexture(Content::ContentCache& cache, const std::string& assetName,
                         Content::CachePriority priority) {
    // The fields change only after the load has returned, so an exception from it leaves the
    // previous texture in place.
    std::shared_ptr<Texture2D> loaded = cache.Load<Texture2D>(assetName, priority);
    Texture = loaded;
    // A 64 by 48 image gets the origin (32, 24), so Position marks the sprite's centre and
    // rotation turns about it.
    Origin = Vector2(static_cast<float>(loaded->Width() / 2.0), static_cast<float>(loaded->Height() / 2.0));
    // Covers the whole new image, so a rectangle sized for an earlier texture does not carry over.
    SourceRectangle = Rectangle(0, 0, loaded->Width(), loaded->Height());
}

void QBAsset::SetTexture(Content::ContentCache& cache, const std::string& assetName) {
    SetTexture(cache, assetName, Content::CachePriority::Persistent);
}

// The texture's own width, without Scale; 0 until a texture is set.
int QBAsset::Width() const { return Texture ? Texture->Width() : 0; }

int QBAsset::Height() const { return Texture ? Texture->Height() : 0; }

void QBAsset::DrawWith(SpriteBatch& batch, Vector2 position, Vector2 scale) const {
    if (!Texture) {
        return;  // nothing to draw before a texture is set
    }
    // Alpha is applied at draw time, so Color keeps its full value and either can change without
    // the other.
    batch.Draw(Texture, position, SourceRectangle, Color * Alpha, Rotation, Origin, scale, Effects, 0.0f);
}

void QBAsset::Draw(SpriteBatch& batch) const { DrawWith(batch, Position, Scale); }

// The factor multiplies the stored scale: (2, 1) with 0.5 draws at (1, 0.5).
void QBAsset::Draw(SpriteBatch& batch, float factor) const { DrawWith(batch, Position, Scale * factor); }

void QBAsset::Draw(SpriteBatch& batch, Vector2 position, float factor) const {
    DrawWith(batch, position, Scale * factor);
}

void QBAsset::Draw(SpriteBatch& batch, Vector2 position) const { DrawWith(batch, position, Scale); }

}  // namespace Quenby::Display

/*
 * Holds the state of one drawable: a shared texture plus public placement, tint and source fields
 * that callers may change between draws. The constructors take no cache, so a new asset has a null
 * Texture until SetTexture is called or the field is assigned. The Draw overloads are const and
 * take a position or factor as arguments, so a one-off variation leaves the stored fields alone.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/Content/ContentCache.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "framework/math/Color.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Quenby::Display {

// The engine's general drawable: a texture (or part of it) with its own placement and tint.
class QBAsset {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Rectangle = Corbel::Framework::Rectangle;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using Texture2D = Corbel::Framework::Graphics::Texture2D;
    using SpriteEffects = Corbel::Framework::SpriteEffects;

    QBAsset();
    // Explicit, so a bare Vector2 does not silently turn into an asset.
    explicit QBAsset(Vector2 position);
    QBAsset(float x, float y);
    QBAsset(Vector2 position, float scale);
    QBAsset(Vector2 position, float rotation, float scale);
    QBAsset(float x, float y, float rotation, float scale);
    QBAsset(Vector2 position, float rotation, float scale, Corbel::Framework::Color color, float alpha);
    // Virtual, so a derived asset can be deleted through a QBAsset pointer.
    virtual ~QBAsset() = default;

    void Initialize(Vector2 position, float rotation, Vector2 scale, Corbel::Framework::Color color, float alpha);

    void SetTexture(Content::ContentCache& cache, const std::string& assetName, Content::CachePriority priority);
    void SetTexture(Content::ContentCache& cache, const std::string& assetName);

    // Width and height of the texture in texels; 0 without a texture.
    int Width() const;
    int Height() const;

    void Draw(SpriteBatch& batch) const;
    void Draw(SpriteBatch& batch, float factor) const;
    void Draw(SpriteBatch& batch, Vector2 position, float factor) const;
    void Draw(SpriteBatch& batch, Vector2 position) const;

    // Shared ownership: the texture stays alive at least as long as this asset holds it.
    std::shared_ptr<Texture2D> Texture;
    Vector2 Position{0.0f, 0.0f};
    Vector2 Origin{0.0f, 0.0f};
    float Rotation = 0.0f;
    Vector2 Scale{1.0f, 1.0f};
    // The member hides the type's short name, hence the full qualification here and in the
    // signatures.
    Corbel::Framework::Color Color{255, 255, 255, 255};
    float Alpha = 1.0f;
    Rectangle SourceRectangle{0, 0, 0, 0};
    SpriteEffects Effects = SpriteEffects::None;

private:
    void DrawWith(SpriteBatch& batch, Vector2 position, Vector2 scale) const;
};

}  // namespace Quenby::Display

#pragma once
// One textured sprite placed in a level at a parallax depth, with the integer bounds of its rotated and
// scaled outline by which the asset tree files it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

namespace Quenby::AssetSystem {

class Asset {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Rectangle = Corbel::Framework::Rectangle;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using Texture2D = Corbel::Framework::Graphics::Texture2D;

    static inline int32_t NextId = 0;

    Asset(float x, float y, float scaleX, float scaleY, float rotation, int32_t effects);
    Asset(float x, float y, float scale, float rotation, int32_t effects) : Asset(x, y, scale, scale, rotation, effects) {}
    Asset(Vector2 position, Vector2 scale, float rotation, int32_t effects)
        : Asset(position.X, position.Y, scale.X, scale.Y, rotation, effects) {}
    // Reads "x y scale rotation effects" from five fields starting at first; FormatException when one is
    // missing or does not parse. Made with its share count, as the layer's trees hold it.
    static std::shared_ptr<Asset> FromRecord(const std::vector<std::string>& fields, size_t first);

    // Through the content cache at the shared priority; a missing texture throws ContentLoadException.
    void LoadTexture(Content::ContentCache& content, const std::string& contentName);
    void SetTexture(std::shared_ptr<Texture2D> texture, const std::string& contentName);
    void SetPosition(float x, float y);
    void SetPosition(Vector2 p) { SetPosition(p.X, p.Y); }
    // Out of range outside 0 to 3.
    Vector2 GetCornerOffset(int corner) const;
    float ScaledArea() const;

    void Draw(SpriteBatch& batch) const;
    void Draw(SpriteBatch& batch, float alpha) const;
    void DrawTinted(SpriteBatch& batch, float alpha) const;
    void DrawAnaglyph(SpriteBatch& batch, float depth) const;

    std::string ToRecordText() const;
    std::string ToString() const { return ToRecordText(); }
    int CompareTo(const Asset& other) const;

    std::array<float, 4> CornerAngles{};
    std::shared_ptr<Texture2D> Texture;
    std::string DisplayName;
    std::string ContentName;
    Vector2 Origin{0.0f, 0.0f};
    Rectangle AuxRectangle;
    Vector2 Position;
    Vector2 Scale;
    float Rotation;
    Corbel::Framework::Color Color;
    int32_t Effects;
    int32_t Id;
    Rectangle Bounds;
    int32_t PixelArea = 0;

private:
    void DrawAt(SpriteBatch& batch, Vector2 position, Corbel::Framework::Color colour) const;
};

}  // namespace Quenby::AssetSystem

/*
 * Describes a texture as a grid of cells, drawn by column and row. Init fills the protected fields
 * and the getters expose them, which is how AnimationPlayer works out its own source rectangle
 * from the frame size and columns. Storage order in frames differs from the row-by-row numbering
 * of animation frames, so an animation index must not be used on it directly.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Quenby::Content {
class ContentCache;
}

namespace ZellCore::Display {

// A texture cut into a grid of equal frames.
class SpriteSheet {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Rectangle = Corbel::Framework::Rectangle;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using Texture2D = Corbel::Framework::Graphics::Texture2D;

    SpriteSheet(Quenby::Content::ContentCache& cache, const std::string& textureName, int columns);
    SpriteSheet(Quenby::Content::ContentCache& cache, const std::string& textureName, int columns, int rows);
    virtual ~SpriteSheet() = default;

    void Init(Quenby::Content::ContentCache& cache, const std::string& textureName, int columns, int rows);
    Rectangle GetFrame(int column, int row) const;
    void Draw(SpriteBatch& batch, int column, int row, Vector2 position, float scale) const;

    const std::shared_ptr<Texture2D>& GetTexture() const { return texture; }
    int GetFrameWidth() const { return frameWidth; }
    int GetFrameHeight() const { return frameHeight; }
    Vector2 GetOrigin() const { return origin; }
    // Moves the pivot that Draw and AnimationPlayer place at the given position; a further Init
    // puts it back at the frame centre.
    void SetOrigin(Vector2 value) { origin = value; }
    int GetColumns() const { return columns; }
    int GetRows() const { return rows; }

protected:
    std::vector<Rectangle> frames;  // column-major: frames[column * rows + row]
    std::shared_ptr<Texture2D> texture;
    int frameWidth = 0;
    int frameHeight = 0;
    Vector2 origin{0.0f, 0.0f};
    int columns = 0;
    int rows = 0;
};

}  // namespace ZellCore::Display

/*
 * Loads a texture through the cache and cuts it into equal cells, precomputing a rectangle for
 * each. Both constructors end in Init, which sets every field, so calling it again recuts the
 * sheet. Draw goes through GetFrame and shares its range check.
 */
#include "engine/Display/SpriteSheet.h"

#include <algorithm>
#include <iostream>

#include "engine/Content/ContentCache.h"
#include "framework/core/Exceptions.h"

namespace ZellCore::Display {

SpriteSheet::SpriteSheet(Quenby::Content::ContentCache& cache, const std::string& textureName, int columnCount)
    : SpriteSheet(cache, textureName, columnCount, 1) {}

SpriteSheet::SpriteSheet(Quenby::Content::ContentCache& cache, const std::string& textureName, int columnCount,
                         int rowCount) {
    Init(cache, textureName, columnCount, rowCount);
}

void SpriteSheet::Init(Quenby::Content::ContentCache& cache, const std::string& textureName, int columnCount,
                       int rowCount) {
    texture = cache.Load<Texture2D>(textureName, Quenby::Content::CachePriority::Screen);
    if (columnCount < 1 || rowCount < 1) {
        std::cerr << "SpriteSheet: \"" << textureName << "\" cut into " << columnCount << " x " << rowCount
                  << " frames; one frame is used\n";
        // At least one column and row, since both are divisors below and in AnimationPlayer::Draw.
        columnCount = std::max(columnCount, 1);
        rowCount = std::max(rowCount, 1);
    }
    columns = columnCount;
    rows = rowCount;
    // Integer division: a 100 texel texture in 3 columns gives frames of 33, and the last texel
    // column belongs to no frame.
    frameWidth = texture->Width() / columns;
    frameHeight = texture->Height() / rows;
    origin = Vector2(static_cast<float>(frameWidth * 0.5), static_cast<float>(frameHeight * 0.5));
    frames.clear();
    frames.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    // Columns form the outer loop to match the index in GetFrame; change both together.
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            frames.emplace_back(i * frameWidth, j * frameHeight, frameWidth, frameHeight);
        }
    }
}

Corbel::Framework::Rectangle SpriteSheet::GetFrame(int column, int row) const {
    // Each axis is checked separately, because a row that is too large could still land inside the
    // vector, in the next column.
    if (column < 0 || column >= columns || row < 0 || row >= rows) {
        throw Corbel::Framework::IndexOutOfRangeException();
    }
    // With 4 columns and 2 rows, column 2, row 1 is frames[5].
    return frames[static_cast<std::size_t>(column * rows + row)];
}

void SpriteSheet::Draw(SpriteBatch& batch, int column, int row, Vector2 position, float scale) const {
    batch.Draw(texture, position, GetFrame(column, row), Corbel::Framework::Color(255, 255, 255, 255), 0.0f, origin,
               scale, Corbel::Framework::SpriteEffects::None, 0.0f);
}

}  // namespace ZellCore::Display

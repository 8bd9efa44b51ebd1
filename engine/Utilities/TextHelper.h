#pragma once
// Text drawn aligned to a point, shadowed, over a padded background, or as minutes and seconds.
// Alignment codes: 0 left-middle, 1 centre, 2 right-middle, 3 top-left, any other bottom-right.
#include <memory>
#include <string>
#include <vector>

#include "framework/math/Color.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
class SpriteFont;
}  // namespace Corbel::Framework::Graphics

namespace Quenby::Utilities {

class TextItem {
public:
    std::shared_ptr<Corbel::Framework::Graphics::SpriteFont> Font;
    std::string Text;
    Corbel::Framework::Vector2 Position;
    Corbel::Framework::Color Colour = Corbel::Framework::Color::White;
    int Alignment = 0;
    float Scale = 1.0f;
};

class TextHelper {
public:
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using SpriteFont = Corbel::Framework::Graphics::SpriteFont;
    using Color = Corbel::Framework::Color;
    using Vector2 = Corbel::Framework::Vector2;

    static constexpr char TimeSeparator = ':';

    static Vector2 AlignOffset(Vector2 size, int alignment);
    static Vector2 GetAlignmentOffset(const SpriteFont& font, const std::string& text, int alignment);
    static Vector2 GetAlignmentOffset(const SpriteFont& font, const std::string& text, int alignment, float scale);

    static void DrawString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position);
    static void DrawString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position, Color colour);
    static void DrawString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position, int alignment);
    static void DrawString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position, Color colour,
                           int alignment);
    static void DrawString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position, Color colour,
                           int alignment, float scale);
    static void DrawString(SpriteBatch& batch, const TextItem& item);

    static void DrawShadowedString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position,
                                   int alignment);
    static void DrawShadowedString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position,
                                   Color colour, int alignment, Color shadowColour);
    static void DrawStringWithBackground(SpriteBatch& batch, const SpriteFont& font, const std::string& text,
                                         Vector2 position, Color colour, int alignment, Color background, int padding);
    static void DrawTime(SpriteBatch& batch, const SpriteFont& font, int seconds, Vector2 position, Color colour,
                         int alignment);
    // "mm:ss" with a zero before one-digit minutes and seconds.
    static std::string TimeText(int seconds);
    // The text's words (split at blanks) in lines no wider than the width in the font; a word wider than
    // the width has a line of its own.
    static std::vector<std::string> WrapLines(const SpriteFont& font, const std::string& text, float width);
};

}  // namespace Quenby::Utilities

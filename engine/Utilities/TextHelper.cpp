/*
 * Draws text aligned to a point, with optional shadow or background, and prepares clock text and
 * wrapped lines. The string overloads fill in defaults and meet in the one that takes a scale,
 * which measures the text, turns size and alignment code into an offset and subtracts that from
 * the position. Shadow and background are extra draws issued before the text itself. No state is
 * kept here; the caller supplies the batch and font.
 */
#include "engine/Utilities/TextHelper.h"

#include <cmath>

#include "engine/Content/ContentCache.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"

namespace Quenby::Utilities {

using Corbel::Framework::Vector2;

namespace {

// Cuts toward zero: 3.9 gives 3 and -3.9 gives -3. The negated comparison also catches NaN, so
// values that could not be cast become 0.
int32_t Truncate(double v) {
    if (!(std::fabs(v) < 2147483647.0)) return 0;
    return int32_t(v);
}

}  // namespace

// Gives the distance from the text's top left corner to its anchor point. For a size of 100 by 20,
// code 1 gives (50, 10) and code 2 gives (100, 10).
Vector2 TextHelper::AlignOffset(Vector2 size, int alignment) {
    switch (alignment) {
    case 0: return Vector2(0.0f, size.Y / 2.0f);
    case 1: return Vector2(size.X / 2.0f, size.Y / 2.0f);
    case 2: return Vector2(size.X, size.Y / 2.0f);
    case 3: return Vector2(0.0f, 0.0f);
    default: return size;
    }
}

Vector2 TextHelper::GetAlignmentOffset(const SpriteFont& font, const std::string& text, int alignment) {
    return AlignOffset(font.MeasureString(text), alignment);
}

Vector2 TextHelper::GetAlignmentOffset(const SpriteFont& font, const std::string& text, int alignment, float scale) {
    // Scaling the size before aligning makes the offset fit the text as drawn; at scale 2 a 100
    // wide text is centred by 100, not 50.
    return AlignOffset(Vector2::Multiply(font.MeasureString(text), scale), alignment);
}

void TextHelper::DrawString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position) {
    DrawString(batch, font, text, position, Color::White, 0, 1.0f);
}

void TextHelper::DrawString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position, Color colour) {
    DrawString(batch, font, text, position, colour, 0, 1.0f);
}

void TextHelper::DrawString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position, int alignment) {
    DrawString(batch, font, text, position, Color::White, alignment, 1.0f);
}

void TextHelper::DrawString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position, Color colour,
                            int alignment) {
    DrawString(batch, font, text, position, colour, alignment, 1.0f);
}

void TextHelper::DrawString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position, Color colour,
                            int alignment, float scale) {
    Vector2 offset = GetAlignmentOffset(font, text, alignment, scale);
    // The offset already includes the scale, so it is taken off the position and the origin stays
    // zero.
    batch.DrawString(font, text, Vector2::Subtract(position, offset), colour, 0.0f, Vector2::Zero, scale,
                     Corbel::Framework::SpriteEffects::None, 0.0f);
}

void TextHelper::DrawString(SpriteBatch& batch, const TextItem& item) {
    // An item without a font draws nothing.
    if (item.Font) DrawString(batch, *item.Font, item.Text, item.Position, item.Colour, item.Alignment, item.Scale);
}

void TextHelper::DrawShadowedString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position,
                                    int alignment) {
    DrawShadowedString(batch, font, text, position, Color::White, alignment, Color::Black);
}

void TextHelper::DrawShadowedString(SpriteBatch& batch, const SpriteFont& font, const std::string& text, Vector2 position,
                                    Color colour, int alignment, Color shadowColour) {
    // The shadow goes first, 2 units right and down, so that the text submitted after it lies on
    // top.
    DrawString(batch, font, text, Vector2::Add(position, Vector2(2.0f, 2.0f)), shadowColour, alignment, 1.0f);
    DrawString(batch, font, text, position, colour, alignment, 1.0f);
}

void TextHelper::DrawStringWithBackground(SpriteBatch& batch, const SpriteFont& font, const std::string& text,
                                          Vector2 position, Color colour, int alignment, Color background, int padding) {
    Vector2 offset = GetAlignmentOffset(font, text, alignment);
    Vector2 size = font.MeasureString(text);
    // Position minus offset is the text's top left. At (100, 50) with a 40 by 20 text centred, the
    // box starts at (80, 40); a padding of 4 then makes it (76, 36), 48 by 28.
    Corbel::Framework::Rectangle box(Truncate(double(position.X) - double(offset.X)),
                                     Truncate(double(position.Y) - double(offset.Y)), Truncate(size.X), Truncate(size.Y));
    box.Inflate(padding, padding);
    // Without the texture the background is left out, but the text is still drawn.
    if (Content::ContentCache::Pixel) batch.Draw(Content::ContentCache::Pixel, box, background);
    DrawString(batch, font, text, position, colour, alignment, 1.0f);
}

std::string TextHelper::TimeText(int seconds) {
    // Minutes do not roll over into hours: 125 gives "02:05" and 3725 gives "62:05".
    int minutes = seconds / 60;
    int rest = seconds % 60;
    std::string text = minutes <= 9 ? "0" : "";
    text += std::to_string(minutes);
    text += TimeSeparator;
    if (rest < 10) text += '0';
    text += std::to_string(rest);
    return text;
}

void TextHelper::DrawTime(SpriteBatch& batch, const SpriteFont& font, int seconds, Vector2 position, Color colour,
                          int alignment) {
    DrawString(batch, font, TimeText(seconds), position, colour, alignment);
}

std::vector<std::string> TextHelper::WrapLines(const SpriteFont& font, const std::string& text, float width) {
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(' ', start);
        const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Blanks in a row produce empty words; skipping them leaves one blank between words in the
        // output.
        if (!word.empty()) {
            const std::string longer = line.empty() ? word : line + " " + word;
            // An empty line takes its word unmeasured, so a word that is too wide is still placed
            // and no empty line is pushed ahead of it.
            if (line.empty() || font.MeasureString(longer).X <= width) {
                line = longer;
            } else {
                // The word that did not fit opens the next line: if two words fit but three do
                // not, "aa bb cc" gives "aa bb" and "cc".
                lines.push_back(line);
                line = word;
            }
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Stores the last line, and for empty or blank text one empty line, so the result has at least
    // one entry.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

}  // namespace Quenby::Utilities

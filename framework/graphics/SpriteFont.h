#pragma once
// A bitmap font: one texture with every glyph image and a table from character (one UTF-16 code unit) to
// glyph rectangle, cropping and kerning. Read from a bitmap font file; measures and draws UTF-8 text, in
// which invalid UTF-8 stands for the default character (nothing without one); characters without a glyph
// are skipped.
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/graphics/SpriteEffects.h"
#include "framework/math/Color.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"
#include "framework/math/Vector3.h"

namespace Corbel::Framework::Graphics {

class SpriteBatch;
class Texture2D;

class SpriteFont {
public:
    struct GlyphData {
        Rectangle Glyph;     // the glyph image in the texture, in texels
        Rectangle Cropping;  // X, Y: offset from the pen; Height: the glyph's cell height
        Vector3 Kerning;     // left bearing, advance width, right bearing
        std::string ToString() const;
    };

    static constexpr int32_t Magic1 = 0x6C627243;
    static constexpr int32_t Magic2 = 0x746E6F46;
    static constexpr int32_t Version = 0;
    static constexpr size_t GlyphRecordSize = 46;

    // Reads a bitmap font file. sourceName names the file in error messages.
    SpriteFont(std::shared_ptr<Texture2D> texture, std::istream& stream, float scale,
               const std::string& sourceName = "font data");

    Vector2 MeasureString(std::string_view text) const;
    void DrawInto(SpriteBatch& batch, std::string_view text, Vector2 position, Color color, float rotation,
                  Vector2 origin, Vector2 scale, SpriteEffects effects, float layerDepth) const;

    // The characters in file order.
    const std::vector<char16_t>& Characters() const { return characters_; }
    const GlyphData* FindGlyph(char16_t character) const;

    int32_t LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(int32_t value) { lineSpacing_ = value; }
    float Spacing() const { return spacing_; }
    void SetSpacing(float value) { spacing_ = value; }
    std::optional<char16_t> DefaultCharacter() const { return defaultCharacter_; }
    void SetDefaultCharacter(std::optional<char16_t> value) { defaultCharacter_ = value; }

    float FontScale() const { return fontScale_; }
    const std::shared_ptr<Texture2D>& Texture() const { return texture_; }

private:
    std::vector<char16_t> characters_;
    std::unordered_map<char16_t, GlyphData> glyphs_;
    std::shared_ptr<Texture2D> texture_;
    float fontScale_ = 1.0f;
    int32_t lineSpacing_ = 0;
    float spacing_ = 0.0f;
    std::optional<char16_t> defaultCharacter_;

    // Each code unit of the text; invalid UTF-8 stands for the default character, or for nothing without one.
    template <typename F>
    void ForEachCharacter(std::string_view text, F&& f) const;
};

// Calls f(char16_t) for each UTF-16 code unit of UTF-8 text, and invalid() once for each byte that starts
// no valid sequence (a stray or cut-short one, an overlong form, a surrogate or a value past U+10FFFF).
template <typename F, typename Invalid>
void ForEachUtf16(std::string_view text, F&& f, Invalid&& invalid) {
    static constexpr uint32_t Smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        uint32_t cp;
        size_t len;
        if (b < 0x80) cp = b, len = 1;
        else if ((b & 0xE0) == 0xC0) cp = b & 0x1F, len = 2;
        else if ((b & 0xF0) == 0xE0) cp = b & 0x0F, len = 3;
        else if ((b & 0xF8) == 0xF0) cp = b & 0x07, len = 4;
        else cp = 0xFFFD, len = 0;
        bool ok = len > 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok || cp < Smallest[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            invalid();
            i += 1;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            f(static_cast<char16_t>(0xD800 + (cp >> 10)));
            f(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            f(static_cast<char16_t>(cp));
        }
    }
}

template <typename F>
void SpriteFont::ForEachCharacter(std::string_view text, F&& f) const {
    ForEachUtf16(text, f, [&] {
        if (defaultCharacter_) f(*defaultCharacter_);
    });
}

}  // namespace Corbel::Framework::Graphics

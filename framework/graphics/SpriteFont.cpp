/*
 * Parses a binary bitmap font into a glyph table, then measures text and lays it out as sprites.
 * The constructor reads the stream strictly in field order and throws at the first mismatch or
 * short read. MeasureString and DrawInto walk the text one code unit at a time, look each up with
 * FindGlyph and track the pen in unscaled texels, bringing in fontScale_ through the final size or
 * the glyph scale. DrawInto queues each glyph as its own sprite, all from the one font texture.
 */
#include "framework/graphics/SpriteFont.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"

namespace Corbel::Framework::Graphics {
namespace {

// Little-endian reads that fail with a content-load error when the data ends early.
class FontReader {
public:
    // Both arguments are kept as references, so the stream and the name must outlive the reader.
    FontReader(std::istream& stream, const std::string& name) : stream_(stream), name_(name) {}

    void Bytes(uint8_t* out, size_t count) {
        stream_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        // A stream does not throw on a short read by default, so the count is compared; otherwise
        // callers would decode uninitialised bytes.
        if (static_cast<size_t>(stream_.gcount()) != count)
            throw Content::ContentLoadException("Unexpected end of the font file " + name_ + ".");
    }
    uint8_t Byte() {
        uint8_t b;
        Bytes(&b, 1);
        return b;
    }
    char16_t Char() {
        uint8_t b[2];
        Bytes(b, 2);
        return static_cast<char16_t>(b[0] | (b[1] << 8));
    }
    int32_t Int32() {
        uint8_t b[4];
        Bytes(b, 4);
        // The unsigned casts keep a top byte of 0x80 or more from being shifted into the sign bit
        // of an int.
        return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    }
    float Float() {
        const int32_t bits = Int32();
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    Rectangle Rect() {
        // Separate declarators fix the read order as x, y, w, h; as arguments of one call, the
        // reads could run in any order.
        const int32_t x = Int32(), y = Int32(), w = Int32(), h = Int32();
        return Rectangle(x, y, w, h);
    }

private:
    std::istream& stream_;
    const std::string& name_;
};

std::string CharacterText(char16_t c) {
    char buffer[16];
    if (c >= 32 && c < 127) std::snprintf(buffer, sizeof buffer, "'%c'", static_cast<char>(c));
    else std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

}  // namespace

std::string SpriteFont::GlyphData::ToString() const {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "{Glyph:%d,%d,%d,%d Cropping:%d,%d,%d,%d Kerning:%g,%g,%g}", Glyph.X, Glyph.Y,
                  Glyph.Width, Glyph.Height, Cropping.X, Cropping.Y, Cropping.Width, Cropping.Height, Kerning.X,
                  Kerning.Y, Kerning.Z);
    return buffer;
}

SpriteFont::SpriteFont(std::shared_ptr<Texture2D> texture, std::istream& stream, float scale,
                       const std::string& sourceName)
    : texture_(std::move(texture)), fontScale_(scale) {
    FontReader reader(stream, sourceName);
    if (reader.Int32() != Magic1 || reader.Int32() != Magic2)
        throw Content::ContentLoadException(sourceName + " is not a bitmap font file.");
    const int32_t version = reader.Int32();
    if (version != Version)
        throw Content::ContentLoadException("The font file " + sourceName + " has the unsupported version " +
                                            std::to_string(version) + ".");
    lineSpacing_ = reader.Int32();
    spacing_ = static_cast<float>(reader.Int32());
    // The two bytes of the default character are present only when the flag byte is nonzero;
    // reading them regardless would shift every later field.
    if (reader.Byte() != 0) defaultCharacter_ = reader.Char();
    const int32_t count = reader.Int32();
    for (int32_t i = 0; i < count; ++i) {
        // One record takes 2 + 16 + 16 + 12 = 46 bytes, which is GlyphRecordSize.
        const char16_t c = reader.Char();
        GlyphData g;
        g.Glyph = reader.Rect();
        g.Cropping = reader.Rect();
        g.Kerning.X = reader.Float();
        g.Kerning.Y = reader.Float();
        g.Kerning.Z = reader.Float();
        if (!glyphs_.emplace(c, g).second)
            throw DuplicateKeyException("The font file " + sourceName + " has the character " + CharacterText(c) +
                                        " twice.");
        characters_.push_back(c);
    }
}

// Null means the font has no such glyph; the default character is not tried here. The pointer
// refers into the font's own table, so it must not outlive the font.
const SpriteFont::GlyphData* SpriteFont::FindGlyph(char16_t character) const {
    auto it = glyphs_.find(character);
    return it == glyphs_.end() ? nullptr : &it->second;
}

Vector2 SpriteFont::MeasureString(std::string_view text) const {
    if (text.empty()) return Vector2(0, 0);
    float height = static_cast<float>(lineSpacing_);
    float widest = 0, current = 0, previousRightBearing = 0;
    bool firstInLine = true;
    int32_t newlines = 0;
    ForEachCharacter(text, [&](char16_t c) {
        if (c == u'\r') return;
        if (c == u'\n') {
            widest = std::max(current, widest);
            firstInLine = true;
            current = 0;
            ++newlines;
            return;
        }
        const GlyphData* g = FindGlyph(c);
        if (!g) return;
        // Right bearing and spacing count only between two glyphs, so a line's last right bearing
        // is left out. With kerning (1, 10, 2) and spacing 1, one glyph measures 11 and two
        // measure 11 + 3 + 11 = 25.
        if (!firstInLine) current += previousRightBearing + spacing_;
        current += g->Kerning.X + g->Kerning.Y;
        // The tallest cell of the whole text replaces the line spacing once, not per line: spacing
        // 20, a cell of 24 and one newline give 24 + 20 = 44.
        height = std::max(static_cast<float>(g->Cropping.Height), height);
        firstInLine = false;
        previousRightBearing = g->Kerning.Z;
    });
    return Vector2(std::max(current, widest) * fontScale_,
                   (height + static_cast<float>(static_cast<double>(lineSpacing_) * newlines)) * fontScale_);
}

void SpriteFont::DrawInto(SpriteBatch& batch, std::string_view text, Vector2 position, Color color, float rotation,
                          Vector2 origin, Vector2 scale, SpriteEffects effects, float layerDepth) const {
    if (effects != SpriteEffects::None) throw NotImplementedException("Flipped text is not implemented");
    const Vector2 glyphScale(scale.X * fontScale_, scale.Y * fontScale_);
    // The pen is held as a sprite origin, so it decreases as the text advances. Position and
    // rotation stay the same for each glyph, which lets the text turn as one piece. Dividing by
    // fontScale_ cancels the factor in glyphScale, leaving the caller's origin unaffected by the
    // font's scale.
    float penX = origin.X / fontScale_, penY = origin.Y / fontScale_;
    bool firstInLine = true;
    ForEachCharacter(text, [&](char16_t c) {
        if (c == u'\r') return;
        if (c == u'\n') {
            penY -= static_cast<float>(lineSpacing_);
            penX = origin.X / fontScale_;
            firstInLine = true;
            return;
        }
        const GlyphData* g = FindGlyph(c);
        if (!g) return;
        // The first glyph of a line skips its left bearing. With kerning (1, 10, 2), spacing 1 and
        // origin 0, the pen goes from 0 to -13, then to -14 for the second glyph, placing it 14
        // texels along.
        if (!firstInLine) penX -= g->Kerning.X;
        const Vector2 glyphOrigin(penX - static_cast<float>(g->Cropping.X), penY - static_cast<float>(g->Cropping.Y));
        batch.DrawInternal(texture_.get(), position, &g->Glyph, color, rotation, glyphOrigin, glyphScale,
                           SpriteEffects::None, layerDepth);
        penX -= g->Kerning.Y + g->Kerning.Z + spacing_;
        firstInLine = false;
    });
}

}  // namespace Corbel::Framework::Graphics

/*
 * Builds bitmap font files in memory, reads them back and checks the glyph data, the measured text
 * sizes and the quads drawn from them. FontBytes() writes the layout the reader expects, and
 * Read() makes a font without a texture, which is enough for reading and measuring. The drawing
 * tests add a GL device and a texture. The final one loads a generated font and compares the lit
 * pixels with the size MeasureString() promised.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"
#include "tests/framework/graphics/TestImages.h"

using namespace Corbel::Framework;
using namespace Corbel::Framework::Graphics;

namespace {

// One character as stored in the file. Kerning holds the left bearing, the width and the right
// bearing, in that order.
struct GlyphRecord {
    char16_t c;
    Rectangle glyph, cropping;
    Vector3 kerning;
};

// Bytes of a bitmap font file.
std::string FontBytes(int32_t lineSpacing, int32_t spacing, std::optional<char16_t> defaultChar,
                      const std::vector<GlyphRecord>& glyphs, int32_t magic2 = SpriteFont::Magic2, int32_t version = 0) {
    std::string b;
    // Writes the low byte first. The cast to unsigned makes the shifts act on the plain bit
    // pattern of negative values too.
    auto i32 = [&](int32_t v) { for (int k = 0; k < 4; ++k) b.push_back(static_cast<char>((uint32_t(v) >> (8 * k)) & 0xFF)); };
    auto u16 = [&](char16_t v) { b.push_back(static_cast<char>(v & 0xFF)); b.push_back(static_cast<char>(v >> 8)); };
    // Copies the float's bits unchanged; a conversion would round 12.5 to 12.
    auto f32 = [&](float f) { int32_t v; std::memcpy(&v, &f, 4); i32(v); };
    // Five 4-byte fields put the flag at offset 20 and the glyph count at 21.
    i32(SpriteFont::Magic1);
    i32(magic2);
    i32(version);
    i32(lineSpacing);
    i32(spacing);
    b.push_back(defaultChar ? 1 : 0);
    // These two bytes exist only when the flag is 1, which moves everything after them, the count
    // included, to offset 23.
    if (defaultChar) u16(*defaultChar);
    i32(static_cast<int32_t>(glyphs.size()));
    for (const auto& g : glyphs) {
        // A record is 2 + 2 * 16 + 12 = 46 bytes, without padding.
        u16(g.c);
        for (const Rectangle& r : {g.glyph, g.cropping}) { i32(r.X); i32(r.Y); i32(r.Width); i32(r.Height); }
        f32(g.kerning.X);
        f32(g.kerning.Y);
        f32(g.kerning.Z);
    }
    return b;
}

// The last argument is the name that error messages must mention.
SpriteFont Read(const std::string& bytes, float scale = 1.0f) {
    std::istringstream in(bytes);
    return SpriteFont(nullptr, in, scale, "test.bfont");
}

// A and B share their kerning but have cell heights of 24 and 20, so a measured height tells which
// one set it.
const GlyphRecord A{u'A', {0, 0, 10, 12}, {0, 2, 10, 24}, {1, 10, 2}};
const GlyphRecord B{u'B', {10, 0, 10, 12}, {0, 2, 10, 20}, {1, 10, 2}};

}  // namespace

TEST(SpriteFontFile, ReadsWithAndWithoutDefaultCharacter) {
    auto plain = FontBytes(20, 1, std::nullopt, {A, B});
    // Counts below 256 fit the low byte, so reading one byte is enough.
    EXPECT_EQ(plain[21], 2);  // glyph count right after the flag
    SpriteFont a = Read(plain);
    EXPECT_EQ(a.LineSpacing(), 20);
    EXPECT_EQ(a.Spacing(), 1.0f);
    EXPECT_FALSE(a.DefaultCharacter());
    EXPECT_EQ(a.Characters(), (std::vector<char16_t>{u'A', u'B'}));
    ASSERT_NE(a.FindGlyph(u'B'), nullptr);
    EXPECT_EQ(a.FindGlyph(u'B')->Glyph, Rectangle(10, 0, 10, 12));
    EXPECT_EQ(a.FindGlyph(u'B')->Kerning.Y, 10.0f);

    auto withDefault = FontBytes(20, 1, u'?', {A, B});
    EXPECT_EQ(withDefault[23], 2);
    EXPECT_EQ(withDefault.size(), plain.size() + 2);
    // Reading stops after the counted records, so a font can be followed by other data.
    SpriteFont d = Read(withDefault + "trailing bytes are not read");
    EXPECT_EQ(d.DefaultCharacter(), std::optional<char16_t>(u'?'));
    EXPECT_EQ(d.FindGlyph(u'A')->Cropping, Rectangle(0, 2, 10, 24));
}

TEST(SpriteFontFile, MalformedFilesFailNamingTheFile) {
    const std::string good = FontBytes(20, 0, std::nullopt, {A, B});
    // The duplicate flag selects which of the two exception types the case must raise. The cut
    // header ends inside the version field, at byte 10, and the cut record loses its last float
    // and one byte of the float before.
    struct Case {
        const char* what;
        std::string bytes;
        bool duplicate;
    } cases[] = {
        {"bad first magic", "XXXX" + good.substr(4), false},
        {"bad second magic", FontBytes(20, 0, std::nullopt, {A}, 0x12345678), false},
        {"version 1", FontBytes(20, 0, std::nullopt, {A}, SpriteFont::Magic2, 1), false},
        {"truncated record", good.substr(0, good.size() - 5), false},
        {"truncated header", good.substr(0, 10), false},
        {"duplicate character", FontBytes(20, 0, std::nullopt, {A, B, A}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Read(c.bytes);
            // Reached only if a malformed file was accepted.
            ADD_FAILURE() << "read";
        } catch (const DuplicateKeyException& e) {
            // Each handler checks the flag, so the right message in the wrong exception type still
            // fails.
            EXPECT_TRUE(c.duplicate);
            EXPECT_NE(std::string(e.what()).find("test.bfont"), std::string::npos);
        } catch (const Content::ContentLoadException& e) {
            EXPECT_FALSE(c.duplicate);
            EXPECT_NE(std::string(e.what()).find("test.bfont"), std::string::npos);
        }
    }
    // A font with no glyphs is valid and simply empty.
    EXPECT_EQ(Read(FontBytes(20, 0, std::nullopt, {})).Characters().size(), 0u);
}

TEST(SpriteFontMeasure, LineHeightsKerningAndSkippedCharacters) {
    SpriteFont f = Read(FontBytes(20, 1, u'A', {A, B}));
    // A single A is 1 + 10 = 11 wide: the right bearing counts only when another glyph follows on
    // the line. The width is that of the widest line, so "AB\nA" stays at 25. A text whose
    // characters are all missing still takes one line of 20, and a trailing break adds a line: 24
    // + 20 = 44.
    struct Case {
        const char* text;
        float w, h;
    } cases[] = {
        {"", 0, 0},
        {"A", 11, 24},
        {"B", 11, 20},
        {"AB", 25, 24},       // 1 + 10 + 2 + 1 + 1 + 10
        {"A\nB", 11, 44},     // the tallest cell, then LineSpacing per further line
        {"A\r\nB", 11, 44},   // CR LF is one break
        {"AxB", 25, 24},      // missing characters add nothing, even with a default character
        {"x", 0, 20},
        {"AB\nA", 25, 44},
        {"A\n", 11, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.MeasureString(c.text), Vector2(c.w, c.h));
    }
    SpriteFont half = Read(FontBytes(20, 1, std::nullopt, {A, B}), 0.5f);
    // The scale applies to the whole result, spacing and line height included: 25 x 44 becomes
    // 12.5 x 22.
    EXPECT_EQ(half.MeasureString("AB\nA"), Vector2(12.5f, 22));
}

// Overlong forms, stray and cut-short bytes, surrogates: never a control character, the default one or nothing.
TEST(SpriteFontMeasure, InvalidUtf8IsTheDefaultCharacterOrNothing) {
    // The font has a glyph 50 wide for the line feed itself, so decoding an overlong form to it
    // would show in the width or, as a line break, in the height.
    const GlyphRecord newline{u'\n', {20, 0, 10, 12}, {0, 0, 10, 12}, {0, 50, 0}};
    SpriteFont withDefault = Read(FontBytes(20, 1, u'B', {A, B, newline}));
    SpriteFont without = Read(FontBytes(20, 1, std::nullopt, {A, B, newline}));
    // Each invalid byte counts separately and adds 14 with a default character: two give 11 + 28 =
    // 39, four give 11 + 56 = 67. Without a default only the A remains.
    struct Case {
        const char* text;
        float withDefault, without;  // widths; each default B adds 2 + 1 + 1 + 10
    } cases[] = {
        {"A\xC0\x8A", 39, 11},          // an overlong line feed: two invalid bytes, each a default B
        {"A\xE0\x80\x8A", 53, 11},      // the same in three bytes
        {"A\xED\xA0\x80", 53, 11},      // a surrogate
        {"A\x80", 25, 11},               // a stray continuation byte
        {"A\xE2\x82", 39, 11},           // cut short
        {"A\xF4\x90\x80\x80", 67, 11},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(withDefault.MeasureString(c.text), Vector2(c.withDefault, 24));
        EXPECT_EQ(without.MeasureString(c.text), Vector2(c.without, 24));
    }
    EXPECT_EQ(without.MeasureString("A\xC2\xA0"), Vector2(11, 24));  // a valid U+00A0 without a glyph: skipped

    // Line heights beyond the int range stay finite products, without overflow.
    SpriteFont tall = Read(FontBytes(0x7FFFFFFF, 0, std::nullopt, {A}));
    // The first line is at least LineSpacing high, which here exceeds A's cell of 24, so three
    // lines give three times the spacing. The factor 3.0 makes the expected value a double
    // product, as an int one would overflow.
    EXPECT_EQ(tall.MeasureString("A\nA\nA").Y, static_cast<float>(0x7FFFFFFF * 3.0));
}

class SpriteFontDraw : public GLFixture {
protected:
    void SetUp() override {
        // Asks for a 128 x 64 buffer, wide enough for a line of text.
        GLFixture::SetUpGL(128, 64);
        Folder();
        texture = Texture2D::FromFile(device.get(), TestImages::WriteSolidPng(dir + "/glyphs.png", 32, 16, {255, 255, 255, 255}));
    }
    std::shared_ptr<Texture2D> texture;
};

TEST_F(SpriteFontDraw, GlyphsShareThePositionWithTheirOwnOrigins) {
    std::istringstream in(FontBytes(20, 1, std::nullopt, {A, B}));
    SpriteFont f(texture, in, 1.0f);
    SpriteBatch batch(device.get());
    batch.Begin();
    // The x has no glyph, so three quads are expected from four visible characters.
    batch.DrawString(f, "AxB\nB", Vector2(10, 5), Color::White);
    ASSERT_EQ(batch.QuadCount(), 3);
    // The first glyph of a line ignores its left bearing; B follows after 10 + 2 + 1 + its bearing 1.
    EXPECT_EQ(batch.Quads()[0].V2.X, 10.0f);
    // The glyph starts at 5 plus its cropping offset of 2.
    EXPECT_EQ(batch.Quads()[0].V2.Y, 7.0f);
    // 10 + 10 + 2 + 1 + 1 = 24; the missing x between them adds nothing.
    EXPECT_EQ(batch.Quads()[1].V2.X, 24.0f);
    EXPECT_EQ(batch.Quads()[2].V2.X, 10.0f);
    // The second line is LineSpacing lower, 7 + 20, and not the 24 of A's cell.
    EXPECT_EQ(batch.Quads()[2].V2.Y, 27.0f);
    // Flipped text is refused with an exception, and the batch stays open so that End() still
    // works.
    EXPECT_THROW(batch.DrawString(f, "A", Vector2(0, 0), Color::White, 0, Vector2(0, 0), 1.0f,
                                  SpriteEffects::FlipHorizontally, 0),
                 NotImplementedException);
    batch.End();
}

TEST_F(SpriteFontDraw, GeneratedFontDrawsWithinItsMeasuredSize) {
    const std::string base = std::string(ZELL_GENERATED_CONTENT) + "/Fonts/Sans16";
    auto glyphs = Texture2D::FromPath(device.get(), base + "_fontpage.png");
    // Makes the texture's size equal its pixel size. UpdateTexCoordScale() comes after both
    // setters so that it works from the new values.
    glyphs->SetWidth(glyphs->PixelWidth());
    glyphs->SetHeight(glyphs->PixelHeight());
    glyphs->UpdateTexCoordScale();
    // Binary mode keeps the bytes unchanged where text mode would translate line ends.
    std::ifstream data(base + "_fontmetrics.bfont", std::ios::binary);
    ASSERT_TRUE(data);
    SpriteFont font(glyphs, data, 1.0f);
    const std::string text = "Hello, World";
    const Vector2 size = font.MeasureString(text);
    SpriteBatch batch(device.get());
    device->Clear(Color::Black);
    batch.Begin();
    batch.DrawString(font, text, Vector2(8, 10), Color::White);
    batch.End();
    auto px = gl->ReadPixels();
    // Inverted start values: the first lit pixel replaces all four, and maxX stays -1 if there is
    // none.
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
    for (int y = 0; y < gl->Height(); ++y)
        for (int x = 0; x < gl->Width(); ++x)
            if (PixelAt(px, x, y)[0] > 64) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    ASSERT_GE(maxX, 0) << "nothing drawn";
    EXPECT_GE(minX, 8);
    // maxX + 1 is the exclusive right edge; the extra 1 makes up for the fraction lost when the
    // width is cut to an int.
    EXPECT_LE(maxX + 1, 8 + static_cast<int>(size.X) + 1);
    EXPECT_GE(maxX + 1 - minX, static_cast<int>(size.X) - 3);  // only the outer bearings are blank
    EXPECT_GE(minY, 10);
    EXPECT_LE(maxY + 1, 10 + static_cast<int>(size.Y));
    // Guards against text squashed or cut off vertically: it must fill at least half the measured
    // height.
    EXPECT_GE(maxY + 1 - minY, static_cast<int>(size.Y) / 2);
}

// Renders a TrueType font into a glyph image (PNG) and a bitmap font file, optionally also a
// double-resolution pair at twice the pixel size.
//
//   fontmaker --font FILE.ttf --size PX --image OUT.png --data OUT.bin
//             [--hires-image OUT@2x.png --hires-data OUT@2x.bin] [--spacing N] [--default-char C]
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/GLContext.h"
#include "tools/commandline/CommandLine.h"

namespace {

// The fields are 32 bits wide because ByteWriter::Rectangle stores each as four bytes, in this
// order.
struct Rect {
    int32_t X = 0, Y = 0, Width = 0, Height = 0;
};

struct Glyph {
    uint16_t Character = 0;
    Rect Image;     // where the glyph lies in the glyph image
    Rect Cropping;  // X, Y: offset from the pen; Height: the line's cell height
    // The three add up to the glyph's advance, so the last is negative when the picture reaches
    // past it.
    float Kerning[3] = {0, 0, 0};  // left bearing, width, right bearing
};

struct RenderedFont {
    int Width = 0, Height = 0;
    // Four bytes per pixel, rows from the top without padding, Width * Height * 4 in all.
    std::vector<uint8_t> Rgba;
    int32_t LineSpacing = 0;
    std::vector<Glyph> Glyphs;
};

// Collects the font file's bytes, low byte first whatever machine the tool runs on.
class ByteWriter {
public:
    void Int32(int32_t v) {
        // Shifted as unsigned, so negative numbers keep their two's complement bits: 258 gives the
        // bytes 2, 1, 0, 0 and -1 gives four times 255.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    }
    void UInt16(uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    }
    void Byte(uint8_t v) { bytes.push_back(v); }
    void Float(float f) {
        uint32_t u;
        // Copies the bits instead of converting the number, so 1.0f is stored as 0x3F800000 and
        // not as the integer 1.
        std::memcpy(&u, &f, 4);
        Int32(static_cast<int32_t>(u));
    }
    void Rectangle(const Rect& r) {
        Int32(r.X);
        Int32(r.Y);
        Int32(r.Width);
        Int32(r.Height);
    }
    std::vector<uint8_t> bytes;
};

// 95 characters from the space to the tilde and 95 from 0xA1 to 0xFF, leaving out the control
// codes and the no-break space 0xA0. Render keeps this rising order in the glyph list.
std::vector<uint16_t> DefaultCharacters() {
    std::vector<uint16_t> chars;
    for (uint16_t c = 32; c <= 126; ++c) chars.push_back(c);
    for (uint16_t c = 0xA1; c <= 0xFF; ++c) chars.push_back(c);
    return chars;
}

// A font file larger than any font this build renders (DejaVu Sans is 0.7 MB; the largest CJK fonts about 20 MB).
constexpr std::uint64_t MostFontBytes = 64u << 20;

// Works in two passes, because the image's height is known only after every glyph has been placed:
// the first renders and places them, the second copies them into the finished image.
bool Render(FT_Library library, const std::string& font, int pixelSize, RenderedFont& out, std::string& error) {
    FT_Face face;
    // FreeType reads from this memory without copying it, so font must stay alive until
    // FT_Done_Face. A result other than 0 is an error, and no face is left to release.
    if (FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(font.data()), FT_Long(font.size()), 0, &face)) {
        error = "not a font FreeType can open";
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    // FreeType's metrics count 64ths of a pixel, and the descender is negative below the baseline.
    // An ascender of 950 and a descender of -230 become 15 and 4, a cell of 19; rounding up keeps
    // the line from being cut.
    const int ascent = static_cast<int>(std::ceil(face->size->metrics.ascender / 64.0));
    const int descent = static_cast<int>(std::ceil(-face->size->metrics.descender / 64.0));
    const int cell = ascent + descent;
    out.LineSpacing = static_cast<int32_t>(std::ceil(face->size->metrics.height / 64.0));

    // First pass: render every glyph and place it on shelves of a fixed-width image.
    struct Bitmap {
        Glyph glyph;
        int width, rows;
        // A copy, because the face has one glyph slot and the next load overwrites it.
        std::vector<uint8_t> coverage;
    };
    std::vector<Bitmap> bitmaps;
    // Aims at about 16 glyphs a row: size 12 gives 192 and so 256, size 32 gives exactly 512, size
    // 33 already 1024.
    const int imageWidth = pixelSize * 16 <= 256 ? 256 : (pixelSize * 16 <= 512 ? 512 : 1024);
    const int pad = 1;
    // penX and penY are the next glyph's top left corner, and shelf is the tallest glyph on the
    // current row so far.
    int penX = pad, penY = pad, shelf = 0;
    for (uint16_t c : DefaultCharacters()) {
        FT_UInt index = FT_Get_Char_Index(face, c);
        // Index 0 means the font lacks the character; it is left out of the image and the file. So
        // is a glyph that fails to load or render, without failing the run.
        if (index == 0) continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) continue;
        const FT_GlyphSlot slot = face->glyph;
        Bitmap b;
        b.width = static_cast<int>(slot->bitmap.width);
        b.rows = static_cast<int>(slot->bitmap.rows);
        b.coverage.resize(static_cast<size_t>(b.width) * b.rows);
        // Copied row by row because a bitmap's rows may be padded, pitch being larger than width.
        // A space has no rows, and nothing is copied.
        for (int y = 0; y < b.rows; ++y)
            std::memcpy(b.coverage.data() + static_cast<size_t>(y) * b.width,
                        slot->bitmap.buffer + static_cast<ptrdiff_t>(y) * slot->bitmap.pitch, b.width);
        // Starts a new shelf when the glyph and its gap would not fit: at penX 240 in a 256 wide
        // image a glyph 16 wide needs 257 and moves down. The gap keeps neighbours from touching.
        if (penX + b.width + pad > imageWidth) {
            penX = pad;
            penY += shelf + pad;
            shelf = 0;
        }
        const float advance = static_cast<float>(slot->advance.x) / 64.0f;
        b.glyph.Character = c;
        b.glyph.Image = {penX, penY, b.width, b.rows};
        // bitmap_top counts up from the baseline, so an ascent of 15 and a top of 11 put the
        // picture 4 pixels below the cell's top.
        b.glyph.Cropping = {0, ascent - slot->bitmap_top, b.width, cell};
        b.glyph.Kerning[0] = b.width > 0 ? static_cast<float>(slot->bitmap_left) : 0.0f;
        b.glyph.Kerning[1] = static_cast<float>(b.width);
        // Whatever the advance has left: 9 with a bearing of 1 and a width of 7 leaves 1. For a
        // space the first two are 0, and the whole advance ends up here.
        b.glyph.Kerning[2] = advance - b.glyph.Kerning[0] - b.glyph.Kerning[1];
        penX += b.width + pad;
        shelf = std::max(shelf, b.rows);
        bitmaps.push_back(std::move(b));
    }
    FT_Done_Face(face);

    // Doubles until the last shelf and its gap fit, which makes the height a power of two: 61 + 14
    // + 1 = 76 gives 128. Starting at 1 covers a font with no glyphs at all.
    int imageHeight = 1;
    while (imageHeight < penY + shelf + pad) imageHeight *= 2;
    out.Width = imageWidth;
    out.Height = imageHeight;
    // Zeroed, so the gaps between glyphs are fully transparent.
    out.Rgba.assign(static_cast<size_t>(imageWidth) * imageHeight * 4, 0);
    for (const Bitmap& b : bitmaps) {
        for (int y = 0; y < b.rows; ++y)
            for (int x = 0; x < b.width; ++x) {
                uint8_t* px = &out.Rgba[(static_cast<size_t>(b.glyph.Image.Y + y) * imageWidth + b.glyph.Image.X + x) * 4];
                // Colour is white at every glyph pixel and the coverage goes to alpha alone, so
                // soft edges do not darken.
                px[0] = px[1] = px[2] = 255;
                px[3] = b.coverage[static_cast<size_t>(y) * b.width + x];
            }
        out.Glyphs.push_back(b.glyph);
    }
    return true;
}

// The order of these writes is the file format, so a reader must take the fields in the same order
// and widths.
std::vector<uint8_t> FontFile(const RenderedFont& font, int32_t spacing, int defaultChar) {
    ByteWriter w;
    w.Int32(0x6C627243);
    w.Int32(0x746E6F46);
    w.Int32(0);
    w.Int32(font.LineSpacing);
    w.Int32(spacing);
    // A flag byte says whether a character follows: -1 writes a single 0, while '?' writes 1, 63,
    // 0.
    w.Byte(defaultChar >= 0 ? 1 : 0);
    if (defaultChar >= 0) w.UInt16(static_cast<uint16_t>(defaultChar));
    // The count comes first because the records have no end mark; each takes 2 + 16 + 16 + 12 = 46
    // bytes.
    w.Int32(static_cast<int32_t>(font.Glyphs.size()));
    for (const Glyph& g : font.Glyphs) {
        w.UInt16(g.Character);
        w.Rectangle(g.Image);
        w.Rectangle(g.Cropping);
        for (float k : g.Kerning) w.Float(k);
    }
    return w.bytes;
}

// Renders once and writes the image, then the metrics that refer to it. Each failure is named
// before false is returned, and a font that cannot be rendered writes neither file.
bool WritePair(FT_Library library, const std::string& fontPath, const std::string& fontBytes, int pixelSize, int32_t spacing,
               int defaultChar, const std::string& imagePath, const std::string& dataPath) {
    RenderedFont font;
    std::string error;
    if (!Render(library, fontBytes, pixelSize, font, error)) {
        CommandLine::CannotRead(fontPath, error);
        return false;
    }
    if (!Platform::WritePng(imagePath, font.Width, font.Height, font.Rgba, &error)) {
        CommandLine::CannotWrite(imagePath, error);
        return false;
    }
    const std::vector<uint8_t> bytes = FontFile(font, spacing, defaultChar);
    return CommandLine::WriteOutput(dataPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Renders a TrueType font into a glyph image (PNG) and a bitmap font file, and optionally their "
                 "double-resolution pair at twice the pixel size.",
                 "fontmaker"};
    std::string fontPath, image, data, hiresImage, hiresData, defaultText;
    int size = 0, spacing = 0;
    app.add_option("--font", fontPath, "the TrueType font")->type_name("FILE.ttf")->required();
    app.add_option("--size", size, "the pixel size")->type_name("PX")->required()->check(CommandLine::WholeNumber)->check(CLI::Range(1, 256));
    app.add_option("--image", image, "the glyph image to write")->type_name("FILE.png")->required()->check(CommandLine::OutputPath());
    app.add_option("--data", data, "the font file to write")->type_name("FILE")->required()->check(CommandLine::OutputPath());
    auto* hiresImageOption = app.add_option("--hires-image", hiresImage, "the double-resolution glyph image")
                                 ->type_name("FILE.png")
                                 ->check(CommandLine::OutputPath());
    auto* hiresDataOption =
        app.add_option("--hires-data", hiresData, "the double-resolution font file")->type_name("FILE")->check(CommandLine::OutputPath());
    // Each option needs the other, so one given alone is a misuse; the body may therefore test
    // hiresImage alone.
    hiresImageOption->needs(hiresDataOption);
    hiresDataOption->needs(hiresImageOption);
    app.add_option("--spacing", spacing, "the spacing between characters, in pixels")
        ->type_name("N")
        ->check(CommandLine::WholeNumber)
        ->check(CLI::Range(-256, 256));
    app.add_option("--default-char", defaultText, "the character drawn for characters the font lacks")->type_name("C")
        ->check(CLI::Validator([](const std::string& c) { return c.size() == 1 ? "" : "one character"; }, "CHAR"));
    return CommandLine::Run(app, argc, argv, [&] {
        using Kind = CommandLine::Place::Kind;
        std::vector<CommandLine::Place> places = {
            {Kind::ReadsFile, "--font", fontPath}, {Kind::WritesFile, "--image", image}, {Kind::WritesFile, "--data", data}};
        // Added only when given, since an empty path would otherwise be compared as if it were a
        // place.
        if (!hiresImage.empty())
            places.insert(places.end(), {{Kind::WritesFile, "--hires-image", hiresImage}, {Kind::WritesFile, "--hires-data", hiresData}});
        CommandLine::RefuseOverlaps(places);
        const std::optional<std::string> font = CommandLine::ReadInput(fontPath, MostFontBytes);
        if (!font) return CommandLine::Failed;
        // Through unsigned char, so a byte above 127 stays positive (0xE9 gives 233) and cannot be
        // mistaken for -1, which means no default character.
        const int defaultChar = defaultText.empty() ? -1 : static_cast<unsigned char>(defaultText[0]);
        FT_Library library;
        if (FT_Init_FreeType(&library)) {
            CommandLine::Report("cannot start FreeType");
            return CommandLine::Failed;
        }
        bool ok = WritePair(library, fontPath, *font, size, spacing, defaultChar, image, data);
        // Size and spacing double together, so the second pair keeps the proportions of the first;
        // it is skipped when the first failed.
        if (ok && !hiresImage.empty())
            ok = WritePair(library, fontPath, *font, size * 2, spacing * 2, defaultChar, hiresImage, hiresData);
        // Released after both pairs, which share the library, and on failure as well.
        FT_Done_FreeType(library);
        return ok ? CommandLine::Succeeded : CommandLine::Failed;
    });
}

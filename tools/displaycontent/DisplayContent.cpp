// Writes the content the engine display demo loads: the engine's shared images, a debug font copied
// from a generated one, seven-segment digit glyphs, a particle dot, a button face, a toast banner
// and a background gradient file.
//   displaycontent OUTPUT_DIR FONT_BASE (displaycontent --help lists the arguments)
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/Exceptions.h"
#include "framework/graphics/SpriteFont.h"
#include "platform/host/GLContext.h"
#include "platform/image/ImageDecoder.h"
#include "tools/commandline/CommandLine.h"

namespace fs = std::filesystem;

namespace {

using Rgba = std::array<uint8_t, 4>;
using Painter = std::function<Rgba(int x, int y)>;

// Calls paint once per pixel, row by row from the top left, then creates the file's folders and
// writes the PNG. A failure is named here, so callers only pass the false on.
bool Write(const fs::path& file, int w, int h, const Painter& paint) {
    // Widened before multiplying, so the size is not computed in int.
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Rgba p = paint(x, y);
            // Four bytes per pixel: in a picture 24 wide, x = 2, y = 1 starts at (24 + 2) * 4 =
            // 104.
            std::copy(p.begin(), p.end(), pixels.begin() + (static_cast<std::ptrdiff_t>(y) * w + x) * 4);
        }
    }
    std::error_code made;
    fs::create_directories(file.parent_path(), made);
    std::string error;
    // If the folder could not be made the write is skipped, and the message takes the folder's
    // error instead of the empty one.
    if (made || !Platform::WritePng(file.string(), w, h, pixels, &error)) {
        CommandLine::CannotWrite(file.string(), made ? made.message() : error);
        return false;
    }
    return true;
}

// The image and its tablet variant (name~hd), which shared textures need on tablets.
bool WriteBoth(const fs::path& shared, const std::string& name, int w, int h, const Painter& paint) {
    return Write(shared / (name + ".png"), w, h, paint) && Write(shared / (name + "~hd.png"), w, h, paint);
}

// Segments a..g of a seven-segment digit, as rectangles in a 24 x 40 cell.
bool SegmentLit(int digit, int x, int y) {
    // Indexed by the digit itself, so digit must be 0 to 9; nothing here checks it.
    static const char* const lit[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc",
                                        "abcdefg", "abcdfg"};
    const std::string segments = lit[digit];
    auto on = [&](char s) { return segments.find(s) != std::string::npos; };
    // Bars are 5 pixels thick: in the 40 rows the middle one takes 18 to 22 and the bottom one 35
    // to 39.
    const bool top = y < 5, middle = y >= 18 && y < 23, bottom = y >= 35;
    const bool left = x < 5, right = x >= 19;
    // The upright segments meet at row 20, inside the middle bar, so a 1 is an unbroken line down
    // the right side.
    const bool upper = y < 20, lower = y >= 20;
    // The horizontal bars leave out the side columns, so the corners belong to the uprights. For a
    // 7 ("abc") the pixel (0, 0) stays dark, since f is off, while (20, 10) is lit by b.
    return (on('a') && top && !left && !right) || (on('g') && middle && !left && !right) ||
           (on('d') && bottom && !left && !right) || (on('f') && left && upper) || (on('e') && left && lower) ||
           (on('b') && right && upper) || (on('c') && right && lower);
}

// Why a font's image or its font file would not load as the game loads them, or empty.
std::string ImageFault(const std::string& image) {
    Platform::DecodedImage decoded;
    std::string why;
    if (Platform::ImageDecoder::DecodeBytes(std::vector<uint8_t>(image.begin(), image.end()), decoded, &why, {8192, 8192}))
        return "";
    // An empty result means no fault, so a failure without a reason still needs some text.
    return why.empty() ? "not an image" : why;
}

std::string FontFileFault(const std::string& data, const std::string& dataName) {
    try {
        std::istringstream stream(data);
        // Built only to learn whether the constructor throws, then dropped. Exceptions other than
        // the framework's pass through to Run, which reports them.
        Corbel::Framework::Graphics::SpriteFont font(nullptr, stream, 1.0f, dataName);
    } catch (const Corbel::Framework::Exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the content the engine display demo loads.", "displaycontent"};
    std::string outDir, fontBase;
    app.add_option("OUTPUT_DIR", outDir, "the demo's content folder")->required()->check(CommandLine::OutputPath());
    // A prefix and not a file: "gen/sans" stands for gen/sans_fontpage.png and
    // gen/sans_fontmetrics.bfont.
    app.add_option("FONT_BASE", fontBase, "a generated font, its files FONT_BASE_fontpage.png and FONT_BASE_fontmetrics.bfont")
        ->required();
    return CommandLine::Run(app, argc, argv, [&] {
        // Index 0 is the image and 1 the metrics, here and in fontFiles; the checks and the copies
        // below rely on that order.
        const char* const fontSuffixes[] = {"_fontpage.png", "_fontmetrics.bfont"};
        using Kind = CommandLine::Place::Kind;
        // Both font files are listed as inputs, so an output folder that holds either of them is
        // refused before anything is written.
        CommandLine::RefuseOverlaps({{Kind::ReadsFile, "FONT_BASE", fontBase + fontSuffixes[0]},
                                     {Kind::ReadsFile, "FONT_BASE", fontBase + fontSuffixes[1]},
                                     {Kind::WritesFolder, "OUTPUT_DIR", outDir}});
        // The generated font's files, far smaller than this.
        constexpr std::uint64_t mostFontBytes = 16u << 20;
        // Both files are held in memory and checked before the first picture is drawn, so a bad
        // font leaves the output folder untouched.
        std::string fontFiles[2];
        for (int i = 0; i < 2; ++i) {
            std::optional<std::string> bytes = CommandLine::ReadInput(fontBase + fontSuffixes[i], mostFontBytes);
            if (!bytes) return CommandLine::Failed;
            fontFiles[i] = std::move(*bytes);
        }
        // A pair the demo could not load is not copied.
        const std::string image = fontBase + fontSuffixes[0], data = fontBase + fontSuffixes[1];
        if (const std::string why = ImageFault(fontFiles[0]); !why.empty()) return CommandLine::CannotRead(image, why);
        if (const std::string why = FontFileFault(fontFiles[1], data); !why.empty()) return CommandLine::CannotRead(data, why);
        const fs::path out = outDir;
        const fs::path shared = out / "Shared";
        const Painter white = [](int, int) { return Rgba{255, 255, 255, 255}; };
        // The && chain stops at the first file that fails; ok then carries the failure past the
        // later steps, which draw nothing more.
        bool ok = WriteBoth(shared / "Engine", "pixel", 1, 1, white) && WriteBoth(shared / "Engine", "line", 1024, 2, white) &&
                  WriteBoth(shared / "Engine", "marker_small", 5, 5, white) &&
                  WriteBoth(shared / "Engine", "marker_large", 10, 10, white);

        // A soft dot for particles (premultiplied by the loader).
        ok = ok && WriteBoth(shared / "Particles", "dot", 16, 16, [](int x, int y) {
            // The centre of pixels 0 to 15 is 7.5, and d reaches 1 at 8 pixels from it.
            const double d = std::hypot(x - 7.5, y - 7.5) / 8.0;
            // Alpha falls in a straight line from the centre: at (7, 7) d is about 0.088, giving
            // 232. At the corner (0, 0) d is about 1.33, and max keeps the negative result from
            // being cast to a byte.
            return Rgba{255, 230, 150, static_cast<uint8_t>(255.0 * std::max(0.0, 1.0 - d))};
        });
        // A rounded button face and a toast banner.
        ok = ok && WriteBoth(shared / "UI", "button", 96, 40, [](int x, int y) {
            // A border 3 pixels wide on all sides: 96 - 3 = 93 and 40 - 3 = 37.
            const bool edge = x < 3 || y < 3 || x >= 93 || y >= 37;
            return edge ? Rgba{30, 60, 120, 255} : Rgba{90, 150, 230, 255};
        });
        ok = ok && WriteBoth(shared / "UI", "toast", 300, 56, [](int x, int y) {
            // The border is 4 pixels wide at the left, right and bottom (300 - 4 = 296, 56 - 4 =
            // 52); the top has none.
            const bool edge = y >= 52 || x < 4 || x >= 296;
            return edge ? Rgba{200, 140, 20, 255} : Rgba{40, 30, 20, 235};
        });
        ok = ok && WriteBoth(shared / "UI", "medal", 32, 32, [](int x, int y) {
            const double d = std::hypot(x - 15.5, y - 15.5);
            // A hard-edged disc: (1, 15) lies about 14.5 from the centre and is filled, (0, 15)
            // about 15.5 and is clear.
            return d < 15.0 ? Rgba{250, 200, 40, 255} : Rgba{0, 0, 0, 0};
        });
        // Digits as seven-segment glyphs, one file per character.
        for (int digit = 0; digit < 10 && ok; ++digit) {
            // The same 24 x 40 cell that SegmentLit's limits are written for; another size would
            // need new limits there.
            ok = WriteBoth(shared / "Glyphs", "digit_" + std::to_string(digit), 24, 40, [digit](int x, int y) {
                return SegmentLit(digit, x, y) ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
            });
        }
        ok = ok && WriteBoth(shared / "Signs", "sign_+", 24, 40, [](int x, int y) {
            // Columns 2 to 21 of rows 18 to 22 cross columns 10 to 14 of rows 10 to 30. The level
            // bar sits on the same rows as a digit's middle segment, so the sign lines up with the
            // glyphs.
            const bool bar = (y >= 18 && y < 23 && x >= 2 && x < 22) || (x >= 10 && x < 15 && y >= 10 && y < 31);
            return bar ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
        });
        if (!ok) return CommandLine::Failed;

        std::error_code error;
        // The error is looked at inside the loop, where the name of the file that could not be
        // written is known.
        fs::create_directories(shared / "Fonts", error);
        for (int i = 0; i < 2; ++i) {
            // The copies are named debug_fontpage.png and debug_fontmetrics.bfont whatever
            // FONT_BASE was called; their bytes are unchanged.
            const fs::path copy = shared / "Fonts" / (std::string("debug") + fontSuffixes[i]);
            if (error) return CommandLine::CannotWrite(copy.string(), error.message());
            if (!CommandLine::WriteOutput(copy.string(), fontFiles[i])) return CommandLine::Failed;
        }
        // Written last and beside the Shared folder, not in it, so it is reached only when
        // everything before it succeeded.
        const fs::path background = out / "demo_background.xml";
        const bool written = CommandLine::WriteOutput(background.string(), R"(<?xml version="1.0" encoding="utf-8"?>
<gradient>
  <bandoffset offset="0" />
  <color position="0" r="20" g="30" b="90" />
  <color position="160" r="110" g="60" b="140" />
  <color position="320" r="240" g="150" b="70" />
</gradient>
)");
        return written ? CommandLine::Succeeded : CommandLine::Failed;
    });
}

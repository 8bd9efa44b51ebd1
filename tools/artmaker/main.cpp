// Draws every picture of the game into the shared content folder: NAME.png (phone, half size),
// NAME@2x.png (phone, double resolution) and NAME~hd.png (tablet), then writes a stamp file.
//   artmaker SHARED_DIR STAMP_FILE (artmaker --help lists the arguments)
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include "content/ContentNames.h"
#include "platform/host/OutputFile.h"
#include "tools/artmaker/Pictures.h"
#include "tools/commandline/CommandLine.h"

namespace fs = std::filesystem;

namespace {

// The picture drawn at scale as a PNG file's bytes.
std::optional<std::string> Render(const ArtMaker::Picture& picture, double scale, std::string& error) {
    const int w = std::max(1, int(std::lround(picture.Width * scale)));
    const int h = std::max(1, int(std::lround(picture.Height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    picture.Paint(cr, picture.Width, picture.Height);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::optional<std::string> png = ArtMaker::PngBytes(surface, error);
    cairo_surface_destroy(surface);
    return png;
}

// The picture's files, phone and tablet; the first that cannot be written, with why, or empty.
fs::path WritePicture(const fs::path& shared, const ArtMaker::Picture& p, std::string& error) {
    const fs::path half = shared / (p.Name + ".png"), full = shared / (p.Name + "@2x.png"),
                   tablet = shared / (p.Name + "~hd.png");
    std::error_code made;
    if (fs::create_directories(half.parent_path(), made), made) return error = made.message(), half;
    const std::optional<std::string> small = Render(p, 0.5, error);
    if (!small || !Platform::OutputFile::Write(half.string(), *small, &error)) return half;
    // The tablet's picture is the phone's double-resolution one.
    const std::optional<std::string> large = Render(p, 1.0, error);
    if (!large || !Platform::OutputFile::Write(full.string(), *large, &error)) return full;
    if (!Platform::OutputFile::Write(tablet.string(), *large, &error)) return tablet;
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Draws every picture of the game into the shared content folder, then writes a stamp file.",
                 "artmaker"};
    std::string sharedDir, stampFile;
    app.add_option("SHARED_DIR", sharedDir, "the bundle's shared content folder")->required()->check(CommandLine::OutputPath());
    app.add_option("STAMP_FILE", stampFile, "written last, with the count of pictures")->required()->check(CommandLine::OutputPath());
    return CommandLine::Run(app, argc, argv, [&] {
        using Kind = CommandLine::Place::Kind;
        CommandLine::RefuseOverlaps({{Kind::WritesFolder, "SHARED_DIR", sharedDir}, {Kind::WritesFile, "STAMP_FILE", stampFile}});
        const fs::path shared = sharedDir;
        std::error_code made;
        if (fs::create_directories(shared, made), made) return CommandLine::CannotWrite(shared.string(), made.message());
        const std::vector<ArtMaker::Picture> pictures = ArtMaker::AllPictures();
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        auto work = [&] {
            for (size_t i = next++; i < pictures.size() && !failed; i = next++) {
                std::string error;
                const fs::path unwritten = WritePicture(shared, pictures[i], error);
                if (!unwritten.empty() && !failed.exchange(true)) CommandLine::CannotWrite(unwritten.string(), error);
            }
        };
        std::vector<std::thread> threads;
        const unsigned count = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
        for (unsigned i = 0; i < count; ++i) threads.emplace_back(work);
        for (auto& t : threads) t.join();
        // Cairo's and fontconfig's caches go, so leak checking sees only this tool's memory.
        cairo_debug_reset_static_data();
        FcFini();
        if (failed) return CommandLine::Failed;
        return CommandLine::WriteOutput(stampFile, std::to_string(pictures.size()) + " pictures\n") ? CommandLine::Succeeded
                                                                                                   : CommandLine::Failed;
    });
}

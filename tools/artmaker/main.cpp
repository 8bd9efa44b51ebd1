// Draws every picture of the game into the shared content folder: NAME.png (phone, half size),
// NAME@2x.png (phone, double resolution) and NAME~hd.png (tablet), then writes a stamp file.
//   artmaker SHARED_DIR STAMP_FILE
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "content/ContentNames.h"
#include "tools/artmaker/Pictures.h"

namespace fs = std::filesystem;

namespace {

bool Render(const ArtMaker::Picture& picture, double scale, const fs::path& file, std::string& error) {
    const int w = std::max(1, int(std::lround(picture.Width * scale)));
    const int h = std::max(1, int(std::lround(picture.Height * scale)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    picture.Paint(cr, picture.Width, picture.Height);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = file.string() + ": " + cairo_status_to_string(status);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: artmaker SHARED_DIR STAMP_FILE\n");
        return 2;
    }
    const fs::path shared = argv[1];
    const std::vector<ArtMaker::Picture> pictures = ArtMaker::AllPictures();
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (size_t i = next++; i < pictures.size() && !failed; i = next++) {
            const auto& p = pictures[i];
            std::string error;
            const bool ok = Render(p, 0.5, shared / (p.Name + ".png"), error) &&
                            Render(p, 1.0, shared / (p.Name + "@2x.png"), error);
            std::error_code ec;
            if (ok) fs::copy_file(shared / (p.Name + "@2x.png"), shared / (p.Name + "~hd.png"),
                                  fs::copy_options::overwrite_existing, ec);
            if (!ok || ec) {
                std::fprintf(stderr, "artmaker: %s\n", ok ? ec.message().c_str() : error.c_str());
                failed = true;
            }
        }
    };
    std::vector<std::thread> threads;
    const unsigned count = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < count; ++i) threads.emplace_back(work);
    for (auto& t : threads) t.join();
    // Cairo's and fontconfig's caches go, so leak checking sees only this tool's memory.
    cairo_debug_reset_static_data();
    FcFini();
    if (failed) return 1;
    std::ofstream(argv[2]) << pictures.size() << " pictures\n";
    return 0;
}

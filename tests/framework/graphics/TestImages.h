/*
 * Turns pixel functions and solid colours into real image files, and gives a test a GL context to
 * load them into. Each writer returns the path it was handed, so a call can sit directly inside
 * the loader call under test. The fixture builds the context first and the graphics device over
 * it, and makes its folder on first request; TearDown deletes that folder while context and device
 * still exist. The pixel functions and the read-back helper both index RGBA bytes row by row.
 */
#pragma once
// Images written at test time, and a headless GL fixture with a graphics device over it.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/GraphicsDevice.h"
#include "platform/host/GLContext.h"

namespace TestImages {

// RGBA pixels from a function of (x, y).
inline std::vector<uint8_t> Pixels(int w, int h, const std::function<std::array<uint8_t, 4>(int, int)>& f) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto p = f(x, y);
            // Rows follow each other without padding: with w = 100, pixel (2, 1) starts at (1 *
            // 100 + 2) * 4 = 408.
            std::copy(p.begin(), p.end(), rgba.begin() + (static_cast<size_t>(y) * w + x) * 4);
        }
    return rgba;
}

inline std::string WritePng(const std::string& path, int w, int h,
                            const std::function<std::array<uint8_t, 4>(int, int)>& f) {
    std::string error;
    // A failed write is recorded with its reason but does not end the function, which still has a
    // path to return.
    EXPECT_TRUE(Platform::WritePng(path, w, h, Pixels(w, h, f), &error)) << error;
    return path;
}

inline std::string WriteSolidPng(const std::string& path, int w, int h, std::array<uint8_t, 4> colour) {
    return WritePng(path, w, h, [&](int, int) { return colour; });
}

inline std::string WriteJpeg(const std::string& path, int w, int h, std::array<uint8_t, 3> colour) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // libjpeg needs its error manager in place before the compressor is created.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    FILE* f = std::fopen(path.c_str(), "wb");
    jpeg_stdio_dest(&info, f);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so they come after it; they also reset the
    // quality, which is therefore set after them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
    for (int x = 0; x < w; ++x) std::copy(colour.begin(), colour.end(), row.begin() + x * 3);
    // Each write advances next_scanline; one row buffer serves for the whole image because the
    // colour is solid.
    while (info.next_scanline < info.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&info, &r, 1);
    }
    // Finishing writes out the last compressed bytes, so it has to come before fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
    return path;
}

// A fresh folder under the system's temporary directory.
inline std::string TempDir(const std::string& name) {
    // The process id keeps test programs running side by side apart; within one process the same
    // name gives the same folder, emptied again.
    auto dir = std::filesystem::temp_directory_path() / ("zell-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

}  // namespace TestImages

// A headless GL context of W x H pixels with a graphics device of the same logical size.
class GLFixture : public ::testing::Test {
protected:
    void SetUpGL(int w, int h, int pointW = -1, int pointH = -1) {
        gl = Platform::GLContext::CreateHeadless(w, h);
        // A negative point size stands for the pixel size.
        device = Corbel::Framework::Graphics::GraphicsDevice::Create(w, h, pointW < 0 ? w : pointW,
                                                                     pointH < 0 ? h : pointH);
    }
    void SetUp() override { SetUpGL(64, 64); }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    // A fresh folder for the test's files, removed after it.
    const std::string& Folder() {
        if (dir.empty()) dir = TestImages::TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        return dir;
    }
    std::string dir;
    // RGBA at (x, y) with y downwards.
    std::array<int, 4> PixelAt(const std::vector<uint8_t>& px, int x, int y) const {
        // The row length is the context's width in pixels, so px has to hold full rows: with 64
        // across, (3, 2) starts at (2 * 64 + 3) * 4 = 524.
        const size_t i = (static_cast<size_t>(y) * gl->Width() + x) * 4;
        return {px[i], px[i + 1], px[i + 2], px[i + 3]};
    }
    // Declared before device so that it is destroyed after it: the device goes while its context
    // still exists.
    std::unique_ptr<Platform::GLContext> gl;
    std::unique_ptr<Corbel::Framework::Graphics::GraphicsDevice> device;
};

// The value is evaluated once, into px_, and a mismatch does not stop the remaining channels from
// being checked.
#define EXPECT_RGBA_NEAR(actual, r, g, b, a, tol)                                                   \
    do {                                                                                             \
        auto px_ = (actual);                                                                         \
        EXPECT_NEAR(px_[0], r, tol);                                                                 \
        EXPECT_NEAR(px_[1], g, tol);                                                                 \
        EXPECT_NEAR(px_[2], b, tol);                                                                 \
        EXPECT_NEAR(px_[3], a, tol);                                                                 \
    } while (0)

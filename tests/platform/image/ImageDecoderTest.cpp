/*
 * Writes small PNG and JPEG files with libpng and libjpeg, damages some of them byte by byte, and
 * checks what the decoder makes of them: the pixels of a good picture, or an error text and an
 * empty image for a bad one. The files live in a directory of their own for each process, made
 * before a test and removed after it. The global operator new is replaced for the whole program,
 * so that one test can switch on a watch around a decode and read the largest request made
 * meanwhile.
 */
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/image/ImageDecoder.h"
#include "tests/platform/image/ImageBytes.h"

// The largest single request to operator new while watching, to show what a decode allocates.
namespace {
// On just while the decode under test runs. Both variables are atomic because operator new can be
// entered from whichever thread allocates.
std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};
}  // namespace

// Keeps the largest single request, not the sum: 3 MB followed by 2 MB leaves 3 MB. Memory a C
// library takes straight from malloc does not pass through here. A size of 0 asks for 1 byte,
// since malloc(0) may return null, which would be thrown as a failure.
void* operator new(size_t size) {
    if (watching && size > largest) largest = size;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// The deletes free through this call, kept out of line: g++ 12, once it inlines a delete where the replaced new's
// pointer is at hand, takes the free for a mismatch with operator new, though this new is malloc's.
namespace {
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }
}  // namespace
// Both forms must be replaced together with operator new, as its memory comes from malloc and has
// to go back through free. The standard array forms call these by default.
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }

namespace {

using Platform::DecodedImage;
using Platform::ImageDecoder;

class ImageDecoderTest : public ::testing::Test {
protected:
    // The process id in the name keeps two test programs running at the same time from removing
    // each other's files.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("zell-image-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    // A PNG of 16-bit grey samples, one row after another, without a gamma or colour-space chunk.
    std::string WriteGrey16(const std::string& name, int w, int h, const std::vector<uint16_t>& samples) {
        const std::string path = Path(name);
        FILE* f = std::fopen(path.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, w, h, 16, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row(static_cast<size_t>(w) * 2);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The samples must number at least w * h, because they are read by position
                // without a check.
                const uint16_t v = samples[static_cast<size_t>(y * w + x)];
                // PNG stores 16-bit samples with the high byte first, whatever the machine's own
                // order: 1000 is written as 3, then 232.
                row[size_t(x) * 2] = uint8_t(v >> 8);
                row[size_t(x) * 2 + 1] = uint8_t(v & 0xFF);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return path;
    }

    // The libjpeg defaults give a baseline file, which has the SOF0 marker that SetJpegSize
    // searches for.
    std::string WriteJpeg(const std::string& name, int w, int h) {
        const std::string path = Path(name);
        jpeg_compress_struct info;
        jpeg_error_mgr err;
        // The error handler has to be in place before jpeg_create_compress, which may already
        // report through it.
        info.err = jpeg_std_error(&err);
        jpeg_create_compress(&info);
        FILE* f = std::fopen(path.c_str(), "wb");
        jpeg_stdio_dest(&info, f);
        info.image_width = static_cast<JDIMENSION>(w);
        info.image_height = static_cast<JDIMENSION>(h);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // Comes after in_color_space is set, because the defaults are chosen from it.
        jpeg_set_defaults(&info);
        jpeg_start_compress(&info, TRUE);
        std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
        for (int y = 0; y < h; ++y) {
            // Values climb by 7 along a row and by 13 from row to row, wrapping at 256: row 1
            // starts 13, 20, 27.
            for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t((i * 7 + size_t(y) * 13) & 0xFF);
            JSAMPROW r = row.data();
            jpeg_write_scanlines(&info, &r, 1);
        }
        // Finishing writes out what libjpeg still holds in its buffer, so it must come before the
        // file is closed.
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(f);
        return path;
    }

    std::filesystem::path dir;
};

}  // namespace

TEST_F(ImageDecoderTest, SixteenBitPngWithoutAColourTagKeepsItsStoredValues) {
    // A value k * 257 has k in both bytes, so it comes down to exactly k in 8 bits: 200 * 257 is
    // 51400, or 0xC8C8, and gives 200. A gamma conversion would shift the middle values while
    // leaving 0 and 255 alone.
    const std::vector<uint16_t> samples = {0, 1 * 257, 64 * 257, 128 * 257, 200 * 257, 65535};
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(ImageDecoder::DecodeFile(WriteGrey16("grey16.png", 6, 1, samples), image, &error)) << error;
    ASSERT_EQ(image.Rgba.size(), 24u);
    const uint8_t expected[] = {0, 1, 64, 128, 200, 255};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(image.Rgba[i * 4], expected[i]) << i;
        EXPECT_EQ(image.Rgba[i * 4 + 1], expected[i]) << i;
        EXPECT_EQ(image.Rgba[i * 4 + 3], 255) << i;
    }
}

TEST_F(ImageDecoderTest, AJpegCutShortIsAnErrorAndWarnsNobody) {
    const std::string path = WriteJpeg("cut.jpg", 64, 64);
    auto bytes = ImageBytes::Read(path);
    bytes.resize(bytes.size() / 2);
    ImageBytes::Write(path, bytes);
    DecodedImage image;
    std::string error;
    // libjpeg by itself treats data that ends early as a mere warning and prints it to stderr. The
    // decode has to fail instead, with the reason in the error string and stderr left empty.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ImageDecoder::DecodeFile(path, image, &error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(error.find("JPEG"), std::string::npos) << error;
    EXPECT_TRUE(image.Rgba.empty());

    // Reuses the image and error of the failed decode, so a failure must not spoil them for the
    // next call.
    ASSERT_TRUE(ImageDecoder::DecodeFile(WriteJpeg("whole.jpg", 64, 64), image, &error)) << error;
    EXPECT_EQ(image.Rgba.size(), 64u * 64u * 4u);
}

// Headers claiming 8000 x 8000 pixels (under the pixel limit) over a few bytes of data.
TEST_F(ImageDecoderTest, ADamagedHeaderClaimingAHugeSizeAllocatesNothingBig) {
    const std::string png = WriteGrey16("huge.png", 2, 2, {1, 2, 3, 4});
    auto bytes = ImageBytes::Read(png);
    // The chunk checksum is mended along with the size, so the false size is not given away by a
    // wrong checksum.
    ImageBytes::SetPngSize(bytes, 8000, 8000);
    ImageBytes::Write(png, bytes);

    const std::string jpeg = WriteJpeg("huge.jpg", 16, 16);
    bytes = ImageBytes::Read(jpeg);
    ASSERT_TRUE(ImageBytes::SetJpegSize(bytes, 8000, 8000));
    ImageBytes::Write(jpeg, bytes);

    for (const std::string& path : {png, jpeg}) {
        SCOPED_TRACE(path);
        DecodedImage image;
        std::string error;
        largest = 0;
        watching = true;
        const bool decoded = ImageDecoder::DecodeFile(path, image, &error);
        watching = false;
        EXPECT_FALSE(decoded);
        // The claimed size would need 8000 * 8000 * 4 = 256,000,000 bytes as RGBA, against the
        // 4,194,304 allowed here.
        EXPECT_LE(largest.load(), size_t(4) << 20) << error;  // at most the first-reserve of a normal texture
        EXPECT_TRUE(image.Rgba.empty());
    }
}

// Limits are checked on the header alone: a file beyond them is refused with that reason even when its pixel data is
// cut short (which would otherwise be the error), and one within them decodes.
TEST_F(ImageDecoderTest, APictureBeyondTheLimitsIsRefusedFromItsHeader) {
    const std::string png = WriteGrey16("limits.png", 128, 64, std::vector<uint16_t>(128 * 64, 1000));
    const std::string jpeg = WriteJpeg("limits.jpg", 128, 64);
    struct Case {
        std::string path;
        Platform::ImageLimits limits;
        bool cut, decodes;
        const char* error;  // part of the reason when it does not decode
    };
    // The picture is 128 x 64. A limit equal to the size still passes, 0 leaves that side
    // unlimited, and either side alone can refuse. The cut files show the order of checks: within
    // 600 x 480 the damage is the reason, but beyond 16 x 16 the size is reported first.
    const Case cases[] = {
        {png, {128, 64}, false, true, ""},    {png, {0, 0}, false, true, ""},      {png, {127, 0}, false, false, "128 x 64"},
        {png, {0, 63}, false, false, "beyond"}, {png, {600, 480}, true, false, "bad PNG"}, {png, {16, 16}, true, false, "beyond"},
        {jpeg, {128, 64}, false, true, ""},   {jpeg, {127, 64}, false, false, "beyond the 127 x 64"},
        {jpeg, {600, 480}, true, false, "bad JPEG"}, {jpeg, {16, 16}, true, false, "beyond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " within " + std::to_string(c.limits.MaxWidth) + " x " + std::to_string(c.limits.MaxHeight) +
                     (c.cut ? ", cut" : ""));
        // Read afresh for each case, so cutting one copy leaves the file whole for the next.
        auto bytes = ImageBytes::Read(c.path);
        if (c.cut) bytes.resize(bytes.size() / 2);
        DecodedImage image;
        std::string error;
        EXPECT_EQ(ImageDecoder::DecodeBytes(bytes, image, &error, c.limits), c.decodes) << error;
        if (c.decodes) {
            EXPECT_EQ(image.PixelWidth, 128);
            EXPECT_EQ(image.PixelHeight, 64);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_TRUE(image.Rgba.empty());
        }
    }
}

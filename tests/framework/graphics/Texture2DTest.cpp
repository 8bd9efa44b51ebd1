/*
 * Checks how an image becomes a texture: the layout arithmetic first, on plain numbers and small
 * pixel arrays, then whole files loaded through a GL device. A layout rounds the sides up to
 * powers of two and halves them until they fit 1024; composing averages the pixels that a halving
 * merges and stores colours multiplied by alpha. The file tests write images into the fixture's
 * folder, load them and read sizes, scales and pixels back. Images that cannot be loaded have to
 * fail with the path in the message.
 */
#include <gtest/gtest.h>

#include "framework/core/Exceptions.h"
#include "framework/graphics/Texture2D.h"
#include "platform/image/ImageDecoder.h"
#include "tests/framework/graphics/TestImages.h"
#include "tests/platform/image/ImageBytes.h"

#include <fstream>
#include <iterator>
#include <vector>

using namespace Corbel::Framework;
using namespace Corbel::Framework::Graphics;

namespace {

// rgba holds straight, not premultiplied, colours, four bytes a pixel and row by row; its length
// is not checked against the sides here.
Platform::DecodedImage Pixels(int width, int height, std::vector<uint8_t> rgba) {
    Platform::DecodedImage image;
    image.PixelWidth = width;
    image.PixelHeight = height;
    image.Rgba = std::move(rgba);
    return image;
}

}  // namespace

// The texture side is rounded up before it is halved: 4100 becomes 8192 and needs three halvings
// to reach 1024, while the pixels go 4100, 2050, 1025, 512. That is why 512 stored pixels sit in a
// 1024 texture and not in a 512 one. Both sides share one count of halvings, so 700 drops to 350
// although only the 1500 side was too long. Fractional point sizes are cut: 10.5 by 7.9 gives 10
// by 7.
TEST(Texture2DLayout, PowerOfTwoSidesHalvedToFit) {
    struct Case {
        float pointW, pointH;
        int pixelW, pixelH;
        Texture2D::Layout expected;
    } cases[] = {
        {1500, 700, 1500, 700, {1500, 700, 750, 350, 1024, 512, 1}},
        {1024, 1024, 1024, 1024, {1024, 1024, 1024, 1024, 1024, 1024, 0}},
        {1025, 10, 1025, 10, {1025, 10, 512, 5, 1024, 8, 1}},
        {100, 60, 100, 60, {100, 60, 100, 60, 128, 64, 0}},
        {4100, 3, 4100, 3, {4100, 3, 512, 1, 1024, 1, 3}},  // a side never halves below 1
        {2048, 1, 2048, 1, {2048, 1, 1024, 1, 1024, 1, 1}},
        {50, 30, 100, 60, {50, 30, 100, 60, 128, 64, 0}},  // double-resolution image
        {10.5f, 7.9f, 21, 15, {10, 7, 21, 15, 32, 16, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixelW) + "x" + std::to_string(c.pixelH));
        const auto l = Texture2D::ComputeLayout(c.pointW, c.pointH, c.pixelW, c.pixelH);
        EXPECT_EQ(l.Width, c.expected.Width);
        EXPECT_EQ(l.Height, c.expected.Height);
        EXPECT_EQ(l.PixelWidth, c.expected.PixelWidth);
        EXPECT_EQ(l.PixelHeight, c.expected.PixelHeight);
        EXPECT_EQ(l.TextureWidth, c.expected.TextureWidth);
        EXPECT_EQ(l.TextureHeight, c.expected.TextureHeight);
        EXPECT_EQ(l.Halvings, c.expected.Halvings);
    }
}

// Colours have to be multiplied by alpha before they are averaged. In the left block red sums to
// 510 over four pixels, 127.5, stored as 128, and alpha likewise; the transparent green pixel adds
// nothing, where averaging straight colours would let in 64 of green.
TEST(Texture2DLayout, HalvingAveragesPremultipliedBlocks) {
    // Left block: opaque red and transparent pixels; right block: all half-transparent white.
    const auto image = Pixels(4, 2, {255, 0, 0, 255, 0, 0, 0, 0,     255, 255, 255, 128, 255, 255, 255, 128,
                                     255, 0, 0, 255, 0, 255, 0, 0,   255, 255, 255, 128, 255, 255, 255, 128});
    // Filled by hand, since a 4 x 2 image fits as it is and ComputeLayout would not halve it.
    Texture2D::Layout l;
    l.PixelWidth = 2;
    l.PixelHeight = 1;
    l.Halvings = 1;
    uint8_t out[8];
    Texture2D::Compose(image, l, out, 8);
    // Widened to int so that a failed comparison prints numbers instead of characters.
    EXPECT_EQ((std::array<int, 4>{out[0], out[1], out[2], out[3]}), (std::array<int, 4>{128, 0, 0, 128}));
    EXPECT_EQ((std::array<int, 4>{out[4], out[5], out[6], out[7]}), (std::array<int, 4>{128, 128, 128, 128}));
}

TEST(Texture2DLayout, AFullSizeImageIsStoredPremultipliedPixelForPixelAtTheRowStride) {
    const auto image = Pixels(2, 2, {200, 100, 50, 128, 255, 255, 255, 255, 9, 9, 9, 0, 255, 0, 0, 1});
    const Texture2D::Layout l = Texture2D::ComputeLayout(2, 2, 2, 2);
    std::array<uint8_t, 24> out;
    // The fill value shows up a write past the 8 bytes of pixels in a row.
    out.fill(7);
    Texture2D::Compose(image, l, out.data(), 12);  // rows 12 bytes apart: the last 4 of each are left as they are
    // 200 * 128 / 255 is 100.4, stored as 100. With alpha 0 the 9s vanish, and with alpha 1 full
    // red comes down to 1.
    EXPECT_EQ(out, (std::array<uint8_t, 24>{100, 50, 25, 128, 255, 255, 255, 255, 7, 7, 7, 7,
                                            0, 0, 0, 0, 1, 0, 0, 1, 7, 7, 7, 7}));
}

TEST(Texture2DLayout, ASideKeptAtOneAveragesOnlyThePixelsItHas) {
    const auto image = Pixels(4, 1, {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 0, 255, 0, 255});
    const Texture2D::Layout l = Texture2D::ComputeLayout(4, 1, 4, 1);
    // The halving is forced on the width alone; the height stays at 1, as it does in a layout
    // whose side can go no lower.
    Texture2D::Layout halved = l;
    halved.PixelWidth = 2;
    halved.Halvings = 1;
    uint8_t out[8];
    Texture2D::Compose(image, halved, out, 8);
    // Red and blue average over two pixels: 255 / 2 gives 128, and alpha stays 255. Dividing by
    // four, as for a full block, would give 64 and an alpha of 128.
    EXPECT_EQ((std::array<int, 4>{out[0], out[1], out[2], out[3]}), (std::array<int, 4>{128, 0, 128, 255}));
    EXPECT_EQ((std::array<int, 4>{out[4], out[5], out[6], out[7]}), (std::array<int, 4>{0, 255, 0, 255}));

    Texture2D thin(2048, 1, 1024, 1, 1024, 1, 0, "thin");
    // One stored row over one point over one texture row: 1 / 1 / 1.
    EXPECT_FLOAT_EQ(thin.TexCoordScaleV(), 1.0f);
}

class Texture2DFile : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        // The tests build their paths from dir directly, and it is empty until Folder() has run.
        Folder();
    }
};

TEST_F(Texture2DFile, PngIsPaddedPremultipliedAndReadBack) {
    auto path = TestImages::WritePng(dir + "/panel.png", 100, 60, [](int x, int) {
        return x < 50 ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{0, 0, 255, 64};
    });
    auto t = Texture2D::FromFile(device.get(), path);
    // The name is the file's name without its folder and extension.
    EXPECT_EQ(t->Name, "panel");
    EXPECT_EQ(t->Width(), 100);
    EXPECT_EQ(t->Height(), 60);
    EXPECT_EQ(t->TextureWidth(), 128);
    EXPECT_EQ(t->TextureHeight(), 64);
    EXPECT_EQ(t->Bounds(), Rectangle(0, 0, 100, 60));
    EXPECT_FLOAT_EQ(t->TexCoordScaleU(), 1.0f / 128);
    EXPECT_NE(t->GLName(), 0u);
    std::vector<Color> data;
    t->GetData(data);
    // 100 * 60: the padding up to 128 x 64 is not handed back.
    ASSERT_EQ(data.size(), 6000u);
    EXPECT_EQ(data[0], Color(255, 0, 0, 255));
    EXPECT_EQ(data[99], Color(0, 0, 64, 64));  // premultiplied
    t->Dispose();
    EXPECT_TRUE(t->IsDisposed());
    // Disposing a second time has to be harmless.
    t->Dispose();
}

TEST_F(Texture2DFile, HalvedImageAndDoubleResolutionName) {
    auto big = Texture2D::FromFile(device.get(), TestImages::WriteSolidPng(dir + "/wide.png", 1500, 700, {0, 255, 0, 255}));
    EXPECT_EQ(big->TextureWidth(), 1024);
    EXPECT_EQ(big->TextureHeight(), 512);
    EXPECT_EQ(big->PixelWidth(), 750);
    EXPECT_EQ(big->PixelHeight(), 350);
    EXPECT_EQ(big->Width(), 1500);
    // Texture coordinate per point: stored pixels per point, 0.5 here, over the texture side.
    // Point 1500 lands at 1500 * 0.5 / 1024 = 0.732, the right edge of the 750 stored pixels.
    EXPECT_FLOAT_EQ(big->TexCoordScaleU(), 750.0f / 1500.0f / 1024.0f);
    std::vector<Color> data;
    big->GetData(data);
    EXPECT_EQ(data.size(), 750u * 350u);

    // The @2x ending halves the size in points, not the stored pixels, and it stays in the name.
    auto retina = Texture2D::FromFile(device.get(), TestImages::WriteSolidPng(dir + "/ship@2x.png", 64, 32, {1, 2, 3, 255}));
    EXPECT_EQ(retina->Name, "ship@2x");
    EXPECT_EQ(retina->Width(), 32);
    EXPECT_EQ(retina->Height(), 16);
    EXPECT_EQ(retina->PixelWidth(), 64);
    EXPECT_FLOAT_EQ(retina->TexCoordScaleU(), 2.0f / 64.0f);
}

TEST_F(Texture2DFile, JpegIsOpaque) {
    auto t = Texture2D::FromPath(device.get(), TestImages::WriteJpeg(dir + "/sky.jpg", 20, 10, {0, 0, 255}));
    EXPECT_EQ(t->Width(), 20);
    EXPECT_EQ(t->TextureWidth(), 32);
    std::vector<Color> data;
    t->GetData(data);
    EXPECT_EQ(data[5].GetA(), 255);
    // JPEG is lossy, so blue is checked with a margin and not for exactly 255.
    EXPECT_GT(data[5].GetB(), 240);
}

TEST_F(Texture2DFile, BadImagesNameThePath) {
    FILE* f = std::fopen((dir + "/junk.png").c_str(), "wb");
    std::fputs("not an image at all", f);
    std::fclose(f);
    f = std::fopen((dir + "/cut.png").c_str(), "wb");
    // Signature, chunk length and chunk type make 8 + 4 + 4 = 16 bytes, and the file ends before
    // the width. The embedded zeros rule out fputs.
    std::fwrite("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 1, 16, f);
    std::fclose(f);
    TestImages::WriteSolidPng(dir + "/dot@2x.png", 1, 1, {0, 0, 0, 255});  // half a point
    // The message is a prefix, the path and a suffix: 13 characters from FromFile, one from FromPath.
    for (bool fromFile : {true, false})
        for (std::string name : {"missing.png", "junk.png", "cut.png", "dot@2x.png"}) {
            SCOPED_TRACE(name + (fromFile ? " from file" : " from path"));
            const std::string path = dir + "/" + name;
            try {
                // The returned texture is dropped at once, as only the exception matters. One of
                // another type would escape the catch below and fail the test.
                fromFile ? Texture2D::FromFile(device.get(), path) : Texture2D::FromPath(device.get(), path);
                ADD_FAILURE() << "loaded";
            } catch (const Content::ContentLoadException& e) {
                const std::string message = e.what();
                // The offsets pin down where the path stands without repeating the wording, so a
                // reworded message needs these numbers changed too.
                EXPECT_EQ(message.find(path), 15u) << message;
                EXPECT_EQ(message.size(), 15 + path.size() + (fromFile ? 13 : 1)) << message;
            }
        }
    EXPECT_THROW(Texture2D::FromImage(nullptr, "x"), ArgumentNullException);
}


// Headers claiming 9000 x 9000 pixels: refused before any pixel memory is taken.
TEST_F(Texture2DFile, OversizedHeadersAreRefused) {
    const std::string png = TestImages::WriteSolidPng(dir + "/huge.png", 2, 2, {0, 0, 0, 255});
    auto bytes = ImageBytes::Read(png);
    // The pixel data still belongs to a 2 x 2 image; 9000 x 9000 pixels in RGBA would take
    // 324,000,000 bytes.
    ImageBytes::SetPngSize(bytes, 9000, 9000);
    ImageBytes::Write(png, bytes);

    const std::string jpeg = TestImages::WriteJpeg(dir + "/huge.jpg", 8, 8, {0, 0, 0});
    bytes = ImageBytes::Read(jpeg);
    // Fatal, because an unpatched file would still be a valid 8 x 8 image and the refusal below
    // would have nothing to refuse.
    ASSERT_TRUE(ImageBytes::SetJpegSize(bytes, 9000, 9000));
    ImageBytes::Write(jpeg, bytes);

    for (const std::string& path : {png, jpeg}) {
        SCOPED_TRACE(path);
        Platform::DecodedImage image;
        std::string reason;
        EXPECT_FALSE(Platform::ImageDecoder::DecodeFile(path, image, &reason));
        // The reason is checked as well, since pixel data too short for its header could also make
        // decoding fail.
        EXPECT_NE(reason.find("size"), std::string::npos) << reason;
        EXPECT_TRUE(image.Rgba.empty());
    }
}

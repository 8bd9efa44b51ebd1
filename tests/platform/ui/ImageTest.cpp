/*
 * Takes a small image through raw RGBA, PNG and JPEG and back, then draws it scaled up onto a
 * canvas.
 */
#include <gtest/gtest.h>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"

namespace Platform::UI {
namespace {

TEST(Images, PngAndJpegBytesReadBackAndDrawingScalesIntoTheRectangle) {
    std::vector<uint8_t> rgba(4 * 2 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 200, rgba[i + 1] = 40, rgba[i + 2] = 10, rgba[i + 3] = 255;
    rgba[3] = 0;  // one transparent pixel
    // The last argument is the scale: 4 by 2 pixels at 2 make 2 by 1 points.
    auto image = Image::FromRgba(4, 2, rgba.data(), 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetSize(), (Size{2, 1}));
    const auto back = image->Rgba();
    // Compared from the second pixel on, as the colour under zero alpha need not survive.
    EXPECT_EQ(std::vector<uint8_t>(back.begin() + 4, back.end()), std::vector<uint8_t>(rgba.begin() + 4, rgba.end()));
    auto png = Image::FromData(image->PngData());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->Rgba()[4], 200);
    EXPECT_EQ(png->Rgba()[3], 0);
    auto jpeg = Image::FromData(image->JpegData(0.9f));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->PixelWidth(), 4);
    // Byte 28 is the red of the last pixel; JPEG is lossy, hence the wide margin.
    EXPECT_NEAR(jpeg->Rgba()[7 * 4], 200, 40);  // far from the transparent pixel, which turns white
    EXPECT_FALSE(Image::FromData({1, 2, 3}));

    ImageContext canvas({10, 10});
    canvas.Context().DrawImage(*image, {0, 0, 10, 10});
    const auto drawn = canvas.MakeImage()->Rgba();
    EXPECT_EQ(drawn[(9 * 10 + 9) * 4], 200);  // the far corner is covered
}

}  // namespace
}  // namespace Platform::UI

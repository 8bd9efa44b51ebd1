/*
 * Runs the built program as a separate process, lets it write screenshots, and judges the decoded
 * pixels. One test asks whether both device layouts draw something varied; the other compares runs
 * of different length, which works only if the demo draws the same frame the same way each time.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/image/ImageDecoder.h"

namespace {
std::string ShotPath(const std::string& name) { return std::string(ZELL_SCREENSHOT_DIR) + "/" + name + ".png"; }

// A failed decode is recorded as a test failure but still returns the image as it stands, so
// callers check its size before relying on the pixels.
Platform::DecodedImage Decode(const std::string& png) {
    Platform::DecodedImage image;
    std::string error;
    EXPECT_TRUE(Platform::ImageDecoder::DecodeFile(png, image, &error)) << error;
    return image;
}

// Runs the demo (--demo) headless for the frames given, on a Documents folder of its own, and decodes its last frame.
Platform::DecodedImage Screenshot(const std::string& name, const std::string& options, int frames = 120) {
    const std::string png = ShotPath(name);
    // Removes the picture of an earlier run; otherwise a program that wrote nothing would be
    // judged by the old file.
    std::filesystem::remove(png);
    const std::string command = std::string("SDL_AUDIODRIVER=dummy \"") + ZELL_EXECUTABLE + "\" --headless --demo --frames " +
                                std::to_string(frames) + " --documents \"" + ZELL_SCREENSHOT_DIR + "/documents\" --screenshot \"" + png +
                                "\" " + options;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return Decode(png);
}

// Packs red, green and blue into one number and leaves alpha out, so pixels that differ only in
// alpha count once: (1, 2, 3) becomes 0x030201.
int DistinctColours(const Platform::DecodedImage& image) {
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < image.Rgba.size(); i += 4) {
        colours.insert(uint32_t(image.Rgba[i]) | uint32_t(image.Rgba[i + 1]) << 8 | uint32_t(image.Rgba[i + 2]) << 16);
    }
    return static_cast<int>(colours.size());
}
}  // namespace

TEST(DemoScreenshotTest, EngineDisplayScenesDrawOnPhoneAndTablet) {
    for (const auto& [name, device] : {std::pair{"engine_display_phone", "phone"}, std::pair{"engine_display_tablet", "tablet"}}) {
        const Platform::DecodedImage image = Screenshot(name, std::string("--device ") + device);
        ASSERT_GT(image.PixelWidth, 0) << name;
        // A blank frame has a single colour, so the threshold tells a drawn scene from a cleared
        // screen.
        EXPECT_GT(DistinctColours(image), 50) << name;
    }
}

// A screenshot taken on the way (--screenshot-at) is the picture a run stopped at that frame ends on; a frame
// later differs.
TEST(DemoScreenshotTest, AShotOnTheWayIsTheLastFrameOfAShorterRun) {
    // Screenshot removes only its own final picture, so the two taken on the way have to be
    // cleared here.
    for (const std::string name : {"on_the_way_60", "on_the_way_61"}) std::filesystem::remove(ShotPath(name));
    const Platform::DecodedImage last = Screenshot("stopped_at_60", "", 60);
    const Platform::DecodedImage longer =
        Screenshot("ran_on_to_90", "--screenshot-at \"60:" + ShotPath("on_the_way_60") + "\" --screenshot-at 61:" + ShotPath("on_the_way_61"), 90);
    const Platform::DecodedImage at60 = Decode(ShotPath("on_the_way_60")), at61 = Decode(ShotPath("on_the_way_61"));
    // Two empty images would compare equal, so the comparison below needs proof that there are
    // pixels.
    ASSERT_GT(last.Rgba.size(), 0u);
    EXPECT_EQ(at60.PixelWidth, last.PixelWidth);
    EXPECT_TRUE(at60.Rgba == last.Rgba);
    EXPECT_FALSE(at61.Rgba == last.Rgba);
    EXPECT_FALSE(longer.Rgba == last.Rgba);
}

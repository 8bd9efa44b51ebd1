#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/image/ImageDecoder.h"

namespace {
// Runs the demo (--demo) headless for the frames given and decodes its last frame.
Platform::DecodedImage Screenshot(const std::string& name, const std::string& options) {
    const std::string png = std::string(ZELL_SCREENSHOT_DIR) + "/" + name + ".png";
    std::filesystem::remove(png);
    const std::string command = std::string("SDL_AUDIODRIVER=dummy \"") + ZELL_EXECUTABLE +
                                "\" --headless --demo --frames 120 --screenshot \"" + png + "\" " + options;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    Platform::DecodedImage image;
    std::string error;
    EXPECT_TRUE(Platform::ImageDecoder::DecodeFile(png, image, &error)) << error;
    return image;
}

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
        EXPECT_GT(DistinctColours(image), 50) << name;
    }
}

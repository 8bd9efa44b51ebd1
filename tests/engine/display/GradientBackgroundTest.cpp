/*
 * Checks a vertical colour gradient from its keys to the pixels behind a level. Load reads the
 * keys and an offset, BuildBands cuts the gradient into rows of one colour on fast devices, Update
 * picks the clear colour and the range of bands for the camera's view, and Draw clears the screen
 * and draws that range. The tests keep this order, and update the camera after each jump before
 * the background reads it. PerformanceFactor is a global that decides whether bands exist, so each
 * test that builds bands sets it first.
 */
#include <gtest/gtest.h>

#include "engine/Display/Camera.h"
#include "engine/Display/ColorGradient.h"
#include "engine/Display/GradientBackground.h"
#include "engine/Platform/DeviceInfo.h"
#include "tests/engine/display/EngineContentFixture.h"

using Corbel::Framework::Color;
using Corbel::Framework::Rectangle;
using Corbel::Framework::Vector2;
using Quenby::Display::Camera;
using Quenby::Display::ColorGradient;
using Quenby::Display::GradientBackground;
using Quenby::Platform::DeviceInfo;

namespace {
// The tests below depend on this file's contents: an offset of -100, three keys and blue at
// position 120.
const std::string Sky = std::string(ZELL_FIXTURES_DIR) + "/enginedisplay/sky";
}

TEST(ColorGradientTest, SamplesBetweenNeighbouringKeysAndHoldsTheEnds) {
    ColorGradient gradient;
    gradient.AddKey(0.0f, Color(0, 0, 0, 255));
    gradient.AddKey(1000.0f, Color(255, 255, 255, 255));
    // A quarter of 255 is 63.75, rounded to 64. Alpha still comes to 255, as its two shares round
    // to 191 and 64.
    EXPECT_EQ(gradient.Sample(250.0f), Color(64, 64, 64, 255));
    EXPECT_EQ(gradient.Sample(-5.0f), Color(0, 0, 0, 255));
    EXPECT_EQ(gradient.Sample(0.0f), Color(0, 0, 0, 255));
    EXPECT_EQ(gradient.Sample(1000.0f), Color(255, 255, 255, 255));
    EXPECT_EQ(gradient.Sample(4000.0f), Color(255, 255, 255, 255));
}

TEST(ColorGradientTest, RoundedHalvesOfOneColourDoNotWrapPastWhite) {
    ColorGradient gradient;
    gradient.AddKey(0.0f, Color(255, 255, 255, 255));
    gradient.AddKey(10.0f, Color(255, 255, 255, 255));
    // Each half is 127.5 and rounds up to 128; the sum of 256 would wrap to 0 in a byte.
    EXPECT_EQ(gradient.Sample(5.0f), Color(255, 255, 255, 255));  // 128 + 128 saturates
}

TEST(ColorGradientTest, KeysAtOnePositionAndAnEmptyGradient) {
    ColorGradient steps;
    steps.AddKey(0.0f, Color(0, 0, 0, 255));
    steps.AddKey(500.0f, Color(255, 0, 0, 255));
    steps.AddKey(500.0f, Color(0, 0, 255, 255));
    steps.AddKey(1000.0f, Color(0, 0, 255, 255));
    // Exactly on a shared position the key added first wins, and beyond it the later one takes
    // over.
    EXPECT_EQ(steps.Sample(500.0f), Color(255, 0, 0, 255));
    EXPECT_EQ(steps.Sample(750.0f), Color(0, 0, 255, 255));
    // A gradient without keys gives opaque black.
    EXPECT_EQ(ColorGradient().Sample(3.0f), Color(0, 0, 0, 255));
}

class GradientBackgroundTest : public EngineTest::EngineContentFixture {};

TEST_F(GradientBackgroundTest, LevelWithoutAGradientFileClearsToBlack) {
    GradientBackground background;
    background.Load(root + "/missing-level");
    EXPECT_EQ(background.GetGradient().Count(), 1);
    // The device counts as fast here, so the empty list comes from the single key and not from the
    // speed check.
    DeviceInfo::PerformanceFactor = 2.0f;
    background.BuildBands();
    EXPECT_TRUE(background.GetBands().empty());  // a single key spans nothing
    Camera camera(1.0f);
    camera.JumpTo(Vector2(240.0f, 5000.0f));
    camera.Update(nullptr, nullptr);
    background.Update(nullptr, camera);
    background.Draw(*batch, *device);
    const auto pixel = PixelAt(100, 100);
    EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0);
}

TEST_F(GradientBackgroundTest, BandsAreBuiltOnlyOnFastDevicesAndFollowTheOffset) {
    GradientBackground background;
    background.Load(Sky);
    EXPECT_EQ(background.GetOffset(), -100.0f);
    ASSERT_EQ(background.GetGradient().Count(), 3);

    DeviceInfo::PerformanceFactor = 1.5f;
    // BuildBands can be called again on the same object after the factor changes: 1.5 is too slow,
    // 2.0 is enough.
    background.BuildBands();
    EXPECT_FALSE(background.BandsEnabled());
    EXPECT_TRUE(background.GetBands().empty());

    DeviceInfo::PerformanceFactor = 2.0f;
    background.BuildBands();
    ASSERT_TRUE(background.BandsEnabled());
    EXPECT_EQ(background.GetBandHeight(), 12);
    const auto& bands = background.GetBands();
    // Band i starts at -100 + 12 * i, so band 10 is at 20 and band 19 at 128. Together the 20
    // bands cover 240 units, each as wide as the screen.
    ASSERT_EQ(bands.size(), 20u);
    EXPECT_EQ(bands[0].First, Rectangle(0, -100, 480, 12));
    EXPECT_EQ(bands[10].First.Y, 20);
    EXPECT_EQ(bands[10].Second, Color(0, 0, 255, 255));
    EXPECT_EQ(bands[19].First.Y, 128);
}

TEST(GradientBandsTest, BandsStopWhereNoViewCanReach) {
    DeviceInfo::PerformanceFactor = 2.0f;
    GradientBackground background;
    // Keys far beyond any view (at 3e8 a float would not even step by a band) make no bands.
    background.GetGradient().AddKey(3.0e8f, Color(0, 0, 0, 255));
    background.GetGradient().AddKey(4.0e8f, Color(255, 255, 255, 255));
    background.BuildBands();
    EXPECT_TRUE(background.GetBands().empty());

    // A key at 1e9 beside one at 0: bands up to the reach only, still aligned on the first key.
    GradientBackground wide;
    // Both keys are exact as floats, so the whole-number alignment check at the end of the test
    // holds.
    wide.GetGradient().AddKey(-1.0e9f, Color(0, 0, 0, 255));
    wide.GetGradient().AddKey(1.0e9f, Color(255, 255, 255, 255));
    wide.BuildBands();
    const auto& bands = wide.GetBands();
    ASSERT_FALSE(bands.empty());
    // The reach extends to both sides of 0, and the extra 1 allows for a band at the boundary.
    EXPECT_LE(bands.size(), static_cast<size_t>(2 * GradientBackground::BandReach / 12 + 1));
    EXPECT_GE(bands.front().First.Y, -GradientBackground::BandReach);
    EXPECT_LT(bands.back().First.Y, GradientBackground::BandReach);
    EXPECT_EQ((bands[1].First.Y - bands[0].First.Y), 12);
    // Adding 1e9 gives the distance from the first key, which has to be a whole number of bands.
    EXPECT_EQ((bands.front().First.Y + 1000000000) % 12, 0);
}

TEST_F(GradientBackgroundTest, UpdateSelectsTheBandsThatReachIntoTheView) {
    DeviceInfo::PerformanceFactor = 2.0f;
    GradientBackground background;
    background.Load(Sky);
    background.BuildBands();
    Camera camera(1.0f);
    camera.JumpTo(Vector2(240.0f, 0.0f));  // view from y = -160 to 160
    camera.Update(nullptr, nullptr);
    background.Update(nullptr, camera);
    EXPECT_EQ(background.GetCurrentPosition(), 0.0f);
    EXPECT_EQ(background.GetFirstBand(), 0);
    // The last band is an exclusive end: 20 is one past index 19.
    EXPECT_EQ(background.GetLastBand(), 20);  // the view reaches the last band: it is drawn too

    camera.JumpTo(Vector2(240.0f, -200.0f));  // view from y = -360 to -40
    camera.Update(nullptr, nullptr);
    background.Update(nullptr, camera);
    EXPECT_EQ(background.GetFirstBand(), 0);
    // Indices 0 to 5 start at -100, -88, -76, -64, -52 and -40, so the exclusive end is 6.
    EXPECT_EQ(background.GetLastBand(), 6);  // bands at -100 .. -40: the last starts on the view's bottom edge
    // The camera is above the first band, where the gradient holds its end colour.
    EXPECT_EQ(background.GetClearColor(), Color(0, 0, 0, 255));
}

TEST_F(GradientBackgroundTest, DrawClearsToTheColourAtTheCameraHeightThenDrawsTheBands) {
    DeviceInfo::PerformanceFactor = 2.0f;
    GradientBackground background;
    background.Load(Sky);
    background.BuildBands();
    Camera camera(1.0f);
    camera.JumpTo(Vector2(240.0f, 120.0f));
    camera.Update(nullptr, nullptr);
    background.Update(nullptr, camera);
    EXPECT_EQ(background.GetClearColor(), Color(0, 0, 255, 255));
    background.Draw(*batch, *device);
    // The band at level y 20 (a sample at 120) lands 100 units above the screen centre.
    const auto band = PixelAt(240, 160 - 100 + 6);
    // The 6 added to the sampled row is half a band height, so the pixel comes from the middle of
    // the band and not from its edge.
    EXPECT_NEAR(band[2], 255, 2);
    EXPECT_NEAR(band[0], 0, 2);
    // Below the last band only the clear colour shows.
    const auto clear = PixelAt(240, 300);
    // The last band ends at level y 140, which is screen row 180 with the camera at 120, so row
    // 300 is well clear of it.
    EXPECT_NEAR(clear[2], 255, 2);

    background.Deactivate();
    EXPECT_EQ(background.GetClearColor(), Color(128, 128, 128, 255));
    background.Draw(*batch, *device);
    // Row 62 lay inside the blue band before, so grey here shows that the bands are no longer
    // drawn either.
    const auto grey = PixelAt(240, 62);
    EXPECT_NEAR(grey[0], 128, 1);
    EXPECT_NEAR(grey[2], 128, 1);
}

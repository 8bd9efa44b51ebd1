/*
 * Pins how a packed four-channel colour converts from integers, floats and vectors, and how
 * scaling and interpolation turn their results back into bytes. Rows are built when a table is
 * initialised and then compared channel by channel through one helper. Later tests cover the
 * packed layout, the round trip through float vectors and a sample of the named constants.
 */
#include <gtest/gtest.h>

#include <limits>

#include "framework/math/Color.h"

using namespace Corbel::Framework;

namespace {
struct Rgba {
    int r, g, b, a;
};

// The row name goes into the message of a failed check, since the tables run in loops that do not
// stop at a failure.
void ExpectChannels(Color c, Rgba want, const char* name) {
    EXPECT_EQ(c.GetR(), want.r) << name;
    EXPECT_EQ(c.GetG(), want.g) << name;
    EXPECT_EQ(c.GetB(), want.b) << name;
    EXPECT_EQ(c.GetA(), want.a) << name;
}
}  // namespace

TEST(ColorTest, ConstructionRules) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        Color color;
        Rgba want;
    };
    // Three conversions appear here. Integers keep the low byte: 300 - 256 = 44 and -1 becomes
    // 255. Float channels are clamped and rounded to the nearest, ties to even: 0.5 * 255 = 127.5
    // gives 128, and 0.25 * 255 = 63.75 gives 64. Lerp neither rounds nor clamps: halfway from 0
    // to 255 is 127.5 and gives 127, while 200 at amount 2 is 400 and wraps to 400 - 256 = 144.
    const Case cases[] = {
        {"integers keep their low byte", Color(300, -1, 256), {44, 255, 0, 255}},
        {"integer alpha wraps too", Color(0, 0, 0, 511), {0, 0, 0, 255}},
        {"halves round to even", Color(0.5f, 0.5f, 0.5f, 0.5f), {128, 128, 128, 128}},
        {"floats clamp", Color(1.5f, -0.2f, 0.0f, 1.0f), {255, 0, 0, 255}},
        // 0.3 * 255 rounds to the float 76.5, which rounds to even.
        {"float product rounded first", Color(0.3f, 0.3f, 0.3f), {76, 76, 76, 255}},
        {"huge and infinite floats clamp", Color(1e30f, -1e30f, std::numeric_limits<float>::infinity()), {255, 0, 255, 255}},
        {"NaN channel is 0", Color(NaN, 1.0f, NaN, NaN), {0, 255, 0, 0}},
        {"from Vector3", Color(Vector3(0, 0.5f, 1)), {0, 128, 255, 255}},
        {"from Vector4", Color(Vector4(1, 0.5f, 0, 0.25f)), {255, 128, 0, 64}},
        {"white times half", Color::White * 0.5f, {128, 128, 128, 128}},
        {"white times two", Color::Multiply(Color::White, 2), {255, 255, 255, 255}},
        {"white times zero", Color::White * 0.0f, {0, 0, 0, 0}},
        {"lerp truncates", Color::Lerp(Color(0, 0, 0, 0), Color(255, 255, 255, 255), 0.5f), {127, 127, 127, 127}},
        {"lerp wraps", Color::Lerp(Color(0, 0, 0, 0), Color(200, 0, 0, 0), 2), {144, 0, 0, 0}},
        {"lerp below zero wraps", Color::Lerp(Color(0, 0, 0, 0), Color(1, 0, 0, 0), -1), {255, 0, 0, 0}},
        {"lerp far out of range is defined", Color::Lerp(Color(0, 0, 0, 0), Color(255, 1, 0, 0), 1e30f), {0, 0, 0, 0}},
        {"lerp NaN amount is defined", Color::Lerp(Color::Black, Color::White, NaN), {0, 0, 0, 0}},
        {"non-premultiplied", Color::FromNonPremultiplied(255, 255, 255, 128), {128, 128, 128, 128}},
        {"non-premultiplied vector", Color::FromNonPremultiplied(Vector4(1, 0.5f, 0, 0.5f)), {128, 64, 0, 128}},
    };
    for (const auto& c : cases) ExpectChannels(c.color, c.want, c.name);
}

TEST(ColorTest, PackingChannelsAndEquality) {
    // Red sits in the lowest byte and alpha in the highest, so 1, 2, 3, 4 reads backwards in hex.
    EXPECT_EQ(Color(1, 2, 3, 4).GetPackedValue(), 0x04030201u);
    Color white = Color::White;
    // A setter replaces its own byte only: alpha is bits 24 to 31, green bits 8 to 15.
    white.SetA(0);
    EXPECT_EQ(white.GetPackedValue(), 0x00FFFFFFu);
    white.SetG(0x12);
    EXPECT_EQ(white.GetPackedValue(), 0x00FF12FFu);
    // The unsigned literal selects the packed-value constructor. Transparent and Black differ in
    // alpha alone, 0 against 255.
    EXPECT_EQ(Color::Transparent, Color(0u));
    EXPECT_NE(Color::Transparent, Color::Black);
    // The hash is the packed value taken as signed, so an opaque colour hashes to a negative
    // number.
    EXPECT_EQ(Color(0xFF000000u).GetHashCode(), int32_t(0xFF000000u));
    EXPECT_TRUE(Color::Red.Equals(std::any(Color(255, 0, 0))));
    // This number is Red's packed value, yet it is not equal, because the any holds an integer and
    // not a Color.
    EXPECT_FALSE(Color::Red.Equals(std::any(0xFF0000FFu)));
    EXPECT_EQ(Color(255, 128, 0, 7).ToString(), "{R:255 G:128 B:0 A:7}");
}

TEST(ColorTest, EveryByteSurvivesTheFloatRoundTrip) {
    for (int v = 0; v < 256; ++v) {
        // The channels run in different directions, so one that is mixed up with another shows.
        // Dividing by 255 and multiplying back may land just under the integer, which rounding
        // repairs and truncation would not.
        const Color c(v, 255 - v, v / 2, v);
        EXPECT_EQ(Color(c.ToVector4()), c) << v;
        // The three-component form drops alpha, so the rebuilt colour is opaque whatever v was.
        EXPECT_EQ(Color(c.ToVector3()), Color(v, 255 - v, v / 2)) << v;
    }
    EXPECT_EQ(Color(0, 0, 255).ToVector4(), Vector4(0, 0, 1, 1));
}

TEST(ColorTest, NamedColours) {
    struct Case {
        const char* name;
        Color color;
        Rgba want;
    };
    // Green is 128 and not 255, and Transparent is the one row with alpha 0.
    const Case cases[] = {
        {"Transparent", Color::Transparent, {0, 0, 0, 0}},
        {"AliceBlue", Color::AliceBlue, {240, 248, 255, 255}},
        {"Black", Color::Black, {0, 0, 0, 255}},
        {"CornflowerBlue", Color::CornflowerBlue, {100, 149, 237, 255}},
        {"DarkSeaGreen", Color::DarkSeaGreen, {143, 188, 139, 255}},
        {"Gray", Color::Gray, {128, 128, 128, 255}},
        {"Green", Color::Green, {0, 128, 0, 255}},
        {"LightGoldenrodYellow", Color::LightGoldenrodYellow, {250, 250, 210, 255}},
        {"LightGray", Color::LightGray, {211, 211, 211, 255}},
        {"LightGreen", Color::LightGreen, {144, 238, 144, 255}},
        {"Purple", Color::Purple, {128, 0, 128, 255}},
        {"Red", Color::Red, {255, 0, 0, 255}},
        {"White", Color::White, {255, 255, 255, 255}},
        {"YellowGreen", Color::YellowGreen, {154, 205, 50, 255}},
    };
    for (const auto& c : cases) ExpectChannels(c.color, c.want, c.name);
}

/*
 * Checks scalar helpers by exact comparison, with no tolerance, so a change in evaluation order or
 * rounding shows up as a failure. Each test fills a table of already computed results, which one
 * helper compares while treating NaN as a value that can be expected. Signed zeros, unchanged
 * Hermite end points and a sweep of wrapped angles need their own checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/math/MathHelper.h"
#include "tests/framework/math/FloatChecks.h"

using Corbel::Framework::MathHelper;

using MathTest::NaN;

namespace {

struct ScalarCase {
    const char* name;
    float actual;
    float expected;  // NaN means the result must be NaN
};

// NaN is unequal to itself, so a plain comparison would fail on the very rows that expect it.
void ExpectExact(const ScalarCase& c) {
    if (std::isnan(c.expected))
        EXPECT_TRUE(std::isnan(c.actual)) << c.name;
    else
        EXPECT_EQ(c.actual, c.expected) << c.name;
}
}  // namespace

TEST(MathHelperTest, ClampMinMaxAndNaN) {
    // The upper bound is applied first and the lower bound last: Clamp(5, 2, 1) drops to 1, then
    // rises to 2. A NaN value or bound makes its comparison false, so that step changes nothing.
    // Max and Min differ from this: a NaN on either side is the result.
    const ScalarCase cases[] = {
        {"clamp min wins over max", MathHelper::Clamp(5, 2, 1), 2},
        {"clamp NaN value passes", MathHelper::Clamp(NaN, 0, 1), NaN},
        {"clamp NaN bound ignored", MathHelper::Clamp(0.5f, NaN, 1), 0.5f},
        {"clamp above", MathHelper::Clamp(3, 0, 1), 1},
        {"clamp below", MathHelper::Clamp(-3, 0, 1), 0},
        {"max NaN first", MathHelper::Max(NaN, 1), NaN},
        {"max NaN second", MathHelper::Max(1, NaN), NaN},
        {"min NaN first", MathHelper::Min(NaN, 1), NaN},
        {"min NaN second", MathHelper::Min(1, NaN), NaN},
        {"min equal", MathHelper::Min(2, 2), 2},
        {"max", MathHelper::Max(-1, 3), 3},
        {"distance", MathHelper::Distance(-3, 4), 7},
    };
    for (const auto& c : cases) ExpectExact(c);
    // Equal arguments give the second one: +0 and -0 tell them apart.
    EXPECT_TRUE(std::signbit(MathHelper::Max(0.0f, -0.0f)));
    // The sign bit is read because -0 == +0 is true, so an equality check could not tell which
    // argument came back.
    EXPECT_FALSE(std::signbit(MathHelper::Min(-0.0f, 0.0f)));
}

TEST(MathHelperTest, Interpolations) {
    // SmoothStep clamps its amount, so -1 and 2 give the end values, while Lerp runs on: 0 + 10 *
    // 2 = 20. Barycentric weighs the differences from the first value: 1 + 0.5 * (3 - 1) + 0.25 *
    // (5 - 1) = 3.
    const ScalarCase cases[] = {
        {"smoothstep middle", MathHelper::SmoothStep(10, 20, 0.5f), 15},
        {"smoothstep below", MathHelper::SmoothStep(10, 20, -1), 10},
        {"smoothstep above", MathHelper::SmoothStep(10, 20, 2), 20},
        {"hermite at 0 is value1", MathHelper::Hermite(1, 5, 2, 7, 0), 1},
        {"hermite at 1 is value2", MathHelper::Hermite(1, 5, 2, 7, 1), 2},
        {"hermite middle", MathHelper::Hermite(0, 0, 1, 0, 0.5f), 0.5f},
        {"catmull-rom", MathHelper::CatmullRom(0, 1, 2, 3, 0.5f), 1.5f},
        {"lerp extrapolates", MathHelper::Lerp(0, 10, 2), 20},
        {"barycentric", MathHelper::Barycentric(1, 3, 5, 0.5f, 0.25f), 3},
        // Evaluated in double and rounded once; step-by-step float arithmetic gives -7883.76806640625.
        {"lerp rounded once", MathHelper::Lerp(0.28157874941825867f, -9433.05078125f, 0.8357651233673096f),
         -7883.7685546875f},
    };
    for (const auto& c : cases) ExpectExact(c);
    // Hermite at the end points returns the values untouched, even where the polynomial would give NaN.
    EXPECT_EQ(MathHelper::Hermite(1, NaN, 2, NaN, 0), 1);
    EXPECT_EQ(MathHelper::Hermite(1, NaN, 2, NaN, 1), 2);
}

TEST(MathHelperTest, AnglesAndWrapping) {
    // The range is open at -pi and closed at pi. The float 3.1415927 lies slightly above the real
    // pi, so it loses a full turn and comes out near -pi. Likewise 10 - 4 * pi = -2.5663707.
    const ScalarCase cases[] = {
        {"wrap 3pi/2", MathHelper::WrapAngle(4.712389f), -1.5707964f},
        {"wrap float pi goes negative", MathHelper::WrapAngle(3.1415927f), -3.1415925f},
        {"wrap -float pi goes positive", MathHelper::WrapAngle(-3.1415927f), 3.1415925f},
        {"wrap 10", MathHelper::WrapAngle(10), -2.5663707f},
        {"wrap 0", MathHelper::WrapAngle(0), 0},
        {"wrap NaN", MathHelper::WrapAngle(NaN), NaN},
        {"wrap infinity", MathHelper::WrapAngle(std::numeric_limits<float>::infinity()), NaN},
        {"to degrees", MathHelper::ToDegrees(3.1415927f), 180},
        {"to radians", MathHelper::ToRadians(180), 3.1415927f},
    };
    for (const auto& c : cases) ExpectExact(c);
    // Covers about three turns each way. The strict lower and inclusive upper check mirror the
    // half-open range.
    for (float a = -20.0f; a <= 20.0f; a += 0.37f) {
        float w = MathHelper::WrapAngle(a);
        EXPECT_GT(w, -3.1415927f) << a;
        EXPECT_LE(w, 3.1415927f) << a;
    }
}

/*
 * Checks the small helpers for parsing, maths, random numbers and text, together with the frame
 * meters and the logger, mostly by comparing results with values worked out by hand. The tests do
 * not depend on each other, but some of the code under test keeps static state: the random
 * generator is seeded before use, and the replaced clock source is put back. The logger test uses
 * a real file in the temporary folder and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/Diagnostics/FrameRateCounter.h"
#include "engine/Diagnostics/FrameTimeMeter.h"
#include "engine/Utilities/Logger.h"
#include "engine/Utilities/MathUtil.h"
#include "engine/Utilities/Parser.h"
#include "engine/Utilities/RandomHelper.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/core/Exceptions.h"

using namespace Quenby::Utilities;
using Corbel::Framework::Vector2;
namespace CF = Corbel::Framework;

namespace {

TEST(Parser, NumbersInTheInvariantForm) {
    EXPECT_EQ(Parser::ParseInt(" -42 "), -42);
    EXPECT_EQ(Parser::ParseInt("+7"), 7);
    EXPECT_THROW(Parser::ParseInt("4.2"), CF::FormatException);
    EXPECT_THROW(Parser::ParseInt("+-4"), CF::FormatException);
    EXPECT_THROW(Parser::ParseInt(""), CF::FormatException);
    // One more than the largest 32-bit int; a well-formed number that does not fit is told apart
    // from bad text.
    EXPECT_THROW(Parser::ParseInt("2147483648"), CF::OverflowException);
    EXPECT_EQ(Parser::ParseFloat("1.5e2"), 150.0f);
    EXPECT_EQ(Parser::ParseFloat("-.25"), -0.25f);
    EXPECT_EQ(Parser::ParseDouble("0.1"), 0.1);
    EXPECT_THROW(Parser::ParseFloat("1,5"), CF::FormatException);
    // The C library's strtof accepts hexadecimal and "inf", so a parser built on it would have to
    // refuse these itself.
    EXPECT_THROW(Parser::ParseFloat("0x10"), CF::FormatException);
    EXPECT_THROW(Parser::ParseFloat("inf"), CF::FormatException);
}

TEST(Parser, Booleans) {
    EXPECT_TRUE(Parser::ParseBool("1"));
    // "10" is true and "01" is false, so for digits the first character decides.
    EXPECT_TRUE(Parser::ParseBool("10"));
    EXPECT_FALSE(Parser::ParseBool("01"));
    EXPECT_TRUE(Parser::ParseBool(" TrUe "));
    EXPECT_FALSE(Parser::ParseBool("False"));
    EXPECT_THROW(Parser::ParseBool("yes"), CF::FormatException);
    // Empty text throws a different exception from an unknown word.
    EXPECT_THROW(Parser::ParseBool(""), CF::IndexOutOfRangeException);
}

TEST(Parser, VectorFormsReadBackWhatIsWritten) {
    const std::pair<const char*, Vector2> cases[] = {
        {"{X:1.5 Y:-2}", {1.5f, -2.0f}}, {"(3,4)", {3.0f, 4.0f}}, {"( 3 , 4 )", {3.0f, 4.0f}},
        {"5, 6", {5.0f, 6.0f}},           {"(7)", {7.0f, 7.0f}},   {"8.25", {8.25f, 8.25f}},
    };
    for (auto [text, v] : cases) {
        Vector2 got = Parser::ParseVector2(text);
        EXPECT_EQ(got.X, v.X) << text;
        EXPECT_EQ(got.Y, v.Y) << text;
    }
    // Neither the short decimal 0.1 nor the larger value may lose a bit on the way through text,
    // so the comparison is exact.
    Vector2 v(0.1f, -1234.5f);
    Vector2 back = Parser::ParseVector2(Parser::FormatVector2(v));
    EXPECT_EQ(back.X, v.X);
    EXPECT_EQ(back.Y, v.Y);
    // Halves round to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    EXPECT_EQ(Parser::FormatVector2Rounded({2.5f, 3.5f}), "(2,4)");
    EXPECT_EQ(Parser::FormatPair(1.5f, 2.0f), "1.5,2");
    EXPECT_EQ(Parser::FormatPairRounded(1.23456f, 2.0f, 2), "1.23,2");
    // A lone number such as "(7)" fills both parts, but the braced form needs X and Y.
    EXPECT_THROW(Parser::ParseVector2("{X:1}"), CF::IndexOutOfRangeException);
}

TEST(MathUtil, SmootherStepAndAngles) {
    EXPECT_EQ(MathUtil::SmootherStep(0, 1, 0.5f), 0.5f);
    // From 6t^5 - 15t^4 + 10t^3 at t = 0.25: 0.005859375 - 0.05859375 + 0.15625 = 0.103515625.
    EXPECT_EQ(MathUtil::SmootherStep(0, 1, 0.25f), 0.103515625f);
    EXPECT_EQ(MathUtil::SmootherStep(3, 7, -1.0f), 3.0f);
    EXPECT_EQ(MathUtil::SmootherStep(3, 7, 2.0f), 7.0f);
    // The short way from 3 to -3 crosses pi and is about 0.283 long; half of it added to 3 gives
    // 3.1416. Plain interpolation would give 0.
    EXPECT_NEAR(MathUtil::LerpAngle(3.0f, -3.0f, 0.5f), 3.1416f, 1e-4);
    // The result is a unit vector: the input's length of 10 is dropped.
    Vector2 r = MathUtil::RotateDirection({10.0f, 0.0f}, 1.5707964f);
    EXPECT_NEAR(r.X, 0.0f, 1e-6);
    EXPECT_NEAR(r.Y, 1.0f, 1e-6);
}

TEST(RandomHelper, SeededRangesAndRepeatability) {
    RandomHelper::Initialize(99);
    int ones = 0;
    for (int i = 0; i < 2000; ++i) {
        // Both ends of the range can be returned, so equal bounds leave a single value.
        EXPECT_EQ(RandomHelper::Next(3, 3), 3);
        int v = RandomHelper::Next(-2, 2);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 2);
        ones += RandomHelper::NextBool() ? 1 : 0;
        double d = RandomHelper::NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    // The standard deviation for 2000 fair draws is about 22, so 120 is a wide margin, and the
    // fixed seed makes the count repeatable.
    EXPECT_NEAR(ones, 1000, 120);
    // With an inclusive upper end, computing max + 1 in 32 bits would overflow here.
    EXPECT_EQ(RandomHelper::Next(INT32_MAX - 1, INT32_MAX) >= INT32_MAX - 1, true);
    EXPECT_THROW(RandomHelper::Next(2, 1), CF::ArgumentOutOfRangeException);
    RandomHelper::Initialize(5);
    int a = RandomHelper::Next(0, 1000000);
    RandomHelper::Initialize(5);
    EXPECT_EQ(RandomHelper::Next(0, 1000000), a);
}

TEST(TextHelper, AlignmentOffsetsAndTimes) {
    Vector2 size(100, 20);
    const std::pair<int, Vector2> cases[] = {{0, {0, 10}}, {1, {50, 10}}, {2, {100, 10}}, {3, {0, 0}}, {7, {100, 20}}};
    for (auto [code, offset] : cases) {
        Vector2 got = TextHelper::AlignOffset(size, code);
        EXPECT_EQ(got.X, offset.X) << code;
        EXPECT_EQ(got.Y, offset.Y) << code;
    }
    EXPECT_EQ(TextHelper::TimeText(59), "00:59");
    EXPECT_EQ(TextHelper::TimeText(65), "01:05");
    EXPECT_EQ(TextHelper::TimeText(600), "10:00");
}

TEST(Diagnostics, FrameRateFromTheLastTwentyTimestamps) {
    GameClock clock;
    Quenby::Diagnostics::FrameRateCounter counter(&clock);
    CF::GameTime time;
    for (int i = 0; i < 21; ++i) {
        time.Advance(CF::TimeSpan(166667));
        clock.Update(time);
        counter.Update();
    }
    // 21 updates leave 20 samples, so the oldest one has been dropped.
    EXPECT_EQ(counter.Samples().size(), 20u);
    counter.ComputeFramesPerSecond();
    EXPECT_EQ(counter.FramesPerSecond(), 60);
}

TEST(Diagnostics, FrameTimeMeterAveragesTenSlots) {
    int64_t now = CF::DateTime(2013, 1, 1).Ticks;
    CF::DateTime::SetClockSource([&] { return now; });
    Quenby::Diagnostics::FrameTimeMeter meter;
    for (int i = 0; i < 3; ++i) {
        meter.Begin();
        now += 16 * CF::TimeSpan::TicksPerMillisecond;
        meter.End();
    }
    // The source refers to the local variable now, so it must be removed before the test returns.
    CF::DateTime::SetClockSource({});
    // Three frames of 16 ms spread over ten slots give 48 / 10 = 4.8, cut to 4; unused slots count
    // as zero.
    EXPECT_EQ(meter.Average(), 4);
}

TEST(Diagnostics, LoggerAppendsALinePerCall) {
    auto path = std::filesystem::temp_directory_path() / ("zell-log-" + std::to_string(::getpid()));
    // The logger appends, so a leftover file would add lines of its own.
    std::filesystem::remove(path);
    Logger log(path.string());
    log.Log("one");
    log.Log("two");
    // The log object is still alive here, so each call must already have written its line to the
    // file.
    std::ifstream in(path);
    std::string a, b, c;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_FALSE(std::getline(in, c));
    EXPECT_TRUE(a.ends_with(": one"));
    EXPECT_TRUE(b.ends_with(": two"));
    std::filesystem::remove(path);
}

}  // namespace

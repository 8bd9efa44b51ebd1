/*
 * Checks Vector2 against results worked out by hand, with most of the weight on zero, NaN,
 * infinity and aliased arguments. Pure calculations sit in one table whose rows all pass through
 * ExpectSame; in-place and reference forms follow as separate steps because they change their
 * operands. The text test sends values through ToString and ReadLabelledForm and compares the bits
 * that come back.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/framework/math/FloatChecks.h"
#include "framework/math/Matrix.h"
#include "framework/math/Vector2.h"

using namespace Corbel::Framework;

using MathTest::Inf;
using MathTest::NaN;

namespace {
using MathTest::Same;

// Goes through Same because several rows want NaN, which Vector2's own == reports as unequal even
// to itself.
void ExpectSame(Vector2 actual, Vector2 expected, const std::string& name) {
    EXPECT_TRUE(Same(actual.X, expected.X) && Same(actual.Y, expected.Y))
        << name << ": got " << actual.ToString() << ", want " << expected.ToString();
}

// Reads the braced, labelled form the way the level text parser does: strip the braces,
// split at spaces and drop each part's two-character label.
Vector2 ReadLabelledForm(std::string s) {
    while (!s.empty() && s.front() == '{') s.erase(s.begin());
    while (!s.empty() && s.back() == '}') s.pop_back();
    std::vector<std::string> parts;
    // At the last part find gives npos, and substr cuts the huge count down to the end of the
    // string. "X:1.5 Y:-2" yields "X:1.5" from 0, then "Y:-2" from 6.
    for (size_t start = 0;;) {
        size_t space = s.find(' ', start);
        parts.push_back(s.substr(start, space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    // The end check makes a half-read number fail: "1.5x" would parse as 1.5 but leave the x over.
    // A part shorter than its label makes substr throw.
    auto number = [](const std::string& part) {
        std::string digits = part.substr(2);
        float v = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        EXPECT_TRUE(ec == std::errc() && end == digits.data() + digits.size()) << "unreadable number " << part;
        return v;
    };
    // EXPECT_GE does not stop the function, so at() is what keeps a short list from being read
    // past its end.
    EXPECT_GE(parts.size(), 2u);
    return {number(parts.at(0)), number(parts.at(1))};
}
}  // namespace

TEST(Vector2Test, ArithmeticEdgeCases) {
    struct Case {
        const char* name;
        Vector2 actual;
        Vector2 expected;
    };
    // Worked rows: reflecting (1, -1) about (0, 2) has dot -2, so y is -1 - 2 * -2 * 2 = 7.
    // SmoothStep at 0.5 weighs 0.25 * (3 - 1) = 0.5, giving 15 and 2. The Max and Min rows fit a
    // comparison that yields the second operand when it is false, as it is with a NaN on either
    // side.
    const Case cases[] = {
        {"normalise zero", Vector2::Normalize(Vector2::Zero), {NaN, NaN}},
        {"divide by float zero", Vector2(1, 0) / 0.0f, {Inf, NaN}},
        {"divide by vector", Vector2(1, 0) / Vector2(0, 1), {Inf, 0}},
        // The float reciprocal of 3 is used, so these are one ulp above 5/3 and 10/3.
        {"divide by float multiplies by reciprocal", Vector2(5, 10) / 3.0f, {1.6666667461395264f, 3.3333334922790527f}},
        {"clamp min wins", Vector2::Clamp({5, 5}, {2, 2}, {1, 1}), {2, 2}},
        {"max NaN first falls back", Vector2::Max({NaN, 1}, {0, 2}), {0, 2}},
        {"max NaN second kept", Vector2::Max({0, 2}, {NaN, 1}), {NaN, 2}},
        {"min NaN first falls back", Vector2::Min({NaN, 3}, {0, 2}), {0, 2}},
        {"lerp extrapolates", Vector2::Lerp({0, 0}, {1, 1}, 2), {2, 2}},
        {"transform translates", Vector2::Transform({1, 2}, Matrix::CreateTranslation(10, 20, 0)), {11, 22}},
        {"transform normal ignores translation",
         Vector2::TransformNormal({1, 2}, Matrix::CreateTranslation(10, 20, 0)), {1, 2}},
        {"reflect off unit normal", Vector2::Reflect({1, -1}, {0, 1}), {1, 1}},
        {"reflect with unnormalised normal", Vector2::Reflect({1, -1}, {0, 2}), {1, 7}},
        {"negate", -Vector2(1, -2), {-1, 2}},
        {"smoothstep", Vector2::SmoothStep({10, 0}, {20, 4}, 0.5f), {15, 2}},
        {"hermite at 1", Vector2::Hermite({1, 1}, {5, 5}, {2, 3}, {7, 7}, 1), {2, 3}},
        {"catmull-rom", Vector2::CatmullRom({0, 0}, {1, 2}, {2, 4}, {3, 6}, 0.5f), {1.5f, 3}},
        {"barycentric", Vector2::Barycentric({0, 0}, {2, 0}, {0, 4}, 0.5f, 0.25f), {1, 1}},
    };
    for (const auto& c : cases) ExpectSame(c.actual, c.expected, c.name);

    Vector2 zero;
    zero.Normalize();
    ExpectSame(zero, {NaN, NaN}, "normalise zero in place");

    Vector2 v(3, 4);
    EXPECT_EQ(v.Length(), 5.0f);
    EXPECT_EQ(v.LengthSquared(), 25.0f);
    v.Normalize();
    EXPECT_NEAR(v.X, 0.6f, 1e-7f);
    EXPECT_NEAR(v.Y, 0.8f, 1e-7f);
    EXPECT_EQ(Vector2::Distance({0, 0}, {3, 4}), 5.0f);
    EXPECT_EQ(Vector2::DistanceSquared({1, 1}, {4, 5}), 25.0f);
    EXPECT_EQ(Vector2::Dot({1, 2}, {3, 4}), 11.0f);
}

TEST(Vector2Test, ReferenceFormsMayWriteIntoAnInput) {
    const Matrix rotation = Matrix::CreateRotationZ(0.7f);
    Vector2 p(3, -2);
    // Computed first, since the next call overwrites p. A rotation mixes both inputs into each
    // output, so storing X before Y has been worked out would spoil Y.
    const Vector2 expected = Vector2::Transform(p, rotation);
    Vector2::Transform(p, rotation, p);
    EXPECT_EQ(p, expected);

    Vector2 r(1, -1);
    Vector2::Reflect(r, Vector2(0, 2), r);
    EXPECT_EQ(r, Vector2(1, 7));

    Vector2 a(1, 2);
    Vector2::Add(a, a, a);
    EXPECT_EQ(a, Vector2(2, 4));
    float dot = 0;
    Vector2::Dot(a, a, dot);
    EXPECT_EQ(dot, 20.0f);
}

TEST(Vector2Test, EqualityAndHash) {
    EXPECT_FALSE(Vector2(NaN, 0) == Vector2(NaN, 0));
    EXPECT_TRUE(Vector2(NaN, 0) != Vector2(NaN, 0));
    EXPECT_TRUE(Vector2(0, 0) == Vector2(-0.0f, 0));
    // Swapped components share a hash code, so equal hashes do not mean equal vectors.
    EXPECT_EQ(Vector2(1, 0).GetHashCode(), Vector2(0, 1).GetHashCode());
    EXPECT_TRUE(Vector2(1, 2).Equals(std::any(Vector2(1, 2))));
    // Another type, or an empty any, compares unequal instead of throwing.
    EXPECT_FALSE(Vector2(1, 2).Equals(std::any(1.0f)));
    EXPECT_FALSE(Vector2(1, 2).Equals(std::any()));
}

TEST(Vector2Test, TextReadsBackThroughTheLabelledForm) {
    const Vector2 values[] = {
        {0, 0},
        {1.5f, -2},
        {0.1f, 1.0f / 3.0f},
        {123456789.0f, -0.000123f},
        {std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()},
        {std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min()},
        {-0.0f, 1e-30f},
        {Inf, -Inf},
    };
    for (const Vector2& v : values) {
        const std::string text = v.ToString();
        const Vector2 back = ReadLabelledForm(text);
        // Bits are compared because == would accept 0 where -0 was written.
        EXPECT_EQ(std::bit_cast<uint32_t>(back.X), std::bit_cast<uint32_t>(v.X)) << text;
        EXPECT_EQ(std::bit_cast<uint32_t>(back.Y), std::bit_cast<uint32_t>(v.Y)) << text;
    }
    EXPECT_EQ(Vector2(1.5f, -2).ToString(), "{X:1.5 Y:-2}");
    // NaN stands apart from the table because its exact bits need not survive being written as
    // text.
    const Vector2 nan = ReadLabelledForm(Vector2(NaN, 1).ToString());
    EXPECT_TRUE(std::isnan(nan.X));
    EXPECT_EQ(nan.Y, 1.0f);
}

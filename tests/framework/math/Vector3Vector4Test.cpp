/*
 * Checks Vector3 and Vector4 by tables of expected values, then by single checks of length,
 * hashing, equality and text, with a short look at Quaternion's layout. Table rows are compared
 * component by component through the Same overloads, so a NaN can be an expected result. A
 * separate test pins where Vector3 and Vector2 round differently when taking a length.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/framework/math/FloatChecks.h"
#include "framework/math/Matrix.h"
#include "framework/math/Quaternion.h"
#include "framework/math/Vector4.h"

using namespace Corbel::Framework;

using MathTest::Inf;
using MathTest::NaN;

namespace {
using MathTest::Same;
// The using-declaration above puts the float Same in this scope as well, so the calls inside,
// which pass floats, reach that one and do not recurse.
bool Same(Vector3 a, Vector3 b) { return Same(a.X, b.X) && Same(a.Y, b.Y) && Same(a.Z, b.Z); }
bool Same(Vector4 a, Vector4 b) { return Same(a.X, b.X) && Same(a.Y, b.Y) && Same(a.Z, b.Z) && Same(a.W, b.W); }
}  // namespace

TEST(Vector3Test, EdgeCases) {
    struct Case {
        const char* name;
        Vector3 actual;
        Vector3 expected;
    };
    // The cross rows fix the order of operands: x by y is +z, y by x is -z. Division by zero
    // follows the sign of each component: 1 gives Inf, -2 gives -Inf, and 0 gives NaN.
    const Case cases[] = {
        {"cross x y", Vector3::Cross(Vector3::UnitX, Vector3::UnitY), Vector3::UnitZ},
        {"cross y x", Vector3::Cross(Vector3::UnitY, Vector3::UnitX), {0, 0, -1}},
        {"cross z x", Vector3::Cross(Vector3::UnitZ, Vector3::UnitX), Vector3::UnitY},
        {"normalise zero", Vector3::Normalize(Vector3::Zero), {NaN, NaN, NaN}},
        // Unlike Vector2, a NaN in either input gives NaN.
        {"max with NaN", Vector3::Max({NaN, 1, 2}, {0, 0, 5}), {NaN, 1, 5}},
        {"min with NaN second", Vector3::Min({0, 1, 2}, {1, NaN, 5}), {0, NaN, 2}},
        {"divide by float zero", Vector3(1, 0, -2) / 0.0f, {Inf, NaN, -Inf}},
        {"clamp min wins", Vector3::Clamp({5, 5, 5}, {2, 2, 2}, {1, 1, 1}), {2, 2, 2}},
        {"transform", Vector3::Transform({1, 2, 3}, Matrix::CreateTranslation(10, 20, 30)), {11, 22, 33}},
        {"transform normal", Vector3::TransformNormal({1, 2, 3}, Matrix::CreateTranslation(10, 20, 30)), {1, 2, 3}},
        {"lerp", Vector3::Lerp({0, 0, 0}, {1, 2, 4}, 0.5f), {0.5f, 1, 2}},
        {"from Vector2", Vector3(Vector2(1, 2), 3), {1, 2, 3}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Same(c.actual, c.expected)) << c.name << ": got " << c.actual.ToString();

    Vector3 v(0, 3, 4);
    EXPECT_EQ(v.Length(), 5.0f);
    v.Normalize();
    EXPECT_NEAR(v.Y, 0.6f, 1e-7f);
    EXPECT_NEAR(v.Z, 0.8f, 1e-7f);
    EXPECT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5.0f);
    EXPECT_EQ(Vector3::Dot({1, 2, 3}, {4, 5, 6}), 32.0f);
    EXPECT_EQ(Vector3(1, 2, 3).GetHashCode(), Vector3(3, 2, 1).GetHashCode());
    EXPECT_FALSE(Vector3(NaN, 0, 0) == Vector3(NaN, 0, 0));
    EXPECT_EQ(Vector3(1, -2.5f, 3).ToString(), "{X:1 Y:-2.5 Z:3}");
    // The any holds another type, so the answer is false whatever the components are.
    EXPECT_FALSE(Vector3().Equals(std::any(Vector4())));
}

TEST(Vector3Test, DistanceTakesTheRootOfTheRoundedSquare) {
    // 12345^2 + 3^2 = 152399034 is not a float: Vector3 roots the float 152399040, Vector2 the exact sum.
    EXPECT_EQ(Vector3::Distance({0, 0, 0}, {12345, 3, 0}), 12345.0009765625f);
    // Floats of this size are 16 apart, so 152399034 rounds to 152399040. Its root is about
    // 12345.0006, and floats near 12345 are about 0.00098 apart, so it rounds up to the next one.
    EXPECT_EQ(Vector3(12345, 3, 0).Length(), 12345.0009765625f);
    // The root of the exact sum is about 12345.00036, less than half a step above 12345, so it
    // rounds down. Sharing one length routine between the two types would break one of these
    // pairs.
    EXPECT_EQ(Vector2::Distance({0, 0}, {12345, 3}), 12345.0f);
    EXPECT_EQ(Vector2(12345, 3).Length(), 12345.0f);
}

TEST(Vector4Test, EdgeCases) {
    struct Case {
        const char* name;
        Vector4 actual;
        Vector4 expected;
    };
    const Matrix move = Matrix::CreateTranslation(10, 20, 30);
    // A Vector2 is transformed as (x, y, 0, 1), which is why z comes out as 30. With w at 0 the
    // translation drops out. SmoothStep limits the amount 3 to 1; unclamped, the weight would be 9
    // * (3 - 6) = -27.
    const Case cases[] = {
        {"transform Vector2", Vector4::Transform(Vector2(1, 2), move), {11, 22, 30, 1}},
        {"transform Vector3", Vector4::Transform(Vector3(1, 2, 3), move), {11, 22, 33, 1}},
        {"transform Vector4 without w", Vector4::Transform(Vector4(1, 2, 3, 0), move), {1, 2, 3, 0}},
        {"normalise zero", Vector4::Normalize(Vector4::Zero), {NaN, NaN, NaN, NaN}},
        {"normalise", Vector4::Normalize({0, 0, 3, 4}), {0, 0, 0.6f, 0.8f}},
        {"max with NaN", Vector4::Max({NaN, 1, 2, 3}, {0, 0, 5, NaN}), {NaN, 1, 5, NaN}},
        {"divide by float zero", Vector4(1, 0, -2, 0) / 0.0f, {Inf, NaN, -Inf, NaN}},
        {"from Vector3", Vector4(Vector3(1, 2, 3), 4), {1, 2, 3, 4}},
        {"from Vector2", Vector4(Vector2(1, 2), 3, 4), {1, 2, 3, 4}},
        {"smoothstep clamps", Vector4::SmoothStep(Vector4::Zero, Vector4::One, 3), Vector4::One},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Same(c.actual, c.expected)) << c.name << ": got " << c.actual.ToString();

    Vector4 p(1, 2, 3, 1);
    // Source and destination are the same object, so the result must not depend on components
    // already overwritten. The scale leaves w at 1.
    Vector4::Transform(p, Matrix::CreateScale(2), p);
    EXPECT_EQ(p, Vector4(2, 4, 6, 1));
    EXPECT_EQ(Vector4(1, 2, 3, 4).GetHashCode(), Vector4(4, 3, 2, 1).GetHashCode());
    EXPECT_EQ(Vector4(1, 2, 3, 4).ToString(), "{X:1 Y:2 Z:3 W:4}");

    // The vector fills X, Y and Z, and the separate number becomes W.
    const Quaternion q(Vector3(1, 2, 3), 4);
    EXPECT_EQ(q.Z, 3.0f);
    EXPECT_EQ(q.W, 4.0f);
    EXPECT_EQ(Quaternion::Identity.W, 1.0f);
    EXPECT_EQ(Quaternion::Identity.X, 0.0f);
}

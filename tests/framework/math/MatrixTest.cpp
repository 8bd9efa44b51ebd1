/*
 * Tests a 4x4 matrix that multiplies row vectors, so in a product the left factor acts first and
 * translation sits in the fourth row. Exact comparisons pin where rounding happens, while
 * tolerances appear where rounded factors are combined again. Inversion, projection, rotation,
 * direction accessors and element-wise arithmetic are covered, including the infinities and NaNs
 * from degenerate input, which is not rejected.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "framework/math/Matrix.h"
#include "framework/math/Vector4.h"

using namespace Corbel::Framework;

namespace {
// Given row by row. The last column is 0, 0, 0, 1 and the translation (7, -3, 0.3); the rest is
// unsymmetric, so a transposed result cannot pass for the right one.
const Matrix General(2, 0.5f, -1, 0, 0.25f, 3, 0.75f, 0, -1.5f, 0.1f, 4, 0, 7, -3, 0.3f, 1);

Vector2 Apply(const Matrix& m, Vector2 p) { return Vector2::Transform(p, m); }
}  // namespace

TEST(MatrixTest, ProductOrderAndIdentity) {
    EXPECT_EQ(Matrix::Identity * General, General);
    EXPECT_EQ(General * Matrix::Identity, General);
    EXPECT_EQ(Matrix::Invert(Matrix::Identity), Matrix::Identity);

    // Translation first, then scale.
    const Matrix m = Matrix::CreateTranslation(10, 20, 0) * Matrix::CreateScale(2);
    // (1 + 10) * 2 = 22 and (1 + 20) * 2 = 42; scaling first would give (12, 22).
    EXPECT_EQ(Apply(m, {1, 1}), Vector2(22, 42));

    const Vector2 turned = Apply(Matrix::CreateRotationZ(1.5707964f), {1, 0});
    // The float angle is not exactly pi/2, so its cosine is tiny but not zero.
    EXPECT_NEAR(turned.X, 0.0f, 1e-7f);
    EXPECT_EQ(turned.Y, 1.0f);

    // The output may be an input.
    Matrix a = General;
    // Elements written too early would corrupt the ones still to be read, so the inputs must be
    // read before the output is stored.
    Matrix::Multiply(a, Matrix::CreateRotationX(0.3f), a);
    EXPECT_EQ(a, General * Matrix::CreateRotationX(0.3f));
    Matrix t = General;
    Matrix::Transpose(t, t);
    EXPECT_EQ(t.M12, General.M21);
    EXPECT_EQ(t.M41, General.M14);
    Matrix inv = General;
    Matrix::Invert(inv, inv);
    EXPECT_EQ(inv, Matrix::Invert(General));
}

TEST(MatrixTest, ProductElementsAreRoundedOnce) {
    Matrix a = Matrix::Identity;
    // Floats near 1e8 are 8 apart, so 1e8 + 1 rounds back to 1e8 and subtracting 1e8 leaves 0.
    a.M11 = 1e8f;
    a.M12 = 1;
    a.M13 = -1e8f;
    Matrix b = Matrix::Identity;
    b.M21 = 1;
    b.M31 = 1;
    // Row (1e8, 1, -1e8) times column (1, 1, 1): float accumulation loses the 1, double keeps it.
    float stepwise = a.M11 * b.M11;
    stepwise = stepwise + a.M12 * b.M21;
    stepwise = stepwise + a.M13 * b.M31;
    // Confirms that plain float steps do lose the 1 here; otherwise the check below would prove
    // nothing about double accumulation.
    ASSERT_EQ(stepwise, 0.0f);
    EXPECT_EQ((a * b).M11, 1.0f);
}

TEST(MatrixTest, InverseUndoesTheMatrix) {
    const Matrix product = General * Matrix::Invert(General);
    const std::array<float, 16> got = product.Elements(), want = Matrix::Identity.Elements();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << i;

    // Singular: no check, the result is not finite and nothing is thrown.
    for (float e : Matrix::Invert(Matrix::CreateScale(0)).Elements()) EXPECT_FALSE(std::isfinite(e));
}

TEST(MatrixTest, OrthographicProjection) {
    // Bottom is 320 and top 0, so y grows downwards in the input and the origin maps to the upper
    // left, (-1, 1).
    const Matrix m = Matrix::CreateOrthographicOffCenter(0, 480, 320, 0, 0, 1);
    EXPECT_EQ(Apply(m, {0, 0}), Vector2(-1, 1));
    // 480 times the float 2/480 is 2.0000001 in double; the sum is rounded once, to one ulp above 1.
    const Vector2 corner = Apply(m, {480, 320});
    EXPECT_EQ(corner.X, 1.00000012f);
    EXPECT_EQ(corner.Y, -1.0f);
    EXPECT_EQ(m.M33, -1.0f);  // 1 / (near - far)
    EXPECT_EQ(m.M44, 1.0f);

    const Matrix deep = Matrix::CreateOrthographicOffCenter(-1, 1, -1, 1, 2, 10);
    EXPECT_EQ(deep.M33, float(1.0 / -8.0));
    EXPECT_EQ(deep.M43, -0.25f);  // -near / (far - near)
    // The view looks along -Z, so the near plane at distance 2 is z = -2: -2 * -0.125 - 0.25 = 0.
    const Vector4 nearPoint = Vector4::Transform(Vector3(0, 0, -2), deep);
    EXPECT_EQ(nearPoint.Z, 0.0f);

    // Left equals right, so the scale divides 2 by 0 and the offset 0 by 0.
    const Matrix flat = Matrix::CreateOrthographicOffCenter(0, 0, 0, 1, 0, 1);
    EXPECT_TRUE(std::isinf(flat.M11));
    EXPECT_TRUE(std::isnan(flat.M41));
}

TEST(MatrixTest, RotationsAndAxisAngle) {
    const float angle = 0.6f;
    // Computed from the double 0.6, while the matrix gets the slightly larger float 0.6f; the
    // exact checks rely on both rounding to the same floats.
    const float c = float(std::cos(0.6)), s = float(std::sin(0.6));
    const Matrix x = Matrix::CreateRotationX(angle);
    EXPECT_EQ(x.M22, c);
    EXPECT_EQ(x.M23, s);
    EXPECT_EQ(x.M32, -s);
    const Matrix y = Matrix::CreateRotationY(angle);
    // The signs are mirrored against the X rotation: here the negative sine is above the diagonal,
    // there below it.
    EXPECT_EQ(y.M13, -s);
    EXPECT_EQ(y.M31, s);
    // About a unit axis the axis-angle form agrees with the single-axis rotations.
    for (const auto& [axis, single] : {std::pair{Vector3::UnitX, x}, std::pair{Vector3::UnitY, y},
                                       std::pair{Vector3::UnitZ, Matrix::CreateRotationZ(angle)}}) {
        const Matrix m = Matrix::CreateFromAxisAngle(axis, angle);
        const std::array<float, 16> got = m.Elements(), want = single.Elements();
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-7f) << axis.ToString() << " " << i;
    }
}

TEST(MatrixTest, ElementWiseOperationsAndDirections) {
    // Doubling and halving only change the exponent, so these comparisons can be exact.
    const Matrix twice = General * 2.0f;
    EXPECT_EQ(General + General, twice);
    EXPECT_EQ(twice - General, General);
    EXPECT_EQ(twice / 2.0f, General);
    EXPECT_EQ((-General).M11, -2.0f);
    // Division by a float divides each element truly.
    EXPECT_EQ((Matrix::Identity * 10.0f / 3.0f).M11, 10.0f / 3.0f);
    // Divides element by element and does not multiply by an inverse, so zero elements become NaN.
    const Matrix quotient = General / General;
    EXPECT_EQ(quotient.M11, 1.0f);
    EXPECT_TRUE(std::isnan(quotient.M14));  // 0 / 0

    Matrix m = Matrix::Identity;
    m.SetTranslation({1, 2, 3});
    // Left and Right share one row with opposite signs, as do Forward and Backward, so setting one
    // changes what the other returns. Up was not set, hence Down is the negated identity row.
    m.SetLeft({4, 5, 6});
    m.SetForward({7, 8, 9});
    EXPECT_EQ(m.GetTranslation(), Vector3(1, 2, 3));
    EXPECT_EQ(m.GetRight(), Vector3(-4, -5, -6));
    EXPECT_EQ(m.GetBackward(), Vector3(-7, -8, -9));
    EXPECT_EQ(m.GetDown(), Vector3(0, -1, 0));

    Matrix withNaN = Matrix::Identity;
    withNaN.M44 = std::nanf("");
    EXPECT_NE(withNaN, withNaN);
    Matrix negZero = Matrix::Identity;
    negZero.M12 = -0.0f;
    EXPECT_EQ(negZero, Matrix::Identity);
    // The hash adds the bit patterns of the elements: four ones at 0x3F800000 each, and zeros that
    // add nothing. The sum exceeds the int32_t maximum and comes out negative.
    EXPECT_EQ(Matrix::Identity.GetHashCode(), int32_t(4u * 0x3F800000u));
    EXPECT_TRUE(General.Equals(std::any(General)));
    EXPECT_FALSE(General.Equals(std::any(Vector4())));
}

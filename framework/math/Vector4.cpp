/*
 * Multiplies row vectors by a matrix and formats Vector4 as text. The three kinds of Transform
 * input follow one pattern and differ only in which components are taken as 0 or 1.
 */
#include "framework/math/Vector4.h"

#include "framework/math/MathText.h"
#include "framework/math/Matrix.h"

namespace Corbel::Framework {

std::string Vector4::ToString() const { return FormatComponents({X, Y, Z, W}); }

Vector4 Vector4::Transform(Vector4 v, const Matrix& m) {
    // Widening here keeps the products and sums below in double, so rounding to float waits for
    // the final casts.
    double x = v.X, y = v.Y, z = v.Z, w = v.W;
    return {float(x * m.M11 + y * m.M21 + z * m.M31 + w * m.M41), float(x * m.M12 + y * m.M22 + z * m.M32 + w * m.M42),
            float(x * m.M13 + y * m.M23 + z * m.M33 + w * m.M43), float(x * m.M14 + y * m.M24 + z * m.M34 + w * m.M44)};
}
void Vector4::Transform(const Vector4& vector, const Matrix& matrix, Vector4& result) {
    result = Transform(vector, matrix);
}

Vector4 Vector4::Transform(Vector3 p, const Matrix& m) {
    double x = p.X, y = p.Y, z = p.Z;
    return {float(x * m.M11 + y * m.M21 + z * m.M31 + m.M41), float(x * m.M12 + y * m.M22 + z * m.M32 + m.M42),
            float(x * m.M13 + y * m.M23 + z * m.M33 + m.M43), float(x * m.M14 + y * m.M24 + z * m.M34 + m.M44)};
}
void Vector4::Transform(const Vector3& position, const Matrix& matrix, Vector4& result) {
    result = Transform(position, matrix);
}

// Z counts as 0, so the third matrix row drops out, and the implied W of 1 adds the fourth row
// unscaled.
Vector4 Vector4::Transform(Vector2 p, const Matrix& m) {
    double x = p.X, y = p.Y;
    return {float(x * m.M11 + y * m.M21 + m.M41), float(x * m.M12 + y * m.M22 + m.M42),
            float(x * m.M13 + y * m.M23 + m.M43), float(x * m.M14 + y * m.M24 + m.M44)};
}
void Vector4::Transform(const Vector2& position, const Matrix& matrix, Vector4& result) {
    result = Transform(position, matrix);
}

}  // namespace Corbel::Framework


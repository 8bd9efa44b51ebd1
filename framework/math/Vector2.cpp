/*
 * Supplies the Vector2 members that need the full Matrix definition or the text formatter; the
 * output forms store what the value forms return.
 */
#include "framework/math/Vector2.h"

#include "framework/math/MathText.h"
#include "framework/math/Matrix.h"

namespace Corbel::Framework {

std::string Vector2::ToString() const { return FormatComponents({X, Y}); }

Vector2 Vector2::Transform(Vector2 p, const Matrix& m) {
    return {float(double(p.X) * m.M11 + double(p.Y) * m.M21 + m.M41),
            float(double(p.X) * m.M12 + double(p.Y) * m.M22 + m.M42)};
}
void Vector2::Transform(const Vector2& position, const Matrix& matrix, Vector2& result) {
    result = Transform(position, matrix);
}

// Same sums as Transform without M41 and M42, so translation has no effect and the result is not
// renormalised.
Vector2 Vector2::TransformNormal(Vector2 n, const Matrix& m) {
    return {float(double(n.X) * m.M11 + double(n.Y) * m.M21), float(double(n.X) * m.M12 + double(n.Y) * m.M22)};
}
void Vector2::TransformNormal(const Vector2& normal, const Matrix& matrix, Vector2& result) {
    result = TransformNormal(normal, matrix);
}

}  // namespace Corbel::Framework

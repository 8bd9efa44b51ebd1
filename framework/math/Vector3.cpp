/*
 * Defines the Vector3 text form and matrix products. Each result component is the dot product of
 * the input row with one matrix column; the fourth column is never read, so no divide by W takes
 * place.
 */
#include "framework/math/Vector3.h"

#include "framework/math/MathText.h"
#include "framework/math/Matrix.h"

namespace Corbel::Framework {

std::string Vector3::ToString() const { return FormatComponents({X, Y, Z}); }

Vector3 Vector3::Transform(Vector3 p, const Matrix& m) {
    return {float(double(p.X) * m.M11 + double(p.Y) * m.M21 + double(p.Z) * m.M31 + m.M41),
            float(double(p.X) * m.M12 + double(p.Y) * m.M22 + double(p.Z) * m.M32 + m.M42),
            float(double(p.X) * m.M13 + double(p.Y) * m.M23 + double(p.Z) * m.M33 + m.M43)};
}
void Vector3::Transform(const Vector3& position, const Matrix& matrix, Vector3& result) {
    result = Transform(position, matrix);
}

// Leaves out M41 to M43, so directions turn and scale with the matrix but are not moved.
Vector3 Vector3::TransformNormal(Vector3 n, const Matrix& m) {
    return {float(double(n.X) * m.M11 + double(n.Y) * m.M21 + double(n.Z) * m.M31),
            float(double(n.X) * m.M12 + double(n.Y) * m.M22 + double(n.Z) * m.M32),
            float(double(n.X) * m.M13 + double(n.Y) * m.M23 + double(n.Z) * m.M33)};
}
void Vector3::TransformNormal(const Vector3& normal, const Matrix& matrix, Vector3& result) {
    result = TransformNormal(normal, matrix);
}

}  // namespace Corbel::Framework

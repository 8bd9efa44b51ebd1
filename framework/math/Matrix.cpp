/*
 * Holds the longer matrix operations: inversion, rotation about an arbitrary axis and text output.
 * The first two widen the inputs to double but round chosen intermediate values to float, so
 * moving or dropping a cast changes the low bits of the results.
 */
#include "framework/math/Matrix.h"

#include "framework/math/MathText.h"

namespace Corbel::Framework {

// Divides the adjugate by the determinant, building both from shared 2x2 minors: s0 to s5 from the
// upper two rows, c0 to c5 from the lower two. For a diagonal of 2, 2, 2, 1, s0 is 4 and c5 is 2,
// so det is 8 and M11 becomes 2 * 2 / 8 = 0.5.
Matrix Matrix::Invert(const Matrix& a) {
    const double a11 = a.M11, a12 = a.M12, a13 = a.M13, a14 = a.M14;
    const double a21 = a.M21, a22 = a.M22, a23 = a.M23, a24 = a.M24;
    const double a31 = a.M31, a32 = a.M32, a33 = a.M33, a34 = a.M34;
    const double a41 = a.M41, a42 = a.M42, a43 = a.M43, a44 = a.M44;

    // 2x2 minors of the first two rows and of the last two, each rounded to float.
    const double s0 = float(a11 * a22 - a21 * a12), s1 = float(a11 * a23 - a21 * a13);
    const double s2 = float(a11 * a24 - a21 * a14), s3 = float(a12 * a23 - a22 * a13);
    const double s4 = float(a12 * a24 - a22 * a14), s5 = float(a13 * a24 - a23 * a14);
    const double c5 = float(a33 * a44 - a43 * a34), c4 = float(a32 * a44 - a42 * a34);
    const double c3 = float(a32 * a43 - a42 * a33), c2 = float(a31 * a44 - a41 * a34);
    const double c1 = float(a31 * a43 - a41 * a33), c0 = float(a31 * a42 - a41 * a32);

    const float det = float(s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0);
    // The reciprocal is a float division, rounded before it is widened.
    const double r = 1.0f / det;

    // In each row of the result the first two elements use the c minors and the last two the s
    // minors.
    return {float((a22 * c5 - a23 * c4 + a24 * c3) * r), float((-a12 * c5 + a13 * c4 - a14 * c3) * r),
            float((a42 * s5 - a43 * s4 + a44 * s3) * r), float((-a32 * s5 + a33 * s4 - a34 * s3) * r),
            float((-a21 * c5 + a23 * c2 - a24 * c1) * r), float((a11 * c5 - a13 * c2 + a14 * c1) * r),
            float((-a41 * s5 + a43 * s2 - a44 * s1) * r), float((a31 * s5 - a33 * s2 + a34 * s1) * r),
            float((a21 * c4 - a22 * c2 + a24 * c0) * r), float((-a11 * c4 + a12 * c2 - a14 * c0) * r),
            float((a41 * s4 - a42 * s2 + a44 * s0) * r), float((-a31 * s4 + a32 * s2 - a34 * s0) * r),
            float((-a21 * c3 + a22 * c1 - a23 * c0) * r), float((a11 * c3 - a12 * c1 + a13 * c0) * r),
            float((-a41 * s3 + a42 * s1 - a43 * s0) * r), float((a31 * s3 - a32 * s1 + a33 * s0) * r)};
}

Matrix Matrix::CreateFromAxisAngle(Vector3 axis, float angle) {
    const double c = Cos(angle), s = Sin(angle);
    const double x = axis.X, y = axis.Y, z = axis.Z;
    // The products of the axis components are rounded to float.
    const double xx = axis.X * axis.X, yy = axis.Y * axis.Y, zz = axis.Z * axis.Z;
    const double xy = axis.X * axis.Y, xz = axis.X * axis.Z, yz = axis.Y * axis.Z;
    // The axis (0, 0, 1) reduces this to CreateRotationZ: c, s in the first row and -s, c in the
    // second. An axis that is not of unit length gives a matrix that is not a pure rotation.
    return {float(xx + c * (1.0 - xx)), float(xy - c * xy + s * z), float(xz - c * xz - s * y), 0.0f,
            float(xy - c * xy - s * z), float(yy + c * (1.0 - yy)), float(yz - c * yz + s * x), 0.0f,
            float(xz - c * xz + s * y), float(yz - c * yz - s * x), float(zz + c * (1.0 - zz)), 0.0f,
            0.0f, 0.0f, 0.0f, 1.0f};
}

std::string Matrix::ToString() const {
    const std::array<float, 16> e = Elements();
    std::string text = "{ ";
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            text += col == 0 ? "{M" : " M";
            // Labels count from 1, so row 0 and column 1 are written as M12.
            text += char('1' + row);
            text += char('1' + col);
            text += ':';
            text += FormatFloat(e[row * 4 + col]);
        }
        // The trailing space separates the rows and also precedes the final brace.
        text += "} ";
    }
    text += '}';
    return text;
}

}  // namespace Corbel::Framework

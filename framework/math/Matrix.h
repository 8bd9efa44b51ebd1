/*
 * Provides the matrix type with its arithmetic, its factories for scale, translation, rotation and
 * orthographic projection, and named access to its axes. Elementwise operations go through Map2,
 * which flattens the operands with Elements, applies a function to each pair and rebuilds the
 * matrix with FromArray; Multiply uses the same two conversions. Overloads with a result parameter
 * mostly wrap the ones that return a value, and the operators forward to the named functions.
 * Since row vectors are used, transforms are chained in the order they apply, left to right.
 */
#pragma once
// 4x4 float matrix, row-major (Mrc = row r, column c). Row vectors are multiplied from the left, so the
// translation sits in M41..M43 and A * B applies A first. Each element of a product or an inverse is
// evaluated wholly in double and rounded once.
#include <any>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "framework/math/Vector3.h"

namespace Corbel::Framework {

struct Matrix {
    // The declaration order is shared by the constructor, Elements and FromArray, so a change here
    // must be made in all of them.
    float M11 = 0.0f, M12 = 0.0f, M13 = 0.0f, M14 = 0.0f;
    float M21 = 0.0f, M22 = 0.0f, M23 = 0.0f, M24 = 0.0f;
    float M31 = 0.0f, M32 = 0.0f, M33 = 0.0f, M34 = 0.0f;
    float M41 = 0.0f, M42 = 0.0f, M43 = 0.0f, M44 = 0.0f;

    // Gives all zeros, not Identity.
    constexpr Matrix() = default;
    constexpr Matrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                     float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
        : M11(m11), M12(m12), M13(m13), M14(m14), M21(m21), M22(m22), M23(m23), M24(m24),
          M31(m31), M32(m32), M33(m33), M34(m34), M41(m41), M42(m42), M43(m43), M44(m44) {}

    // Only declared here, because the type is still incomplete; the value is defined after the
    // class.
    static const Matrix Identity;

    // The first three rows are the images of the X, Y and Z axes. Right, up and backward read them
    // directly; left, down and forward are their negatives, so Identity has forward (0, 0, -1).
    constexpr Vector3 GetRight() const { return {M11, M12, M13}; }
    // The row setters leave the fourth column untouched and do not keep the rows perpendicular or
    // of unit length.
    constexpr void SetRight(Vector3 v) { M11 = v.X, M12 = v.Y, M13 = v.Z; }
    constexpr Vector3 GetLeft() const { return {-M11, -M12, -M13}; }
    // Writes the same row as SetRight, so the later of the two calls wins; the up/down and
    // forward/backward pairs behave alike.
    constexpr void SetLeft(Vector3 v) { M11 = -v.X, M12 = -v.Y, M13 = -v.Z; }
    constexpr Vector3 GetUp() const { return {M21, M22, M23}; }
    constexpr void SetUp(Vector3 v) { M21 = v.X, M22 = v.Y, M23 = v.Z; }
    constexpr Vector3 GetDown() const { return {-M21, -M22, -M23}; }
    constexpr void SetDown(Vector3 v) { M21 = -v.X, M22 = -v.Y, M23 = -v.Z; }
    constexpr Vector3 GetForward() const { return {-M31, -M32, -M33}; }
    constexpr void SetForward(Vector3 v) { M31 = -v.X, M32 = -v.Y, M33 = -v.Z; }
    constexpr Vector3 GetBackward() const { return {M31, M32, M33}; }
    constexpr void SetBackward(Vector3 v) { M31 = v.X, M32 = v.Y, M33 = v.Z; }
    constexpr Vector3 GetTranslation() const { return {M41, M42, M43}; }
    constexpr void SetTranslation(Vector3 v) { M41 = v.X, M42 = v.Y, M43 = v.Z; }

    static constexpr Matrix Add(const Matrix& a, const Matrix& b) {
        return Map2(a, b, [](float x, float y) { return x + y; });
    }
    // The sum is complete before it is assigned, so result may be a or b. The other overloads that
    // assign a returned matrix work the same way.
    static constexpr void Add(const Matrix& a, const Matrix& b, Matrix& result) { result = Add(a, b); }
    static constexpr Matrix Subtract(const Matrix& a, const Matrix& b) {
        return Map2(a, b, [](float x, float y) { return x - y; });
    }
    static constexpr void Subtract(const Matrix& a, const Matrix& b, Matrix& result) { result = Subtract(a, b); }
    static constexpr Matrix Negate(const Matrix& a) {
        // Map2 takes two matrices, so a one-operand function passes a twice and ignores the second
        // element.
        return Map2(a, a, [](float x, float) { return -x; });
    }
    static constexpr void Negate(const Matrix& a, Matrix& result) { result = Negate(a); }

    // The product a * b; the output may be either input.
    static constexpr void Multiply(const Matrix& a, const Matrix& b, Matrix& result) {
        // Both operands are copied first and result is written only at the end, which is what lets
        // it alias an input.
        const std::array<float, 16> x = a.Elements(), y = b.Elements();
        std::array<float, 16> r{};
        // Each element is a row of a times a column of b. Order matters: CreateTranslation(1, 0,
        // 0) * CreateScale(2) has M41 = 2, while the reverse product has M41 = 1.
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                r[row * 4 + col] = float(double(x[row * 4]) * y[col] + double(x[row * 4 + 1]) * y[4 + col] +
                                         double(x[row * 4 + 2]) * y[8 + col] + double(x[row * 4 + 3]) * y[12 + col]);
        result = FromArray(r);
    }
    // Scales all sixteen elements, M44 included, unlike a product with CreateScale.
    static constexpr Matrix Multiply(const Matrix& a, float s) {
        return Map2(a, a, [s](float x, float) { return x * s; });
    }
    static constexpr void Multiply(const Matrix& a, float s, Matrix& result) { result = Multiply(a, s); }

    // Divides element by element and is not a product with the inverse: Identity / Identity has 0
    // / 0 = NaN off the diagonal.
    static constexpr Matrix Divide(const Matrix& a, const Matrix& b) {
        return Map2(a, b, [](float x, float y) { return x / y; });
    }
    static constexpr void Divide(const Matrix& a, const Matrix& b, Matrix& result) { result = Divide(a, b); }
    // A true division per element.
    static constexpr Matrix Divide(const Matrix& a, float s) {
        // Multiplying by a rounded reciprocal instead could change the last bit.
        return Map2(a, a, [s](float x, float) { return x / s; });
    }
    static constexpr void Divide(const Matrix& a, float s, Matrix& result) { result = Divide(a, s); }

    // No singularity test: a zero determinant gives infinities and NaN.
    static Matrix Invert(const Matrix& a);
    static void Invert(const Matrix& a, Matrix& result) { result = Invert(a); }

    // For a pure rotation the transpose is also the inverse, without the cost of Invert.
    static constexpr Matrix Transpose(const Matrix& a) {
        return {a.M11, a.M21, a.M31, a.M41, a.M12, a.M22, a.M32, a.M42,
                a.M13, a.M23, a.M33, a.M43, a.M14, a.M24, a.M34, a.M44};
    }
    static constexpr void Transpose(const Matrix& a, Matrix& result) { result = Transpose(a); }

    static constexpr Matrix CreateScale(float scale) { return CreateScale(scale, scale, scale); }
    static constexpr void CreateScale(float scale, Matrix& result) { result = CreateScale(scale); }
    static constexpr Matrix CreateScale(float x, float y, float z) {
        // M44 stays 1, so points scale about the origin and a translation applied afterwards is
        // unaffected.
        return {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
    }
    static constexpr void CreateScale(float x, float y, float z, Matrix& result) { result = CreateScale(x, y, z); }
    static constexpr Matrix CreateScale(Vector3 scales) { return CreateScale(scales.X, scales.Y, scales.Z); }
    static constexpr void CreateScale(const Vector3& scales, Matrix& result) { result = CreateScale(scales); }

    static constexpr Matrix CreateTranslation(float x, float y, float z) {
        // The offsets fill the fourth row, which reaches a row vector only through its fourth
        // component: 1 moves a point, 0 leaves a direction alone.
        return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    }
    static constexpr void CreateTranslation(float x, float y, float z, Matrix& result) {
        result = CreateTranslation(x, y, z);
    }
    static constexpr Matrix CreateTranslation(Vector3 position) {
        return CreateTranslation(position.X, position.Y, position.Z);
    }
    static constexpr void CreateTranslation(const Vector3& position, Matrix& result) {
        result = CreateTranslation(position);
    }

    // A positive angle under CreateRotationZ turns +X towards +Y.
    static Matrix CreateRotationX(float radians) {
        // A positive angle turns +Y towards +Z, as the second row (0, c, s) shows.
        float c = Cos(radians), s = Sin(radians);
        return {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    }
    static void CreateRotationX(float radians, Matrix& result) { result = CreateRotationX(radians); }
    static Matrix CreateRotationY(float radians) {
        // A positive angle turns +Z towards +X, so the minus sign sits in the first row here, not
        // in a lower one.
        float c = Cos(radians), s = Sin(radians);
        return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    }
    static void CreateRotationY(float radians, Matrix& result) { result = CreateRotationY(radians); }
    static Matrix CreateRotationZ(float radians) {
        float c = Cos(radians), s = Sin(radians);
        return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    }
    static void CreateRotationZ(float radians, Matrix& result) { result = CreateRotationZ(radians); }

    // The axis is used as given, not normalised.
    static Matrix CreateFromAxisAngle(Vector3 axis, float angle);
    static void CreateFromAxisAngle(const Vector3& axis, float angle, Matrix& result) {
        result = CreateFromAxisAngle(axis, angle);
    }

    // Equal bounds give infinities and NaN, unchecked.
    static constexpr Matrix CreateOrthographicOffCenter(float left, float right, float bottom, float top,
                                                        float zNearPlane, float zFarPlane) {
        // Maps left and right to -1 and 1, bottom and top to -1 and 1, and z = -zNearPlane and z =
        // -zFarPlane to 0 and 1. With left 0, right 800, bottom 600 and top 0, M11 is 0.0025, M41
        // is -1 and M42 is 1, so y = 0 lands at the top and y grows downwards.
        double l = left, r = right, b = bottom, t = top, n = zNearPlane, f = zFarPlane;
        Matrix m;
        m.M11 = float(2.0 / (r - l));
        m.M22 = float(2.0 / (t - b));
        m.M33 = float(1.0 / (n - f));
        m.M41 = float(-(r + l) / (r - l));
        m.M42 = float(-(t + b) / (t - b));
        m.M43 = float(-n / (f - n));
        m.M44 = 1.0f;
        return m;
    }
    static constexpr void CreateOrthographicOffCenter(float left, float right, float bottom, float top,
                                                      float zNearPlane, float zFarPlane, Matrix& result) {
        result = CreateOrthographicOffCenter(left, right, bottom, top, zNearPlane, zFarPlane);
    }

    // Element by element as floats: +0 equals -0, a NaN makes the matrices unequal.
    constexpr bool Equals(const Matrix& o) const {
        const std::array<float, 16> a = Elements(), b = o.Elements();
        for (int i = 0; i < 16; ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }
    static constexpr void Equals(const Matrix& a, const Matrix& b, bool& result) { result = a.Equals(b); }
    bool Equals(const std::any& obj) const {
        // Matches only when the any holds exactly a Matrix; an empty any or another type gives
        // false.
        const Matrix* m = std::any_cast<Matrix>(&obj);
        return m && Equals(*m);
    }
    int32_t GetHashCode() const {
        // Unsigned addition wraps, where signed overflow would be undefined. The sum ignores
        // order, so a matrix and its transpose share a hash.
        uint32_t sum = 0;
        for (float e : Elements()) sum += std::bit_cast<uint32_t>(e);
        return int32_t(sum);
    }
    // The sixteen elements in field order.
    constexpr std::array<float, 16> Elements() const {
        // Mrc lands at index (r - 1) * 4 + (c - 1), for instance M23 at 6. Multiply and ToString
        // compute their indexes from this layout.
        return {M11, M12, M13, M14, M21, M22, M23, M24, M31, M32, M33, M34, M41, M42, M43, M44};
    }
    // "{ {M11:1 M12:0 M13:0 M14:0} {M21:0 ...} {M31:...} {M41:...} }"
    std::string ToString() const;

    friend constexpr Matrix operator+(const Matrix& a, const Matrix& b) { return Add(a, b); }
    friend constexpr Matrix operator-(const Matrix& a, const Matrix& b) { return Subtract(a, b); }
    constexpr Matrix operator-() const { return Negate(*this); }
    friend constexpr Matrix operator*(const Matrix& a, const Matrix& b) {
        Matrix r;
        Multiply(a, b, r);
        return r;
    }
    friend constexpr Matrix operator*(const Matrix& a, float s) { return Multiply(a, s); }
    friend constexpr Matrix operator*(float s, const Matrix& a) { return Multiply(a, s); }
    friend constexpr Matrix operator/(const Matrix& a, const Matrix& b) { return Divide(a, b); }
    friend constexpr Matrix operator/(const Matrix& a, float s) { return Divide(a, s); }
    friend constexpr bool operator==(const Matrix& a, const Matrix& b) { return a.Equals(b); }
    friend constexpr bool operator!=(const Matrix& a, const Matrix& b) { return !a.Equals(b); }

private:
    // Computed in double and rounded to float once, so the rotation factories all start from float
    // sines and cosines.
    static float Cos(float radians) { return float(std::cos(double(radians))); }
    static float Sin(float radians) { return float(std::sin(double(radians))); }

    // The inverse of Elements: it must read the same order.
    static constexpr Matrix FromArray(const std::array<float, 16>& e) {
        return {e[0], e[1], e[2],  e[3],  e[4],  e[5],  e[6],  e[7],
                e[8], e[9], e[10], e[11], e[12], e[13], e[14], e[15]};
    }
    template <class F>
    static constexpr Matrix Map2(const Matrix& a, const Matrix& b, F f) {
        // Works on copies and returns a new matrix, so a and b may be the same object.
        const std::array<float, 16> x = a.Elements(), y = b.Elements();
        std::array<float, 16> r{};
        for (int i = 0; i < 16; ++i) r[i] = f(x[i], y[i]);
        return FromArray(r);
    }
};

inline constexpr Matrix Matrix::Identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Rules out padding and extra fields: a Matrix is exactly sixteen floats in size.
static_assert(sizeof(Matrix) == 16 * sizeof(float));

}  // namespace Corbel::Framework

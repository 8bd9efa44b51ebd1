/*
 * Adds a third component to the Vector2 pattern: static value forms compute, and output forms,
 * operators and compound assignments forward to them. Length, LengthSquared and Distance rest on
 * DistanceSquared, so its widening and rounding decide their results, and Normalize in turn
 * depends on Length. Interpolation, clamping, Min and Max go component by component through
 * MathHelper. The direction constants set the axis convention: Y up, X right, negative Z forward.
 */
#pragma once
// Three-component float vector. Compound expressions are evaluated in double and rounded once;
// unlike Vector2, lengths take the root of the squared length already rounded to float.
#include <any>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "framework/math/MathHelper.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework {

struct Matrix;

struct Vector3 {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;

    // Must keep yielding the zero vector, because LengthSquared measures the distance to
    // Vector3().
    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : X(x), Y(y), Z(z) {}
    // Explicit, so a lone float is not taken as (value, value, value) where a vector is expected.
    constexpr explicit Vector3(float value) : X(value), Y(value), Z(value) {}
    // Lifts a Vector2 to three components; not explicit, so {v, z} can be passed where a Vector3
    // is expected.
    constexpr Vector3(Vector2 value, float z) : X(value.X), Y(value.Y), Z(z) {}

    static const Vector3 Zero;
    static const Vector3 One;
    static const Vector3 UnitX;
    static const Vector3 UnitY;
    static const Vector3 UnitZ;
    static const Vector3 Up;
    static const Vector3 Down;
    static const Vector3 Right;
    static const Vector3 Left;
    static const Vector3 Forward;
    static const Vector3 Backward;

    // Needs a squared length within float range: components near 1e20 square to 1e40, past the
    // largest float of about 3.4e38, though the length itself would fit.
    float Length() const { return float(std::sqrt(double(LengthSquared()))); }
    // Subtracting zero is exact, so this is the sum of the squared components, rounded to float at
    // the end; (1, 2, 2) gives 9.
    constexpr float LengthSquared() const { return DistanceSquared(*this, Vector3()); }
    // Picks the two-argument overload with the same object as input and output, which works
    // because the value form copies its argument first.
    void Normalize() { Normalize(*this, *this); }

    // No tolerance is applied, so values reached by different rounding paths may compare unequal;
    // a NaN component makes this false.
    constexpr bool Equals(const Vector3& o) const { return X == o.X && Y == o.Y && Z == o.Z; }
    bool Equals(const std::any& obj) const {
        // Only an any holding exactly a Vector3 can match; an empty or differently typed obj
        // yields null here and false below.
        const Vector3* v = std::any_cast<Vector3>(&obj);
        return v && Equals(*v);
    }
    int32_t GetHashCode() const {
        // Unsigned addition wraps on overflow before the conversion to signed. The same components
        // in another order hash alike.
        return int32_t(std::bit_cast<uint32_t>(X) + std::bit_cast<uint32_t>(Y) + std::bit_cast<uint32_t>(Z));
    }
    // "{X:1 Y:2 Z:3}"
    std::string ToString() const;

    // One float operation per component already rounds once, so no widening is needed.
    static constexpr Vector3 Add(Vector3 a, Vector3 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
    static constexpr void Add(const Vector3& a, const Vector3& b, Vector3& result) { result = Add(a, b); }

    static constexpr Vector3 Subtract(Vector3 a, Vector3 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
    static constexpr void Subtract(const Vector3& a, const Vector3& b, Vector3& result) { result = Subtract(a, b); }

    static constexpr Vector3 Multiply(Vector3 a, Vector3 b) { return {a.X * b.X, a.Y * b.Y, a.Z * b.Z}; }
    static constexpr void Multiply(const Vector3& a, const Vector3& b, Vector3& result) { result = Multiply(a, b); }
    // Scalar Divide also ends here, passing 1 / s as s.
    static constexpr Vector3 Multiply(Vector3 a, float s) { return {a.X * s, a.Y * s, a.Z * s}; }
    static constexpr void Multiply(const Vector3& a, float s, Vector3& result) { result = Multiply(a, s); }

    // Each component is divided on its own, so a zero in b affects just that component of the
    // result.
    static constexpr Vector3 Divide(Vector3 a, Vector3 b) { return {a.X / b.X, a.Y / b.Y, a.Z / b.Z}; }
    static constexpr void Divide(const Vector3& a, const Vector3& b, Vector3& result) { result = Divide(a, b); }
    // Multiplies by the float reciprocal.
    static constexpr Vector3 Divide(Vector3 a, float s) { return Multiply(a, 1.0f / s); }
    static constexpr void Divide(const Vector3& a, float s, Vector3& result) { result = Divide(a, s); }

    // 0 - x gives +0 for either sign of zero, unlike unary minus.
    static constexpr Vector3 Negate(Vector3 a) { return {0.0f - a.X, 0.0f - a.Y, 0.0f - a.Z}; }
    static constexpr void Negate(const Vector3& a, Vector3& result) { result = Negate(a); }

    static constexpr float Dot(Vector3 a, Vector3 b) {
        // Widening one factor makes the whole product double. (1, 2, 3) and (4, 5, 6) give 4 + 10
        // + 18 = 32.
        return float(double(a.X) * b.X + double(a.Y) * b.Y + double(a.Z) * b.Z);
    }
    static constexpr void Dot(const Vector3& a, const Vector3& b, float& result) { result = Dot(a, b); }

    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        // The middle term is a negated determinant. UnitX cross UnitY gives (0, -0, 1), which
        // compares equal to UnitZ; swapping a and b flips the sign.
        return {float(double(a.Y) * b.Z - double(b.Y) * a.Z), float(-(double(a.X) * b.Z - double(b.X) * a.Z)),
                float(double(a.X) * b.Y - double(b.X) * a.Y)};
    }
    static constexpr void Cross(const Vector3& a, const Vector3& b, Vector3& result) { result = Cross(a, b); }

    // Differences in double, squared and summed in double, rounded once.
    static constexpr float DistanceSquared(Vector3 a, Vector3 b) {
        // The cast comes before the subtraction, so 16777216 and -1 differ by the exact 16777217,
        // where Vector2 first rounds to 16777216.
        double dx = double(a.X) - b.X, dy = double(a.Y) - b.Y, dz = double(a.Z) - b.Z;
        return float(dx * dx + dy * dy + dz * dz);
    }
    static constexpr void DistanceSquared(const Vector3& a, const Vector3& b, float& result) {
        result = DistanceSquared(a, b);
    }
    // Takes the root of the float result, just as Length does, so Distance(a, Zero) gives the same
    // value as a.Length().
    static float Distance(Vector3 a, Vector3 b) { return float(std::sqrt(double(DistanceSquared(a, b)))); }
    static void Distance(const Vector3& a, const Vector3& b, float& result) { result = Distance(a, b); }

    // A zero vector becomes all NaN.
    static Vector3 Normalize(Vector3 a) {
        // One float reciprocal serves three products: (0, 3, 4) gives r of about 0.2 and roughly
        // (0, 0.6, 0.8), whose length may miss 1 by rounding.
        float r = 1.0f / a.Length();
        return {a.X * r, a.Y * r, a.Z * r};
    }
    static void Normalize(const Vector3& a, Vector3& result) { result = Normalize(a); }

    // s reaches MathHelper as given for each component; nothing at this level limits it to 0..1.
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float s) {
        return {MathHelper::Lerp(a.X, b.X, s), MathHelper::Lerp(a.Y, b.Y, s), MathHelper::Lerp(a.Z, b.Z, s)};
    }
    static constexpr void Lerp(const Vector3& a, const Vector3& b, float s, Vector3& result) { result = Lerp(a, b, s); }

    static constexpr Vector3 Barycentric(Vector3 a, Vector3 b, Vector3 c, float s1, float s2) {
        return {MathHelper::Barycentric(a.X, b.X, c.X, s1, s2), MathHelper::Barycentric(a.Y, b.Y, c.Y, s1, s2),
                MathHelper::Barycentric(a.Z, b.Z, c.Z, s1, s2)};
    }
    static constexpr void Barycentric(const Vector3& a, const Vector3& b, const Vector3& c, float s1, float s2,
                                      Vector3& result) {
        result = Barycentric(a, b, c, s1, s2);
    }

    static constexpr Vector3 CatmullRom(Vector3 a, Vector3 b, Vector3 c, Vector3 d, float s) {
        return {MathHelper::CatmullRom(a.X, b.X, c.X, d.X, s), MathHelper::CatmullRom(a.Y, b.Y, c.Y, d.Y, s),
                MathHelper::CatmullRom(a.Z, b.Z, c.Z, d.Z, s)};
    }
    static constexpr void CatmullRom(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, float s,
                                     Vector3& result) {
        result = CatmullRom(a, b, c, d, s);
    }

    // The order is value, tangent, value, tangent. The types are identical, so the compiler cannot
    // catch a swapped pair.
    static constexpr Vector3 Hermite(Vector3 value1, Vector3 tangent1, Vector3 value2, Vector3 tangent2, float s) {
        return {MathHelper::Hermite(value1.X, tangent1.X, value2.X, tangent2.X, s),
                MathHelper::Hermite(value1.Y, tangent1.Y, value2.Y, tangent2.Y, s),
                MathHelper::Hermite(value1.Z, tangent1.Z, value2.Z, tangent2.Z, s)};
    }
    static constexpr void Hermite(const Vector3& value1, const Vector3& tangent1, const Vector3& value2,
                                  const Vector3& tangent2, float s, Vector3& result) {
        result = Hermite(value1, tangent1, value2, tangent2, s);
    }

    static constexpr Vector3 SmoothStep(Vector3 a, Vector3 b, float s) {
        return {MathHelper::SmoothStep(a.X, b.X, s), MathHelper::SmoothStep(a.Y, b.Y, s),
                MathHelper::SmoothStep(a.Z, b.Z, s)};
    }
    static constexpr void SmoothStep(const Vector3& a, const Vector3& b, float s, Vector3& result) {
        result = SmoothStep(a, b, s);
    }

    // min and max bound each axis on its own, which keeps the value in a box and does not limit
    // its length.
    static constexpr Vector3 Clamp(Vector3 value, Vector3 min, Vector3 max) {
        return {MathHelper::Clamp(value.X, min.X, max.X), MathHelper::Clamp(value.Y, min.Y, max.Y),
                MathHelper::Clamp(value.Z, min.Z, max.Z)};
    }
    static constexpr void Clamp(const Vector3& value, const Vector3& min, const Vector3& max, Vector3& result) {
        result = Clamp(value, min, max);
    }

    // NaN in either input gives NaN in that component.
    static constexpr Vector3 Max(Vector3 a, Vector3 b) {
        return {MathHelper::Max(a.X, b.X), MathHelper::Max(a.Y, b.Y), MathHelper::Max(a.Z, b.Z)};
    }
    static constexpr void Max(const Vector3& a, const Vector3& b, Vector3& result) { result = Max(a, b); }
    // Uses MathHelper where Vector2 compares inline, so the two types can differ when a component
    // is NaN.
    static constexpr Vector3 Min(Vector3 a, Vector3 b) {
        return {MathHelper::Min(a.X, b.X), MathHelper::Min(a.Y, b.Y), MathHelper::Min(a.Z, b.Z)};
    }
    static constexpr void Min(const Vector3& a, const Vector3& b, Vector3& result) { result = Min(a, b); }

    // The point as the row (X, Y, Z, 1) times the matrix; TransformNormal ignores the translation row.
    static Vector3 Transform(Vector3 position, const Matrix& matrix);
    static void Transform(const Vector3& position, const Matrix& matrix, Vector3& result);
    // Applies the matrix as passed, with no inverse transpose and no renormalising, so for surface
    // normals under non-uniform scale the caller must supply a suitable matrix and normalise the
    // result.
    static Vector3 TransformNormal(Vector3 normal, const Matrix& matrix);
    static void TransformNormal(const Vector3& normal, const Matrix& matrix, Vector3& result);

    // Negate decides the sign of zero here too, so -Vector3::Zero holds +0 components.
    constexpr Vector3 operator-() const { return Negate(*this); }
    friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return Add(a, b); }
    friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return Subtract(a, b); }
    friend constexpr Vector3 operator*(Vector3 a, Vector3 b) { return Multiply(a, b); }
    friend constexpr Vector3 operator*(Vector3 a, float s) { return Multiply(a, s); }
    friend constexpr Vector3 operator*(float s, Vector3 a) { return Multiply(a, s); }
    friend constexpr Vector3 operator/(Vector3 a, Vector3 b) { return Divide(a, b); }
    // Multiplies by 1 / s, while the overload above divides component by component, so the last
    // bit can differ between the two.
    friend constexpr Vector3 operator/(Vector3 a, float s) { return Divide(a, s); }
    friend constexpr bool operator==(Vector3 a, Vector3 b) { return a.Equals(b); }
    // Defined as the negation of Equals, so a vector with a NaN component is != itself.
    friend constexpr bool operator!=(Vector3 a, Vector3 b) { return !a.Equals(b); }

    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(Vector3 o) { return *this = *this * o; }
    // s is taken by value, so v *= v.X scales the three components by the old X.
    Vector3& operator*=(float s) { return *this = *this * s; }
    Vector3& operator/=(Vector3 o) { return *this = *this / o; }
    Vector3& operator/=(float s) { return *this = *this / s; }
};

// These definitions come after the struct because constexpr objects need a complete type; inline
// lets the header be included in many sources.
inline constexpr Vector3 Vector3::Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::One{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::UnitX{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::UnitY{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::UnitZ{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::Down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::Left{-1.0f, 0.0f, 0.0f};
// Forward is negative Z, so Backward equals UnitZ, and Cross(Right, Up) equals Backward: a
// right-handed set.
inline constexpr Vector3 Vector3::Forward{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 Vector3::Backward{0.0f, 0.0f, 1.0f};

}  // namespace Corbel::Framework

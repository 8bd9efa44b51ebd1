/*
 * Four floats that serve as a plain vector or as a homogeneous row for matrix products. W is an
 * ordinary component: it counts in lengths, dot products, equality, hashes and interpolation, and
 * no method divides X, Y and Z by it. DistanceSquared feeds LengthSquared, Length and Distance;
 * Length and scalar Multiply feed Normalize. Narrower vectors enter through the constructors,
 * where the caller gives W, or through Transform, which takes W as 1.
 */
#pragma once
// Four-component float vector, rounded as Vector3.
#include <any>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "framework/math/MathHelper.h"
#include "framework/math/Vector2.h"
#include "framework/math/Vector3.h"

namespace Corbel::Framework {

// Keeps Matrix out of this header; code that calls Transform needs its full definition only to
// build or read one.
struct Matrix;

struct Vector4 {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    // Starts at 0, not 1, so a default Vector4 is the zero vector that LengthSquared measures
    // from.
    float W = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : X(x), Y(y), Z(z), W(w) {}
    // The w given here decides how Transform treats the fourth matrix row: 1 adds it in full, 0
    // leaves it out.
    constexpr Vector4(Vector2 value, float z, float w) : X(value.X), Y(value.Y), Z(z), W(w) {}
    constexpr Vector4(Vector3 value, float w) : X(value.X), Y(value.Y), Z(value.Z), W(w) {}
    // Fills W as well: Vector4(2.0f) is (2, 2, 2, 2). Explicit, so the conversion has to be
    // written out.
    constexpr explicit Vector4(float value) : X(value), Y(value), Z(value), W(value) {}

    static const Vector4 Zero;
    static const Vector4 One;
    static const Vector4 UnitX;
    static const Vector4 UnitY;
    static const Vector4 UnitZ;
    static const Vector4 UnitW;

    // The squared length is already a float when it is widened for the root, so the cast does not
    // recover the precision lost in that rounding.
    float Length() const { return float(std::sqrt(double(LengthSquared()))); }
    // Includes W, so (1, 2, 2, 4) gives 1 + 4 + 4 + 16 = 25, and Length gives 5.
    constexpr float LengthSquared() const { return DistanceSquared(*this, Vector4()); }
    // Input and output are the same object; the value form works on a copy, and *this is written
    // last.
    void Normalize() { Normalize(*this, *this); }

    // Compares W without scaling, so (1, 1, 1, 1) and (2, 2, 2, 2) are unequal although they
    // describe the same homogeneous point.
    constexpr bool Equals(const Vector4& o) const { return X == o.X && Y == o.Y && Z == o.Z && W == o.W; }
    bool Equals(const std::any& obj) const {
        // Gives null, not an exception, for an empty any or one holding another type, a Vector3
        // included.
        const Vector4* v = std::any_cast<Vector4>(&obj);
        return v && Equals(*v);
    }
    int32_t GetHashCode() const {
        // The unsigned sum wraps modulo 2^32, and different vectors can reach the same sum, so a
        // hash match still needs Equals to confirm it.
        return int32_t(std::bit_cast<uint32_t>(X) + std::bit_cast<uint32_t>(Y) + std::bit_cast<uint32_t>(Z) +
                       std::bit_cast<uint32_t>(W));
    }
    // "{X:1 Y:2 Z:3 W:4}"
    std::string ToString() const;

    static constexpr Vector4 Add(Vector4 a, Vector4 b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z, a.W + b.W}; }
    static constexpr void Add(const Vector4& a, const Vector4& b, Vector4& result) { result = Add(a, b); }

    static constexpr Vector4 Subtract(Vector4 a, Vector4 b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z, a.W - b.W}; }
    static constexpr void Subtract(const Vector4& a, const Vector4& b, Vector4& result) { result = Subtract(a, b); }

    static constexpr Vector4 Multiply(Vector4 a, Vector4 b) { return {a.X * b.X, a.Y * b.Y, a.Z * b.Z, a.W * b.W}; }
    static constexpr void Multiply(const Vector4& a, const Vector4& b, Vector4& result) { result = Multiply(a, b); }
    // Normalize and scalar Divide both end here with a reciprocal as s, so a change in its
    // rounding reaches them.
    static constexpr Vector4 Multiply(Vector4 a, float s) { return {a.X * s, a.Y * s, a.Z * s, a.W * s}; }
    static constexpr void Multiply(const Vector4& a, float s, Vector4& result) { result = Multiply(a, s); }

    // No divisor is checked: under IEEE rules a zero in b gives infinity, or NaN when the matching
    // component of a is zero too.
    static constexpr Vector4 Divide(Vector4 a, Vector4 b) { return {a.X / b.X, a.Y / b.Y, a.Z / b.Z, a.W / b.W}; }
    static constexpr void Divide(const Vector4& a, const Vector4& b, Vector4& result) { result = Divide(a, b); }
    // Multiplies by the float reciprocal.
    static constexpr Vector4 Divide(Vector4 a, float s) { return Multiply(a, 1.0f / s); }
    static constexpr void Divide(const Vector4& a, float s, Vector4& result) { result = Divide(a, s); }

    // Written as a subtraction so that a zero component comes out as +0, as in the other vector
    // types.
    static constexpr Vector4 Negate(Vector4 a) { return {0.0f - a.X, 0.0f - a.Y, 0.0f - a.Z, 0.0f - a.W}; }
    static constexpr void Negate(const Vector4& a, Vector4& result) { result = Negate(a); }

    static constexpr float Dot(Vector4 a, Vector4 b) {
        // W takes part like the other components: (1, 2, 3, 4) with itself gives 1 + 4 + 9 + 16 =
        // 30.
        return float(double(a.X) * b.X + double(a.Y) * b.Y + double(a.Z) * b.Z + double(a.W) * b.W);
    }
    static constexpr void Dot(const Vector4& a, const Vector4& b, float& result) { result = Dot(a, b); }

    static constexpr float DistanceSquared(Vector4 a, Vector4 b) {
        // Without the double casts each difference would round to float before it is squared, and
        // the lengths built on this would carry the error.
        double dx = double(a.X) - b.X, dy = double(a.Y) - b.Y, dz = double(a.Z) - b.Z, dw = double(a.W) - b.W;
        return float(dx * dx + dy * dy + dz * dz + dw * dw);
    }
    static constexpr void DistanceSquared(const Vector4& a, const Vector4& b, float& result) {
        result = DistanceSquared(a, b);
    }
    // Rounds to float twice, in DistanceSquared and again after the root. The squared distance
    // must therefore fit a float.
    static float Distance(Vector4 a, Vector4 b) { return float(std::sqrt(double(DistanceSquared(a, b)))); }
    static void Distance(const Vector4& a, const Vector4& b, float& result) { result = Distance(a, b); }

    // A zero vector becomes all NaN.
    static Vector4 Normalize(Vector4 a) { return Multiply(a, 1.0f / a.Length()); }
    // result may be the input itself, which the member Normalize relies on.
    static void Normalize(const Vector4& a, Vector4& result) { result = Normalize(a); }

    // W is interpolated like the rest, with no divide or renormalising afterwards.
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float s) {
        return {MathHelper::Lerp(a.X, b.X, s), MathHelper::Lerp(a.Y, b.Y, s), MathHelper::Lerp(a.Z, b.Z, s),
                MathHelper::Lerp(a.W, b.W, s)};
    }
    static constexpr void Lerp(const Vector4& a, const Vector4& b, float s, Vector4& result) { result = Lerp(a, b, s); }

    // s1 and s2 are shared by the four components and passed on unchecked.
    static constexpr Vector4 Barycentric(Vector4 a, Vector4 b, Vector4 c, float s1, float s2) {
        return {MathHelper::Barycentric(a.X, b.X, c.X, s1, s2), MathHelper::Barycentric(a.Y, b.Y, c.Y, s1, s2),
                MathHelper::Barycentric(a.Z, b.Z, c.Z, s1, s2), MathHelper::Barycentric(a.W, b.W, c.W, s1, s2)};
    }
    static constexpr void Barycentric(const Vector4& a, const Vector4& b, const Vector4& c, float s1, float s2,
                                      Vector4& result) {
        result = Barycentric(a, b, c, s1, s2);
    }

    static constexpr Vector4 CatmullRom(Vector4 a, Vector4 b, Vector4 c, Vector4 d, float s) {
        return {MathHelper::CatmullRom(a.X, b.X, c.X, d.X, s), MathHelper::CatmullRom(a.Y, b.Y, c.Y, d.Y, s),
                MathHelper::CatmullRom(a.Z, b.Z, c.Z, d.Z, s), MathHelper::CatmullRom(a.W, b.W, c.W, d.W, s)};
    }
    static constexpr void CatmullRom(const Vector4& a, const Vector4& b, const Vector4& c, const Vector4& d, float s,
                                     Vector4& result) {
        result = CatmullRom(a, b, c, d, s);
    }

    // Each component pairs a value with the tangent that follows it, so keep the alternating order
    // when calling.
    static constexpr Vector4 Hermite(Vector4 value1, Vector4 tangent1, Vector4 value2, Vector4 tangent2, float s) {
        return {MathHelper::Hermite(value1.X, tangent1.X, value2.X, tangent2.X, s),
                MathHelper::Hermite(value1.Y, tangent1.Y, value2.Y, tangent2.Y, s),
                MathHelper::Hermite(value1.Z, tangent1.Z, value2.Z, tangent2.Z, s),
                MathHelper::Hermite(value1.W, tangent1.W, value2.W, tangent2.W, s)};
    }
    static constexpr void Hermite(const Vector4& value1, const Vector4& tangent1, const Vector4& value2,
                                  const Vector4& tangent2, float s, Vector4& result) {
        result = Hermite(value1, tangent1, value2, tangent2, s);
    }

    static constexpr Vector4 SmoothStep(Vector4 a, Vector4 b, float s) {
        return {MathHelper::SmoothStep(a.X, b.X, s), MathHelper::SmoothStep(a.Y, b.Y, s),
                MathHelper::SmoothStep(a.Z, b.Z, s), MathHelper::SmoothStep(a.W, b.W, s)};
    }
    static constexpr void SmoothStep(const Vector4& a, const Vector4& b, float s, Vector4& result) {
        result = SmoothStep(a, b, s);
    }

    // The bounds apply to W too, so a caller who wants W untouched must pass bounds that include
    // it.
    static constexpr Vector4 Clamp(Vector4 value, Vector4 min, Vector4 max) {
        return {MathHelper::Clamp(value.X, min.X, max.X), MathHelper::Clamp(value.Y, min.Y, max.Y),
                MathHelper::Clamp(value.Z, min.Z, max.Z), MathHelper::Clamp(value.W, min.W, max.W)};
    }
    static constexpr void Clamp(const Vector4& value, const Vector4& min, const Vector4& max, Vector4& result) {
        result = Clamp(value, min, max);
    }

    // NaN in either input gives NaN in that component.
    static constexpr Vector4 Max(Vector4 a, Vector4 b) {
        return {MathHelper::Max(a.X, b.X), MathHelper::Max(a.Y, b.Y), MathHelper::Max(a.Z, b.Z),
                MathHelper::Max(a.W, b.W)};
    }
    static constexpr void Max(const Vector4& a, const Vector4& b, Vector4& result) { result = Max(a, b); }
    // Chooses per component, so the result can mix parts of a and b: (1, 5, 0, 0) and (2, 3, 0, 0)
    // give (1, 3, 0, 0).
    static constexpr Vector4 Min(Vector4 a, Vector4 b) {
        return {MathHelper::Min(a.X, b.X), MathHelper::Min(a.Y, b.Y), MathHelper::Min(a.Z, b.Z),
                MathHelper::Min(a.W, b.W)};
    }
    static constexpr void Min(const Vector4& a, const Vector4& b, Vector4& result) { result = Min(a, b); }

    // Row vector times matrix: a Vector2 is the row (X, Y, 0, 1), a Vector3 the row (X, Y, Z, 1).
    static Vector4 Transform(Vector2 position, const Matrix& matrix);
    static void Transform(const Vector2& position, const Matrix& matrix, Vector4& result);
    // The result keeps its W undivided; after a perspective matrix the caller must divide by W to
    // get a position.
    static Vector4 Transform(Vector3 position, const Matrix& matrix);
    static void Transform(const Vector3& position, const Matrix& matrix, Vector4& result);
    // Uses the vector's own W, so passing Vector4(p, 1.0f) gives the same result as the Vector3
    // overload with p.
    static Vector4 Transform(Vector4 vector, const Matrix& matrix);
    static void Transform(const Vector4& vector, const Matrix& matrix, Vector4& result);

    constexpr Vector4 operator-() const { return Negate(*this); }
    friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return Add(a, b); }
    friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return Subtract(a, b); }
    // Multiplies component by component; the scalar product is spelled Dot.
    friend constexpr Vector4 operator*(Vector4 a, Vector4 b) { return Multiply(a, b); }
    friend constexpr Vector4 operator*(Vector4 a, float s) { return Multiply(a, s); }
    // Forwards with the operands swapped, so 2.0f * v and v * 2.0f give identical results.
    friend constexpr Vector4 operator*(float s, Vector4 a) { return Multiply(a, s); }
    friend constexpr Vector4 operator/(Vector4 a, Vector4 b) { return Divide(a, b); }
    // Inherits the reciprocal from Divide, so a zero s gives infinite or NaN components.
    friend constexpr Vector4 operator/(Vector4 a, float s) { return Divide(a, s); }
    friend constexpr bool operator==(Vector4 a, Vector4 b) { return a.Equals(b); }
    friend constexpr bool operator!=(Vector4 a, Vector4 b) { return !a.Equals(b); }

    // The new value is complete before *this is overwritten, so the operand may be the same
    // vector.
    Vector4& operator+=(Vector4 o) { return *this = *this + o; }
    Vector4& operator-=(Vector4 o) { return *this = *this - o; }
    Vector4& operator*=(Vector4 o) { return *this = *this * o; }
    Vector4& operator*=(float s) { return *this = *this * s; }
    Vector4& operator/=(Vector4 o) { return *this = *this / o; }
    // s is a copy, so v /= v.W divides the four components by the old W.
    Vector4& operator/=(float s) { return *this = *this / s; }
};

// Compile-time constants, so they are ready before dynamic initialisation of other statics begins.
inline constexpr Vector4 Vector4::Zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::One{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vector4 Vector4::UnitX{1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::UnitY{0.0f, 1.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::UnitZ{0.0f, 0.0f, 1.0f, 0.0f};
// As a row this is the origin: Transform with a finite matrix returns its fourth row, (M41, M42,
// M43, M44).
inline constexpr Vector4 Vector4::UnitW{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace Corbel::Framework

/*
 * Holds a pair of floats and the arithmetic on it, mostly inline and constexpr. The static value
 * forms do the work on copies of their operands; output forms, operators and compound assignments
 * route through them, so a changed rounding or NaN rule reaches those spellings too. Interpolation
 * and clamping go to MathHelper one component at a time, while the matrix products are only
 * declared here.
 */
#pragma once
// Two-component float vector. Compound expressions are evaluated in double and rounded once.
// Every static operation has a value form and a form writing an output reference (which may alias an input).
#include <any>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "framework/math/MathHelper.h"

namespace Corbel::Framework {

// A forward declaration is enough because Matrix appears here only by reference; the .cpp includes
// its definition.
struct Matrix;

struct Vector2 {
    float X = 0.0f;
    float Y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : X(x), Y(y) {}
    // Explicit so that a bare float does not turn into a vector by itself: v + 1.0f does not
    // compile, while v * 2.0f finds the scalar overload.
    constexpr explicit Vector2(float value) : X(value), Y(value) {}

    // Declared const only, since a class cannot hold a constexpr static of its own still
    // incomplete type; the values follow the struct.
    static const Vector2 Zero;
    static const Vector2 One;
    static const Vector2 UnitX;
    static const Vector2 UnitY;

    // Takes the root of the double sum, not of LengthSquared. With X = Y = 1e30 the sum 2e60 fits
    // a double and the length 1.41e30 fits a float, though the squared length would not.
    float Length() const { return float(std::sqrt(double(X) * X + double(Y) * Y)); }
    constexpr float LengthSquared() const { return float(double(X) * X + double(Y) * Y); }

    // A zero vector becomes (NaN, NaN): 1 / 0 is infinity and 0 * infinity is NaN.
    void Normalize() {
        // Computed before X changes, because Length reads both components. For (3, 4) the length
        // is 5, r is about 0.2 and the result about (0.6, 0.8); r and the products each round, so
        // the new length can miss 1 slightly.
        float r = 1.0f / Length();
        X *= r;
        Y *= r;
    }

    // Exact comparison without tolerance: 0 equals -0, and a NaN component makes the vector
    // unequal even to itself.
    constexpr bool Equals(const Vector2& other) const { return X == other.X && Y == other.Y; }
    bool Equals(const std::any& obj) const {
        // The pointer form of any_cast returns null instead of throwing when obj is empty or holds
        // another type, so those cases give false.
        const Vector2* v = std::any_cast<Vector2>(&obj);
        return v && Equals(*v);
    }
    int32_t GetHashCode() const {
        // Adds the raw bit patterns as unsigned, where overflow wraps by definition. The sum
        // ignores order, so (1, 2) and (2, 1) share a hash.
        return int32_t(std::bit_cast<uint32_t>(X) + std::bit_cast<uint32_t>(Y));
    }
    // "{X:1.5 Y:-2}": the braced, labelled form the level text parser reads back.
    std::string ToString() const;

    static constexpr Vector2 Add(Vector2 a, Vector2 b) { return {a.X + b.X, a.Y + b.Y}; }
    // Add returns a finished value before result is written, which is why result may be a or b
    // itself; the other output forms rely on the same order.
    static constexpr void Add(const Vector2& a, const Vector2& b, Vector2& result) { result = Add(a, b); }

    static constexpr Vector2 Subtract(Vector2 a, Vector2 b) { return {a.X - b.X, a.Y - b.Y}; }
    static constexpr void Subtract(const Vector2& a, const Vector2& b, Vector2& result) { result = Subtract(a, b); }

    static constexpr Vector2 Multiply(Vector2 a, Vector2 b) { return {a.X * b.X, a.Y * b.Y}; }
    static constexpr void Multiply(const Vector2& a, const Vector2& b, Vector2& result) { result = Multiply(a, b); }
    static constexpr Vector2 Multiply(Vector2 a, float s) { return {a.X * s, a.Y * s}; }
    static constexpr void Multiply(const Vector2& a, float s, Vector2& result) { result = Multiply(a, s); }

    static constexpr Vector2 Divide(Vector2 a, Vector2 b) { return {a.X / b.X, a.Y / b.Y}; }
    static constexpr void Divide(const Vector2& a, const Vector2& b, Vector2& result) { result = Divide(a, b); }
    // Multiplies by the float reciprocal, which may differ in the last bit from a true division.
    static constexpr Vector2 Divide(Vector2 a, float s) {
        // With s = 0 this is infinite, so nonzero components become infinite and zero ones NaN.
        float r = 1.0f / s;
        return {a.X * r, a.Y * r};
    }
    static constexpr void Divide(const Vector2& a, float s, Vector2& result) { result = Divide(a, s); }

    // Subtracting from 0 instead of using unary minus keeps zeros positive: 0 - 0 is +0, where -X
    // would give -0.
    static constexpr Vector2 Negate(Vector2 a) { return {0.0f - a.X, 0.0f - a.Y}; }
    static constexpr void Negate(const Vector2& a, Vector2& result) { result = Negate(a); }

    static Vector2 Normalize(Vector2 a) {
        a.Normalize();
        return a;
    }
    static void Normalize(const Vector2& a, Vector2& result) { result = Normalize(a); }

    // The product of two floats is exact in a double, so only the sum and the final conversion can
    // round.
    static constexpr float Dot(Vector2 a, Vector2 b) { return float(double(a.X) * b.X + double(a.Y) * b.Y); }
    static constexpr void Dot(const Vector2& a, const Vector2& b, float& result) { result = Dot(a, b); }

    // The differences are rounded to float before they are squared.
    static constexpr float DistanceSquared(Vector2 a, Vector2 b) {
        // For X values 16777216 and -1 the float difference is 16777216, not 16777217; the double
        // type of dx only helps the squares.
        double dx = a.X - b.X, dy = a.Y - b.Y;
        return float(dx * dx + dy * dy);
    }
    static constexpr void DistanceSquared(const Vector2& a, const Vector2& b, float& result) {
        result = DistanceSquared(a, b);
    }
    static float Distance(Vector2 a, Vector2 b) {
        // Repeats the sum instead of calling DistanceSquared, so the root is taken before the sum
        // is rounded to float.
        double dx = a.X - b.X, dy = a.Y - b.Y;
        return float(std::sqrt(dx * dx + dy * dy));
    }
    static void Distance(const Vector2& a, const Vector2& b, float& result) { result = Distance(a, b); }

    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float s) {
        return {MathHelper::Lerp(a.X, b.X, s), MathHelper::Lerp(a.Y, b.Y, s)};
    }
    static constexpr void Lerp(const Vector2& a, const Vector2& b, float s, Vector2& result) { result = Lerp(a, b, s); }

    static constexpr Vector2 Barycentric(Vector2 a, Vector2 b, Vector2 c, float s1, float s2) {
        return {MathHelper::Barycentric(a.X, b.X, c.X, s1, s2), MathHelper::Barycentric(a.Y, b.Y, c.Y, s1, s2)};
    }
    static constexpr void Barycentric(const Vector2& a, const Vector2& b, const Vector2& c, float s1, float s2,
                                      Vector2& result) {
        result = Barycentric(a, b, c, s1, s2);
    }

    static constexpr Vector2 CatmullRom(Vector2 a, Vector2 b, Vector2 c, Vector2 d, float s) {
        return {MathHelper::CatmullRom(a.X, b.X, c.X, d.X, s), MathHelper::CatmullRom(a.Y, b.Y, c.Y, d.Y, s)};
    }
    static constexpr void CatmullRom(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d, float s,
                                     Vector2& result) {
        result = CatmullRom(a, b, c, d, s);
    }

    // Arguments alternate value and tangent; since the four share one type, a wrong order still
    // compiles.
    static constexpr Vector2 Hermite(Vector2 value1, Vector2 tangent1, Vector2 value2, Vector2 tangent2, float s) {
        return {MathHelper::Hermite(value1.X, tangent1.X, value2.X, tangent2.X, s),
                MathHelper::Hermite(value1.Y, tangent1.Y, value2.Y, tangent2.Y, s)};
    }
    static constexpr void Hermite(const Vector2& value1, const Vector2& tangent1, const Vector2& value2,
                                  const Vector2& tangent2, float s, Vector2& result) {
        result = Hermite(value1, tangent1, value2, tangent2, s);
    }

    static constexpr Vector2 SmoothStep(Vector2 a, Vector2 b, float s) {
        return {MathHelper::SmoothStep(a.X, b.X, s), MathHelper::SmoothStep(a.Y, b.Y, s)};
    }
    static constexpr void SmoothStep(const Vector2& a, const Vector2& b, float s, Vector2& result) {
        result = SmoothStep(a, b, s);
    }

    // Per component: max when above it, then min when below it, so min wins when min > max.
    static constexpr Vector2 Clamp(Vector2 value, Vector2 min, Vector2 max) {
        return {MathHelper::Clamp(value.X, min.X, max.X), MathHelper::Clamp(value.Y, min.Y, max.Y)};
    }
    static constexpr void Clamp(const Vector2& value, const Vector2& min, const Vector2& max, Vector2& result) {
        result = Clamp(value, min, max);
    }

    // Strict comparisons that fall back to b's component on ties and on NaN.
    static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {a.X > b.X ? a.X : b.X, a.Y > b.Y ? a.Y : b.Y}; }
    static constexpr void Max(const Vector2& a, const Vector2& b, Vector2& result) { result = Max(a, b); }
    // Operand order matters with NaN: Min(NaN, 2) gives 2 but Min(2, NaN) gives NaN, because a
    // false comparison picks b.
    static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {a.X < b.X ? a.X : b.X, a.Y < b.Y ? a.Y : b.Y}; }
    static constexpr void Min(const Vector2& a, const Vector2& b, Vector2& result) { result = Min(a, b); }

    // The normal is used as given, not normalised.
    static constexpr Vector2 Reflect(Vector2 vector, Vector2 normal) {
        // Twice the dot product, rounded to float before it scales the normal. For vector (1, -1)
        // and normal (0, 1), d is -2 and the result is (1, 1).
        float d = float(2.0 * (double(vector.X) * normal.X + double(vector.Y) * normal.Y));
        return {float(double(vector.X) - double(normal.X) * d), float(double(vector.Y) - double(normal.Y) * d)};
    }
    static constexpr void Reflect(const Vector2& vector, const Vector2& normal, Vector2& result) {
        result = Reflect(vector, normal);
    }

    // The point as the row (X, Y, 0, 1) times the matrix.
    static Vector2 Transform(Vector2 position, const Matrix& matrix);
    static void Transform(const Vector2& position, const Matrix& matrix, Vector2& result);
    static Vector2 TransformNormal(Vector2 normal, const Matrix& matrix);
    static void TransformNormal(const Vector2& normal, const Matrix& matrix, Vector2& result);

    constexpr Vector2 operator-() const { return Negate(*this); }
    friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return Add(a, b); }
    friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return Subtract(a, b); }
    friend constexpr Vector2 operator*(Vector2 a, Vector2 b) { return Multiply(a, b); }
    friend constexpr Vector2 operator*(Vector2 a, float s) { return Multiply(a, s); }
    friend constexpr Vector2 operator*(float s, Vector2 a) { return Multiply(a, s); }
    friend constexpr Vector2 operator/(Vector2 a, Vector2 b) { return Divide(a, b); }
    // Goes through the reciprocal, so v / s may differ in the last bit from v / Vector2(s), which
    // divides each component.
    friend constexpr Vector2 operator/(Vector2 a, float s) { return Divide(a, s); }
    friend constexpr bool operator==(Vector2 a, Vector2 b) { return a.Equals(b); }
    friend constexpr bool operator!=(Vector2 a, Vector2 b) { return !a.Equals(b); }

    // The operand is a copy and the right side is complete before *this is assigned, so v += v
    // works, as does v *= v.X below.
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(Vector2 o) { return *this = *this * o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    Vector2& operator/=(Vector2 o) { return *this = *this / o; }
    Vector2& operator/=(float s) { return *this = *this / s; }
};

// Inline gives one shared object across translation units, and constexpr fixes the value at
// compile time, so other static initialisers can read it whatever their order.
inline constexpr Vector2 Vector2::Zero{0.0f, 0.0f};
inline constexpr Vector2 Vector2::One{1.0f, 1.0f};
inline constexpr Vector2 Vector2::UnitX{1.0f, 0.0f};
inline constexpr Vector2 Vector2::UnitY{0.0f, 1.0f};

}  // namespace Corbel::Framework

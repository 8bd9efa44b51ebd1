#pragma once
// Exact rationals and 2x3 affine transforms over them, for pixel and touch mapping without rounding.
#include <cstdint>
#include <string>

namespace Corbel::Framework {

struct Fraction {
    int32_t Numerator = 0;
    int32_t Denominator = 1;

    constexpr Fraction() = default;
    // Normalizes: positive denominator, no common factor, zero as 0/1.
    Fraction(int64_t numerator, int64_t denominator);
    Fraction(int32_t n) : Numerator(n), Denominator(1) {}  // NOLINT: integers convert implicitly

    // Truncates towards zero. A zero denominator (transforms over an empty size) reads as 0 instead of trapping.
    int32_t ToInt32() const { return Denominator == 0 ? 0 : Numerator / Denominator; }
    std::string ToString() const;

    friend Fraction operator+(Fraction a, Fraction b);
    friend Fraction operator-(Fraction a, Fraction b);
    friend Fraction operator*(Fraction a, Fraction b);
    friend Fraction operator/(Fraction a, Fraction b);
    friend bool operator==(Fraction a, Fraction b) = default;
};

// Row-vector convention: (x, y) maps to (x*M11 + y*M21 + M31, x*M12 + y*M22 + M32).
struct FractionTransform {
    Fraction M11{1}, M12{0}, M21{0}, M22{1}, M31{0}, M32{0};

    FractionTransform() = default;
    FractionTransform(Fraction m11, Fraction m12, Fraction m21, Fraction m22, Fraction m31, Fraction m32)
        : M11(m11), M12(m12), M21(m21), M22(m22), M31(m31), M32(m32) {}

    static FractionTransform Identity() { return {}; }
    // Maps x in [l, r] and y in [b, t] onto [-1, 1].
    static FractionTransform CreateOrthographic(int l, int r, int b, int t);
    static FractionTransform CreateOrthographicInverse(int l, int r, int b, int t);
    static FractionTransform CreateRotation(int cosine, int sine);
    // Applies a, then b.
    static FractionTransform Multiply(const FractionTransform& a, const FractionTransform& b);

    void Transform(int x, int y, int& outX, int& outY) const;
    std::string ToString() const;

    friend bool operator==(const FractionTransform&, const FractionTransform&) = default;
};

}  // namespace Corbel::Framework

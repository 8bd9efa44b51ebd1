/*
 * Implements exact fractions and the affine transforms built from them. The operators form their
 * products in 64 bits and pass them to the normalizing constructor, which reduces them and narrows
 * them to 32 bits. Transforms are composed entirely in fractions, and Transform drops the
 * fractional part only at the end, so chained mappings gather no rounding error.
 */
#include "framework/graphics/Fraction.h"

#include <limits>

#include "framework/core/Exceptions.h"

namespace Corbel::Framework {
namespace {

// Euclid's algorithm on absolute values: 640 and 480 leave 160, then 480 and 160 leave 0, giving
// 160. With b zero it returns the absolute value of a.
int64_t Gcd(int64_t a, int64_t b) {
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0) {
        int64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

int32_t Narrow(int64_t v) {
    // Throws instead of wrapping when a reduced value still does not fit.
    if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
        throw OverflowException("Fraction overflowed.");
    return int32_t(v);
}

}  // namespace

Fraction::Fraction(int64_t numerator, int64_t denominator) {
    // Products are formed in 64 bits and reduced before narrowing, so sizes of a few thousand never wrap.
    if (denominator < 0) {
        // The sign moves to the numerator, so 2/-320 becomes -2/320 and then -1/160.
        numerator = -numerator;
        denominator = -denominator;
    }
    if (numerator == 0) {
        // Zero has a single form, which the memberwise equality depends on; even 0/0 becomes 0/1.
        denominator = 1;
    } else {
        // A zero denominator is kept when the numerator is not zero: 2/0 reduces to 1/0, which
        // ToInt32 reads as 0.
        int64_t g = Gcd(numerator, denominator);
        if (g > 1) {
            numerator /= g;
            denominator /= g;
        }
    }
    Numerator = Narrow(numerator);
    Denominator = Narrow(denominator);
}

std::string Fraction::ToString() const {
    if (Denominator == 1) return std::to_string(Numerator);
    return std::to_string(Numerator) + "/" + std::to_string(Denominator);
}

Fraction operator+(Fraction a, Fraction b) {
    return Fraction(int64_t(a.Numerator) * b.Denominator + int64_t(b.Numerator) * a.Denominator,
                    int64_t(a.Denominator) * b.Denominator);
}

Fraction operator-(Fraction a, Fraction b) {
    return Fraction(int64_t(a.Numerator) * b.Denominator - int64_t(b.Numerator) * a.Denominator,
                    int64_t(a.Denominator) * b.Denominator);
}

Fraction operator*(Fraction a, Fraction b) {
    return Fraction(int64_t(a.Numerator) * b.Numerator, int64_t(a.Denominator) * b.Denominator);
}

// Dividing by zero does not throw; a nonzero numerator yields a zero denominator.
Fraction operator/(Fraction a, Fraction b) {
    return Fraction(int64_t(a.Numerator) * b.Denominator, int64_t(a.Denominator) * b.Numerator);
}

// Passing b greater than t flips the y axis, as top-left-origin callers do. Widening before the
// subtraction avoids int overflow.
FractionTransform FractionTransform::CreateOrthographic(int l, int r, int b, int t) {
    return {Fraction(2, int64_t(r) - l), 0, 0, Fraction(2, int64_t(t) - b),
            Fraction(int64_t(l) + r, int64_t(l) - r), Fraction(int64_t(b) + t, int64_t(b) - t)};
}

FractionTransform FractionTransform::CreateOrthographicInverse(int l, int r, int b, int t) {
    return {Fraction(int64_t(r) - l, 2), 0, 0, Fraction(int64_t(t) - b, 2),
            Fraction(int64_t(l) + r, 2), Fraction(int64_t(b) + t, 2)};
}

// Integer cosine and sine keep this exact, which limits it to multiples of a quarter turn.
FractionTransform FractionTransform::CreateRotation(int c, int s) { return {c, s, -s, c, 0, 0}; }

// The implied third column is (0, 0, 1), so b's translation is added unscaled while a's passes
// through b.
FractionTransform FractionTransform::Multiply(const FractionTransform& a, const FractionTransform& b) {
    return {a.M11 * b.M11 + a.M12 * b.M21,
            a.M11 * b.M12 + a.M12 * b.M22,
            a.M21 * b.M11 + a.M22 * b.M21,
            a.M21 * b.M12 + a.M22 * b.M22,
            a.M31 * b.M11 + a.M32 * b.M21 + b.M31,
            a.M31 * b.M12 + a.M32 * b.M22 + b.M32};
}

void FractionTransform::Transform(int x, int y, int& outX, int& outY) const {
    Fraction fx(x), fy(y);
    // Truncation happens once, after the full sum; truncating each term could lose a whole pixel.
    outX = (fx * M11 + fy * M21 + M31).ToInt32();
    outY = (fx * M12 + fy * M22 + M32).ToInt32();
}

std::string FractionTransform::ToString() const {
    std::string text = "{";
    for (const Fraction* m : {&M11, &M12, &M21, &M22, &M31, &M32}) {
        // Comparing addresses, not values, puts a space before each element but the first; the
        // identity prints as {1 0 0 1 0 0}.
        if (m != &M11) text += ' ';
        text += m->ToString();
    }
    return text + "}";
}

}  // namespace Corbel::Framework

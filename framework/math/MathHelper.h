/*
 * Stateless helpers for clamping, interpolation and angles. They work on their arguments alone,
 * and SmoothStep is built from Clamp and Hermite.
 */
#pragma once
// Scalar float helpers. Each widens to double, evaluates in double and rounds to float once.
#include <cmath>
#include <limits>

namespace Corbel::Framework {

class MathHelper {
public:
    // Upper bound first, then lower, so min wins when min > max; NaN bounds never match.
    static constexpr float Clamp(float value, float min, float max) {
        // With value 3, min 5 and max 1 this gives 1, and the next line raises it to 5. A NaN
        // value passes through both.
        float v = value > max ? max : value;
        return v < min ? min : v;
    }

    static constexpr float Max(float a, float b) {
        // Without this test Max(NaN, 1) would return 1, because a > b is false for NaN.
        if (a != a) return a;
        if (b != b) return b;
        return a > b ? a : b;
    }

    static constexpr float Min(float a, float b) {
        if (a != a) return a;
        if (b != b) return b;
        return a < b ? a : b;
    }

    static float Distance(float a, float b) { return std::fabs(a - b); }

    // The amount is not clamped: Lerp(10, 20, 1.5) gives 25.
    static constexpr float Lerp(float a, float b, float amount) {
        return float(double(a) + (double(b) - double(a)) * double(amount));
    }

    // amount1 weighs v2, amount2 weighs v3 and v1 takes the rest: 0, 10, 20 with 0.5 and 0.25 give
    // 10.
    static constexpr float Barycentric(float v1, float v2, float v3, float amount1, float amount2) {
        double a = v1;
        return float(a + (double(v2) - a) * double(amount1) + (double(v3) - a) * double(amount2));
    }

    // Passes through v2 at amount 0 and v3 at amount 1; v1 and v4 only shape the slopes.
    static constexpr float CatmullRom(float v1, float v2, float v3, float v4, float amount) {
        double a = v1, b = v2, c = v3, d = v4;
        double s = amount, s2 = s * s, s3 = s2 * s;
        return float(0.5 * (2.0 * b + (c - a) * s + (2.0 * a - 5.0 * b + 4.0 * c - d) * s2 +
                            (3.0 * b - a - 3.0 * c + d) * s3));
    }

    static constexpr float Hermite(float value1, float tangent1, float value2, float tangent2, float amount) {
        // Both ends return their value exactly, whatever the tangents, with no rounding from the
        // polynomial.
        if (amount == 0.0f) return value1;
        if (amount == 1.0f) return value2;
        double v1 = value1, t1 = tangent1, v2 = value2, t2 = tangent2;
        double s = amount, s2 = s * s, s3 = s2 * s;
        return float((3.0 * v2 - 3.0 * v1 - 2.0 * t1 - t2) * s2 + (2.0 * v1 - 2.0 * v2 + t2 + t1) * s3 + t1 * s + v1);
    }

    // Zero tangents flatten both ends: SmoothStep(0, 10, 0.25) gives 1.5625.
    static constexpr float SmoothStep(float value1, float value2, float amount) {
        return Hermite(value1, 0.0f, value2, 0.0f, Clamp(amount, 0.0f, 1.0f));
    }

    static constexpr float ToDegrees(float radians) { return float(double(radians) * 57.29577951308232); }
    static constexpr float ToRadians(float degrees) { return float(double(degrees) * 0.017453292519943295); }

    // Into (-pi, pi] with the float nearest pi as the bound; that float itself wraps to the negative side.
    static float WrapAngle(float angle) {
        constexpr double floatPi = 3.1415927410125732;
        constexpr double floatTwoPi = 6.2831854820251465;
        // remainder subtracts the nearest multiple of two pi, so 4 becomes about -2.283. An
        // infinite or NaN angle gives NaN, which fails both tests below.
        float r = float(std::remainder(double(angle), 6.283185307179586));
        // Rounding to float can land exactly on the excluded lower bound, which is moved to the
        // upper one.
        if (r <= -floatPi)
            r = float(double(r) + floatTwoPi);
        else if (r > floatPi)
            r = float(double(r) - floatTwoPi);
        return r;
    }
};

}  // namespace Corbel::Framework

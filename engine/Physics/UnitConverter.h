/*
 * Scales lengths and vectors between simulation and display units by multiplying with one of two
 * stored factors, each the reciprocal of the other. The overloads differ only in the argument
 * types they accept. The factors are static, so changing the ratio affects every later conversion
 * in the program, while values already converted keep the old scale.
 */
#pragma once

#include <cstdint>

#include "framework/math/Point.h"
#include "framework/math/Vector2.h"
#include "framework/math/Vector3.h"

namespace Quenby::Physics {

// Converts between physics metres and display units at one fixed ratio (100 display units per metre).
class UnitConverter {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Vector3 = Corbel::Framework::Vector3;
    using Point = Corbel::Framework::Point;

    static float ToDisplayUnits(float simUnits) { return simUnits * displayUnitsPerSimUnit; }
    static float ToDisplayUnits(int32_t simUnits) { return static_cast<float>(simUnits) * displayUnitsPerSimUnit; }
    static Vector2 ToDisplayUnits(Vector2 simUnits) { return simUnits * displayUnitsPerSimUnit; }
    // The result is computed from a copy before it is assigned, so both arguments may be the same
    // vector.
    static void ToDisplayUnits(const Vector2& simUnits, Vector2& displayUnits) {
        displayUnits = ToDisplayUnits(simUnits);
    }
    static Vector3 ToDisplayUnits(Vector3 simUnits) { return simUnits * displayUnitsPerSimUnit; }
    static Vector2 ToDisplayUnits(float x, float y) { return ToDisplayUnits(Vector2(x, y)); }

    static float ToSimUnits(float displayUnits) { return displayUnits * simUnitsPerDisplayUnit; }
    // Narrows to float before scaling, so the result has float precision only.
    static float ToSimUnits(double displayUnits) { return ToSimUnits(static_cast<float>(displayUnits)); }
    static float ToSimUnits(int32_t displayUnits) { return static_cast<float>(displayUnits) * simUnitsPerDisplayUnit; }
    static Vector2 ToSimUnits(Vector2 displayUnits) { return displayUnits * simUnitsPerDisplayUnit; }
    static void ToSimUnits(const Vector2& displayUnits, Vector2& simUnits) { simUnits = ToSimUnits(displayUnits); }
    // Integer pixels become floats before scaling, so fractions survive: a point of (250, 50)
    // gives (2.5, 0.5) at the starting ratio.
    static Vector2 ToSimUnits(Point displayUnits) {
        return ToSimUnits(Vector2(static_cast<float>(displayUnits.X), static_cast<float>(displayUnits.Y)));
    }
    static Vector3 ToSimUnits(Vector3 displayUnits) { return displayUnits * simUnitsPerDisplayUnit; }
    static Vector2 ToSimUnits(double x, double y) {
        return ToSimUnits(Vector2(static_cast<float>(x), static_cast<float>(y)));
    }
    static Vector2 ToSimUnits(float x, float y) { return ToSimUnits(Vector2(x, y)); }

    // Sets both factors together so that converting there and back returns the same length, up to
    // rounding. The ratio must not be zero, as it is the divisor. A ratio of 50 stores 50 and
    // 0.02.
    static void SetDisplayUnitsPerSimUnit(float ratio) {
        displayUnitsPerSimUnit = ratio;
        simUnitsPerDisplayUnit = 1.0f / ratio;
    }
    // Independent of the unit ratio. The product is formed in double and rounded to float once, at
    // the end: 2 and 3 give 30.
    static float ProductTimesFive(float a, float b) { return static_cast<float>(static_cast<double>(a) * b * 5.0); }

    static float DisplayUnitsPerSimUnit() { return displayUnitsPerSimUnit; }
    static float SimUnitsPerDisplayUnit() { return simUnitsPerDisplayUnit; }

private:
    static inline float displayUnitsPerSimUnit = 100.0f;
    static inline float simUnitsPerDisplayUnit = 1.0f / 100.0f;
};

}  // namespace Quenby::Physics

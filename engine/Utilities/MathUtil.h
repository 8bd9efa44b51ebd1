#pragma once
// Angles of vectors and the smootherstep curve.
#include "framework/math/Vector2.h"

namespace Quenby::Utilities {

class MathUtil {
public:
    static float AngleOf(Corbel::Framework::Vector2 v);
    static Corbel::Framework::Vector2 VectorFromAngle(float angle);
    // A unit vector turned from v's direction by angle, whatever v's length.
    static Corbel::Framework::Vector2 RotateDirection(Corbel::Framework::Vector2 v, float angle);
    // Turns from a toward b the short way round.
    static float LerpAngle(float a, float b, float t);
    // a at t <= 0, b at t >= 1, 6t^5 - 15t^4 + 10t^3 between.
    static float SmootherStep(float a, float b, float t);
    static Corbel::Framework::Vector2 SmootherStep(Corbel::Framework::Vector2 a, Corbel::Framework::Vector2 b, float t);
};

}  // namespace Quenby::Utilities

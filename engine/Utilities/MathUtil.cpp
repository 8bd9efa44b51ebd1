/*
 * Converts between vectors and radian angles and interpolates angles and values, doing the
 * arithmetic in double and narrowing to float at the end.
 */
#include "engine/Utilities/MathUtil.h"

#include <cmath>

#include "framework/math/MathHelper.h"

namespace Quenby::Utilities {

using Corbel::Framework::MathHelper;
using Corbel::Framework::Vector2;

float MathUtil::AngleOf(Vector2 v) { return float(std::atan2(double(v.Y), double(v.X))); }

Vector2 MathUtil::VectorFromAngle(float angle) {
    return Vector2(float(std::cos(double(angle))), float(std::sin(double(angle))));
}

Vector2 MathUtil::RotateDirection(Vector2 v, float angle) {
    return VectorFromAngle(float(double(AngleOf(v)) + double(angle)));
}

float MathUtil::LerpAngle(float a, float b, float t) {
    // Wrapping the difference picks the short way: from 3 to -3 the raw -6 becomes about 0.283, so
    // t = 1 yields 3.283, which is not wrapped again.
    float turn = MathHelper::WrapAngle(float(double(b) - double(a)));
    return float(double(a) + double(turn) * double(t));
}

float MathUtil::SmootherStep(float a, float b, float t) {
    double c = MathHelper::Clamp(t, 0.0f, 1.0f);
    double s = c * c * c * (10.0 + c * (6.0 * c - 15.0));
    return float(double(b) * s + double(a) * (1.0 - s));
}

Vector2 MathUtil::SmootherStep(Vector2 a, Vector2 b, float t) {
    return Vector2(SmootherStep(a.X, b.X, t), SmootherStep(a.Y, b.Y, t));
}

}  // namespace Quenby::Utilities

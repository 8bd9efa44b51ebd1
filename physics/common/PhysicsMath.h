#pragma once
// Small geometric predicates shared by the polygon tools.
#include "framework/math/Vector2.h"
#include "physics/Settings.h"

namespace GirderPhysics::Common {

using Corbel::Framework::Vector2;

class PhysicsMath {
public:
    // Signed angle from a to b in [-pi, pi].
    static double VectorAngle(Vector2 a, Vector2 b);
    // Twice the signed area of the triangle; positive when a, b, c run counter-clockwise.
    static float TwiceSignedArea(Vector2 a, Vector2 b, Vector2 c);
    static float Area(Vector2 a, Vector2 b, Vector2 c) { return TwiceSignedArea(a, b, c); }
    // The exact sign (1, 0 or -1) of twice the signed area of a, b, c, however far out or thin the triangle:
    // 1 when they run counter-clockwise, 0 when they lie on one line. The points must be finite.
    static int Orientation(float ax, float ay, float bx, float by, float cx, float cy);
    static int Orientation(Vector2 a, Vector2 b, Vector2 c) { return Orientation(a.X, a.Y, b.X, b.Y, c.X, c.Y); }
    static bool Collinear(Vector2 a, Vector2 b, Vector2 c, float tolerance = 0.0f);
    static void CrossScalarVector(float s, const Vector2& a, Vector2& b) { b = Vector2(-s * a.Y, s * a.X); }
    static float Cross(Vector2 a, Vector2 b) { return float(double(a.X) * b.Y - double(a.Y) * b.X); }
    static bool FloatEquals(float x, float y) { return std::fabs(x - y) <= Settings::Epsilon; }
    static bool FloatEquals(float x, float y, float delta) { return y - delta <= x && x <= y + delta; }
    static bool FloatInRange(float x, float min, float max) { return min <= x && x <= max; }
};

}  // namespace GirderPhysics::Common

#include "physics/common/PhysicsMath.h"

#include <cmath>
#include <numbers>

namespace GirderPhysics::Common {

double PhysicsMath::VectorAngle(Vector2 a, Vector2 b) {
    double d = std::atan2(double(b.Y), double(b.X)) - std::atan2(double(a.Y), double(a.X));
    while (d > std::numbers::pi) d -= 2.0 * std::numbers::pi;
    while (d < -std::numbers::pi) d += 2.0 * std::numbers::pi;
    return d;
}

float PhysicsMath::TwiceSignedArea(Vector2 a, Vector2 b, Vector2 c) {
    return float(double(b.X) * (c.Y - a.Y) + double(a.X) * (b.Y - c.Y) + double(c.X) * (a.Y - b.Y));
}

bool PhysicsMath::Collinear(Vector2 a, Vector2 b, Vector2 c, float tolerance) {
    return FloatInRange(TwiceSignedArea(a, b, c), -tolerance, tolerance);
}

}  // namespace GirderPhysics::Common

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

int PhysicsMath::Orientation(float ax, float ay, float bx, float by, float cx, float cy) {
    // In double first, with the bound on its rounding error; only a result inside the bound is summed exactly.
    const double left = (double(ax) - cx) * (double(by) - cy);
    const double right = (double(ay) - cy) * (double(bx) - cx);
    const double det = left - right;
    const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (-det > bound) return -1;
    // The six products of floats are exact in double; their sum is kept exactly as an expansion of
    // non-overlapping doubles, smallest first, whose largest part has the sign of the whole.
    const double terms[6] = {double(ax) * by, -double(ax) * cy, -double(cx) * by,
                             -double(ay) * bx, double(ay) * cx, double(cy) * bx};
    double parts[12];
    int count = 0;
    for (double term : terms) {
        double q = term;
        int kept = 0;
        for (int i = 0; i < count; ++i) {
            const double sum = q + parts[i];
            const double bVirtual = sum - q;
            const double error = (q - (sum - bVirtual)) + (parts[i] - bVirtual);
            if (error != 0) parts[kept++] = error;
            q = sum;
        }
        if (q != 0) parts[kept++] = q;
        count = kept;
    }
    return count == 0 ? 0 : (parts[count - 1] > 0 ? 1 : -1);
}

bool PhysicsMath::Collinear(Vector2 a, Vector2 b, Vector2 c, float tolerance) {
    return FloatInRange(TwiceSignedArea(a, b, c), -tolerance, tolerance);
}

}  // namespace GirderPhysics::Common

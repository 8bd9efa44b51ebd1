#pragma once
// The box from (x0, y0) to (x1, y1), as the collision tests write them.
#include <box2d/b2_collision.h>

namespace CollisionTest {

inline b2AABB Box(float x0, float y0, float x1, float y1) {
    b2AABB b;
    b.lowerBound.Set(x0, y0);
    b.upperBound.Set(x1, y1);
    return b;
}

}  // namespace CollisionTest

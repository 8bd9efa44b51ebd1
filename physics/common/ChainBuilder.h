#pragma once
// A chain of rectangular links laid along the straight path from start to end.
#include "physics/common/SplinePath.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Common {

using Dynamics::PhysicsWorld;

class ChainBuilder {
public:
    // The link width and height are half-extents. Each link is jointed to the one before it at its ends;
    // the pins hold the first or last link to the world where it starts. Returns the path of the links.
    static SplinePath CreateChain(PhysicsWorld& world, Vector2 start, Vector2 end, float linkWidth, float linkHeight,
                                  bool pinStart, bool pinEnd, int linkCount, float linkDensity);
};

}  // namespace GirderPhysics::Common

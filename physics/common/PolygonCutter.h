#pragma once
// Cuts bodies along a segment like a knife drawn through the world: every non-static body with a polygon
// fixture the segment crosses is replaced by a dynamic body for each side of the cut, holding the usable
// pieces of its crossed polygons on that side and its other fixtures that lie there (by the side of the cut's
// line their middle is on), with a gap of about the split size between the sides. Entry and exit points are
// paired by fixture.
#include "physics/common/VertexList.h"

namespace GirderPhysics::Dynamics {
class Fixture;
class PhysicsWorld;
}  // namespace GirderPhysics::Dynamics

namespace GirderPhysics::Common {

class PolygonCutter {
public:
    // Nothing happens when either end lies inside a fixture. The cut bodies leave at the next step; each side
    // is a body at its own mass centre, turned and moving as the cut body was there. Non-finite ends, a non-finite
    // or negative split size, and a piece whose mass the engine could not hold are bad-argument errors, raised
    // before the world is touched.
    static void Cut(Dynamics::PhysicsWorld& world, Vector2 start, Vector2 end, float splitSize);
    // The two outlines, in the fixture's body frame, on either side of the line through the world points entry
    // and exit; both empty for a shape that is not a polygon.
    static void SplitShape(const Dynamics::Fixture* fixture, Vector2 entryPoint, Vector2 exitPoint, float splitSize,
                           VertexList& first, VertexList& second);
    // At least 3 finite points, some area, no vanishing edge, convex and counter-clockwise.
    static bool IsUsablePiece(const VertexList& outline);
};

}  // namespace GirderPhysics::Common

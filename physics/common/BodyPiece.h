#pragma once
// A piece of a body that becomes a body of its own (a cut piece, a shattered part), placed at the piece's own
// centre: a piece of a body the engine holds is then held too, however far out the old body's origin lay.
#include <any>
#include <optional>

#include "physics/collision/shapes/Shapes.h"
#include "physics/common/VertexList.h"

namespace GirderPhysics::Dynamics {
class Body;
class PhysicsWorld;
}  // namespace GirderPhysics::Dynamics

namespace GirderPhysics::Common {

struct BodyPiece {
    // The outline, given in the old body's frame, moved to its own centre; none when it cannot be a polygon.
    static std::optional<BodyPiece> FromOutline(const VertexList& outline, float density);

    // Why the engine could not hold the piece as a dynamic body, or null when it can.
    const char* MassProblem() const;
    // A new dynamic body holding the piece where it lies on the old body, turned as the old body is. The caller
    // gives it its motion.
    Dynamics::Body* Make(Dynamics::PhysicsWorld& world, const Dynamics::Body& old, std::any bodyUserData,
                         std::any fixtureUserData) const;

    // About the piece's centre.
    Collision::Shapes::PolygonShape Shape;
    // In the old body's frame.
    Vector2 Centre;
};

}  // namespace GirderPhysics::Common

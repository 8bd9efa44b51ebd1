#pragma once
// A piece of a body that becomes a body of its own (a cut piece, a shattered part), placed at the piece's own
// centre: a piece of a body the engine holds is then held too, however far out the old body's origin lay.
#include <any>
#include <memory>
#include <optional>
#include <vector>

#include "physics/collision/shapes/Shapes.h"
#include "physics/common/VertexList.h"

namespace GirderPhysics::Dynamics {
class Body;
class Fixture;
class PhysicsWorld;
}  // namespace GirderPhysics::Dynamics

namespace GirderPhysics::Common {

struct BodyPiece {
    // The outline, given in the old body's frame, moved to its own centre; none when it cannot be a polygon.
    static std::optional<BodyPiece> FromOutline(const VertexList& outline, float density);

    // Why the engine could not hold the piece as a dynamic body, or null when it can.
    const char* MassProblem() const;
    // A new dynamic body holding the piece where it lies on the old body, turned as the old body is; nothing is
    // left of it when it is refused. The caller gives it its motion.
    Dynamics::Body* Make(Dynamics::PhysicsWorld& world, const Dynamics::Body& old, std::any bodyUserData,
                         std::any fixtureUserData) const;

    // About the piece's centre.
    Collision::Shapes::PolygonShape Shape;
    // In the old body's frame.
    Vector2 Centre;
};

// Shapes of a body that go on together as a body of their own, placed at their mass centre like a piece: each
// a new shape, or the shape of one of the old body's fixtures, whose settings its new fixture takes (friction,
// restitution, filter data, sensor flag and user data; handlers stay with the old fixture).
class BodyParts {
public:
    // The shape is given in the old body's frame.
    void Add(const Collision::Shapes::Shape& shape, const Dynamics::Fixture* from = nullptr);
    bool Empty() const { return parts_.empty(); }

    // Moves the shapes to the parts' centre. Why they could not be a dynamic body there, or null when they
    // can; nothing but the parts changes.
    const char* Prepare();
    // A new dynamic body of the prepared parts where they lie on the old body, turned as it is; nothing is left
    // of it when it is refused. The caller gives it its motion.
    Dynamics::Body* Make(Dynamics::PhysicsWorld& world, const Dynamics::Body& old) const;
    // Once prepared, the parts' centre in the old body's frame.
    Vector2 Centre() const { return centre_; }

private:
    struct Part {
        std::unique_ptr<Collision::Shapes::Shape> shape;
        const Dynamics::Fixture* from;
    };
    std::vector<Part> parts_;
    Vector2 centre_;
};

}  // namespace GirderPhysics::Common

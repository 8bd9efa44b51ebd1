#pragma once
// A dynamic body's mass as the engine works it out, and whether the engine can hold it. Box2D sums its
// shapes' masses, mass-weighted centres and inertias about the body's origin in float, newest fixture first,
// and then takes mass x |centre|^2 off that inertia. Far from the origin the difference keeps few of its
// digits, and the sums' rounding grows with the number of shapes; when nothing is left the engine asserts.
// The judgement works the sums out as the engine will and holds the result against the inertia about the
// body's centre, worked out in double from each shape's own: a body whose inertia the engine would lose or
// get badly wrong is refused, whatever its shapes look like one by one.
//
// The step needs more than sums that hold. A contact's effective mass is 1 / k with k = 1 / mass +
// r^2 / inertia at a point of the body r from its centre; the block solver squares k and weighs it against
// a thousand times a determinant, all in float. Dropped on ground for 600 steps, boxes of 0.01 to 1000 units
// rest where they should from a mass of 1e-18 to 1e19 and at 1e20 step to NaN; below 1e-18 they slide off
// tilted. A body is held to 2^-56 <= k <= 2^56 over every point its shapes reach, which keeps those squares
// and products in float's normal range with room to spare.
#include <box2d/box2d.h>

#include <vector>

#include "physics/collision/shapes/Shapes.h"

namespace GirderPhysics::Dynamics {

// One shape's part in its body's mass, worked out once.
struct ShapeMass {
    explicit ShapeMass(const Collision::Shapes::Shape& shape);

    float Density;
    // False for a polygon too small for the engine to weigh (it asserts on a vanishing area).
    bool Weighable = true;
    // As the engine works it out: mass, centre and inertia about the body's origin.
    b2MassData Engine{0.0f, b2Vec2(0, 0), 0.0f};
    // In double: the mass, its centre and the inertia about that centre.
    double Mass = 0, X = 0, Y = 0, Own = 0;
    // The box the shape reaches in the body's frame, its skin included; shapes that weigh nothing touch too.
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The engine's sums over shapes in the engine's order: the mass, the centre and the inertia about the body's
// origin. With nothing that weighs the engine leaves a dynamic body a mass of 0, which nothing moves.
b2MassData EngineMassSums(const std::vector<const ShapeMass*>& shapes);

// Why the engine could not hold a dynamic body of these shapes, given in the engine's order, or null when it
// can. With fixed rotation the engine keeps no inertia, so only the mass counts.
const char* BodyMassProblem(const std::vector<const ShapeMass*>& shapes, bool fixedRotation);

}  // namespace GirderPhysics::Dynamics

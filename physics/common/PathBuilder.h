#pragma once
// Physics objects along a spline path: edges or a loop following it, convex polygons filling it, bodies
// spread evenly along it and joints chaining bodies. A member that fails leaves nothing behind.
#include <any>
#include <vector>

#include "physics/collision/shapes/Shapes.h"
#include "physics/common/SplinePath.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/joints/EngineJoints.h"
#include "physics/dynamics/joints/RangeJoint.h"

namespace GirderPhysics::Common {

using Dynamics::Body;
using Dynamics::BodyType;
using Dynamics::Fixture;
using Dynamics::PhysicsWorld;

class PathBuilder {
public:
    // The kinds of joint that can chain bodies.
    enum class LinkKind { Revolute, Range };

    // A closed path gives one loop through the sampled points; an open one an edge from each point back
    // to the one before.
    static std::vector<Fixture*> ConvertPathToEdges(const SplinePath& path, Body* body, int subdivisions);
    // Only a closed path has an inside to fill.
    static std::vector<Fixture*> ConvertPathToPolygon(const SplinePath& path, Body* body, float density,
                                                      int subdivisions);

    // One body per point of the path's even subdivision, turned to the normal's angle, with a fixture of
    // each shape carrying the user data.
    static std::vector<Body*> EvenlyDistributeShapesAlongPath(PhysicsWorld& world, const SplinePath& path,
                                                              const std::vector<const Collision::Shapes::Shape*>& shapes,
                                                              BodyType type, int copies, std::any userData = {});
    static std::vector<Body*> EvenlyDistributeShapesAlongPath(PhysicsWorld& world, const SplinePath& path,
                                                              const Collision::Shapes::Shape& shape, BodyType type,
                                                              int copies, std::any userData = {});

    // Sets the velocity that takes the body towards the path's point at time, scaled by strength.
    static void MoveBodyOnPath(const SplinePath& path, Body* body, float time, float strength, float timeStep);

    // Joins each body (as body A) to the one before it (body B), and the first to the last when asked.
    static std::vector<Dynamics::Joints::RevoluteJoint*> AttachBodiesWithRevoluteJoint(
        PhysicsWorld& world, const std::vector<Body*>& bodies, Vector2 localAnchorA, Vector2 localAnchorB,
        bool connectFirstAndLast, bool collideConnected);
    static std::vector<Dynamics::Joints::RangeJoint*> AttachBodiesWithRangeJoint(
        PhysicsWorld& world, const std::vector<Body*>& bodies, Vector2 localAnchorA, Vector2 localAnchorB,
        bool connectFirstAndLast, bool collideConnected, float minLength, float maxLength);
};

}  // namespace GirderPhysics::Common

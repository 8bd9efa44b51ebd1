#pragma once
// A new body in a world with the fixtures of a standard outline, in one call. The body starts static at the
// origin or the given position and joins the world at its next step; the user data goes to the fixtures.
// A builder that fails leaves nothing behind.
#include <any>
#include <vector>

#include "physics/common/VertexList.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Dynamics {
class ShatterableBody;
}

namespace GirderPhysics::Common {

using Dynamics::Body;
using Dynamics::PhysicsWorld;

class BodyBuilder {
public:
    // These two give the body itself the user data.
    static Body* CreateBody(PhysicsWorld& world, std::any userData = {});
    static Body* CreateBodyAt(PhysicsWorld& world, Vector2 position, std::any userData = {});

    static Body* CreateEdge(PhysicsWorld& world, Vector2 start, Vector2 end, std::any userData = {});
    static Body* CreateLoop(PhysicsWorld& world, const VertexList& vertices, std::any userData = {});
    static Body* CreateLoopAt(PhysicsWorld& world, const VertexList& vertices, Vector2 position,
                              std::any userData = {});
    static Body* CreateRectangle(PhysicsWorld& world, float width, float height, float density,
                                 std::any userData = {});
    static Body* CreateRectangleAt(PhysicsWorld& world, float width, float height, float density, Vector2 position,
                                   std::any userData = {});
    static Body* CreateCircle(PhysicsWorld& world, float radius, float density, std::any userData = {});
    static Body* CreateCircleAt(PhysicsWorld& world, float radius, float density, Vector2 position,
                                std::any userData = {});
    static Body* CreateEllipse(PhysicsWorld& world, float xRadius, float yRadius, int edges, float density,
                               std::any userData = {});
    static Body* CreateEllipseAt(PhysicsWorld& world, float xRadius, float yRadius, int edges, float density,
                                 Vector2 position, std::any userData = {});
    static Body* CreatePolygon(PhysicsWorld& world, const VertexList& vertices, float density,
                               std::any userData = {});
    static Body* CreatePolygonAt(PhysicsWorld& world, const VertexList& vertices, float density, Vector2 position,
                                 std::any userData = {});
    static Body* CreateCompoundPolygon(PhysicsWorld& world, const std::vector<VertexList>& list, float density,
                                       std::any userData = {});
    static Body* CreateCompoundPolygonAt(PhysicsWorld& world, const std::vector<VertexList>& list, float density,
                                         Vector2 position, std::any userData = {});
    // One polygon when the outline is convex and small enough, else its convex parts.
    static Body* CreateGear(PhysicsWorld& world, float radius, int numberOfTeeth, float tipPercentage,
                            float toothHeight, float density, std::any userData = {});
    // A box of the end radius's width and the height, with a circle at each end, along the body's Y axis.
    static Body* CreateCapsule(PhysicsWorld& world, float height, float endRadius, float density,
                               std::any userData = {});
    static Body* CreateCapsuleAt(PhysicsWorld& world, float height, float topRadius, int topEdges,
                                 float bottomRadius, int bottomEdges, float density, Vector2 position,
                                 std::any userData = {});
    static Body* CreateRoundedRectangle(PhysicsWorld& world, float width, float height, float xRadius,
                                        float yRadius, int segments, float density, std::any userData = {});
    static Body* CreateRoundedRectangleAt(PhysicsWorld& world, float width, float height, float xRadius,
                                          float yRadius, int segments, float density, Vector2 position,
                                          std::any userData = {});
    // The body stays at the origin; position and angle place the arc inside it.
    static Body* CreateLineArc(PhysicsWorld& world, float radians, int sides, float radius, Vector2 position,
                               float angle, bool closed);
    static Body* CreateSolidArc(PhysicsWorld& world, float density, float radians, int sides, float radius,
                                Vector2 position, float angle);

    // The outline's ear-clipped convex parts as one shatterable body at the origin, listed in the world.
    static Dynamics::ShatterableBody* CreateShatterableBody(PhysicsWorld& world, const VertexList& vertices,
                                                           float density, std::any userData = {});

private:
    // One polygon below the vertex limit, else the outline's convex parts.
    static Body* CreateSplitOutline(PhysicsWorld& world, const VertexList& outline, float density, Vector2 position,
                                    std::any userData);
};

}  // namespace GirderPhysics::Common

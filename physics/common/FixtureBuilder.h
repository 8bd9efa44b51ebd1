#pragma once
// Fixtures of standard outlines on an existing body. Every shape is checked before anything is attached.
#include <any>
#include <vector>

#include "physics/common/VertexList.h"
#include "physics/dynamics/Body.h"

namespace GirderPhysics::Common {

using Dynamics::Body;
using Dynamics::Fixture;

class FixtureBuilder {
public:
    static Fixture* AttachEdge(Vector2 start, Vector2 end, Body* body, std::any userData = {});
    // A closed chain; it takes no density.
    static Fixture* AttachLoop(const VertexList& vertices, Body* body, std::any userData = {});
    static Fixture* AttachCircle(float radius, float density, Body* body, std::any userData = {});
    static Fixture* AttachCircle(float radius, float density, Body* body, Vector2 offset, std::any userData = {});
    static Fixture* AttachPolygon(const VertexList& vertices, float density, Body* body, std::any userData = {});
    static Fixture* AttachEllipse(float xRadius, float yRadius, int edges, float density, Body* body,
                                  std::any userData = {});
    // Two-point lists become edges, the others polygons; in list order.
    static std::vector<Fixture*> AttachCompoundPolygon(const std::vector<VertexList>& list, float density, Body* body,
                                                       std::any userData = {});
    static Fixture* AttachRectangle(float width, float height, float density, Vector2 offset, Body* body,
                                    std::any userData = {});
    static std::vector<Fixture*> AttachLineArc(float radians, int sides, float radius, Vector2 position, float angle,
                                               bool closed, Body* body);
    static std::vector<Fixture*> AttachSolidArc(float density, float radians, int sides, float radius,
                                                Vector2 position, float angle, Body* body);

    // The arc outline turned so that it is centred on the angle and moved to the position.
    static VertexList ArcOutline(float radians, int sides, float radius, Vector2 position, float angle);
};

}  // namespace GirderPhysics::Common

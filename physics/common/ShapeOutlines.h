#pragma once
// Closed outlines from a few numbers, centred on the local origin, counter-clockwise with y up.
#include "physics/common/VertexList.h"

namespace GirderPhysics::Common {

class ShapeOutlines {
public:
    static VertexList CreateRectangle(float halfWidth, float halfHeight);
    static VertexList CreateRectangle(float halfWidth, float halfHeight, Vector2 center, float angle);
    static VertexList CreateRoundedRectangle(float width, float height, float xRadius, float yRadius, int segments);
    static VertexList CreateLine(Vector2 start, Vector2 end);
    static VertexList CreateCircle(float radius, int numberOfEdges);
    static VertexList CreateEllipse(float xRadius, float yRadius, int numberOfEdges);
    // An open run from angle (sides - 1) * step down to angle step.
    static VertexList CreateArc(float radians, int sides, float radius);
    static VertexList CreateCapsule(float height, float endRadius, int edges);
    static VertexList CreateCapsule(float height, float topRadius, int topEdges, float bottomRadius, int bottomEdges);
    static VertexList CreateGear(float radius, int numberOfTeeth, float tipPercentage, float toothHeight);
};

}  // namespace GirderPhysics::Common

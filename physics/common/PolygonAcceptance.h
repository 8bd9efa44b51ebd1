#pragma once
// Whether Box2D's polygon shape takes a vertex list as it is: the same float steps its polygon set-up makes
// (welding near points, the gift-wrap hull of at most the vertex limit, non-zero edges) and the area
// tests of its centroid and mass. A list this check accepts never trips Box2D's own checks; a list it
// refuses would, or would be replaced by a default box where those checks are compiled out.
#include "physics/common/VertexList.h"

namespace GirderPhysics::Common {

class PolygonAcceptance {
public:
    // Null when Box2D accepts the vertices, else why not.
    static const char* Problem(const VertexList& vertices);
};

}  // namespace GirderPhysics::Common

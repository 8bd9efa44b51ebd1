#pragma once
// What every decomposer does to its input and output so that Box2D takes each piece: the outline must be
// finite (and, where asked, simple), neighbours Box2D would weld are welded first, and a piece Box2D would
// refuse, or one over the polygon vertex limit, never leaves the decomposer.
#include <vector>

#include "physics/common/VertexList.h"

namespace GirderPhysics::Common::Decomposition {

class DecompositionInput {
public:
    // Non-finite points are a bad-argument error, and so is a crossing outline when simple is asked for.
    static void Check(const VertexList& outline, bool simple, const char* name = "vertices");
    // Neighbours (the last with the first too) closer than Box2D's weld distance become one point.
    static VertexList Weld(const VertexList& outline);
    // Fewer than 3 points or no area after welding: nothing to decompose.
    static bool IsDegenerate(const VertexList& welded);
    // The pieces Box2D takes, in order, each made counter-clockwise.
    static std::vector<VertexList> KeepAccepted(std::vector<VertexList> pieces);
};

}  // namespace GirderPhysics::Common::Decomposition

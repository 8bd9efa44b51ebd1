#pragma once
// Triangles of an outline, with or without holes, by CGAL's constrained Delaunay triangulation: the outline
// and its holes are the constraints, and the triangles inside the outline but outside every hole come back,
// counter-clockwise, in the order the triangulation lists them. Nothing is merged. Points Box2D would weld
// are welded first and triangles Box2D would refuse are left out; a non-finite point, a crossing outline
// or a hole crossing it is a bad-argument error; fewer than 3 points or no area give no triangles.
#include <vector>

#include "physics/common/DetectedOutline.h"

namespace GirderPhysics::Common::Decomposition {

class DelaunayPartition {
public:
    static std::vector<VertexList> ConvexPartition(const VertexList& vertices);
    static std::vector<VertexList> ConvexPartition(const DetectedOutline& outline);
    // The triangles of every outline, outline after outline.
    static std::vector<VertexList> ConvexPartition(const std::vector<DetectedOutline>& outlines);
};

}  // namespace GirderPhysics::Common::Decomposition

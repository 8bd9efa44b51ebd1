#pragma once
// Union, difference and intersection of two simple polygons by simplicial chains. Each polygon, split
// wherever the other meets it, becomes a chain of directed edges, each with the sign of the triangle it
// spans with the origin; an edge belongs to the result by how many signed triangles of the other chain hold
// its midpoint; the kept edges are joined back into closed outlines (counter-clockwise, holes clockwise),
// given in the inputs' coordinates. A failed join is reported in the error, never thrown.
#include <cstdint>
#include <vector>

#include "physics/common/VertexList.h"

namespace GirderPhysics::Common {

enum class ClipOperation : int32_t { Intersection = 0, Union = 1, Difference = 2 };

enum class ClipError : int32_t {
    NoError = 0,
    DegenerateOutput = 1,  // an outline of the result has fewer than 3 vertices (it is kept)
    UnclosedChain = 3,     // the kept edges do not close into outlines; the result is empty
};

class ClipEdge {
public:
    ClipEdge(Vector2 start, Vector2 end) : Start(start), End(end) {}
    Vector2 Start;
    Vector2 End;

    Vector2 Midpoint() const { return (Start + End) * 0.5f; }
    ClipEdge operator-() const { return ClipEdge(End, Start); }
    // Both ends the same points (within the clipper's tolerance), in the same direction.
    bool Equals(const ClipEdge& other) const;
    bool operator==(const ClipEdge& other) const { return Equals(other); }
    // Exact, while Equals is tolerant: edges are compared in lists, never hashed.
    int32_t GetHashCode() const { return Start.GetHashCode() ^ End.GetHashCode(); }
};

class SimplicialClipper {
public:
    // A polygon of fewer than 3 vertices or with a non-finite one is a bad-argument error.
    static std::vector<VertexList> Union(const VertexList& subject, const VertexList& clip, ClipError& error);
    static std::vector<VertexList> Difference(const VertexList& subject, const VertexList& clip, ClipError& error);
    static std::vector<VertexList> Intersection(const VertexList& subject, const VertexList& clip, ClipError& error);
    static std::vector<VertexList> Execute(const VertexList& subject, const VertexList& clip, ClipOperation operation,
                                           ClipError& error);

    static void SelectResultEdges(const std::vector<float>& subjectCoefficients,
                                  const std::vector<ClipEdge>& subjectChain, const std::vector<float>& clipCoefficients,
                                  const std::vector<ClipEdge>& clipChain, ClipOperation operation,
                                  std::vector<ClipEdge>& resultChain);
    // Consumes the edges.
    static ClipError ChainToPolygons(std::vector<ClipEdge>& edges, std::vector<VertexList>& polygons);
    static bool InSimplex(Vector2 point, const ClipEdge& edge);

    // Copies of both polygons with every point where one meets the other inserted into each.
    static void SliceAtIntersections(const VertexList& subject, const VertexList& clip, VertexList& slicedSubject,
                                     VertexList& slicedClip);
    static void BuildSimplicialChain(const VertexList& polygon, std::vector<float>& coefficients,
                                     std::vector<ClipEdge>& edges);
    static float SimplexSign(Vector2 a, Vector2 b, Vector2 c);
    static double EdgeCharacteristic(Vector2 point, const ClipEdge& edge, float coefficient);
    static float EdgeParameter(Vector2 start, Vector2 end, Vector2 point);
    static bool OnSegment(Vector2 start, Vector2 end, Vector2 point);
    static bool NearlyEqual(Vector2 a, Vector2 b);
};

}  // namespace GirderPhysics::Common

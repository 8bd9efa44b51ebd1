#pragma once
// Ear clipping into triangles, merged greedily into convex pieces of at most the polygon vertex limit.
#include <array>
#include <vector>

#include "physics/common/VertexList.h"

namespace GirderPhysics::Common::Decomposition {

// A triangle stored with positive orientation (unless degenerate).
class EarTriangle {
public:
    EarTriangle(float x1, float y1, float x2, float y2, float x3, float y3);
    // True only strictly inside.
    bool Contains(float x, float y) const;

    std::array<float, 3> X;
    std::array<float, 3> Y;
};

// Convex pieces; Incomplete is set when ear clipping got stuck and part of the outline was left out.
class ConvexPieces : public std::vector<VertexList> {
public:
    bool Incomplete = false;
};

class EarClippingPartition {
public:
    // A non-finite point is a bad-argument error.
    static ConvexPieces ConvexPartition(const VertexList& polygon);
    static ConvexPieces ConvexPartition(const VertexList& polygon, int maxPolygons, float tolerance);

    // stuck is set when no ear could be found before the outline was used up.
    static std::vector<EarTriangle> ClipEars(const VertexList& polygon, bool* stuck = nullptr);
    static std::vector<VertexList> MergeTriangles(const std::vector<EarTriangle>& triangles, int maxPolygons,
                                                  float tolerance);
    static bool SplitAtPinchPoint(const VertexList& polygon, VertexList& a, VertexList& b);
    static bool IsEarTip(int i, const std::vector<float>& xs, const std::vector<float>& ys, int n);
    // Ear when vertex i of the first n is an ear tip, NotAnEar when it turns the wrong way, else a vertex
    // that blocks its ear.
    static constexpr int Ear = -1, NotAnEar = -2;
    static int EarTipBlocker(int i, const std::vector<float>& xs, const std::vector<float>& ys, int n);
    // How well shaped the ear at vertex i is: the least sine of its three angles.
    static float EarScore(int i, const std::vector<float>& xs, const std::vector<float>& ys, int n);
    // The polygon grown by the triangle's third corner, or false when they share fewer than two vertices.
    static bool AttachTriangle(const EarTriangle& triangle, const VertexList& polygon, VertexList& grown);
    static int WrapIndex(int value, int modulus);
};

}  // namespace GirderPhysics::Common::Decomposition

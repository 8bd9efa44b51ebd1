/*
 * Cuts an outline into triangles by taking one convex, empty corner at a time off a shrinking list
 * of vertex indices. Triangulate welds the outline, lists its indices counter-clockwise and tries
 * corner after corner through CanSnip, which rules out corners holding another vertex by
 * PointInTriangle. The corner under test travels in A, B and C, so those must be set before
 * CanSnip runs.
 */
#include "physics/common/decomposition/SnipTriangulator.h"

#include "physics/Settings.h"
#include "physics/common/PhysicsMath.h"
#include "physics/common/decomposition/DecompositionInput.h"

namespace GirderPhysics::Common::Decomposition {

std::vector<VertexList> SnipTriangulator::Triangulate(const VertexList& outline) {
    DecompositionInput::Check(outline, false);
    const VertexList polygon = DecompositionInput::Weld(outline);
    if (DecompositionInput::IsDegenerate(polygon)) return {};
    std::vector<VertexList> result;
    int n = polygon.Count();
    if (n < 3) return result;
    std::vector<int> indices(static_cast<size_t>(n));
    bool counterClockwise = polygon.IsCounterClockwise();
    for (int k = 0; k < n; ++k) indices[size_t(k)] = counterClockwise ? k : n - 1 - k;
    // Two rounds of tries for each ear, refilled by every cut. Running out also discards the
    // triangles already cut.
    int count = 2 * n;
    for (int v = n - 1; n > 2;) {
        if (count-- <= 0) return {};
        int u = v;
        if (u >= n) u = 0;
        v = u + 1;
        if (v >= n) v = 0;
        int w = v + 1;
        if (w >= n) w = 0;
        A = polygon[size_t(indices[size_t(u)])];
        B = polygon[size_t(indices[size_t(v)])];
        C = polygon[size_t(indices[size_t(w)])];
        if (!CanSnip(polygon, u, v, w, n, indices)) continue;
        VertexList triangle(3);
        triangle.Add(A);
        triangle.Add(B);
        triangle.Add(C);
        result.push_back(triangle);
        // After this, v numbers the vertex that followed the removed one, which becomes the next
        // u.
        indices.erase(indices.begin() + v);
        --n;
        count = 2 * n;
    }
    return DecompositionInput::KeepAccepted(std::move(result));
}

bool SnipTriangulator::CanSnip(const VertexList& polygon, int u, int v, int w, int n, const std::vector<int>& indices) {
    // Turns down clockwise and flat corners. PointInTriangle relies on this, as its sign tests fit
    // only a counter-clockwise triangle.
    if (PhysicsMath::TwiceSignedArea(A, B, C) < Settings::Epsilon) return false;
    for (int p = 0; p < n; ++p) {
        if (p == u || p == v || p == w) continue;
        if (PointInTriangle(A, B, C, polygon[size_t(indices[size_t(p)])])) return false;
    }
    return true;
}

bool SnipTriangulator::PointInTriangle(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p) {
    return PhysicsMath::Cross(c - b, p - b) >= 0.0f && PhysicsMath::Cross(a - c, p - c) >= 0.0f &&
           PhysicsMath::Cross(b - a, p - a) >= 0.0f;
}

}  // namespace GirderPhysics::Common::Decomposition

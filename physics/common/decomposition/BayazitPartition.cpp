/*
 * Partition works off a stack of pieces: it turns one counter-clockwise and looks for a right
 * turn, cuts there and pushes both halves, or, when there is none, keeps the convex piece or
 * halves it by size. ConvexPartition prepares a welded copy for it and filters what comes back.
 * Vertex indexes may run past either end of a list, since VertexAt wraps them.
 */
#include "physics/common/decomposition/BayazitPartition.h"

#include <limits>

#include "framework/core/Exceptions.h"
#include "physics/Settings.h"
#include "physics/common/LineMath.h"
#include "physics/common/PhysicsMath.h"
#include "physics/common/PolygonSimplifier.h"
#include "physics/common/decomposition/DecompositionInput.h"

namespace GirderPhysics::Common::Decomposition {

namespace {

float Area(Vector2 a, Vector2 b, Vector2 c) { return PhysicsMath::TwiceSignedArea(a, b, c); }

// Far more than any simple outline needs; a guard against cuts that make no progress.
constexpr int MaxDepth = 1000;

}  // namespace

bool BayazitPartition::IsLeft(Vector2 a, Vector2 b, Vector2 c) { return Area(a, b, c) > 0; }
bool BayazitPartition::IsLeftOrOn(Vector2 a, Vector2 b, Vector2 c) { return Area(a, b, c) >= 0; }
bool BayazitPartition::IsRight(Vector2 a, Vector2 b, Vector2 c) { return Area(a, b, c) < 0; }
bool BayazitPartition::IsRightOrOn(Vector2 a, Vector2 b, Vector2 c) { return Area(a, b, c) <= 0; }

float BayazitPartition::SquaredDistance(Vector2 a, Vector2 b) {
    float dx = b.X - a.X, dy = b.Y - a.Y;
    return dx * dx + dy * dy;
}

// C++ % keeps the sign of the dividend, hence the correction: with 5 vertices, -1 gives 4 and 7
// gives 2. The list must not be empty.
Vector2 BayazitPartition::VertexAt(int i, const VertexList& v) {
    int n = v.Count();
    int k = i % n;
    return v[size_t(k < 0 ? k + n : k)];
}

// Both ends are included and the walk wraps: with 5 vertices, 3 to 1 raises j to 6 and copies 3,
// 4, 0, 1. Swapping the ends gives the other side of the same cut.
VertexList BayazitPartition::CopyRange(int i, int j, const VertexList& v) {
    while (j < i) j += v.Count();
    VertexList result(j - i + 1);
    for (; i <= j; ++i) result.Add(VertexAt(i, v));
    return result;
}

bool BayazitPartition::TurnsRight(int i, const VertexList& v) {
    return IsRight(VertexAt(i - 1, v), VertexAt(i, v), VertexAt(i + 1, v));
}

bool BayazitPartition::IsReflex(int i, const VertexList& v) { return TurnsRight(i, v); }

bool BayazitPartition::IsVisible(int i, int j, const VertexList& v) {
    // A convex corner blocks the view when b lies outside either of its edges, a reflex one only
    // when b lies outside both. On the line counts as outside, so an adjacent vertex is not
    // visible and a cut cannot run along an edge.
    auto blockedAt = [&](int a, int b) {
        Vector2 va = VertexAt(a, v), prev = VertexAt(a - 1, v), next = VertexAt(a + 1, v), vb = VertexAt(b, v);
        if (IsReflex(a, v)) return IsLeftOrOn(va, prev, vb) && IsRightOrOn(va, next, vb);
        return IsRightOrOn(va, next, vb) || IsLeftOrOn(va, prev, vb);
    };
    if (blockedAt(i, j) || blockedAt(j, i)) return false;
    const int n = v.Count();
    // Partition may pass a j beyond n, so both are wrapped before comparing. Edges touching either
    // end are skipped because they meet the sight line there anyway.
    const int wi = ((i % n) + n) % n, wj = ((j % n) + n) % n;
    for (int k = 0; k < n; ++k) {
        int k1 = (k + 1) % n;
        if (k == wi || k == wj || k1 == wi || k1 == wj) continue;
        Vector2 point;
        if (LineMath::LineIntersect(VertexAt(i, v), VertexAt(j, v), v[size_t(k)], v[size_t(k1)], point)) return false;
    }
    return true;
}

std::vector<VertexList> BayazitPartition::ConvexPartition(VertexList& vertices) {
    DecompositionInput::Check(vertices, true);
    // Neighbours Box2D would weld together are welded first, so no piece is refused for them.
    VertexList welded = DecompositionInput::Weld(vertices);
    if (DecompositionInput::IsDegenerate(welded)) return {};
    std::vector<VertexList> pieces = Partition(welded, 0);
    vertices.ForceCounterClockwise();
    return DecompositionInput::KeepAccepted(std::move(pieces));
}

std::vector<VertexList> BayazitPartition::Partition(VertexList& vertices, int depth) {
    // The pieces still to cut, each with its depth, on a stack of our own: deep cuts do not grow the call stack.
    // The lower piece of a cut is taken first, so the pieces come out in the order of a recursive cut.
    std::vector<std::pair<VertexList, int>> work;
    work.emplace_back(vertices, depth);
    std::vector<VertexList> result;
    while (!work.empty()) {
        VertexList p = std::move(work.back().first);
        const int pieceDepth = work.back().second;
        work.pop_back();
        if (pieceDepth > MaxDepth)
            throw Corbel::Framework::InvalidOperationException("The outline could not be cut into convex pieces.");
        if (p.Count() < 3) continue;
        // A right turn means a reflex vertex only on a counter-clockwise outline, so the winding
        // is set before any test.
        p.ForceCounterClockwise();
        const int n = p.Count();
        auto V = [&](int k) { return VertexAt(k, p); };
        int lowerIndex = 0, upperIndex = 0;
        Vector2 lowerInt(0, 0), upperInt(0, 0);
        bool cut = false;
        for (int i = 0; i < n && !cut; ++i) {
            if (!IsReflex(i, p)) continue;
            cut = true;
            float lowerDist = std::numeric_limits<float>::max(), upperDist = lowerDist;
            for (int j = 0; j < n; ++j) {
                // Prolongs the edge into i past i and keeps the nearest outline edge it hits; the
                // IsRight test drops hits behind i. lowerIndex is the first vertex after that hit.
                // The mirrored test below makes upperIndex the last vertex before the hit of the
                // other edge's prolongation.
                if (IsLeft(V(i - 1), V(i), V(j)) && IsRightOrOn(V(i - 1), V(i), V(j - 1))) {
                    Vector2 q = LineMath::LineIntersection(V(i - 1), V(i), V(j), V(j - 1));
                    float d = SquaredDistance(V(i), q);
                    if (IsRight(V(i + 1), V(i), q) && d < lowerDist) {
                        lowerDist = d;
                        lowerInt = q;
                        lowerIndex = j;
                    }
                }
                if (IsLeft(V(i + 1), V(i), V(j + 1)) && IsRightOrOn(V(i + 1), V(i), V(j))) {
                    Vector2 q = LineMath::LineIntersection(V(i + 1), V(i), V(j), V(j + 1));
                    float d = SquaredDistance(V(i), q);
                    if (IsLeft(V(i - 1), V(i), q) && d < upperDist) {
                        upperDist = d;
                        upperIndex = j;
                        upperInt = q;
                    }
                }
            }
            VertexList lower, upper;
            // No vertex lies between the hits, so both are on the edge from upperIndex to
            // lowerIndex. Their midpoint is too, and becomes a corner of both pieces.
            if (lowerIndex == (upperIndex + 1) % n) {
                Vector2 s((lowerInt.X + upperInt.X) / 2, (lowerInt.Y + upperInt.Y) / 2);
                lower = CopyRange(i, upperIndex, p);
                lower.Add(s);
                upper = CopyRange(lowerIndex, i, p);
                upper.Add(s);
            } else {
                double bestScore = 0;
                int bestIndex = lowerIndex;
                while (upperIndex < lowerIndex) upperIndex += n;
                // upperIndex was raised by n where the range wraps: with n = 6, 5 to 1 becomes 5,
                // 6, 7.
                for (int j = lowerIndex; j <= upperIndex; ++j) {
                    if (!IsVisible(i, j, p)) continue;
                    // The distance term is at most 1, so the kind of vertex outweighs it: a convex
                    // one at squared distance 1 scores 1.5, a reflex one at 9 at least 2.1.
                    double score = 1.0 / (double(SquaredDistance(V(i), V(j))) + 1.0);
                    if (IsReflex(j, p))
                        score += IsRightOrOn(V(j - 1), V(j), V(i)) && IsLeftOrOn(V(j + 1), V(j), V(i)) ? 3 : 2;
                    else
                        score += 1;
                    if (score > bestScore) {
                        bestIndex = j;
                        bestScore = score;
                    }
                }
                // For the L (0,0), (2,0), (2,1), (1,1), (1,2), (0,2), i is 3 and only vertex 0
                // lies between the hits, giving 3, 4, 5, 0 and 0, 1, 2, 3.
                lower = CopyRange(i, bestIndex, p);
                upper = CopyRange(bestIndex, i, p);
            }
            work.emplace_back(std::move(upper), pieceDepth + 1);
            work.emplace_back(std::move(lower), pieceDepth + 1);
        }
        if (!cut) {
            if (n <= Settings::MaxPolygonVertices) {
                VertexList clean = PolygonSimplifier::RemoveCollinearPoints(p, 0);
                if (clean.Count() > 0) result.push_back(std::move(clean));
            } else {
                // A convex piece can be halved without a visibility test: 12 vertices give 0 to 6
                // and 6 to 0, seven each.
                work.emplace_back(CopyRange(n / 2, 0, p), pieceDepth + 1);
                work.emplace_back(CopyRange(0, n / 2, p), pieceDepth + 1);
            }
        }
    }
    return result;
}

}  // namespace GirderPhysics::Common::Decomposition

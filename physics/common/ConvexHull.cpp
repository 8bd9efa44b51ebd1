/*
 * Finds convex hulls with three independent static algorithms that share no state. The monotone
 * chain sorts the points and joins a lower and an upper chain; gift wrapping walks from corner to
 * corner by the smallest turn; Melkman's method takes the points in their given order and mends a
 * deque at both ends. The first and the last decide by the sign of HullArea and drop collinear
 * points, while gift wrapping compares cosines.
 */
#include "physics/common/ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/core/Exceptions.h"
#include "physics/common/PhysicsMath.h"

namespace GirderPhysics::Common::ConvexHull {

namespace {

// Above 0 when c lies strictly left of the line from a to b, and 0 when the three are collinear.
float HullArea(Vector2 a, Vector2 b, Vector2 c) { return PhysicsMath::TwiceSignedArea(a, b, c); }

// "Not greater than 0", true for a value that is not a number.
bool NotPositive(float area) { return !(area > 0); }

// The sort needs a strict weak ordering, which plain < does not give once a value is not a number.
int CompareFloats(float a, float b) {
    bool aNan = std::isnan(a), bNan = std::isnan(b);
    if (aNan || bNan) return aNan == bNan ? 0 : (aNan ? -1 : 1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

int MonotoneChainHull::PointOrder::Compare(Vector2 a, Vector2 b) const {
    int byX = CompareFloats(a.X, b.X);
    return byX != 0 ? byX : CompareFloats(a.Y, b.Y);
}

VertexList MonotoneChainHull::ComputeHull(VertexList& p) {
    if (p.empty()) throw Corbel::Framework::ArgumentException("A hull needs at least one point.", "vertices");
    PointOrder order;
    std::stable_sort(p.begin(), p.end(), [&](Vector2 a, Vector2 b) { return order.Compare(a, b) < 0; });
    const int n = p.Count();
    VertexList h(n + 1);
    auto top = [&]() { return int(h.size()) - 1; };

    int minmin = 0, i = 1;
    while (i < n && p[size_t(i)].X == p[0].X) ++i;
    // Points 0 to minmax share the lowest X, with Y rising. If those are all the points, the hull
    // is a closed segment, or a single point given twice.
    int minmax = i - 1;
    if (i == n) {
        h.Add(p[size_t(minmin)]);
        if (p[size_t(minmax)].Y != p[size_t(minmin)].Y) h.Add(p[size_t(minmax)]);
        h.Add(p[size_t(minmin)]);
        return h;
    }
    int maxmax = n - 1, k = n - 2;
    while (k >= 0 && p[size_t(k)].X == p[size_t(n - 1)].X) --k;
    int maxmin = k + 1;

    // The lower chain runs left to right, the upper one back. For (0,0), (0,1), (1,0), (1,1) the
    // indices minmin, minmax, maxmin, maxmax are 0, 1, 2, 3, and h becomes (0,0), (1,0), (1,1),
    // (0,1), (0,0).
    h.Add(p[size_t(minmin)]);
    for (i = minmax + 1; i <= maxmin; ++i) {
        // A point on or above the line between the chain's ends cannot be a corner of the lower
        // chain.
        if (i < maxmin && HullArea(p[size_t(minmin)], p[size_t(maxmin)], p[size_t(i)]) >= 0) continue;
        while (top() >= 1 && NotPositive(HullArea(h[size_t(top() - 1)], h[size_t(top())], p[size_t(i)]))) h.pop_back();
        h.Add(p[size_t(i)]);
    }
    if (maxmax != maxmin) h.Add(p[size_t(maxmax)]);
    // Keeps the upper chain from popping points of the finished lower one.
    int bot = top();
    for (i = maxmin - 1; i >= minmax; --i) {
        if (i > minmax && HullArea(p[size_t(maxmax)], p[size_t(minmax)], p[size_t(i)]) >= 0) continue;
        while (top() > bot && NotPositive(HullArea(h[size_t(top() - 1)], h[size_t(top())], p[size_t(i)]))) h.pop_back();
        h.Add(p[size_t(i)]);
    }
    // With a single leftmost point the loop above has already added p[0] again, so the hull is
    // closed either way.
    if (minmax != minmin) h.Add(p[size_t(minmin)]);
    return h;
}

VertexList GiftWrappingHull::ComputeHull(const VertexList& p) {
    const int n = p.Count();
    if (n < 3) return p;
    int i0 = 0;
    float lowest = std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i)
        if (p[size_t(i)].Y < lowest) {
            lowest = p[size_t(i)].Y;
            i0 = i;
        }
    VertexList hull(n);
    int current = i0;
    // Setting out leftwards from the lowest point makes the walk clockwise with y up: (0,0),
    // (1,0), (1,1), (0,1) come back as (0,1), (1,1), (1,0), (0,0).
    Vector2 direction(-1, 0);
    for (int count = 0; count < n; ++count) {
        // The score is the cosine of the turn, so the highest means the smallest turn; -2 lies
        // below every cosine.
        float best = -2;
        int chosen = -1;
        for (int j = 0; j < n; ++j) {
            if (j == current) continue;
            Vector2 e = p[size_t(j)] - p[size_t(current)];
            float length = std::sqrt(e.X * e.X + e.Y * e.Y);
            // A point on top of the current one then scores 0 instead of dividing 0 by 0.
            if (length == 0) length = 1;
            float score = direction.X * e.X / length + direction.Y * e.Y / length;
            if (score > best) {
                chosen = j;
                best = score;
            }
        }
        if (chosen < 0) break;  // every score was not a number
        hull.Add(p[size_t(chosen)]);
        Vector2 step = p[size_t(chosen)] - p[size_t(current)];
        float length = std::sqrt(step.X * step.X + step.Y * step.Y);
        if (length == 0) length = 1;
        direction = Vector2(step.X / length, step.Y / length);
        current = chosen;
        if (chosen == i0) break;
    }
    return hull;
}

VertexList MelkmanHull::ComputeHull(const VertexList& p) {
    const int n = p.Count();
    if (n < 3) return p;
    const int slots = n + 1;
    std::vector<Vector2> d(static_cast<size_t>(slots));
    auto back = [&](int q) { return q == 0 ? n : q - 1; };
    auto forward = [&](int q) { return q == n ? 0 : q + 1; };
    int qb = 0, qf, start;
    float k = HullArea(p[0], p[1], p[2]);
    // The deque holds the hull counterclockwise, with the newest corner at both ends; k picks the
    // order of the first two points.
    if (k != 0) {
        d[0] = d[3] = p[2];
        d[1] = k > 0 ? p[0] : p[1];
        d[2] = k > 0 ? p[1] : p[0];
        qf = 3;
        start = 3;
    } else {
        d[0] = p[0];
        d[1] = p[2];
        d[2] = p[0];
        qf = 2;
        // While the points stay on one line, only the far end of the segment moves on.
        for (start = 3; start < n && HullArea(d[0], d[1], p[size_t(start)]) == 0; ++start) d[1] = p[size_t(start)];
    }
    int qfm1 = back(qf), qbm1 = forward(qb);
    for (int i = start; i < n; ++i) {
        Vector2 pt = p[size_t(i)];
        // Left of both edges that meet at the newest corner means inside the hull, which holds
        // only because the input does not cross itself.
        if (HullArea(d[size_t(qfm1)], d[size_t(qf)], pt) > 0 && HullArea(d[size_t(qb)], d[size_t(qbm1)], pt) > 0) continue;
        // The pops are bounded by the deque's size, so repeated points cannot spin forever.
        for (int guard = 0; guard < slots && NotPositive(HullArea(d[size_t(qfm1)], d[size_t(qf)], pt)); ++guard) {
            qf = qfm1;
            qfm1 = back(qfm1);
        }
        qf = forward(qf);
        qfm1 = back(qf);
        d[size_t(qf)] = pt;
        for (int guard = 0; guard < slots && NotPositive(HullArea(d[size_t(qb)], d[size_t(qbm1)], pt)); ++guard) {
            qb = qbm1;
            qbm1 = forward(qbm1);
        }
        qb = back(qb);
        qbm1 = forward(qb);
        d[size_t(qb)] = pt;
    }
    VertexList hull(slots);
    // The point at qf repeats the one at qb, so it is left out. When the deque has wrapped,
    // starting at slot 0 only rotates the order.
    if (qb < qf) {
        for (int q = qb; q < qf; ++q) hull.Add(d[size_t(q)]);
    } else {
        for (int q = 0; q < qf; ++q) hull.Add(d[size_t(q)]);
        for (int q = qb; q <= n; ++q) hull.Add(d[size_t(q)]);
    }
    return hull;
}

}  // namespace GirderPhysics::Common::ConvexHull

#include "physics/common/decomposition/EarClippingPartition.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "framework/core/Exceptions.h"
#include "physics/Settings.h"
#include "physics/common/PhysicsMath.h"
#include "physics/common/PolygonSimplifier.h"
#include "physics/common/decomposition/DecompositionInput.h"

namespace GirderPhysics::Common::Decomposition {

namespace {

float Cross(float ax, float ay, float bx, float by) { return float(double(ax) * by - double(ay) * bx); }

// The side tests are exact: with rounded ones a long, thin ear over a far-out strip could take in a vertex
// (overlapping triangles) or be refused where it is clear (clipping stuck).
int Side(float ax, float ay, float bx, float by, float px, float py) {
    return PhysicsMath::Orientation(ax, ay, bx, by, px, py);
}

// True when p, on the line through a and b, lies between them, not at either end.
bool Between(float ax, float ay, float bx, float by, float px, float py) {
    if (ax != bx) return ax < bx ? ax < px && px < bx : bx < px && px < ax;
    return ay < by ? ay < py && py < by : by < py && py < ay;
}

// True when p lies on the segment from a to b, not at either end.
bool OnSegment(float ax, float ay, float bx, float by, float px, float py) {
    return Between(ax, ay, bx, by, px, py) && Side(ax, ay, bx, by, px, py) == 0;
}

// The ear at vertex i of the first n, made once for testing it against every other vertex.
class EarAt {
public:
    EarAt(int i, const std::vector<float>& xs, const std::vector<float>& ys, int n)
        : i_(i),
          lower_(i == 0 ? n - 1 : i - 1),
          upper_(i == n - 1 ? 0 : i + 1),
          triangle_(xs[size_t(i)], ys[size_t(i)], xs[size_t(upper_)], ys[size_t(upper_)], xs[size_t(lower_)],
                    ys[size_t(lower_)]),
          x_{xs[size_t(lower_)], xs[size_t(i)], xs[size_t(upper_)]},
          y_{ys[size_t(lower_)], ys[size_t(i)], ys[size_t(upper_)]},
          left_(std::min({x_[0], x_[1], x_[2]})),
          right_(std::max({x_[0], x_[1], x_[2]})),
          bottom_(std::min({y_[0], y_[1], y_[2]})),
          top_(std::max({y_[0], y_[1], y_[2]})) {}

    // False when the outline turns the wrong way at the tip.
    bool Convex() const { return Side(x_[0], y_[0], x_[1], y_[1], x_[2], y_[2]) <= 0; }

    // False when vertex j blocks the ear.
    bool ClearOf(int j, const std::vector<float>& xs, const std::vector<float>& ys, int n) const {
        if (j == i_ || j == lower_ || j == upper_) return true;
        // A vertex inside the ear blocks it, and so does one on a side of the ear where the outline crosses or
        // turns: cutting that ear would reach outside the outline. A straight vertex whose outline runs along
        // the side (the middle of a straight edge) does not block.
        float px = xs[size_t(j)], py = ys[size_t(j)];
        if (px < left_ || px > right_ || py < bottom_ || py > top_) return true;
        if (triangle_.Contains(px, py)) return false;
        for (int s = 0; s < 3; ++s) {
            float ax = x_[s], ay = y_[s], bx = x_[(s + 1) % 3], by = y_[(s + 1) % 3];
            if (!OnSegment(ax, ay, bx, by, px, py)) continue;
            auto onLine = [&](int k) { return Side(ax, ay, bx, by, xs[size_t(k)], ys[size_t(k)]) == 0; };
            if (!onLine(j == 0 ? n - 1 : j - 1) || !onLine(j == n - 1 ? 0 : j + 1)) return false;
        }
        return true;
    }

private:
    int i_, lower_, upper_;
    EarTriangle triangle_;
    float x_[3], y_[3];
    float left_, right_, bottom_, top_;
};

// Whether vertex j lies in the bounding box of the ear at vertex i of the first n, edges included: only there
// can it block the ear.
bool InEarBox(int i, int j, const std::vector<float>& xs, const std::vector<float>& ys, int n) {
    const size_t a = size_t(i == 0 ? n - 1 : i - 1), b = size_t(i), c = size_t(i == n - 1 ? 0 : i + 1);
    const float x = xs[size_t(j)], y = ys[size_t(j)];
    return x >= std::min({xs[a], xs[b], xs[c]}) && x <= std::max({xs[a], xs[b], xs[c]}) &&
           y >= std::min({ys[a], ys[b], ys[c]}) && y <= std::max({ys[a], ys[b], ys[c]});
}

}  // namespace

EarTriangle::EarTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
    if (Side(x1, y1, x2, y2, x3, y3) > 0) {
        X = {x1, x2, x3};
        Y = {y1, y2, y3};
    } else {
        X = {x1, x3, x2};
        Y = {y1, y3, y2};
    }
}

bool EarTriangle::Contains(float x, float y) const {
    if (x < X[0] && x < X[1] && x < X[2]) return false;
    if (x > X[0] && x > X[1] && x > X[2]) return false;
    if (y < Y[0] && y < Y[1] && y < Y[2]) return false;
    if (y > Y[0] && y > Y[1] && y > Y[2]) return false;
    // Strictly left of all three sides of the counter-clockwise corners; a degenerate triangle holds nothing.
    return Side(X[0], Y[0], X[1], Y[1], x, y) > 0 && Side(X[1], Y[1], X[2], Y[2], x, y) > 0 &&
           Side(X[2], Y[2], X[0], Y[0], x, y) > 0;
}

ConvexPieces EarClippingPartition::ConvexPartition(const VertexList& polygon) {
    return ConvexPartition(polygon, 2147483647, 0.0f);
}

ConvexPieces EarClippingPartition::ConvexPartition(const VertexList& polygon, int maxPolygons, float tolerance) {
    DecompositionInput::Check(polygon, false);
    ConvexPieces result;
    if (polygon.Count() < 3) {
        result.push_back(polygon);
        return result;
    }
    bool stuck = false;
    std::vector<EarTriangle> triangles;
    if (polygon.IsCounterClockwise()) {
        VertexList reversed = polygon;
        reversed.Reverse();
        triangles = ClipEars(reversed, &stuck);
    } else {
        triangles = ClipEars(polygon, &stuck);
    }
    if (triangles.empty()) throw Corbel::Framework::Exception("Polygon cannot be triangulated.");
    if (stuck) {
        result.Incomplete = true;
        std::cerr << "Ear clipping got stuck on an outline of " << polygon.Count()
                  << " vertices; only part of it was decomposed\n";
    }
    for (VertexList& piece : MergeTriangles(triangles, maxPolygons, tolerance))
        result.push_back(PolygonSimplifier::RemoveCollinearPoints(piece, 0.0f));
    for (size_t i = result.size(); i-- > 0;)
        if (result[i].empty()) result.erase(result.begin() + long(i));
    return result;
}

std::vector<EarTriangle> EarClippingPartition::ClipEars(const VertexList& polygon, bool* stuck) {
    std::vector<EarTriangle> result;
    int n = polygon.Count();
    if (n < 3) return result;
    VertexList a, b;
    if (SplitAtPinchPoint(polygon, a, b)) {
        result = ClipEars(a, stuck);
        std::vector<EarTriangle> more = ClipEars(b, stuck);
        result.insert(result.end(), more.begin(), more.end());
        return result;
    }
    result.reserve(size_t(n - 2));
    std::vector<float> xrem(static_cast<size_t>(n)), yrem(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        xrem[size_t(i)] = polygon[size_t(i)].X;
        yrem[size_t(i)] = polygon[size_t(i)].Y;
    }
    // What each vertex's ear test found, kept from step to step: clipping an ear moves no vertex, so a vertex's
    // result can change only when its own neighbours change, when the vertex that blocked it goes or gets new
    // neighbours, or (for an ear) when a vertex with new neighbours lies on a side of it.
    struct EarState {
        int blocker;  // NotAnEar, Ear or the vertex that blocks
        float score;
    };
    auto test = [&](int i, int m) {
        EarState state{EarTipBlocker(i, xrem, yrem, m), 0.0f};
        if (state.blocker == Ear) state.score = EarScore(i, xrem, yrem, m);
        return state;
    };
    int m = n;
    std::vector<EarState> states(static_cast<size_t>(n));
    for (int i = 0; i < m; ++i) states[size_t(i)] = test(i, m);
    while (m > 3) {
        int earIndex = -1;
        float bestScore = -10.0f;
        for (int i = 0; i < m; ++i) {
            const EarState& state = states[size_t(i)];
            if (state.blocker == Ear && state.score > bestScore) {
                earIndex = i;
                bestScore = state.score;
            }
        }
        if (earIndex == -1) {
            if (stuck) *stuck = true;
            return result;
        }
        int under = earIndex == 0 ? m - 1 : earIndex - 1;
        int over = earIndex == m - 1 ? 0 : earIndex + 1;
        result.emplace_back(xrem[size_t(earIndex)], yrem[size_t(earIndex)], xrem[size_t(over)], yrem[size_t(over)],
                            xrem[size_t(under)], yrem[size_t(under)]);
        --m;
        xrem.erase(xrem.begin() + earIndex);
        yrem.erase(yrem.begin() + earIndex);
        states.erase(states.begin() + earIndex);
        auto shifted = [&](int index) { return index > earIndex ? index - 1 : index; };
        int left = shifted(under), right = shifted(over);
        for (int i = 0; i < m; ++i) {
            EarState& state = states[size_t(i)];
            bool again = i == left || i == right || state.blocker == earIndex || state.blocker == under ||
                         state.blocker == over;
            if (!again && state.blocker >= 0) state.blocker = shifted(state.blocker);
            if (!again && state.blocker == Ear && (InEarBox(i, left, xrem, yrem, m) || InEarBox(i, right, xrem, yrem, m))) {
                const EarAt ear(i, xrem, yrem, m);
                again = !ear.ClearOf(left, xrem, yrem, m) || !ear.ClearOf(right, xrem, yrem, m);
            }
            if (again) state = test(i, m);
        }
    }
    result.emplace_back(xrem[1], yrem[1], xrem[2], yrem[2], xrem[0], yrem[0]);
    return result;
}

bool EarClippingPartition::SplitAtPinchPoint(const VertexList& polygon, VertexList& a, VertexList& b) {
    a = VertexList();
    b = VertexList();
    int n = polygon.Count();
    if (n < 3) return false;
    const float tolerance = 0.001f;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (j == i + 1) continue;
            if (!(std::fabs(polygon[size_t(i)].X - polygon[size_t(j)].X) < tolerance &&
                  std::fabs(polygon[size_t(i)].Y - polygon[size_t(j)].Y) < tolerance))
                continue;
            for (int k = i; k < j; ++k) a.Add(polygon[size_t(k)]);
            for (int k = 0; k < n - (j - i); ++k) b.Add(polygon[size_t(WrapIndex(j + k, n))]);
            return true;
        }
    }
    return false;
}

bool EarClippingPartition::IsEarTip(int i, const std::vector<float>& xs, const std::vector<float>& ys, int n) {
    return EarTipBlocker(i, xs, ys, n) == Ear;
}

int EarClippingPartition::EarTipBlocker(int i, const std::vector<float>& xs, const std::vector<float>& ys, int n) {
    if (i >= n || i < 0 || n < 3) return NotAnEar;
    const EarAt ear(i, xs, ys, n);
    if (!ear.Convex()) return NotAnEar;
    for (int j = 0; j < n; ++j)
        if (!ear.ClearOf(j, xs, ys, n)) return j;
    return Ear;
}

float EarClippingPartition::EarScore(int i, const std::vector<float>& xs, const std::vector<float>& ys, int n) {
    int lower = WrapIndex(i - 1, n), upper = WrapIndex(i + 1, n);
    auto unit = [&](int from, int to) {
        Vector2 d(xs[size_t(to)] - xs[size_t(from)], ys[size_t(to)] - ys[size_t(from)]);
        d.Normalize();
        return d;
    };
    Vector2 d1 = unit(i, upper), d2 = unit(lower, i), d3 = unit(upper, lower);
    float c12 = std::fabs(Cross(d1.X, d1.Y, d2.X, d2.Y));
    float c23 = std::fabs(Cross(d2.X, d2.Y, d3.X, d3.Y));
    float c31 = std::fabs(Cross(d3.X, d3.Y, d1.X, d1.Y));
    return std::min(c12, std::min(c23, c31));
}

std::vector<VertexList> EarClippingPartition::MergeTriangles(const std::vector<EarTriangle>& triangles,
                                                             int maxPolygons, float) {
    std::vector<VertexList> result;
    result.reserve(50);
    size_t count = triangles.size();
    if (count == 0) return result;
    std::vector<bool> covered(count, false);
    for (size_t i = 0; i < count; ++i) {
        const EarTriangle& t = triangles[i];
        covered[i] = (t.X[0] == t.X[1] && t.Y[0] == t.Y[1]) || (t.X[1] == t.X[2] && t.Y[1] == t.Y[2]) ||
                     (t.X[0] == t.X[2] && t.Y[0] == t.Y[2]);
    }
    // A triangle shares corners only with a polygon whose box meets its own.
    struct Box {
        float left, right, bottom, top;
        bool Meets(const Box& o) const { return left <= o.right && o.left <= right && bottom <= o.top && o.bottom <= top; }
    };
    std::vector<Box> boxes;
    boxes.reserve(count);
    for (const EarTriangle& t : triangles)
        boxes.push_back({std::min({t.X[0], t.X[1], t.X[2]}), std::max({t.X[0], t.X[1], t.X[2]}),
                         std::min({t.Y[0], t.Y[1], t.Y[2]}), std::max({t.Y[0], t.Y[1], t.Y[2]})});
    int polygonCount = 0;
    size_t current = 0;  // covered flags are only ever set, so the lowest uncovered index only grows
    for (;;) {
        while (current < count && covered[current]) ++current;
        if (current == count) return result;
        const EarTriangle& t = triangles[current];
        VertexList poly(3);
        for (int c = 0; c < 3; ++c) poly.Add(Vector2(t.X[size_t(c)], t.Y[size_t(c)]));
        Box box = boxes[current];
        covered[current] = true;
        for (size_t k = 0; k < 2 * count; ++k) {
            size_t index = k >= count ? k - count : k;
            if (covered[index] || !boxes[index].Meets(box)) continue;
            VertexList grown;
            if (!AttachTriangle(triangles[index], poly, grown)) continue;
            if (grown.Count() > Settings::MaxPolygonVertices) continue;
            if (grown.IsConvex()) {
                poly = std::move(grown);
                covered[index] = true;
                const Box& added = boxes[index];
                box = {std::min(box.left, added.left), std::max(box.right, added.right),
                       std::min(box.bottom, added.bottom), std::max(box.top, added.top)};
            }
        }
        if (polygonCount < maxPolygons && poly.Count() >= 3) result.push_back(poly);
        if (poly.Count() >= 3) ++polygonCount;
    }
}

bool EarClippingPartition::AttachTriangle(const EarTriangle& triangle, const VertexList& polygon, VertexList& grown) {
    int firstP = -1, secondP = -1, firstT = -1, secondT = -1;
    for (int i = 0; i < polygon.Count(); ++i) {
        Vector2 v = polygon[size_t(i)];
        for (int c = 0; c < 3; ++c) {
            if (v.X != triangle.X[size_t(c)] || v.Y != triangle.Y[size_t(c)]) continue;
            if (firstP == -1) {
                firstP = i;
                firstT = c;
            } else {
                secondP = i;
                secondT = c;
            }
            break;
        }
    }
    int last = polygon.Count() - 1;
    if (firstP == 0 && secondP == last) {
        firstP = last;
        secondP = 0;
    }
    if (secondP == -1) return false;
    int tip = 0;
    if (tip == firstT || tip == secondT) tip = 1;
    if (tip == firstT || tip == secondT) tip = 2;
    grown = VertexList(polygon.Count() + 1);
    for (int i = 0; i < polygon.Count(); ++i) {
        grown.Add(polygon[size_t(i)]);
        if (i == firstP) grown.Add(Vector2(triangle.X[size_t(tip)], triangle.Y[size_t(tip)]));
    }
    return true;
}

int EarClippingPartition::WrapIndex(int value, int modulus) {
    int r = value % modulus;
    while (r < 0) r += modulus;
    return r;
}

}  // namespace GirderPhysics::Common::Decomposition

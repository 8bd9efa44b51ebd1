/*
 * Traces the solid regions of a sampled field, where solid means a sample below 0, into polygon
 * outlines. Detect samples the field at the cell corners, then MarchSquare turns each cell into a
 * small polygon of up to eight candidate points. With combine set, MergeIntoLeft joins cells along
 * a row as they are made, and a second pass splices each row into the one above, y - 1. Cells of a
 * joined region share one TracedPolygon, and its Length is stepped by hand beside every change to
 * its point list.
 */
#include "physics/common/MarchingSquaresTracer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "framework/core/Exceptions.h"
#include "physics/Settings.h"
#include "physics/common/FiniteChecks.h"

namespace GirderPhysics::Common {

namespace {

// Compared here with squared quantities (distances, cross products, value differences), so the
// tolerance in plain length is its square root.
constexpr float Epsilon = Settings::Epsilon;
// Interpolation steps beyond this move a crossing by less than a float can show.
constexpr int MaxInterpolationSteps = 64;

// The crossing between a0 and a1 along one axis, refined by bisection on the samples there for `depth` steps
// (at most MaxInterpolationSteps) or until it stops moving.
template <typename Sample>
float Bisect(float a0, float a1, float v0, float v1, int depth, Sample sample) {
    for (int step = 0;; ++step) {
        float am = MarchingSquaresTracer::Lerp(a0, a1, v0, v1);
        // A depth of 0 returns the first interpolated point without taking a sample. Reaching
        // either end means that further steps would change nothing.
        if (depth - step <= 0 || step >= MaxInterpolationSteps || am == a0 || am == a1) return am;
        float vm = sample(am);
        // Opposite signs put the crossing between a0 and am. A sample of exactly 0 goes to the
        // other branch, where v0 becomes 0 and the next Lerp gives a0 back, which ends the loop.
        if (v0 * vm < 0) {
            a1 = am;
            v1 = vm;
        } else {
            a0 = am;
            v0 = vm;
        }
    }
}

// Bit i of an entry: cell point i belongs to the case's polygon. Points in walking order: 0 corner (x0, y0),
// 1 side y = y0, 2 corner (x1, y0), 3 side x = x1, 4 corner (x1, y1), 5 side y = y1, 6 corner (x0, y1),
// 7 side x = x0. A corner is in when solid, a side when its two corners differ.
const std::array<int, 16> Table = [] {
    // Key 8, with only corner (x0, y0) solid, sets bits 0, 1 and 7, which is 131: a triangle of
    // that corner and the two sides next to it. Key 15 gives 85, the four corners. Key 10, with
    // two opposite corners solid, gives 187, one six-point polygon that links them across the
    // cell.
    std::array<int, 16> table{};
    for (int key = 0; key < 16; ++key) {
        bool corner[4] = {(key & 8) != 0, (key & 4) != 0, (key & 2) != 0, (key & 1) != 0};
        int mask = 0;
        for (int c = 0; c < 4; ++c) {
            if (corner[c]) mask |= 1 << (2 * c);
            if (corner[c] != corner[(c + 1) % 4]) mask |= 1 << (2 * c + 1);
        }
        table[size_t(key)] = mask;
    }
    return table;
}();

// Clamps to 0..limit before the cast, because converting a float outside int's range is undefined.
// NaN fails the first test and gives 0.
int Truncate(float value, int limit) {
    if (!(value > 0)) return 0;
    if (value >= float(limit)) return limit;
    return int(value);
}

using PolygonList = FastList<std::shared_ptr<TracedPolygon>>;

// Treats the list as a ring, as an outline's last point is followed by its first. The node must
// not be null.
FastListNode<Vector2>* NextAround(FastList<Vector2>& list, FastListNode<Vector2>* node) {
    return node->Next() ? node->Next() : list.Begin();
}

}  // namespace

// Negative sizes become 0. values_ is sized from width_ and height_, so those must stay declared
// before it in the class.
SampleGrid::SampleGrid(int width, int height, int8_t value)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), values_(size_t(width_) * size_t(height_), value) {}

// Coordinates are in sample units and are cut down, not blended: x = 2.7 reads column 2. Points
// outside the grid read its nearest edge sample, and an empty grid reads 0, which is not solid.
float SampleGrid::At(float x, float y) const {
    if (width_ == 0 || height_ == 0) return 0;
    return float((*this)(Truncate(x, width_ - 1), Truncate(y, height_ - 1)));
}

int MarchingSquaresTracer::CaseTable(int key) { return Table[size_t(key & 15)]; }

// Finds where the straight line through the two values reaches 0: from -1 at 0 to 3 at 1 gives t =
// 0.25. Nearly equal values would divide by about 0, so they give the midpoint.
float MarchingSquaresTracer::Lerp(float x0, float x1, float v0, float v1) {
    float dv = v0 - v1;
    float t = dv * dv < Epsilon ? 0.5f : v0 / dv;
    return x0 + t * (x1 - x0);
}

float MarchingSquaresTracer::LerpX(float x0, float x1, float y, float v0, float v1, const SampleGrid& field, int depth) {
    return Bisect(x0, x1, v0, v1, depth, [&](float x) { return field.At(x, y); });
}

float MarchingSquaresTracer::LerpY(float y0, float y1, float x, float v0, float v1, const SampleGrid& field, int depth) {
    return Bisect(y0, y1, v0, v1, depth, [&](float y) { return field.At(x, y); });
}

// Corner values come from fs, the samples at cell corners, while the crossings are refined on the
// field f itself. Needs fs to reach ax + 1 and ay + 1. A cell with no solid corner leaves the
// polygon empty, with Length 0.
int MarchingSquaresTracer::MarchSquare(const SampleGrid& f, const SampleGrid& fs, TracedPolygon& polygon, int ax,
                                       int ay, float x0, float y0, float x1, float y1, int depth) {
    float v0 = fs(ax, ay), v1 = fs(ax + 1, ay), v2 = fs(ax + 1, ay + 1), v3 = fs(ax, ay + 1);
    int key = (v0 < 0 ? 8 : 0) | (v1 < 0 ? 4 : 0) | (v2 < 0 ? 2 : 0) | (v3 < 0 ? 1 : 0);
    int mask = Table[size_t(key)];
    if (mask == 0) return key;
    std::vector<Vector2> walk;
    for (int i = 0; i < 8; ++i) {
        if (!(mask & (1 << i))) continue;
        Vector2 p;
        switch (i) {
            case 0: p = Vector2(x0, y0); break;
            case 1: p = Vector2(LerpX(x0, x1, y0, v0, v1, f, depth), y0); break;
            case 2: p = Vector2(x1, y0); break;
            case 3: p = Vector2(x1, LerpY(y0, y1, x1, v1, v2, f, depth)); break;
            case 4: p = Vector2(x1, y1); break;
            case 5: p = Vector2(LerpX(x0, x1, y1, v3, v2, f, depth), y1); break;
            case 6: p = Vector2(x0, y1); break;
            default: p = Vector2(x0, LerpY(y0, y1, x0, v0, v3, f, depth)); break;
        }
        // The side x = x0 closes the walk: without corner 0 it goes in front, the same cyclic order.
        if (i == 7 && !(mask & 1))
            walk.insert(walk.begin(), p);
        else
            walk.push_back(p);
    }
    // A crossing at a corner whose sample is 0 falls on the corner itself: one point, not two, so that the
    // joins find each shared vertex once.
    std::vector<Vector2> points;
    for (Vector2 p : walk)
        if (points.empty() || !(SquaredDistance(points.back(), p) < Epsilon)) points.push_back(p);
    while (points.size() > 1 && SquaredDistance(points.back(), points.front()) < Epsilon) points.pop_back();
    // Inserting after the last point keeps the walking order; Add would put each point at the head
    // and reverse it.
    FastListNode<Vector2>* last = nullptr;
    for (Vector2 p : points) {
        last = polygon.Points.Insert(last, p);
        ++polygon.Length;
    }
    return key;
}

// Joins cell polygon b to a, the polygon on its left, and empties b. Squares (0,0)(1,0)(1,1)(0,1)
// and (1,0)(2,0)(2,1)(1,1) become (0,0)(2,0)(2,1)(0,1). If a lacks b's first point, it returns
// false with both unchanged.
bool MarchingSquaresTracer::MergeIntoLeft(TracedPolygon& a, TracedPolygon& b) {
    if (b.Points.Count() < 3 || a.Points.Empty()) return false;
    Vector2 b0 = b.Points.Front();
    FastListNode<Vector2>* prea = nullptr;
    FastListNode<Vector2>* ai = a.Points.Begin();
    for (; ai && !(SquaredDistance(ai->Elem(), b0) < Epsilon); prea = ai, ai = ai->Next()) {
    }
    if (!ai) return false;
    // Drops the shared point when the outline runs straight through it. Erase destroys the node ai
    // names, so the insertion goes on from prea. A match at the head has no previous point to test
    // and stays.
    if (prea) {
        Vector2 u = ai->Elem() - prea->Elem(), v = b.Points.Begin()->Next()->Elem() - ai->Elem();
        if (Square(Cross(u, v)) < Epsilon) {
            a.Points.Erase(prea);
            --a.Length;
            ai = prea;
        }
    }
    FastListNode<Vector2>* preb = ai;
    // Taken before the loop because Pop shrinks b. The first and last points of b lie on the
    // shared side and are already in a, so only those between are inserted.
    const int count = b.Points.Count();
    for (int k = 0; k < count; ++k) {
        Vector2 p = b.Points.Front();
        b.Points.Pop();
        if (k == 0 || k == count - 1) continue;
        ai = a.Points.Insert(ai, p);
        ++a.Length;
        preb = ai;
    }
    b.Length = 0;
    FastListNode<Vector2>* a1 = NextAround(a.Points, preb);
    FastListNode<Vector2>* a2 = NextAround(a.Points, a1);
    // The same straight-line test where b's points rejoin a. The length test keeps at least three
    // points, and when a1 has wrapped round to the head, it is the head that is erased.
    if (a.Length > 3 && Square(Cross(a1->Elem() - preb->Elem(), a2->Elem() - a1->Elem())) < Epsilon) {
        a.Points.Erase(preb->Next() ? preb : nullptr);
        --a.Length;
    }
    return true;
}

std::vector<VertexList> MarchingSquaresTracer::Detect(const AABB& domain, float cw, float ch, const SampleGrid& field,
                                                      int depth, bool combine) {
    RequirePositive(cw, "cellWidth");
    RequirePositive(ch, "cellHeight");
    if (depth < 0) throw Corbel::Framework::ArgumentOutOfRangeException("interpolationDepth", "The depth must be 0 or more.");
    RequireFinite(domain.LowerBound, "domain");
    RequireFinite(domain.UpperBound, "domain");
    const Vector2 lower = domain.LowerBound, upper = domain.UpperBound, extents = domain.Extents();
    if (!(extents.X >= 0 && extents.Y >= 0))
        throw Corbel::Framework::ArgumentException("The domain's upper corner lies below its lower one.", "domain");
    // Extents are half sizes, hence the 2. The count is rounded up, so a width of 10 with cells of
    // 3 gives 4 cells, the last one narrower. The cap comes before the cast, since a huge double
    // does not fit an int64_t.
    auto cellsAlong = [](float extent, float cell) {
        double q = double(extent) * 2 / cell;
        if (q > double(MaxCells)) return MaxCells + 1;
        int64_t n = int64_t(q);
        return double(n) == q ? n : n + 1;
    };
    const int64_t xn64 = cellsAlong(extents.X, cw), yn64 = cellsAlong(extents.Y, ch);
    // Counts corner samples, one more than the cells each way, and is checked in 64 bits before
    // anything is allocated or narrowed to int.
    if ((xn64 + 1) * (yn64 + 1) > MaxCells)
        throw Corbel::Framework::ArgumentOutOfRangeException("cellWidth", "The domain holds too many cells.");
    const int xn = int(xn64), yn = int(yn64);
    if (xn == 0 || yn == 0) return {};

    SampleGrid fs(xn + 1, yn + 1);
    for (int x = 0; x <= xn; ++x)
        for (int y = 0; y <= yn; ++y) {
            // The last column and row use the upper bound itself: from 0 to 10 in steps of 3 the
            // samples lie at 0, 3, 6, 9 and 10.
            float sx = x == xn ? upper.X : float(x) * cw + lower.X;
            float sy = y == yn ? upper.Y : float(y) * ch + lower.Y;
            fs(x, y) = int8_t(field.At(sx, sy));
        }
    // Null for a cell with nothing solid; otherwise it holds the cell's key and the polygon it
    // belongs to, which joined cells share.
    std::vector<std::unique_ptr<TracedPolygonEntry>> ps(size_t(xn + 1) * size_t(yn + 1));
    auto entry = [&](int x, int y) -> std::unique_ptr<TracedPolygonEntry>& { return ps[size_t(y) * size_t(xn + 1) + size_t(x)]; };

    PolygonList polygons;
    for (int y = 0; y < yn; ++y) {
        float y0 = float(y) * ch + lower.Y;
        float y1 = y == yn - 1 ? upper.Y : y0 + ch;
        std::shared_ptr<TracedPolygon> previous;
        for (int x = 0; x < xn; ++x) {
            float x0 = float(x) * cw + lower.X;
            float x1 = x == xn - 1 ? upper.X : x0 + cw;
            auto p = std::make_shared<TracedPolygon>();
            int key = MarchSquare(field, fs, *p, x, y, x0, y0, x1, y1, depth);
            if (p->Length != 0) {
                // A cell that shares no vertex with its left neighbour stays a polygon of its own.
                if (combine && previous && (key & 9) != 0 && MergeIntoLeft(*previous, *p))
                    p = previous;
                else
                    polygons.Add(p);
                entry(x, y) = std::make_unique<TracedPolygonEntry>(p, key);
            } else {
                // Clears previous for the next cell, so no join reaches across a gap.
                p = nullptr;
            }
            previous = p;
        }
    }

    if (combine)
        for (int y = 1; y < yn; ++y) {
            for (int x = 0; x < xn;) {
                TracedPolygonEntry* e = entry(x, y).get();
                TracedPolygonEntry* a = entry(x, y - 1).get();
                // A join needs a solid corner on both sides of the line y = ay, and two different
                // polygons, since a list cannot be spliced into itself.
                if (!e || (e->Key & 12) == 0 || !a || (a->Key & 3) == 0 || a->Polygon == e->Polygon) {
                    ++x;
                    continue;
                }
                const float ax = float(x) * cw + lower.X, ay = float(y) * ch + lower.Y;
                FastList<Vector2>& lowerPoints = e->Polygon->Points;
                FastList<Vector2>& upperPoints = a->Polygon->Points;
                // Looks for the lower polygon's edge along the shared line: bi is its first listed
                // point there at or right of this cell, and b1 the next point round. The upper
                // polygon must hold b1 too, or the cell is passed over.
                FastListNode<Vector2>* bi = lowerPoints.Begin();
                while (bi && !(Square(bi->Elem().Y - ay) <= Epsilon && bi->Elem().X >= ax)) bi = bi->Next();
                if (!bi) {
                    ++x;
                    continue;
                }
                const Vector2 b1 = NextAround(lowerPoints, bi)->Elem();
                FastListNode<Vector2>* ai = upperPoints.Begin();
                while (ai && !(SquaredDistance(ai->Elem(), b1) < Epsilon)) ai = ai->Next();
                if (Square(b1.Y - ay) > Epsilon || !ai) {
                    ++x;
                    continue;
                }
                // Copies the points after b1 up to, but not including, bi. Upper
                // (0,0)(1,0)(1,1)(0,1) and lower (0,1)(1,1)(1,2)(0,2) have bi (0,1) and b1 (1,1),
                // so (1,2) and (0,2) go in after (1,1).
                for (FastListNode<Vector2>* bj = NextAround(lowerPoints, NextAround(lowerPoints, bi)); bj != bi;
                     bj = NextAround(lowerPoints, bj)) {
                    ai = upperPoints.Insert(ai, bj->Elem());
                    ++a->Polygon->Length;
                }
                // Copies of the pointers, because the loop below overwrites e->Polygon while
                // merged is still needed for the comparison and the removal.
                std::shared_ptr<TracedPolygon> merged = e->Polygon, into = a->Polygon;
                for (int cx = 0; cx < xn; ++cx)
                    if (entry(cx, y) && entry(cx, y)->Polygon == merged) entry(cx, y)->Polygon = into;
                polygons.Remove(merged);
                float next = (b1.X - lower.X) / cw;
                // x grows by at least 1 whatever b1 is, so the row scan ends.
                x = std::max(x + 1, next < float(xn) ? Truncate(next, xn) + 1 : xn);
            }
        }

    std::vector<VertexList> result;
    // Add puts new polygons at the head, so the outlines come out with the latest one first.
    for (auto* node = polygons.Begin(); node; node = node->Next()) {
        VertexList outline(node->Elem()->Length);
        for (auto* p = node->Elem()->Points.Begin(); p; p = p->Next()) outline.Add(p->Elem());
        result.push_back(std::move(outline));
    }
    return result;
}

}  // namespace GirderPhysics::Common

#include "physics/common/TextureOutliner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_set>

#include "framework/core/Exceptions.h"
#include "physics/Settings.h"
#include "physics/common/LineMath.h"

namespace GirderPhysics::Common {

namespace {

using Corbel::Framework::ArgumentException;
using Corbel::Framework::ArgumentOutOfRangeException;
using Corbel::Framework::InvalidOperationException;

// Neighbour k is where the search starts after a move of direction k (right 0, down-right 1, down 2, ...,
// up-right 7, y down): two steps anticlockwise of the move, so the walk tries the turn towards the
// outside first and keeps the region on its right. The offsets run clockwise.
const std::array<std::array<int, 2>, 8> Neighbours = {{
    {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1},
}};

Vector2 Offset(Vector2 v, int k) {
    return Vector2(v.X + float(Neighbours[size_t(k)][0]), v.Y + float(Neighbours[size_t(k)][1]));
}

int TruncatedCoord(float v) {
    if (!(std::fabs(v) < 2e9f)) return v > 0 ? 2000000000 : -2000000000;
    return int(v);
}

// A straight run of walked pixels from its start: it takes a next pixel while every pixel between lies
// within the tolerance of the segment from the start to that pixel. Each pixel farther than the tolerance
// from the start allows only the directions within asin(tolerance / distance) of its own; the run keeps the
// common window of these and the farthest such distance, so a step costs the same however long the run.
// A pixel nearer than one of those is refused (a walk that turns back along itself ends its run there).
class Run {
public:
    Run(Vector2 start, float tolerance) : start_(start), tolerance_(tolerance) {}

    bool Extend(Vector2 next) {
        if (hasEnd_) Narrow(end_);
        if (narrowed_) {
            const double dx = double(next.X) - start_.X, dy = double(next.Y) - start_.Y;
            if (std::hypot(dx, dy) < reach_) return false;
            const double angle = Relative(dx, dy);
            if (!(low_ < angle && angle < high_)) return false;
        }
        end_ = next;
        hasEnd_ = true;
        return true;
    }

private:
    // The angle of (dx, dy) from the first narrowing direction, in (-pi, pi].
    double Relative(double dx, double dy) const {
        return std::atan2(axisX_ * dy - axisY_ * dx, axisX_ * dx + axisY_ * dy);
    }

    void Narrow(Vector2 p) {
        const double dx = double(p.X) - start_.X, dy = double(p.Y) - start_.Y, distance = std::hypot(dx, dy);
        if (distance < tolerance_) return;
        const double half = std::asin(std::min(1.0, tolerance_ / distance));
        if (!narrowed_) {
            axisX_ = dx / distance;
            axisY_ = dy / distance;
            low_ = -half;
            high_ = half;
            reach_ = distance;
            narrowed_ = true;
            return;
        }
        const double angle = Relative(dx, dy);
        low_ = std::max(low_, angle - half);
        high_ = std::min(high_, angle + half);
        reach_ = std::max(reach_, distance);
    }

    Vector2 start_, end_;
    double tolerance_;
    bool hasEnd_ = false, narrowed_ = false;
    double axisX_ = 1, axisY_ = 0, low_ = 0, high_ = 0, reach_ = 0;
};

// How many of a run's last ends are looked at for its corner.
constexpr size_t CornerSearch = 64;

// v as an index from lo to hi: nearer ends for what lies beyond them (and for no number).
int Clamped(double v, int lo, int hi) {
    if (!(v >= lo)) return lo;
    if (!(v <= hi)) return hi;
    return int(v);
}

// More than a float position or distance computed from positions inside an image of this extent may lie
// from the exact one.
double Slop(int extent) { return double(extent) / double(1 << 21); }

// A vertex list seen as a ring.
struct ListRing {
    const VertexList& list;
    Vector2 At(int i) const { return list[size_t(i)]; }
    int Previous(int i) const { return list.PreviousIndex(i); }
    int Next(int i) const { return list.NextIndex(i); }
    int Count() const { return list.Count(); }
};

// Where the edge that ends at vertex `at` of a closed ring crosses the row y, by CrossingsAtRow's rule: an
// edge that ends on the row counts when the outline goes back to the side it came from (the next edge
// counts too), not when it goes on through; a run along the row is looked past to where the outline
// leaves it. By that rule a row crosses a closed outline an even number of times.
template <class Ring>
std::optional<float> EdgeCrossing(const Ring& ring, int at, float y) {
    const Vector2 previous = ring.At(ring.Previous(at)), v = ring.At(at);
    const bool spans = (v.Y >= y && previous.Y <= y) || (v.Y <= y && previous.Y >= y);
    if (!spans || v.Y == previous.Y) return std::nullopt;
    const Vector2 slope = previous - v;
    if (v.Y == y) {
        int n = ring.Next(at);
        for (int k = 1; k < ring.Count() && ring.At(n).Y == y; ++k) n = ring.Next(n);
        const Vector2 nextSlope = v - ring.At(n);
        if (!(slope.Y > 0 ? nextSlope.Y <= 0 : nextSlope.Y >= 0)) return std::nullopt;
    }
    return (y - v.Y) / slope.Y * slope.X + v.X;
}

// Calls add(y, x) for each crossing that CrossingsAtRow (polygon, y) gives on the rows y = lo ... hi, in
// time of the rows the polygon's edges span.
template <class Add>
void ForEachRowCrossing(const VertexList& polygon, int lo, int hi, uint64_t& work, Add add) {
    if (polygon.Count() < 3 || lo > hi) return;
    const ListRing ring{polygon};
    const double slop = Slop(std::max(std::abs(lo), std::abs(hi)));
    for (int i = 0; i < polygon.Count(); ++i) {
        const Vector2 a = polygon.PreviousVertex(i), b = polygon[size_t(i)];
        const int first = Clamped(std::ceil(std::min(a.Y, b.Y) - slop), lo, hi + 1);
        const int last = Clamped(std::floor(std::max(a.Y, b.Y) + slop), lo - 1, hi);
        for (int y = first; y <= last; ++y) {
            ++work;
            if (const std::optional<float> x = EdgeCrossing(ring, i, float(y))) add(y, *x);
        }
    }
}

// Calls mark(index) for each pixel of a width by height image within the tolerance of an edge of the
// closed polygon or of an edge's end (as HullDistanceAcceptable measures with higher detail), passing over
// the pixels already marked(index); in time of the pixels near the edges.
template <class Marked, class Mark>
void ForEachPixelNearEdges(const VertexList& polygon, int width, int height, float tolerance, uint64_t& work,
                           Marked marked, Mark mark) {
    const double reach = double(tolerance) + 1.0 / 16 + Slop(std::max(width, height));
    for (int i = 0; i < polygon.Count(); ++i) {
        const Vector2 a = polygon.PreviousVertex(i), b = polygon[size_t(i)];
        const int y0 = Clamped(std::ceil(std::min(a.Y, b.Y) - reach), 0, height);
        const int y1 = Clamped(std::floor(std::max(a.Y, b.Y) + reach), -1, height - 1);
        for (int y = y0; y <= y1; ++y) {
            // The part of the edge within reach of the row, and the pixels within reach of that part.
            double s0 = 0, s1 = 1;
            if (a.Y != b.Y) {
                s0 = (y - reach - a.Y) / (double(b.Y) - a.Y);
                s1 = (y + reach - a.Y) / (double(b.Y) - a.Y);
                if (s0 > s1) std::swap(s0, s1);
                s0 = std::max(s0, 0.0);
                s1 = std::min(s1, 1.0);
                if (s0 > s1) continue;
            }
            const double xa = a.X + s0 * (double(b.X) - a.X), xb = a.X + s1 * (double(b.X) - a.X);
            const int x0 = Clamped(std::floor(std::min(xa, xb) - reach), 0, width);
            const int x1 = Clamped(std::ceil(std::max(xa, xb) + reach), -1, width - 1);
            for (int x = x0; x <= x1; ++x) {
                const size_t index = size_t(x) + size_t(y) * size_t(width);
                if (marked(index)) continue;
                ++work;
                const Vector2 p{float(x), float(y)};
                if (LineMath::DistanceToSegment(p, a, b) <= tolerance || LineMath::DistanceBetweenPoints(p, b) <= tolerance)
                    mark(index);
            }
        }
    }
}

// SplitEdgeAt's split point: on the edge from a towards b, as far from a as e is.
Vector2 SplitPoint(Vector2 a, Vector2 b, Vector2 e) {
    Vector2 slope = b - a;
    const float length = slope.Length();
    if (length > 0) slope = slope * (1.0f / length);
    return slope * LineMath::DistanceBetweenPoints(a, e) + a;
}

// A closed outline as a ring of linked vertices for holes to be spliced into, each splice in time of the
// hole's size and of the edges near the split: every edge is kept in the cells of a grid that it passes
// through (an edge a splice shortens stays where it was as well). The vertices of one splice are a block
// that stands just before the vertex it went in before, after the blocks put there earlier; of two
// vertices, which comes first along the ring from its first vertex is found in their blocks' tree.
class SplicedRing {
public:
    SplicedRing(const VertexList& outline, uint64_t& work) {
        const AABB box = outline.GetBounds();
        left_ = std::floor(box.LowerBound.X) - Cell;
        top_ = std::floor(box.LowerBound.Y) - Cell;
        columns_ = Clamped(std::ceil((double(box.UpperBound.X) - left_) / Cell) + 1, 1, 1 << 16);
        rows_ = Clamped(std::ceil((double(box.UpperBound.Y) - top_) / Cell) + 1, 1, 1 << 16);
        margin_ = 0.5 + Slop(int(std::min(1e9, std::max(std::fabs(double(left_)) + columns_ * Cell,
                                                        std::fabs(double(top_)) + rows_ * Cell))));
        cells_.resize(size_t(columns_) * size_t(rows_));
        const int n = outline.Count();
        vertices_.resize(size_t(n));
        for (int i = 0; i < n; ++i) vertices_[size_t(i)] = {outline[size_t(i)], i == 0 ? n - 1 : i - 1, i + 1 == n ? 0 : i + 1, 0, i};
        blocks_.push_back({-1, 0});
        for (int i = 0; i < n; ++i) Register(i, work);
    }

    Vector2 At(int v) const { return vertices_[size_t(v)].point; }
    int Previous(int v) const { return vertices_[size_t(v)].previous; }
    int Next(int v) const { return vertices_[size_t(v)].next; }
    int Count() const { return int(vertices_.size()); }

    // SplitEdgeAt's choice for a hole entered at p: e, of the crossings of the row truncate(p.y) strictly
    // left of p.x the nearest (the first on ties), at height p.y; and `end`, the vertex that ends the edge
    // nearest e (the first on ties). False when no crossing lies left of p; since a row crosses the ring an
    // even number of times, that is also when there are fewer than two or an odd number.
    bool FindSplit(Vector2 p, int& end, Vector2& e, uint64_t& work) const {
        if (Count() < 3) return false;
        const float y = float(TruncatedCoord(p.Y));
        // The cells of the row from p's leftwards, until everything farther left is farther from p.
        const int row = Row(y);
        std::optional<float> bestKey;
        float bestX = 0;
        int crossing = -1;
        for (int c = Column(p.X); c >= 0; --c) {
            for (int v : cells_[size_t(row) * size_t(columns_) + size_t(c)]) {
                ++work;
                const std::optional<float> x = EdgeCrossing(*this, v, y);
                if (!x || !(*x < p.X)) continue;
                const float key = p.X - *x;
                if (!bestKey || key < *bestKey || (key == *bestKey && *x < bestX)) {
                    bestKey = key;
                    bestX = *x;
                    crossing = v;
                }
            }
            if (bestKey && p.X - (left_ + float(c) * Cell) > *bestKey) break;
        }
        if (!bestKey) return false;
        e = Vector2(bestX, p.Y);
        // Any edge as near e as the crossing's own passes through the cells around e.
        end = crossing;
        float nearest = LineMath::DistanceToSegment(e, At(Previous(end)), At(end));
        const double reach = double(nearest) + margin_;
        for (int r = Row(e.Y - reach); r <= Row(e.Y + reach); ++r)
            for (int c = Column(e.X - reach); c <= Column(e.X + reach); ++c)
                for (int v : cells_[size_t(r) * size_t(columns_) + size_t(c)]) {
                    ++work;
                    const float d = LineMath::DistanceToSegment(e, At(Previous(v)), At(v));
                    if (d < nearest || (d == nearest && Precedes(v, end, work))) {
                        nearest = d;
                        end = v;
                    }
                }
        return true;
    }

    // Puts the points, in order, before vertex v.
    void InsertBefore(int v, const std::vector<Vector2>& points, uint64_t& work) {
        if (points.empty()) return;
        const int before = Previous(v), first = Count(), block = int(blocks_.size());
        blocks_.push_back({v, blocks_[size_t(vertices_[size_t(v)].block)].depth + 1});
        for (size_t k = 0; k < points.size(); ++k)
            vertices_.push_back({points[k], k == 0 ? before : first + int(k) - 1,
                                 k + 1 == points.size() ? v : first + int(k) + 1, block, int(k)});
        vertices_[size_t(before)].next = first;
        vertices_[size_t(v)].previous = Count() - 1;
        if (v == head_) head_ = first;
        for (int k = first; k < Count(); ++k) Register(k, work);
        Register(v, work);
    }

    VertexList ToList() const {
        VertexList list(Count());
        for (int v = head_, k = 0; k < Count(); ++k, v = Next(v)) list.Add(At(v));
        return list;
    }

private:
    static constexpr float Cell = 8;

    int Column(double x) const { return Clamped(std::floor((x - left_) / Cell), 0, columns_ - 1); }
    int Row(double y) const { return Clamped(std::floor((y - top_) / Cell), 0, rows_ - 1); }

    // Keeps the edge that ends at v in every cell within the margin of it: in pieces no longer than half a
    // cell, each in the cells of its box.
    void Register(int v, uint64_t& work) {
        const Vector2 a = At(Previous(v)), b = At(v);
        const double length = std::hypot(double(b.X) - a.X, double(b.Y) - a.Y);
        const int pieces = Clamped(std::ceil(length / (Cell / 2)), 1, 2 * (columns_ + rows_));
        for (int k = 0; k < pieces; ++k) {
            const double t0 = double(k) / pieces, t1 = double(k + 1) / pieces;
            const double x0 = a.X + t0 * (double(b.X) - a.X), x1 = a.X + t1 * (double(b.X) - a.X);
            const double y0 = a.Y + t0 * (double(b.Y) - a.Y), y1 = a.Y + t1 * (double(b.Y) - a.Y);
            for (int r = Row(std::min(y0, y1) - margin_); r <= Row(std::max(y0, y1) + margin_); ++r)
                for (int c = Column(std::min(x0, x1) - margin_); c <= Column(std::max(x0, x1) + margin_); ++c) {
                    std::vector<int>& cell = cells_[size_t(r) * size_t(columns_) + size_t(c)];
                    ++work;
                    if (cell.empty() || cell.back() != v) cell.push_back(v);
                }
        }
    }

    // Whether vertex a comes before vertex b along the ring. A vertex seen from an enclosing block is the
    // vertex its block went in before, with the block's number (a later block stands nearer that vertex);
    // the vertex itself comes after every block before it.
    bool Precedes(int a, int b, uint64_t& work) const {
        int blockA = vertices_[size_t(a)].block, blockB = vertices_[size_t(b)].block;
        int keyA = std::numeric_limits<int>::max(), keyB = keyA;
        for (; blockA != blockB; ++work)
            if (blocks_[size_t(blockA)].depth >= blocks_[size_t(blockB)].depth) {
                keyA = blockA;
                a = blocks_[size_t(blockA)].anchor;
                blockA = vertices_[size_t(a)].block;
            } else {
                keyB = blockB;
                b = blocks_[size_t(blockB)].anchor;
                blockB = vertices_[size_t(b)].block;
            }
        if (a != b) return vertices_[size_t(a)].index < vertices_[size_t(b)].index;
        return keyA < keyB;
    }

    struct Vertex {
        Vector2 point;
        int previous, next;
        int block, index;  // the splice it came in with (0: the outline) and its place in it
    };
    struct Block {
        int anchor, depth;  // the vertex it went in before, and how many blocks enclose it
    };
    std::vector<Vertex> vertices_;
    std::vector<Block> blocks_;
    int head_ = 0;
    float left_ = 0, top_ = 0;
    int columns_ = 1, rows_ = 1;
    double margin_ = 0.5;
    std::vector<std::vector<int>> cells_;
};

}  // namespace

TextureOutliner::TextureOutliner() { Configure(); }

TextureOutliner::TextureOutliner(std::optional<uint8_t> alphaTolerance, std::optional<float> hullTolerance,
                                 std::optional<bool> holeDetection, std::optional<bool> multipartDetection,
                                 std::optional<bool> pixelOffsetOptimization,
                                 std::optional<Corbel::Framework::Matrix> transform) {
    Configure({}, {}, alphaTolerance, hullTolerance, holeDetection, multipartDetection, pixelOffsetOptimization,
              transform);
}

TextureOutliner::TextureOutliner(std::vector<uint32_t> data, int width, std::optional<uint8_t> alphaTolerance,
                                 std::optional<float> hullTolerance, std::optional<bool> holeDetection,
                                 std::optional<bool> multipartDetection, std::optional<bool> pixelOffsetOptimization,
                                 std::optional<Corbel::Framework::Matrix> transform) {
    Configure(std::move(data), width, alphaTolerance, hullTolerance, holeDetection, multipartDetection,
              pixelOffsetOptimization, transform);
}

void TextureOutliner::Configure(std::optional<std::vector<uint32_t>> data, std::optional<int> width,
                                std::optional<uint8_t> alphaTolerance, std::optional<float> hullTolerance,
                                std::optional<bool> holeDetection, std::optional<bool> multipartDetection,
                                std::optional<bool> pixelOffsetOptimization,
                                std::optional<Corbel::Framework::Matrix> transform) {
    if (data && !width) throw ArgumentException("Pixel data needs its width.", "width");
    if (width && !data) throw ArgumentException("A width needs its pixel data.", "data");
    if (data) SetTextureData(std::move(*data), *width);
    SetAlphaTolerance(alphaTolerance.value_or(20));
    SetHullTolerance(hullTolerance.value_or(1.5f));
    HoleDetection = holeDetection.value_or(false);
    MultipartDetection = multipartDetection.value_or(false);
    PixelOffsetOptimization = pixelOffsetOptimization.value_or(false);
    SetTransform(transform.value_or(Corbel::Framework::Matrix::Identity));
}

void TextureOutliner::SetTextureData(std::vector<uint32_t> data, int width) {
    if (data.size() < 4) throw ArgumentOutOfRangeException("data", "An image needs at least 4 pixels.");
    if (width < 2) throw ArgumentOutOfRangeException("width", "An image must be at least 2 pixels wide.");
    if (data.size() % size_t(width) != 0)
        throw ArgumentException("The pixel count is not a multiple of the width.", "data");
    if (data.size() > size_t(1) << 30) throw ArgumentOutOfRangeException("data", "The image is too large.");
    data_ = std::move(data);
    width_ = width;
    height_ = int(data_.size() / size_t(width));
}

void TextureOutliner::SetHullTolerance(float tolerance) {
    hullTolerance_ = tolerance > 4 ? 4.0f : tolerance < 0.9f ? 0.9f : tolerance;
    if (std::isnan(hullTolerance_)) hullTolerance_ = 0.9f;
}

bool TextureOutliner::IsSolid(Vector2 v) {
    workingX_ = TruncatedCoord(v.X);
    workingY_ = TruncatedCoord(v.Y);
    return IsSolid(workingX_, workingY_);
}

bool TextureOutliner::IsSolid(int x, int y) const {
    ++work_;
    return x >= 0 && x < width_ && y >= 0 && y < height_ && data_[size_t(x) + size_t(y) * size_t(width_)] >= alphaTolerance_;
}

bool TextureOutliner::IsSolid(int index) const {
    ++work_;
    return index >= 0 && size_t(index) < data_.size() && data_[size_t(index)] >= alphaTolerance_;
}

bool TextureOutliner::InBounds(Vector2 v) const {
    return v.X >= 0 && v.X < float(width_) && v.Y >= 0 && v.Y < float(height_);
}

bool TextureOutliner::SearchHullEntrance(Vector2& entrance) const {
    for (int y = 0; y <= height_; ++y)
        for (int x = 0; x <= width_; ++x)
            if (IsSolid(x, y)) {
                entrance = Vector2(float(x), float(y));
                return true;
            }
    entrance = Vector2(0, 0);
    return false;
}

bool TextureOutliner::SearchNextHullEntrance(const std::vector<DetectedOutline>& outlines, Vector2 start,
                                             std::optional<Vector2>& entrance) const {
    std::vector<bool> inside(data_.size());
    for (const DetectedOutline& outline : outlines) MarkInside(outline, inside);
    return NextHullEntrance(inside, start, entrance);
}

bool TextureOutliner::NextHullEntrance(const std::vector<bool>& inside, Vector2 start,
                                       std::optional<Vector2>& entrance) const {
    entrance.reset();
    int64_t from = int64_t(TruncatedCoord(start.X)) + int64_t(TruncatedCoord(start.Y)) * width_;
    bool afterEmpty = false;
    for (int64_t i = std::max<int64_t>(from, 0); i < int64_t(data_.size()); ++i) {
        if (!IsSolid(int(i))) {
            afterEmpty = true;
            continue;
        }
        if (!afterEmpty) continue;
        afterEmpty = false;
        if (!inside[size_t(i)]) {
            entrance = Vector2(float(i % width_), float(i / width_));
            return true;
        }
    }
    return false;
}

void TextureOutliner::MarkInside(const DetectedOutline& outline, std::vector<bool>& inside) const {
    if (outline.Count() < 3) throw ArgumentException("The outline needs at least 3 vertices.", "outline");
    std::vector<const VertexList*> rings{&outline};
    if (outline.Holes)
        for (const VertexList& hole : *outline.Holes) {
            if (hole.Count() < 3) throw ArgumentException("The outline needs at least 3 vertices.", "polygon");
            rings.push_back(&hole);
        }
    // Near an edge or a vertex of the outline or of a hole.
    float top = Settings::MaxFloat, bottom = -Settings::MaxFloat;
    for (const VertexList* ring : rings) {
        ForEachPixelNearEdges(*ring, width_, height_, hullTolerance_, work_, [&](size_t i) { return bool(inside[i]); },
                              [&](size_t i) { inside[i] = true; });
        top = std::min(top, GetTopMostCoord(*ring));
        bottom = std::max(bottom, GetBottomMostCoord(*ring));
    }
    // Between a pair of the row's crossings, ends included.
    const double slop = Slop(height_);
    const int lo = Clamped(std::ceil(top - slop), 0, height_), hi = Clamped(std::floor(bottom + slop), -1, height_ - 1);
    if (lo > hi) return;
    std::vector<std::vector<float>> rows(size_t(hi - lo + 1));
    for (const VertexList* ring : rings)
        ForEachRowCrossing(*ring, lo, hi, work_, [&](int y, float x) { rows[size_t(y - lo)].push_back(x); });
    for (int y = lo; y <= hi; ++y) {
        std::vector<float>& xs = rows[size_t(y - lo)];
        if (xs.size() < 2 || xs.size() % 2 != 0) continue;
        std::sort(xs.begin(), xs.end());
        for (size_t k = 0; k + 1 < xs.size(); k += 2) {
            int x0 = Clamped(std::ceil(xs[k]), 0, width_), x1 = Clamped(std::floor(xs[k + 1]), -1, width_ - 1);
            // Far out a float stands for several pixels.
            while (x0 > 0 && float(x0 - 1) >= xs[k]) --x0;
            while (x1 + 1 < width_ && float(x1 + 1) <= xs[k + 1]) ++x1;
            if (x0 > x1) continue;
            const auto row = inside.begin() + int64_t(y) * width_;
            std::fill(row + x0, row + x1 + 1, true);
            work_ += uint64_t(x1 - x0 + 1);
        }
    }
}

bool TextureOutliner::SearchNearPixels(bool searchingSolid, Vector2 current, Vector2& found) const {
    for (int i = 0; i < 8; ++i) {
        Vector2 p = Offset(current, i);
        if (IsSolid(TruncatedCoord(p.X), TruncatedCoord(p.Y)) == searchingSolid) {
            found = p;
            return true;
        }
    }
    found = Vector2(0, 0);
    return false;
}

bool TextureOutliner::IsNearPixel(Vector2 current, Vector2 near) const {
    for (int i = 0; i < 8; ++i) {
        Vector2 p = Offset(current, i);
        if (p.X >= 0 && p.X <= float(width_) && p.Y >= 0 && p.Y <= float(height_) && p == near) return true;
    }
    return false;
}

int TextureOutliner::GetFirstNeighbourIndex(Vector2 last, Vector2 current) {
    int dx = TruncatedCoord(current.X - last.X), dy = TruncatedCoord(current.Y - last.Y);
    if (dx == 1) return dy == 1 ? 1 : dy == 0 ? 0 : dy == -1 ? 7 : 0;
    if (dx == 0) return dy == 1 ? 2 : dy == -1 ? 6 : 0;
    if (dx == -1) return dy == 1 ? 3 : dy == 0 ? 4 : dy == -1 ? 5 : 0;
    return 0;
}

bool TextureOutliner::GetNextHullPoint(Vector2 last, Vector2 current, Vector2& next) const {
    int start = GetFirstNeighbourIndex(last, current);
    for (int i = 0; i < 8; ++i) {
        Vector2 p = Offset(current, (start + i) % 8);
        int x = TruncatedCoord(p.X), y = TruncatedCoord(p.Y);
        if (x >= 0 && x < width_ && y >= 0 && y <= height_ && IsSolid(x, y)) {
            next = p;
            return true;
        }
    }
    next = Vector2(0, 0);
    return false;
}

std::optional<Vector2> TextureOutliner::GetTopMostVertex(const VertexList& vertices) {
    std::optional<Vector2> top;
    for (Vector2 v : vertices)
        if (!top || v.Y < top->Y) top = v;
    return top;
}

float TextureOutliner::GetTopMostCoord(const VertexList& vertices) {
    float y = Settings::MaxFloat;
    for (Vector2 v : vertices) y = std::min(y, v.Y);
    return y;
}

float TextureOutliner::GetBottomMostCoord(const VertexList& vertices) {
    float y = -Settings::MaxFloat;
    for (Vector2 v : vertices) y = std::max(y, v.Y);
    return y;
}

bool TextureOutliner::FindFarPoint(const VertexList& hullArea, Vector2& point) const {
    if (hullArea.Count() > 2) {
        Vector2 a = hullArea[0], b = hullArea[hullArea.size() - 1];
        for (size_t i = 1; i + 1 < hullArea.size(); ++i)
            if (LineMath::DistanceToSegment(hullArea[i], a, b) >= hullTolerance_) {
                point = hullArea[i];
                return true;
            }
    }
    point = Vector2(0, 0);
    return false;
}

bool TextureOutliner::HullDistanceAcceptable(const VertexList& polygon, Vector2 point, bool higherDetail) const {
    if (polygon.Count() < 3) throw ArgumentException("The outline needs at least 3 vertices.", "polygon");
    work_ += polygon.size();
    for (int i = 0; i < polygon.Count(); ++i) {
        Vector2 edgeEnd = polygon[size_t(i)], edgeStart = polygon.PreviousVertex(i);
        if (LineMath::DistanceToSegment(point, edgeStart, edgeEnd) <= hullTolerance_) return false;
        if (higherDetail && LineMath::DistanceBetweenPoints(point, edgeEnd) <= hullTolerance_) return false;
    }
    return true;
}

bool TextureOutliner::HullDistanceAcceptable(const DetectedOutline& outline, Vector2 point, bool higherDetail) const {
    if (!HullDistanceAcceptable(static_cast<const VertexList&>(outline), point, higherDetail)) return false;
    if (outline.Holes)
        for (const VertexList& hole : *outline.Holes)
            if (!HullDistanceAcceptable(hole, point, higherDetail)) return false;
    return true;
}

bool TextureOutliner::InOutline(const DetectedOutline& outline, Vector2 point) const {
    if (!HullDistanceAcceptable(outline, point, true)) return true;
    std::vector<float> xs = CrossingXs(outline, point.Y);
    work_ += xs.size() + outline.size();
    if (xs.empty() || xs.size() % 2 != 0) return false;
    for (size_t k = 0; k + 1 < xs.size(); k += 2)
        if (xs[k] <= point.X && point.X <= xs[k + 1]) return true;
    return false;
}

std::vector<float> TextureOutliner::CrossingXs(const DetectedOutline& outline, float y) {
    if (outline.Count() < 3) throw ArgumentException("The outline needs at least 3 vertices.", "outline");
    std::vector<float> xs = CrossingsAtRow(outline, y);
    if (outline.Holes)
        for (const VertexList& hole : *outline.Holes) {
            std::vector<float> more = CrossingsAtRow(hole, y);
            xs.insert(xs.end(), more.begin(), more.end());
        }
    std::sort(xs.begin(), xs.end());
    return xs;
}

std::vector<float> TextureOutliner::CrossingsAtRow(const VertexList& polygon, float y) {
    std::vector<float> result;
    if (polygon.Count() >= 3) {
        const ListRing ring{polygon};
        for (int i = 0; i < polygon.Count(); ++i)
            if (const std::optional<float> x = EdgeCrossing(ring, i, y)) result.push_back(*x);
    }
    std::sort(result.begin(), result.end());
    return result;
}

bool TextureOutliner::SplitEdgeAt(VertexList& polygon, Vector2 p, int& firstIndex, int& secondIndex) {
    firstIndex = secondIndex = 0;
    int n1;
    Vector2 e;
    uint64_t work = 0;
    if (!SplicedRing(polygon, work).FindSplit(p, n1, e, work)) return false;
    const Vector2 split = SplitPoint(polygon[size_t(n1)], polygon.PreviousVertex(n1), e);
    firstIndex = n1;
    secondIndex = n1 + 1;
    polygon.Insert(n1, split);
    polygon.Insert(n1, split);
    return true;
}

VertexList TextureOutliner::TraceOutline(Vector2 entrance, Vector2 last) const {
    VertexList polygon(32);
    Vector2 current(0, 0);
    if (entrance == Vector2(0, 0) || !InBounds(entrance)) {
        if (!SearchHullEntrance(entrance)) return polygon;
        current = Vector2(entrance.X - 1, entrance.Y);
    } else if (IsSolid(TruncatedCoord(entrance.X), TruncatedCoord(entrance.Y))) {
        // Without a given neighbour the walk starts from a clear pixel beside the entrance rather than one
        // only diagonally next to it: from those it may go round a boundary that misses the entrance.
        auto clearSide = [&] {
            for (int k = 0; k < 8; k += 2) {
                const Vector2 p = Offset(entrance, k);
                if (!IsSolid(TruncatedCoord(p.X), TruncatedCoord(p.Y))) {
                    current = p;
                    return true;
                }
            }
            return false;
        };
        if (IsNearPixel(entrance, last))
            current = last;
        else if (!clearSide() && !SearchNearPixels(false, entrance, current))
            return polygon;
    } else {
        return polygon;
    }
    polygon.Add(entrance);
    std::vector<Vector2> boundary = WalkBoundary(entrance, current);
    if (boundary.size() < 2) return polygon;
    boundary.push_back(entrance);
    // Runs along the boundary and back to the entrance. Every pixel a run has taken is an end that keeps the
    // pixels before it within the tolerance; when a pixel is refused, the run ends at the corner: of its
    // last few ends, the one farthest from the segment to the refused pixel. The next run starts there.
    size_t start = 0;
    Run run(boundary[0], hullTolerance_);
    for (size_t i = 1; i < boundary.size(); ++i) {
        if (run.Extend(boundary[i])) continue;
        size_t corner = i - 1;
        float farthest = -1;
        for (size_t j = i - 1; j > start && j + CornerSearch >= i; --j) {
            const float d = LineMath::DistanceToSegment(boundary[j], boundary[start], boundary[i]);
            if (d > farthest) {
                farthest = d;
                corner = j;
            }
        }
        // A walk goes over a pixel twice where the region is one pixel thin: no vertex twice in a row.
        if (boundary[corner] != polygon.back()) polygon.Add(boundary[corner]);
        start = corner;
        run = Run(boundary[start], hullTolerance_);
        i = start;
    }
    if (polygon.Count() > 1 && polygon.back() == polygon.front()) polygon.pop_back();
    return polygon;
}

std::vector<Vector2> TextureOutliner::WalkBoundary(Vector2 entrance, Vector2 before,
                                                  const std::function<bool(int, int)>& passing) const {
    // A step depends only on the pixel and the neighbour its search starts at, so the walk comes to repeat
    // itself: the repeating part is the closed boundary. A marked state moves on after 1, 2, 4, ... steps;
    // once the walk repeats and the mark has had steps enough, the walk comes back to the mark, and what lies
    // between is one round. The steps are those of GetNextHullPoint: after a move to neighbour k the search
    // starts at neighbour k + 6.
    int x = TruncatedCoord(entrance.X), y = TruncatedCoord(entrance.Y), first = GetFirstNeighbourIndex(before, entrance);
    auto state = [&] { return (int64_t(x) + int64_t(y) * width_) * 8 + first; };
    // The walk since the mark, the marked pixel first.
    std::vector<Vector2> walk{entrance};
    size_t steps = 1;
    int64_t marked = state();
    for (;;) {
        int k = first, i = 0;
        for (; i < 8; ++i, k = (k + 1) % 8) {
            const int nx = x + Neighbours[size_t(k)][0], ny = y + Neighbours[size_t(k)][1];
            if (IsSolid(nx, ny)) break;
            if (passing && !passing(nx, ny)) return {};
        }
        if (i == 8) return {};
        x += Neighbours[size_t(k)][0];
        y += Neighbours[size_t(k)][1];
        first = (k + 6) % 8;
        walk.emplace_back(float(x), float(y));
        const int64_t now = state();
        if (now == marked) break;
        if (walk.size() - 1 == steps) {
            walk.erase(walk.begin(), walk.end() - 1);
            marked = now;
            steps *= 2;
        }
    }
    walk.pop_back();
    // A walk whose repeating part misses the entrance never closes round it.
    auto at = std::find(walk.begin(), walk.end(), entrance);
    if (at == walk.end()) return {};
    std::rotate(walk.begin(), at, walk.end());
    return walk;
}

// The clear regions of the image, four-connected as the walks (eight-connected over solid pixels) leave them,
// each labelled when first asked about, a pixel once: whether it reaches the image's edge, and so lies
// outside every outline, the pixels it holds, and whether a hole was entered into it.
class TextureOutliner::ClearRegions {
public:
    // Entrances is the set of hole entrances given so far: a hole is entered at a solid pixel into the clear
    // pixel on its right.
    ClearRegions(const TextureOutliner& outliner, const std::unordered_set<size_t>& entrances)
        : o_(outliner), entrances_(entrances) {}
    ClearRegions(const ClearRegions&) = delete;
    ClearRegions& operator=(const ClearRegions&) = delete;

    static constexpr int Outside = -1;

    // The region of the clear pixel (x, y): Outside for one beyond the image or in a region reaching its edge.
    int At(int x, int y) {
        if (x < 0 || y < 0 || x >= o_.width_ || y >= o_.height_) return Outside;
        const size_t index = size_t(x) + size_t(y) * size_t(o_.width_);
        if (labels_.empty()) labels_.assign(o_.data_.size(), Unlabelled);
        if (labels_[index] == Unlabelled) Flood(index);
        return labels_[index];
    }

    bool Entered(int region) const { return regions_[size_t(region)].entered; }
    void Enter(int region) { regions_[size_t(region)].entered = true; }
    // After a hole entrance was added to the set: a region labelled already learns of it.
    void NoteEntrance(size_t entrance) {
        if (labels_.empty() || entrance % size_t(o_.width_) + 1 >= size_t(o_.width_)) return;
        if (const int label = labels_[entrance + 1]; label >= 0) Enter(label);
    }

    // The solid region, eight-connected, of the solid pixel (x, y).
    int SolidAt(int x, int y) {
        const size_t index = size_t(x) + size_t(y) * size_t(o_.width_);
        if (solid_.empty()) solid_.assign(o_.data_.size(), Unlabelled);
        if (solid_[index] == Unlabelled) FloodSolid(index);
        return solid_[index];
    }

    // Whether the region holds a pixel that `near` does not mark while every pixel of the solid region
    // `wall` on the left of one of its pixels is marked.
    bool HasPixelBeyond(int region, const std::vector<bool>& near, int wall) {
        const Region& r = regions_[size_t(region)];
        bool beyond = false;
        for (size_t k = r.first; k < r.last; ++k) {
            ++o_.work_;
            const size_t i = pixels_[k];
            beyond = beyond || !near[i];
            const int x = int(i % size_t(o_.width_)), y = int(i / size_t(o_.width_));
            if (x > 0 && !near[i - 1] && o_.IsSolid(x - 1, y) && SolidAt(x - 1, y) == wall) return false;
        }
        return beyond;
    }

private:
    static constexpr int Unlabelled = -2;

    struct Region {
        size_t first, last;  // its pixels in pixels_
        bool entered;
    };

    void Flood(size_t seed) {
        const int label = int(regions_.size());
        const size_t first = pixels_.size();
        const int width = o_.width_, height = o_.height_;
        bool open = false, entered = false;
        labels_[seed] = label;
        pixels_.push_back(seed);
        for (size_t k = first; k < pixels_.size(); ++k) {
            const size_t i = pixels_[k];
            const int x = int(i % size_t(width)), y = int(i / size_t(width));
            open = open || x == 0 || y == 0 || x == width - 1 || y == height - 1;
            entered = entered || (x > 0 && entrances_.count(i - 1) != 0);
            const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
            for (const auto& [nx, ny] : next) {
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                const size_t n = size_t(nx) + size_t(ny) * size_t(width);
                if (labels_[n] != Unlabelled || o_.IsSolid(nx, ny)) continue;
                labels_[n] = label;
                pixels_.push_back(n);
            }
        }
        if (open) {
            for (size_t k = first; k < pixels_.size(); ++k) labels_[pixels_[k]] = Outside;
            pixels_.resize(first);
            return;
        }
        regions_.push_back({first, pixels_.size(), entered});
    }

    void FloodSolid(size_t seed) {
        const int label = solidCount_++;
        const int width = o_.width_, height = o_.height_;
        std::vector<size_t> stack{seed};
        solid_[seed] = label;
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            const int x = int(i % size_t(width)), y = int(i / size_t(width));
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const size_t n = size_t(nx) + size_t(ny) * size_t(width);
                    if (solid_[n] != Unlabelled || !o_.IsSolid(nx, ny)) continue;
                    solid_[n] = label;
                    stack.push_back(n);
                }
        }
    }

    const TextureOutliner& o_;
    const std::unordered_set<size_t>& entrances_;
    std::vector<int> solid_;
    int solidCount_ = 0;
    std::vector<int> labels_;
    std::vector<size_t> pixels_;
    std::vector<Region> regions_;
};

// FindHoleEntrance asked again and again for one outline as its holes are added: each search goes on from
// the row of the last entrance, at the pair of crossings where it was found unless a hole added since
// crosses that row before the pair. The pairs before it gave no entrance, and a hole more only takes
// candidates away. Each row's crossings are found once (the outline's and then each hole's as it comes),
// and sorted when the search first reaches the row; the pixels near the outline and its holes carry the
// search's marks in `near`, a bit a pixel of the image, clear again once the search is over.
// A candidate within the tolerance of the outline or a hole is passed over, as it may open to the outside,
// unless the wall there is thinner than the tolerance: its gap is then a clear region other than the one the
// outline's walk went round (the region of `outside`, a clear pixel beside the outline), no hole was entered
// into it, and it holds pixels beyond the tolerance of the outline and the holes.
class TextureOutliner::HoleSearch {
public:
    HoleSearch(const TextureOutliner& outliner, const DetectedOutline& outline, std::optional<Vector2> lastEntrance,
               std::vector<bool>& near, ClearRegions& regions, Vector2 outside)
        : o_(outliner), outline_(outline), near_(near), regions_(regions), outside_(outside) {
        if (outline.Count() < 3) throw ArgumentException("The outline needs at least 3 vertices.", "outline");
        // The image's top row has no hole: a gap there opens to the outside. An outline that reaches it is
        // searched from the next row down.
        const int startY = std::max(1, TruncatedCoord(lastEntrance ? lastEntrance->Y : GetTopMostCoord(outline)));
        const int endY = TruncatedCoord(GetBottomMostCoord(outline));
        done_ = !(startY < o_.height_ && endY >= startY && endY < o_.height_);
        if (!done_) {
            lo_ = startY;
            rows_.resize(size_t(std::max(0, endY - startY + 1)));
        }
        sorted_ = lo_ - 1;
        Add(outline);
    }
    HoleSearch(const HoleSearch&) = delete;
    HoleSearch& operator=(const HoleSearch&) = delete;
    ~HoleSearch() {
        for (size_t i : marked_) near_[i] = false;
    }

    std::optional<Vector2> Next() {
        if (done_) return std::nullopt;
        while (outline_.Holes && holes_ < outline_.Holes->size()) {
            const VertexList& hole = (*outline_.Holes)[holes_++];
            if (hole.Count() < 3) throw ArgumentException("The outline needs at least 3 vertices.", "polygon");
            Add(hole);
        }
        const int width = o_.width_, hi = lo_ + int(rows_.size()) - 1;
        for (int y = resumeRow_ >= 0 ? resumeRow_ : lo_; y <= hi; ++y) {
            std::vector<float>& xs = rows_[size_t(y - lo_)];
            if (y > sorted_) {
                std::sort(xs.begin(), xs.end());
                o_.work_ += xs.size();
                sorted_ = y;
            }
            if (xs.size() < 2 || xs.size() % 2 != 0) continue;
            for (size_t i = y == resumeRow_ ? resumeIndex_ : 0; i + 1 < xs.size(); i += 2) {
                bool foundSolid = false, foundGap = false;
                int lastSolidX = 0;
                const int x1 = std::min(TruncatedCoord(xs[i + 1]), width);
                for (int x = std::max(TruncatedCoord(xs[i]), -1); x <= x1; ++x) {
                    if (o_.IsSolid(x, y)) {
                        if (!foundGap) {
                            foundSolid = true;
                            lastSolidX = x;
                        }
                        if (foundSolid && foundGap) {
                            if (near_[size_t(lastSolidX) + size_t(y) * size_t(width)] &&
                                !BehindAThinWall(lastSolidX, y))
                                break;
                            resumeRow_ = y;
                            resumeIndex_ = i;
                            return Vector2(float(lastSolidX), float(y));
                        }
                    } else if (foundSolid) {
                        foundGap = true;
                    }
                }
            }
        }
        done_ = true;
        return std::nullopt;
    }

private:
    // Whether the gap right of the solid pixel (x, y), within the tolerance, is a hole behind a wall thinner
    // than the tolerance; such a gap is entered once.
    bool BehindAThinWall(int x, int y) {
        const int region = regions_.At(x + 1, y);
        if (region == ClearRegions::Outside || regions_.Entered(region) || passedOver_.count(region)) return false;
        if (!outsideRegion_) outsideRegion_ = regions_.At(TruncatedCoord(outside_.X), TruncatedCoord(outside_.Y));
        // The marks only grow, so a region without a pixel beyond them keeps none.
        if (region == *outsideRegion_ || !regions_.HasPixelBeyond(region, near_, regions_.SolidAt(x, y))) {
            passedOver_.insert(region);
            return false;
        }
        // The walk from there must go round that region: every clear pixel it passes lies in it.
        const Vector2 entrance{float(x), float(y)};
        if (o_.WalkBoundary(entrance, Vector2(entrance.X + 1, entrance.Y),
                            [&](int px, int py) { return regions_.At(px, py) == region; })
                .empty())
            return false;
        regions_.Enter(region);
        return true;
    }

    void Add(const VertexList& polygon) {
        if (done_) return;
        ForEachPixelNearEdges(polygon, o_.width_, o_.height_, o_.hullTolerance_, o_.work_,
                              [&](size_t i) { return bool(near_[i]); },
                              [&](size_t i) {
                                  near_[i] = true;
                                  marked_.push_back(i);
                              });
        // Rows above the last entrance's are not searched again.
        const int from = resumeRow_ >= 0 ? resumeRow_ : lo_;
        ForEachRowCrossing(polygon, from, lo_ + int(rows_.size()) - 1, o_.work_, [&](int y, float x) {
            std::vector<float>& xs = rows_[size_t(y - lo_)];
            if (y > sorted_) {
                xs.push_back(x);
                return;
            }
            // A crossing before the pair the search stopped at moves it.
            if (y == resumeRow_ && x < xs[resumeIndex_]) resumeIndex_ = 0;
            const auto at = std::upper_bound(xs.begin(), xs.end(), x);
            o_.work_ += uint64_t(xs.end() - at);
            xs.insert(at, x);
        });
    }

    const TextureOutliner& o_;
    const DetectedOutline& outline_;
    std::vector<bool>& near_;
    ClearRegions& regions_;
    Vector2 outside_;
    std::optional<int> outsideRegion_;
    std::unordered_set<int> passedOver_;
    std::vector<size_t> marked_;
    bool done_ = false;
    int lo_ = 0, sorted_ = -1;
    std::vector<std::vector<float>> rows_;
    size_t holes_ = 0;
    int resumeRow_ = -1;
    size_t resumeIndex_ = 0;
};

std::optional<Vector2> TextureOutliner::FindHoleEntrance(const DetectedOutline& outline,
                                                         std::optional<Vector2> lastEntrance) const {
    std::vector<bool> near(data_.size());
    const std::unordered_set<size_t> entrances;
    ClearRegions regions(*this, entrances);
    // The pixel left of the outline's top vertex: the region a walk from that vertex goes round.
    Vector2 outside(-1, 0);
    if (const std::optional<Vector2> top = GetTopMostVertex(outline)) outside = Vector2(top->X - 1, top->Y);
    return HoleSearch(*this, outline, lastEntrance, near, regions, outside).Next();
}

void TextureOutliner::TransformAll(std::vector<DetectedOutline>& outlines) const {
    for (DetectedOutline& outline : outlines) outline.Transform(transform_);
}

void TextureOutliner::ReverseWinding(std::vector<DetectedOutline>& outlines) {
    for (DetectedOutline& outline : outlines) {
        outline.Reverse();
        if (outline.Holes)
            for (VertexList& hole : *outline.Holes) hole.Reverse();
    }
}

std::vector<DetectedOutline> TextureOutliner::DetectVertices() {
    if (data_.empty()) throw InvalidOperationException("The outliner has no image.");
    work_ = 0;
    std::vector<DetectedOutline> outlines;
    std::optional<Vector2> polygonEntrance, holeEntrance;
    // Hole entrances by pixel; the hole searches' marks; the pixels inside the first `marked` outlines. The
    // grids are made when first needed.
    std::unordered_set<size_t> usedHoleEntrances;
    ClearRegions regions(*this, usedHoleEntrances);
    std::vector<bool> near, inside;
    size_t marked = 0;
    for (bool searchOn = true, first = true; searchOn; first = false) {
        DetectedOutline polygon;
        if (first) {
            polygon = DetectedOutline(TraceOutline(Vector2(0, 0), Vector2(0, 0)));
            Vector2 pixel;
            if (polygon.Count() >= 3)
                polygonEntrance = GetTopMostVertex(polygon);
            else if (SearchHullEntrance(pixel))
                polygonEntrance = pixel;  // too small for an outline: the search goes on past it
        } else if (!polygonEntrance) {
            break;
        } else {
            polygon = DetectedOutline(TraceOutline(*polygonEntrance, Vector2(polygonEntrance->X - 1, polygonEntrance->Y)));
        }
        searchOn = false;
        if (polygon.Count() >= 3) {
            // Spliced holes go in once all are found, so the search sees the outline and its holes as they
            // are rather than through the bridges of the splices.
            std::vector<Vector2> splicedEntrances;
            std::optional<HoleSearch> search;
            if (HoleDetection) {
                if (near.empty()) near.resize(data_.size());
                // Each walk went round the region of the clear pixel left of its entrance.
                search.emplace(*this, polygon, holeEntrance, near, regions,
                               Vector2(polygonEntrance->X - 1, polygonEntrance->Y));
            }
            while (search) {
                holeEntrance = search->Next();
                const size_t entrance = holeEntrance ? size_t(holeEntrance->X) + size_t(holeEntrance->Y) * size_t(width_) : 0;
                if (!holeEntrance || !usedHoleEntrances.insert(entrance).second) break;
                regions.NoteEntrance(entrance);
                VertexList hole = TraceOutline(*holeEntrance, Vector2(holeEntrance->X + 1, holeEntrance->Y));
                if (hole.Count() < 3) continue;
                if (DetectionMode != OutlineDetectionMode::Spliced &&
                    DetectionMode != OutlineDetectionMode::SeparateHoles)
                    continue;
                if (DetectionMode == OutlineDetectionMode::Spliced) splicedEntrances.push_back(*holeEntrance);
                if (!polygon.Holes) polygon.Holes.emplace();
                polygon.Holes->push_back(hole);
            }
            if (!splicedEntrances.empty()) {
                std::vector<VertexList> holes = std::move(*polygon.Holes);
                polygon.Holes.reset();
                // As SplitEdgeAt and an insertion of the closed hole between the two copies of the split point.
                SplicedRing ring(polygon, work_);
                for (size_t h = 0; h < holes.size(); ++h) {
                    int end;
                    Vector2 e;
                    if (!ring.FindSplit(splicedEntrances[h], end, e, work_)) continue;
                    const Vector2 split = SplitPoint(ring.At(end), ring.At(ring.Previous(end)), e);
                    std::vector<Vector2> points{split};
                    points.insert(points.end(), holes[h].begin(), holes[h].end());
                    points.push_back(holes[h][0]);
                    points.push_back(split);
                    ring.InsertBefore(end, points, work_);
                }
                polygon = DetectedOutline(ring.ToList());
            }
            outlines.push_back(polygon);
        }
        if ((MultipartDetection || polygon.Count() < 3) && polygonEntrance) {
            if (inside.empty()) inside.resize(data_.size());
            for (; marked < outlines.size(); ++marked) MarkInside(outlines[marked], inside);
            std::optional<Vector2> next;
            if (NextHullEntrance(inside, *polygonEntrance, next)) {
                polygonEntrance = next;
                searchOn = true;
            }
        }
    }
    if (outlines.empty()) throw InvalidOperationException("No outline was found in the image.");
    if (DetectionMode == OutlineDetectionMode::SeparateHoles) ReverseWinding(outlines);
    if (transform_ != Corbel::Framework::Matrix::Identity) TransformAll(outlines);
    return outlines;
}

DetectedOutline TextureOutliner::DetectVertices(const std::vector<uint32_t>& data, int width, bool holeDetection) {
    TextureOutliner outliner(data, width, {}, {}, holeDetection);
    return outliner.DetectVertices().front();
}

std::vector<DetectedOutline> TextureOutliner::DetectVertices(const std::vector<uint32_t>& data, int width,
                                                             float hullTolerance, uint8_t alphaTolerance,
                                                             bool multipartDetection, bool holeDetection) {
    TextureOutliner outliner(data, width, alphaTolerance, hullTolerance, holeDetection, multipartDetection);
    return outliner.DetectVertices();
}

}  // namespace GirderPhysics::Common

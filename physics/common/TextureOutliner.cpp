#include "physics/common/TextureOutliner.h"

#include <algorithm>
#include <array>
#include <cmath>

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

int Truncate(float v) {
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
    workingX_ = Truncate(v.X);
    workingY_ = Truncate(v.Y);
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
    entrance.reset();
    int64_t from = int64_t(Truncate(start.X)) + int64_t(Truncate(start.Y)) * width_;
    bool afterEmpty = false;
    for (int64_t i = std::max<int64_t>(from, 0); i < int64_t(data_.size()); ++i) {
        if (!IsSolid(int(i))) {
            afterEmpty = true;
            continue;
        }
        if (!afterEmpty) continue;
        afterEmpty = false;
        Vector2 candidate(float(i % width_), float(i / width_));
        bool inside = std::any_of(outlines.begin(), outlines.end(),
                                  [&](const DetectedOutline& o) { return InOutline(o, candidate); });
        if (!inside) {
            entrance = candidate;
            return true;
        }
    }
    return false;
}

bool TextureOutliner::SearchNearPixels(bool searchingSolid, Vector2 current, Vector2& found) const {
    for (int i = 0; i < 8; ++i) {
        Vector2 p = Offset(current, i);
        if (IsSolid(Truncate(p.X), Truncate(p.Y)) == searchingSolid) {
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
    int dx = Truncate(current.X - last.X), dy = Truncate(current.Y - last.Y);
    if (dx == 1) return dy == 1 ? 1 : dy == 0 ? 0 : dy == -1 ? 7 : 0;
    if (dx == 0) return dy == 1 ? 2 : dy == -1 ? 6 : 0;
    if (dx == -1) return dy == 1 ? 3 : dy == 0 ? 4 : dy == -1 ? 5 : 0;
    return 0;
}

bool TextureOutliner::GetNextHullPoint(Vector2 last, Vector2 current, Vector2& next) const {
    int start = GetFirstNeighbourIndex(last, current);
    for (int i = 0; i < 8; ++i) {
        Vector2 p = Offset(current, (start + i) % 8);
        int x = Truncate(p.X), y = Truncate(p.Y);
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
        Vector2 previous = polygon[polygon.size() - 1];
        for (int i = 0; i < polygon.Count(); ++i) {
            Vector2 v = polygon[size_t(i)];
            bool spans = (v.Y >= y && previous.Y <= y) || (v.Y <= y && previous.Y >= y);
            if (spans && v.Y != previous.Y) {
                bool add = true;
                Vector2 slope = previous - v;
                if (v.Y == y) {
                    // An edge that ends on the row counts when the outline goes back to the side it came
                    // from (the next edge counts too), not when it goes on through; a run along the row is
                    // looked past to where the outline leaves it.
                    int n = polygon.NextIndex(i);
                    for (int k = 1; k < polygon.Count() && polygon[size_t(n)].Y == y; ++k) n = polygon.NextIndex(n);
                    Vector2 nextSlope = v - polygon[size_t(n)];
                    add = slope.Y > 0 ? nextSlope.Y <= 0 : nextSlope.Y >= 0;
                }
                if (add) result.push_back((y - v.Y) / slope.Y * slope.X + v.X);
            }
            previous = v;
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

bool TextureOutliner::SplitEdgeAt(VertexList& polygon, Vector2 p, int& firstIndex, int& secondIndex) {
    firstIndex = secondIndex = 0;
    std::vector<float> xs = CrossingsAtRow(polygon, float(Truncate(p.Y)));
    if (xs.size() < 2 || xs.size() % 2 != 0) return false;
    std::optional<float> nearest;
    for (float x : xs)
        if (x < p.X && (!nearest || p.X - x < p.X - *nearest)) nearest = x;
    if (!nearest) return false;
    Vector2 e(*nearest, p.Y);
    float best = Settings::MaxFloat;
    int n1 = 0, n2 = 0;
    for (int i = 0; i < polygon.Count(); ++i) {
        int previous = polygon.PreviousIndex(i);
        float d = LineMath::DistanceToSegment(e, polygon[size_t(previous)], polygon[size_t(i)]);
        if (d < best) {
            best = d;
            n1 = i;
            n2 = previous;
        }
    }
    Vector2 slope = polygon[size_t(n2)] - polygon[size_t(n1)];
    float length = slope.Length();
    if (length > 0) slope = slope * (1.0f / length);
    float d = LineMath::DistanceBetweenPoints(polygon[size_t(n1)], e);
    firstIndex = n1;
    secondIndex = n1 + 1;
    polygon.Insert(n1, slope * d + polygon[size_t(n1)]);
    polygon.Insert(n1, slope * d + polygon[size_t(n1 + 1)]);
    return true;
}

VertexList TextureOutliner::TraceOutline(Vector2 entrance, Vector2 last) const {
    VertexList polygon(32);
    Vector2 current(0, 0);
    if (entrance == Vector2(0, 0) || !InBounds(entrance)) {
        if (!SearchHullEntrance(entrance)) return polygon;
        current = Vector2(entrance.X - 1, entrance.Y);
    } else if (IsSolid(Truncate(entrance.X), Truncate(entrance.Y))) {
        // Without a given neighbour the walk starts from a clear pixel beside the entrance rather than one
        // only diagonally next to it: from those it may go round a boundary that misses the entrance.
        auto clearSide = [&] {
            for (int k = 0; k < 8; k += 2) {
                const Vector2 p = Offset(entrance, k);
                if (!IsSolid(Truncate(p.X), Truncate(p.Y))) {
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

std::vector<Vector2> TextureOutliner::WalkBoundary(Vector2 entrance, Vector2 before) const {
    // A step depends only on the pixel and the neighbour its search starts at, so the walk comes to repeat
    // itself: the repeating part is the closed boundary. A marked state moves on after 1, 2, 4, ... steps;
    // once the walk repeats and the mark has had steps enough, the walk comes back to the mark, and what lies
    // between is one round. The steps are those of GetNextHullPoint: after a move to neighbour k the search
    // starts at neighbour k + 6.
    int x = Truncate(entrance.X), y = Truncate(entrance.Y), first = GetFirstNeighbourIndex(before, entrance);
    auto state = [&] { return (int64_t(x) + int64_t(y) * width_) * 8 + first; };
    // The walk since the mark, the marked pixel first.
    std::vector<Vector2> walk{entrance};
    size_t steps = 1;
    int64_t marked = state();
    for (;;) {
        int k = first, i = 0;
        for (; i < 8; ++i, k = (k + 1) % 8)
            if (IsSolid(x + Neighbours[size_t(k)][0], y + Neighbours[size_t(k)][1])) break;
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

std::optional<Vector2> TextureOutliner::FindHoleEntrance(const DetectedOutline& outline,
                                                         std::optional<Vector2> lastEntrance) const {
    if (outline.Count() < 3) throw ArgumentException("The outline needs at least 3 vertices.", "outline");
    int startY = Truncate(lastEntrance ? lastEntrance->Y : GetTopMostCoord(outline));
    int endY = Truncate(GetBottomMostCoord(outline));
    if (!(startY > 0 && startY < height_ && endY > 0 && endY < height_)) return std::nullopt;
    int lastSolidX = 0;
    for (int y = startY; y <= endY; ++y) {
        // With the holes found so far, so that the scan goes on past a known hole.
        std::vector<float> xs = CrossingXs(outline, float(y));
        work_ += outline.size();
        if (outline.Holes)
            for (const VertexList& hole : *outline.Holes) work_ += hole.size();
        if (xs.size() < 2 || xs.size() % 2 != 0) continue;
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            bool foundSolid = false, foundGap = false;
            const int x1 = std::min(Truncate(xs[i + 1]), width_);
            for (int x = std::max(Truncate(xs[i]), -1); x <= x1; ++x) {
                if (IsSolid(x, y)) {
                    if (!foundGap) {
                        foundSolid = true;
                        lastSolidX = x;
                    }
                    if (foundSolid && foundGap) {
                        const Vector2 candidate{float(lastSolidX), float(y)};
                        if (HullDistanceAcceptable(outline, candidate, true)) return candidate;
                        break;
                    }
                } else if (foundSolid) {
                    foundGap = true;
                }
            }
        }
    }
    return std::nullopt;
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
    std::vector<Vector2> usedHoleEntrances;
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
            while (HoleDetection) {
                holeEntrance = FindHoleEntrance(polygon, holeEntrance);
                if (!holeEntrance || std::find(usedHoleEntrances.begin(), usedHoleEntrances.end(), *holeEntrance) !=
                                         usedHoleEntrances.end())
                    break;
                usedHoleEntrances.push_back(*holeEntrance);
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
                for (size_t h = 0; h < holes.size(); ++h) {
                    VertexList& hole = holes[h];
                    hole.Add(hole[0]);
                    int i1, i2;
                    work_ += polygon.size();
                    if (SplitEdgeAt(polygon, splicedEntrances[h], i1, i2))
                        polygon.insert(polygon.begin() + i2, hole.begin(), hole.end());
                }
            }
            outlines.push_back(polygon);
        }
        if ((MultipartDetection || polygon.Count() < 3) && polygonEntrance) {
            std::optional<Vector2> next;
            if (SearchNextHullEntrance(outlines, *polygonEntrance, next)) {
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

#pragma once
// Marching squares: polygons around the samples of a grid that are below 0. The domain is cut into cells
// (the last row and column end at the domain's upper bound); each cell's solid part becomes a small polygon
// from its four corner samples, with the crossings on its sides placed by linear interpolation refined by
// bisection against the full grid; with combining, the cell polygons are joined along each row and then
// across rows. Every read of the grid is clamped into it, and every scan moves on.
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/common/FastList.h"
#include "physics/common/VertexList.h"

namespace GirderPhysics::Common {

// Signed 8-bit samples indexed [x, y].
class SampleGrid {
public:
    SampleGrid() = default;
    SampleGrid(int width, int height, int8_t value = 0);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int8_t& operator()(int x, int y) { return values_[size_t(y) * size_t(width_) + size_t(x)]; }
    int8_t operator()(int x, int y) const { return values_[size_t(y) * size_t(width_) + size_t(x)]; }
    // The sample nearest inside the grid (coordinates truncated, then clamped); 0 for an empty grid.
    float At(float x, float y) const;

private:
    int width_ = 0, height_ = 0;
    std::vector<int8_t> values_;
};

class TracedPolygon {
public:
    FastList<Vector2> Points;
    int Length = 0;
};

class TracedPolygonEntry {
public:
    TracedPolygonEntry(std::shared_ptr<TracedPolygon> polygon, int key) : Polygon(std::move(polygon)), Key(key) {}
    std::shared_ptr<TracedPolygon> Polygon;
    int Key;
};

class MarchingSquaresTracer {
public:
    // A cell width or height that is not a finite number above 0, a negative interpolation depth, a domain
    // that is not finite or turned inside out, or more than MaxCells cells is a bad-argument error.
    static std::vector<VertexList> Detect(const AABB& domain, float cellWidth, float cellHeight, const SampleGrid& field,
                                          int interpolationDepth, bool combine);
    static constexpr int64_t MaxCells = 1 << 24;

    // Fills the polygon with the cell's points in walking order; returns the cell's case key (8: corner
    // (x0, y0) solid, 4: (x1, y0), 2: (x1, y1), 1: (x0, y1)).
    static int MarchSquare(const SampleGrid& field, const SampleGrid& corners, TracedPolygon& polygon, int ax, int ay,
                           float x0, float y0, float x1, float y1, int depth);
    // Joins the right cell polygon into the left one when they share a vertex (the right one is emptied).
    static bool MergeIntoLeft(TracedPolygon& left, TracedPolygon& right);

    static float Lerp(float x0, float x1, float v0, float v1);
    static float LerpX(float x0, float x1, float y, float v0, float v1, const SampleGrid& field, int depth);
    static float LerpY(float y0, float y1, float x, float v0, float v1, const SampleGrid& field, int depth);
    static float Square(float x) { return x * x; }
    static float SquaredDistance(Vector2 a, Vector2 b) { return Square(a.X - b.X) + Square(a.Y - b.Y); }
    static float Cross(Vector2 a, Vector2 b) { return a.X * b.Y - a.Y * b.X; }
    static int CaseTable(int key);
};

}  // namespace GirderPhysics::Common

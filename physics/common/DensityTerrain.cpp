/*
 * Keeps a density map in step with the bodies traced from it. Initialize must come before any edit
 * or rebuild, since it makes the map and the cells and fixes TopLeft. Edits then go one of two
 * ways: ModifyTerrain writes single points and leaves the bodies alone until RegenerateTerrain,
 * while ApplyData and ApplyTexture write a block and rebuild every cell at once. Both ways end in
 * GenerateCell, the one place where bodies are made. The cell counts are fixed by Initialize but
 * CellSize is read afresh, so a new CellSize needs another Initialize.
 */
#include "physics/common/DensityTerrain.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "framework/core/Exceptions.h"
#include "framework/graphics/Texture2D.h"
#include "physics/Settings.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FiniteChecks.h"
#include "physics/common/PolygonSimplifier.h"
#include "physics/common/decomposition/BayazitPartition.h"
#include "physics/common/decomposition/DelaunayPartition.h"
#include "physics/common/decomposition/EarClippingPartition.h"
#include "physics/common/decomposition/SeidelPartition.h"
#include "physics/common/decomposition/SnipTriangulator.h"

namespace GirderPhysics::Common {

namespace {

using Corbel::Framework::ArgumentException;
using Corbel::Framework::ArgumentOutOfRangeException;

// Truncates towards zero, saturating far outside any map.
int64_t TruncateSaturating(float value) {
    // Casting a float beyond the integer's range is undefined, so such values are caught first.
    // The negated test also catches a value that is not a number, which comes out as -1e15.
    if (!(std::fabs(value) < 1e15f)) return value > 0 ? int64_t(1e15) : -int64_t(1e15);
    return int64_t(value);
}

std::vector<Corbel::Framework::Color> PixelsOf(const Corbel::Framework::Graphics::Texture2D& texture) {
    std::vector<Corbel::Framework::Color> colours;
    texture.GetData(colours);
    return colours;
}

}  // namespace

// Only stores the rectangle; there is no map and no cell until Initialize. Extents are half sizes,
// hence the doubling, and an area of no width or height is accepted.
DensityTerrain::DensityTerrain(Dynamics::PhysicsWorld& world, const AABB& area) : World(world) {
    RequireFinite(area.LowerBound, "area");
    RequireFinite(area.UpperBound, "area");
    Vector2 extents = area.Extents();
    if (!(extents.X >= 0 && extents.Y >= 0))
        throw ArgumentException("The area's upper corner lies below its lower one.", "area");
    Width = extents.X * 2;
    Height = extents.Y * 2;
    Center = area.Center();
    ResetDirtyArea();
}

void DensityTerrain::Initialize() {
    RequirePositive(float(PointsPerUnit), "PointsPerUnit");
    RequirePositive(float(CellSize), "CellSize");
    RequirePositive(float(SubCellSize), "SubCellSize");
    // World y grows up, so the top edge is half the height above the centre: centre y 0 and height
    // 10 give 5.
    TopLeft = Vector2(Center.X - Width * 0.5f, Center.Y - Height * -0.5f);
    localWidth_ = Width * float(PointsPerUnit);
    localHeight_ = Height * float(PointsPerUnit);
    // Tested in double and before the casts to int below, so a huge size is refused rather than
    // overflowing.
    if (!std::isfinite(localWidth_) || !std::isfinite(localHeight_) ||
        (double(localWidth_) + 1) * (double(localHeight_) + 1) > double(MaxMapPoints))
        throw ArgumentOutOfRangeException("PointsPerUnit", "The density map would be too large.");
    // One column and row more than the whole points: 10 units at 4 points per unit give 41
    // columns, 0 to 40, of which the loop below sets 0 to 39 to 1, which is empty.
    const int w = int(localWidth_) + 1, h = int(localHeight_) + 1;
    DensityMap = SampleGrid(w, h, 0);
    for (int x = 0; float(x) < localWidth_; ++x)
        for (int y = 0; float(y) < localHeight_; ++y) DensityMap(x, y) = 1;
    // A second initialisation sends the first one's bodies away.
    for (int y = 0; y < cellsY_; ++y)
        for (int x = 0; x < cellsX_; ++x) ClearCell(x, y);
    // Set only after the old cells are cleared, because ClearCell finds its slot with the old
    // cellsX_. Only whole cells count: 45 points with a CellSize of 20 make 2 cells, and the last
    // 5 points belong to none.
    cellsX_ = int(localWidth_ / float(CellSize));
    cellsY_ = int(localHeight_ / float(CellSize));
    CellBodies.clear();
    CellBodies.resize(size_t(cellsX_) * size_t(cellsY_));
    ResetDirtyArea();
}

void DensityTerrain::ResetDirtyArea() {
    // Turned inside out on purpose: the first point written becomes both corners through min and
    // max, and lower above upper tells RegenerateTerrain that nothing is dirty.
    DirtyArea.LowerBound = Vector2(Settings::MaxFloat, Settings::MaxFloat);
    DirtyArea.UpperBound = Vector2(-Settings::MaxFloat, -Settings::MaxFloat);
}

// Null both for a cell outside the grid and for one that traced nothing. A list can also be empty,
// when no piece of the cell's outlines became a body.
const std::vector<Dynamics::Body*>* DensityTerrain::BodiesOf(int cellX, int cellY) const {
    if (cellX < 0 || cellY < 0 || cellX >= cellsX_ || cellY >= cellsY_) return nullptr;
    return CellBodies[size_t(cellY) * size_t(cellsX_) + size_t(cellX)].get();
}

void DensityTerrain::ModifyTerrain(Vector2 location, int8_t value) {
    // From world units to map points, with y turned over. With TopLeft (-5, 5), 10 units and 40
    // points each way, location (0, 0) gives d = (5, -5) and the map point (20, 20). An area of no
    // width gives 0 / 0 here, which the range test turns away.
    Vector2 d = location - TopLeft;
    float px = d.X * localWidth_ / Width, py = d.Y * -localHeight_ / Height;
    // Not a number lies outside too.
    if (!(px >= 0 && px < localWidth_ && py >= 0 && py < localHeight_)) return;
    DensityMap(int(px), int(py)) = value;
    DirtyArea.LowerBound.X = std::min(DirtyArea.LowerBound.X, px);
    DirtyArea.UpperBound.X = std::max(DirtyArea.UpperBound.X, px);
    DirtyArea.LowerBound.Y = std::min(DirtyArea.LowerBound.Y, py);
    DirtyArea.UpperBound.Y = std::max(DirtyArea.UpperBound.Y, py);
}

void DensityTerrain::RegenerateTerrain() {
    if (DirtyArea.LowerBound.X > DirtyArea.UpperBound.X || DirtyArea.LowerBound.Y > DirtyArea.UpperBound.Y) return;
    auto range = [&](float lower, float upper, int cells, int& start, int& end) {
        // The end is exclusive, hence the + 1: with a CellSize of 20, dirty points 15 to 45 give
        // cells 0 to 2. Clamping drops points in the strip beyond the last whole cell.
        start = int(std::clamp<int64_t>(TruncateSaturating(lower / float(CellSize)), 0, cells));
        end = int(std::clamp<int64_t>(TruncateSaturating(upper / float(CellSize)) + 1, 0, cells));
    };
    int xStart, xEnd, yStart, yEnd;
    range(DirtyArea.LowerBound.X, DirtyArea.UpperBound.X, cellsX_, xStart, xEnd);
    range(DirtyArea.LowerBound.Y, DirtyArea.UpperBound.Y, cellsY_, yStart, yEnd);
    for (int x = xStart; x < xEnd; ++x)
        for (int y = yStart; y < yEnd; ++y) GenerateCell(x, y);
    ResetDirtyArea();
}

void DensityTerrain::ClearCell(int cellX, int cellY) {
    auto& bodies = CellBodies[size_t(cellY) * size_t(cellsX_) + size_t(cellX)];
    if (!bodies) return;
    for (Dynamics::Body* body : *bodies) World.RemoveBody(body);
    // Null again means an empty cell, so clearing twice removes no body twice.
    bodies.reset();
}

std::vector<VertexList> DensityTerrain::Decompose(const VertexList& polygon) const {
    using namespace Decomposition;
    switch (Decomposer) {
        case DecomposerKind::Bayazit: {
            // The partition works on a copy, so the caller's outline stays as it was.
            VertexList copy = polygon;
            return BayazitPartition::ConvexPartition(copy);
        }
        case DecomposerKind::Delaunay: return DelaunayPartition::ConvexPartition(polygon);
        case DecomposerKind::EarClipping: return EarClippingPartition::ConvexPartition(polygon);
        case DecomposerKind::EarSnipping: return SnipTriangulator::Triangulate(polygon);
        case DecomposerKind::Seidel: return SeidelPartition::ConvexPartition(polygon, 0.001f);
    }
    // Reached only when Decomposer holds a value outside the enum; the cell then gets no bodies.
    return {};
}

void DensityTerrain::GenerateCell(int gx, int gy) {
    // Unlike BodiesOf, which answers null, this refuses a cell outside the grid, before any body
    // is touched.
    if (gx < 0 || gy < 0 || gx >= cellsX_ || gy >= cellsY_)
        throw ArgumentOutOfRangeException("cellX", "The cell lies outside the terrain.");
    ClearCell(gx, gy);
    // The cell's corners are in map points, not world units; the outlines traced from them are
    // converted below.
    const float ax = float(gx * CellSize), ay = float(gy * CellSize);
    AABB area{Vector2(ax, ay), Vector2(ax + float(CellSize), ay + float(CellSize))};
    std::vector<VertexList> polygons = MarchingSquaresTracer::Detect(area, float(SubCellSize), float(SubCellSize),
                                                                     DensityMap, Iterations, true);
    if (polygons.empty()) return;
    auto& bodies = CellBodies[size_t(gy) * size_t(cellsX_) + size_t(gx)];
    bodies = std::make_unique<std::vector<Dynamics::Body*>>();
    // The inverse of the conversion in ModifyTerrain: at 4 points per unit, (20, 20) scales to (5,
    // -5), and adding TopLeft (-5, 5) gives (0, 0).
    const Vector2 scale(1.0f / float(PointsPerUnit), 1.0f / float(-PointsPerUnit));
    for (VertexList& polygon : polygons) {
        polygon.Scale(scale);
        polygon.Translate(TopLeft);
        // Must follow the scaling, since turning y over reverses the winding.
        polygon.ForceCounterClockwise();
        VertexList clean = PolygonSimplifier::RemoveCollinearPoints(polygon, 0);
        std::vector<VertexList> pieces;
        // A failure costs only this outline; the cell's other outlines still become bodies.
        try {
            pieces = Decompose(clean);
        } catch (const Corbel::Framework::Exception& e) {
            std::cerr << "Density terrain: cell (" << gx << ", " << gy << "): an outline of " << clean.Count()
                      << " points was left out: " << e.what() << "\n";
            continue;
        }
        // Ear clipping gives what it gives; only pieces Box2D takes become bodies.
        for (const VertexList& piece : pieces)
            if (piece.Count() >= 3 && Collision::Shapes::PolygonShape::Problem(piece) == nullptr)
                bodies->push_back(BodyBuilder::CreatePolygon(World, piece, 1.0f));
    }
}

// Leaves the dirty area as it is, so points marked earlier are still rebuilt by the next
// RegenerateTerrain.
void DensityTerrain::RebuildAll() {
    for (int y = 0; y < cellsY_; ++y)
        for (int x = 0; x < cellsX_; ++x) GenerateCell(x, y);
}

void DensityTerrain::ApplyData(const SampleGrid& data, Vector2 offset) {
    RequireFinite(offset, "offset");
    // Fractions are cut towards zero, so 2.9 becomes 2 and -0.5 becomes 0.
    const int64_t ox = TruncateSaturating(offset.X), oy = TruncateSaturating(offset.Y);
    for (int dy = 0; dy < data.Height(); ++dy)
        for (int dx = 0; dx < data.Width(); ++dx) {
            // The saturated 64-bit offset leaves room for the sum. With an offset of -3, data
            // columns 0 to 2 are skipped and column 3 lands on map column 0.
            int64_t x = ox + dx, y = oy + dy;
            if (x >= 0 && float(x) < localWidth_ && y >= 0 && float(y) < localHeight_)
                DensityMap(int(x), int(y)) = data(dx, dy);
        }
    RebuildAll();
}

void DensityTerrain::ApplyTexture(const Corbel::Framework::Graphics::Texture2D& texture, Vector2 position,
                                  const DensityTester& tester) {
    RequireFinite(position, "position");
    // An empty std::function would throw when called, so it is refused before any pixel is read or
    // the map changes.
    if (!tester) throw Corbel::Framework::ArgumentNullException("tester");
    ApplyData(TextureToDensity(texture, tester), Vector2(float(TruncateSaturating(position.X)), float(TruncateSaturating(position.Y))));
}

SampleGrid DensityTerrain::TextureToDensity(const Corbel::Framework::Graphics::Texture2D& texture,
                                            const DensityTester& tester) {
    if (!tester) throw Corbel::Framework::ArgumentNullException("tester");
    const std::vector<Corbel::Framework::Color> colours = PixelsOf(texture);
    const int w = texture.PixelWidth(), h = texture.PixelHeight();
    SampleGrid density(w, h);
    // Pixels are read row by row, as y * w + x: in a texture 4 wide, pixel (1, 2) is colour 9.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) density(x, y) = tester(colours[size_t(y) * size_t(w) + size_t(x)]) ? -1 : 1;
    return density;
}

}  // namespace GirderPhysics::Common

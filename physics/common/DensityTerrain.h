#pragma once
// Destructible terrain held as a grid of signed-byte densities (below 0 solid) over a rectangle of the
// world. The grid is cut into square cells, and each cell owns the static polygon bodies traced from its
// samples: marching squares, then a convex decomposer. Writing densities marks a dirty area, and a
// regeneration replaces the bodies of exactly the cells the area touches; a cell's old bodies always leave
// the world (at its next step) before its new ones are made. Map points grow right and down from the
// rectangle's top left corner, while world y grows up.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/math/Color.h"
#include "physics/common/MarchingSquaresTracer.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace Corbel::Framework::Graphics {
class Texture2D;
}

namespace GirderPhysics::Common {

enum class DecomposerKind : int32_t { Bayazit = 0, Delaunay = 1, EarClipping = 2, EarSnipping = 3, Seidel = 4 };

// True when a pixel colour counts as solid.
using DensityTester = std::function<bool(Corbel::Framework::Color)>;

class DensityTerrain {
public:
    // The area must be finite and not turned inside out.
    DensityTerrain(Dynamics::PhysicsWorld& world, const AABB& area);

    Dynamics::PhysicsWorld& World;
    SampleGrid DensityMap;
    // The bodies of each cell, [x + y * cells x]; none until the cell has traced something.
    std::vector<std::unique_ptr<std::vector<Dynamics::Body*>>> CellBodies;
    Vector2 Center;
    float Width, Height;
    int32_t PointsPerUnit = 0;
    int32_t CellSize = 0;
    int32_t SubCellSize = 0;
    int32_t Iterations = 2;
    DecomposerKind Decomposer = DecomposerKind::Bayazit;
    AABB DirtyArea;
    Vector2 TopLeft;

    // After PointsPerUnit, CellSize and SubCellSize are set: each must be above 0, and the map at most
    // MaxMapPoints points, or it is a bad-argument error.
    void Initialize();
    static constexpr int64_t MaxMapPoints = 1 << 24;

    // Sets the map point under a world position (ignored outside the map) and grows the dirty area.
    void ModifyTerrain(Vector2 location, int8_t value);
    // Rebuilds the cells under the dirty area, then empties it.
    void RegenerateTerrain();
    // Traces one cell and makes its bodies, after sending the cell's old ones out of the world.
    void GenerateCell(int cellX, int cellY);

    // Map points from a texture's pixels (-1 where the tester accepts the colour, else 1), placed at a
    // position in map points; then every cell is rebuilt.
    void ApplyTexture(const Corbel::Framework::Graphics::Texture2D& texture, Vector2 position,
                      const DensityTester& tester);
    // Map points from a grid placed at an offset in map points (what falls outside is skipped); then every
    // cell is rebuilt.
    void ApplyData(const SampleGrid& data, Vector2 offset);
    static SampleGrid TextureToDensity(const Corbel::Framework::Graphics::Texture2D& texture,
                                       const DensityTester& tester);

    int CellsX() const { return cellsX_; }
    int CellsY() const { return cellsY_; }
    const std::vector<Dynamics::Body*>* BodiesOf(int cellX, int cellY) const;

private:
    std::vector<VertexList> Decompose(const VertexList& polygon) const;
    void ClearCell(int cellX, int cellY);
    void RebuildAll();
    void ResetDirtyArea();

    float localWidth_ = 0, localHeight_ = 0;
    int cellsX_ = 0, cellsY_ = 0;
};

}  // namespace GirderPhysics::Common

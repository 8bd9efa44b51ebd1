/*
 * Runs a density map on a physics world and checks that the bodies follow the solid samples, which
 * are the negative ones. Samples are written either one at a time with ModifyTerrain, which takes
 * effect on the bodies at the next RegenerateTerrain, or as a block with ApplyData, which rebuilds
 * by itself. The tests then compare the bodies the cells list with those in the world, so that a
 * body left behind or missing shows up. Map rows run down from the top left corner while world y
 * runs up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "framework/core/Exceptions.h"
#include "physics/common/DensityTerrain.h"

using namespace GirderPhysics::Common;
using GirderPhysics::Dynamics::Body;
using GirderPhysics::Dynamics::PhysicsWorld;
using Corbel::Framework::Vector2;

namespace {

// 8 x 8 m at 4 points a metre: 32 x 32 map points in 4 x 4 cells of 8, traced in sub-cells of 2.
class DensityTerrainTest : public ::testing::Test {
protected:
    // The three sizes must be set before Initialize, which refuses a zero in any of them.
    void SetUp() override {
        terrain.PointsPerUnit = 4;
        terrain.CellSize = 8;
        terrain.SubCellSize = 2;
        terrain.Initialize();
    }
    // A cell without bodies may return null instead of an empty list, so null is skipped here.
    std::set<Body*> CellBodies() const {
        std::set<Body*> all;
        for (int x = 0; x < terrain.CellsX(); ++x)
            for (int y = 0; y < terrain.CellsY(); ++y)
                if (auto* bodies = terrain.BodiesOf(x, y)) all.insert(bodies->begin(), bodies->end());
        return all;
    }
    std::set<Body*> WorldBodies() {
        world.Step(1.0f / 60);
        return std::set<Body*>(world.BodyList().begin(), world.BodyList().end());
    }
    void FillSolid() { terrain.ApplyData(SampleGrid(32, 32, -1), Vector2(0, 0)); }

    // The world is declared first because the terrain is constructed from it; members are
    // destroyed in reverse, so the world also outlives the terrain.
    PhysicsWorld world{Vector2(0, -10)};
    DensityTerrain terrain{world, AABB{Vector2(0, 0), Vector2(8, 8)}};
};

TEST_F(DensityTerrainTest, StartsEmptyAndWritesOnlyInsideTheMap) {
    EXPECT_EQ(terrain.CellsX(), 4);
    // 8 m at 4 points a metre is 32 samples, plus one more row and column at index 32. Those stay
    // at 0 while the samples up to 31 start at 1, which is empty.
    EXPECT_EQ(terrain.DensityMap.Width(), 33);
    EXPECT_EQ(terrain.DensityMap(31, 31), 1);
    EXPECT_EQ(terrain.DensityMap(32, 32), 0);
    terrain.RegenerateTerrain();
    EXPECT_TRUE(WorldBodies().empty());
    EXPECT_EQ(terrain.TopLeft, Vector2(0, 8));
    terrain.ModifyTerrain(terrain.TopLeft, -1);
    EXPECT_EQ(terrain.DensityMap(0, 0), -1);
    terrain.ModifyTerrain(terrain.TopLeft + Vector2(8, 0), -5);  // at the right edge: outside
    terrain.ModifyTerrain(Vector2(std::nanf(""), 1), -5);
    // The row is read up to column 32, where the write at the right edge would land: 8 m x 4
    // points.
    for (int x = 0; x < 33; ++x) EXPECT_NE(terrain.DensityMap(x, 0), -5);
    // Data partly outside writes the overlap only; a 2 x 2 block at the origin makes four points solid.
    terrain.ApplyData(SampleGrid(2, 2, -1), Vector2(0, 0));
    // The block covers columns 30 to 33 and rows -2 to 1, so only columns 30 and 31 of rows 0 and
    // 1 are written.
    terrain.ApplyData(SampleGrid(4, 4, -1), Vector2(30, -2));
    EXPECT_EQ(terrain.DensityMap(1, 1), -1);
    EXPECT_EQ(terrain.DensityMap(2, 0), 1);
    EXPECT_EQ(terrain.DensityMap(31, 1), -1);
    EXPECT_EQ(terrain.DensityMap(31, 2), 1);
    // Only cells with solid samples have bodies.
    EXPECT_NE(terrain.BodiesOf(0, 0), nullptr);
    EXPECT_EQ(terrain.BodiesOf(1, 1), nullptr);
}

TEST_F(DensityTerrainTest, ACarvedCircleReplacesExactlyTheDirtyCellsBodies) {
    FillSolid();
    const std::set<Body*> before = CellBodies();
    EXPECT_EQ(WorldBodies(), before);
    // The lists are copied because regenerating replaces them. Cell (x, y) is stored at x + 4 * y,
    // and the old pointers are later only compared, never dereferenced.
    std::vector<std::vector<Body*>> cellsBefore(16);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) cellsBefore[size_t(x + 4 * y)] = *terrain.BodiesOf(x, y);
    // A circle of radius 1 m around (2.5, 5.5): map points (10, 10) around, in cells x 0..1, y 0..1.
    const Vector2 centre(2.5f, 5.5f);
    // The centre is map point (10, 10), as (8 - 5.5) x 4 = 10, and the radius is 4 points. The
    // strict comparison carves columns and rows 7 to 13, which straddle the cell border at 8.
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y) {
            Vector2 p = terrain.TopLeft + Vector2(float(x) / 4, -float(y) / 4);
            if ((p - centre).Length() < 1.0f) terrain.ModifyTerrain(p, 1);
        }
    // The dirty cells are worked out before regenerating, which empties the dirty area. Cell x
    // owns samples 8x to 8x + 7, hence the strict test on one side only.
    std::set<int> dirty;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            if (terrain.DirtyArea.LowerBound.X < float((x + 1) * 8) && terrain.DirtyArea.UpperBound.X >= float(x * 8) &&
                terrain.DirtyArea.LowerBound.Y < float((y + 1) * 8) && terrain.DirtyArea.UpperBound.Y >= float(y * 8))
                dirty.insert(x + 4 * y);
    EXPECT_EQ(dirty, (std::set<int>{0, 1, 4, 5}));
    terrain.RegenerateTerrain();
    const std::set<Body*> after = WorldBodies();
    EXPECT_EQ(after, CellBodies());  // no stale bodies
    for (int cell = 0; cell < 16; ++cell) {
        SCOPED_TRACE(cell);
        const auto& now = *terrain.BodiesOf(cell % 4, cell / 4);
        if (dirty.count(cell)) {
            for (Body* old : cellsBefore[size_t(cell)]) EXPECT_EQ(after.count(old), 0u);
        } else {
            // Untouched cells must keep the very same bodies, not equal new ones.
            EXPECT_EQ(now, cellsBefore[size_t(cell)]);
        }
    }
    // Nothing in the carved circle: the centre is in no body's fixtures.
    for (Body* body : after)
        for (auto* fixture : body->FixtureList()) EXPECT_FALSE(fixture->TestPoint(centre));
    // An empty dirty area rebuilds nothing.
    terrain.RegenerateTerrain();
    EXPECT_EQ(WorldBodies(), after);
}

TEST_F(DensityTerrainTest, EveryDecomposerBuildsTheTerrainAndAnUnknownOneNothing) {
    SampleGrid hill(32, 32, 1);
    // Rows grow downwards, so the samples below the sine curve become solid. The surface stays
    // between rows 10 and 22, which leaves the lowest row of cells, 24 to 31, wholly solid.
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            if (float(y) > 16 + 6 * std::sin(float(x) * 0.4f)) hill(x, y) = -1;
    for (int kind = 0; kind <= 5; ++kind) {
        SCOPED_TRACE(kind);
        terrain.Decomposer = DecomposerKind(kind);
        terrain.ApplyData(hill, Vector2(0, 0));
        const std::set<Body*> bodies = WorldBodies();
        EXPECT_EQ(bodies, CellBodies());
        // 5 is past the last decomposer. Cell (0, 3) is solid, so it gets a list, but an empty
        // one, unlike the null of a cell without solid samples.
        if (kind == 5) {
            EXPECT_TRUE(bodies.empty());
            ASSERT_NE(terrain.BodiesOf(0, 3), nullptr);
            EXPECT_TRUE(terrain.BodiesOf(0, 3)->empty());
        } else {
            // The two lower rows of cells have solid samples in all four columns, which makes
            // eight cells, and the curve also reaches into the row above.
            EXPECT_GT(bodies.size(), 8u);
        }
    }
}

TEST_F(DensityTerrainTest, ZeroSizesAndBadAreasAreRefused) {
    PhysicsWorld other{Vector2(0, 0)};
    // Each pass zeroes one field and keeps the other two valid, so the exception can only come
    // from that field.
    for (int field = 0; field < 3; ++field) {
        DensityTerrain t(other, AABB{Vector2(0, 0), Vector2(4, 4)});
        t.PointsPerUnit = field == 0 ? 0 : 2;
        t.CellSize = field == 1 ? 0 : 4;
        t.SubCellSize = field == 2 ? 0 : 1;
        EXPECT_THROW(t.Initialize(), Corbel::Framework::ArgumentException);
    }
    EXPECT_THROW(DensityTerrain(other, AABB{Vector2(4, 4), Vector2(0, 0)}), Corbel::Framework::ArgumentException);
    EXPECT_THROW(terrain.GenerateCell(4, 0), Corbel::Framework::ArgumentException);
    // 1e6 m at 100 points a metre is 1e8 samples a side, or 1e16 in all, which must be refused
    // instead of allocated.
    DensityTerrain huge(other, AABB{Vector2(0, 0), Vector2(1e6f, 1e6f)});
    huge.PointsPerUnit = 100;
    huge.CellSize = 8;
    huge.SubCellSize = 2;
    EXPECT_THROW(huge.Initialize(), Corbel::Framework::ArgumentException);
}

}  // namespace

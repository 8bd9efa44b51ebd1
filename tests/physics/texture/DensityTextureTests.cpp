/*
 * Follows one small picture from pixels to a density grid and on to the bodies of a terrain. In
 * both grids -1 is solid and 1 is empty, and the same opacity test decides for each. The picture
 * is read back from a PNG through the fixture's graphics device, and the terrain must be set up
 * and initialized before it is stamped.
 */
#include <gtest/gtest.h>

#include "framework/graphics/Texture2D.h"
#include "physics/common/DensityTerrain.h"
#include "tests/framework/graphics/TestImages.h"

using namespace GirderPhysics::Common;
using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Corbel::Framework::Graphics::Texture2D;

namespace {

class DensityTexture : public GLFixture {};

}  // namespace

TEST_F(DensityTexture, ATexturesPixelsBecomeDensitiesAndBodies) {
    // 12 x 8 pixels: opaque on the left half, clear on the right.
    auto path = TestImages::WritePng(Folder() + "/ground.png", 12, 8, [](int x, int) {
        return x < 6 ? std::array<uint8_t, 4>{90, 60, 30, 255} : std::array<uint8_t, 4>{0, 0, 0, 0};
    });
    auto texture = Texture2D::FromFile(device.get(), path);
    const DensityTester opaque = [](Color c) { return c.GetA() > 128; };
    SampleGrid density = DensityTerrain::TextureToDensity(*texture, opaque);
    ASSERT_EQ(density.Width(), 12);
    ASSERT_EQ(density.Height(), 8);
    EXPECT_EQ(density(5, 7), -1);
    EXPECT_EQ(density(6, 0), 1);

    GirderPhysics::Dynamics::PhysicsWorld world(Vector2(0, -10));
    DensityTerrain terrain(world, GirderPhysics::Common::AABB{Vector2(0, 0), Vector2(8, 8)});
    // Eight units at 4 points each give 32 points a side, so cells of 8 points make the 4 x 4
    // cells walked below.
    terrain.PointsPerUnit = 4;
    terrain.CellSize = 8;
    terrain.SubCellSize = 2;
    terrain.Initialize();
    // Pixel (x, y) lands on point (x + 4, y + 6), so the opaque columns 0 to 5 fill points 4 to 9.
    terrain.ApplyTexture(*texture, Vector2(4.7f, 6), opaque);  // placed at map point (4, 6)
    EXPECT_EQ(terrain.DensityMap(4, 6), -1);
    EXPECT_EQ(terrain.DensityMap(9, 13), -1);
    EXPECT_EQ(terrain.DensityMap(10, 6), 1);
    EXPECT_EQ(terrain.DensityMap(3, 6), 1);
    EXPECT_EQ(terrain.DensityMap(4, 14), 1);
    ASSERT_NE(terrain.BodiesOf(0, 0), nullptr);
    EXPECT_FALSE(terrain.BodiesOf(0, 0)->empty());
    EXPECT_NE(terrain.BodiesOf(1, 1), nullptr);
    EXPECT_EQ(terrain.BodiesOf(3, 3), nullptr);
    world.Step(1.0f / 60);
    size_t bodies = 0;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            if (auto* list = terrain.BodiesOf(x, y)) bodies += list->size();
    // Each body in the world must belong to exactly one cell's list.
    EXPECT_EQ(world.BodyList().size(), bodies);
}

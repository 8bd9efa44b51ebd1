/*
 * Loads short text records into a particle layer at a given depth, then reads back its boxes,
 * particle counts and saved records. The fixture first writes white images under the texture names
 * the records use and opens the content, since Load and RegisterDepths take the content cache. The
 * last test goes through the editor path instead: the layer gets its depths, a current depth is
 * chosen, and a key press together with the grid's cursor makes the box.
 */
#include <gtest/gtest.h>

#include "engine/Platform/DeviceInfo.h"
#include "scene/Editor/EditorGrid.h"
#include "scene/Particles/ParticleLayer.h"
#include "tests/scene/SceneContent.h"

using Corbel::Framework::Vector2;
using Quenby::Editor::EditorKeys;
using Quenby::Particles::ParticleLayer;

namespace {

class ParticleLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        content.WriteImage("fx dust big", 8, 8, {255, 255, 255, 255});
        content.WriteImage("Particles/dust", 8, 8, {255, 255, 255, 255});
        content.Open();
    }
    // The factor is a static shared by the whole test program, so a changed value would leak into
    // later tests.
    void TearDown() override { Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f; }

    SceneTest::SceneContent content{64, 64, "particles"};
    ParticleLayer layer;
};

TEST_F(ParticleLayerTest, TextureNamesMayHoldSpacesAndRecordsReadBack) {
    layer.Load(content.cache.get(), {"Area 10 20 300 40.5 2.25 1 fx dust big 1"}, 1.0f);
    ASSERT_EQ(layer.BoxesAt(1.0f)->size(), 1u);
    EXPECT_EQ(layer.BoxesAt(1.0f)->front()->GetTextureName(), "fx dust big");
    // One decimal is kept and a tie goes to the even digit: 2.25 is written as 2.2, while 40.5 is
    // unchanged.
    EXPECT_EQ(layer.Save(1.0f)->front(), "Area 10 20 300 40.5 2.2 1 fx dust big 1");
    EXPECT_FALSE(layer.Save(2.0f).has_value());
}

TEST_F(ParticleLayerTest, DriftPoolsScaleWithTheSquareOfThePerformanceFactor) {
    // The base pool is 15: 15 * 2 * 2 = 60, and 15 * 0.5 * 0.5 = 3.75, whose fraction is dropped
    // to give 3.
    const std::pair<float, int> cases[] = {{2.0f, 60}, {0.5f, 3}, {1.0f, 15}};
    for (auto [factor, pool] : cases) {
        Quenby::Platform::DeviceInfo::PerformanceFactor = factor;
        ParticleLayer drift;
        drift.Load(content.cache.get(), {"Drift 0 0 400 100 1 1 Particles/dust 1"}, 3.0f);
        EXPECT_EQ(drift.CountParticles(), pool) << factor;
    }
}

TEST_F(ParticleLayerTest, SpaceAwayFromEveryBoxMakesAnEmptyOneAndDeleteRemovesIt) {
    layer.RegisterDepths(content.cache.get());
    layer.SetCurrentDepth(1.0f);
    Quenby::Editor::EditorGrid grid;
    grid.SetCursorPosition(Vector2(500.0f, 500.0f));
    EditorKeys space;
    space.Space = true;
    layer.Edit(space, grid);
    ASSERT_NE(layer.SelectedBox(), nullptr);
    EXPECT_EQ(layer.SelectedBox()->ParticleCount(), 0);
    EXPECT_EQ(layer.BoxesAt(1.0f)->size(), 1u);
    layer.RemoveHovered(grid);
    EXPECT_EQ(layer.SelectedBox(), nullptr);
    EXPECT_TRUE(layer.BoxesAt(1.0f)->empty());
}

}  // namespace

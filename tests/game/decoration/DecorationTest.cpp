/*
 * Checks how sprites are laid on and around terrain, by the fixed templates and by a builder that
 * dresses rectangular blocks from a numbered sprite set. The fixture writes small images, opens
 * the content and joins an asset layer and a terrain layer under one manager. Each placement test
 * then adds terrain or picks a position, runs the placing code and reads the sprites back by
 * depth: 1.0 for the block's dressing, 0.999 for the template strips. Sprite indices in the
 * assertions follow creation order, so they also pin the order of placement.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "content/ContentNames.h"
#include "engine/Display/Camera.h"
#include "engine/Utilities/RandomHelper.h"
#include "game/Content/SpriteSetBuilder.h"
#include "game/Terrain/TerrainTemplateSet.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "tests/scene/SceneContent.h"

namespace {

using Corbel::Framework::Vector2;
using Quenby::AssetSystem::Asset;
using Quenby::TerrainSystem::TerrainPiece;
using ZellCore::Content::SpriteSetBuilder;
using ZellCore::Terrain::TerrainTemplateSet;
namespace CN = ZellCore::ContentNames;

class DecorationTest : public ::testing::Test {
protected:
    void SetUp() override {
        content.WriteImage(CN::TemplateSprite, 8, 8, {255, 255, 255, 255});
        // The "7" in these names is the number that builders named "set 7" take from their own
        // name, so Generate finds its images here.
        for (const char* sprite : {CN::SpriteEdge, CN::SpriteFill, CN::SpriteSlopeCorner, CN::SpriteStepCorner, CN::SpriteStepCap})
            content.WriteImage(std::string(CN::SpriteSetPrefix) + "7" + CN::SpriteSetSuffix + sprite, 8, 8, {0, 0, 0, 255});
        content.Open();
        manager.AddLayer(assets);
        manager.AddLayer(terrain);
        assets->RegisterDepths(content.cache.get());
    }
    // The sprites at a depth, in the order they were added.
    std::vector<Asset*> At(float depth) const {
        std::vector<Asset*> all;
        // A depth with no tree yields an empty list, so a test can assert that nothing was placed
        // there.
        if (const auto* tree = assets->TreeAt(depth)) tree->CollectAll(all);
        std::sort(all.begin(), all.end(), [](const Asset* a, const Asset* b) { return a->Id < b->Id; });
        return all;
    }
    // Lists the corners from the top left, with y growing downwards. The terrain layer takes
    // ownership of the piece; the returned pointer is only borrowed.
    TerrainPiece* Block(float left, float top, float width, float height, int type) {
        GirderPhysics::Common::VertexList v;
        for (Vector2 p : {Vector2(left, top), Vector2(left + width, top), Vector2(left + width, top + height),
                          Vector2(left, top + height)})
            v.Add(p);
        auto piece = std::make_unique<TerrainPiece>(&world, 0, 1.0f, 1.0f);
        piece->AddPolygonType(type);
        return terrain->AddPiece(std::move(piece), v, true);
    }

    SceneTest::SceneContent content{480, 320, "decoration"};
    // Members are constructed in declaration order: camera comes before the manager and world
    // before the terrain layer, which are given their addresses.
    Quenby::Display::Camera camera{1.0f};
    Quenby::LayerSystem::LayerManager manager{&camera};
    GirderPhysics::Dynamics::PhysicsWorld world{Vector2(0.0f, 23.0f)};
    std::shared_ptr<Quenby::AssetSystem::AssetLayer> assets = std::make_shared<Quenby::AssetSystem::AssetLayer>("s");
    std::shared_ptr<Quenby::TerrainSystem::TerrainLayer> terrain = std::make_shared<Quenby::TerrainSystem::TerrainLayer>(&world);
};

TEST_F(DecorationTest, TemplatesPlaceEightTurnedSpritesAtDepth0999) {
    TerrainTemplateSet set(&manager, assets.get(), terrain.get());
    // A second set on the same manager must not register the depth twice, hence the count of 1
    // below.
    TerrainTemplateSet again(&manager, assets.get(), terrain.get());
    EXPECT_EQ(std::count(manager.GetDepths().begin(), manager.GetDepths().end(), 0.999f), 1);
    Quenby::Utilities::RandomHelper::Initialize(5);
    std::vector<bool> expected;
    for (int i = 0; i < 8; ++i) expected.push_back(Quenby::Utilities::RandomHelper::NextBool());
    // Reseeding with 5 replays the eight draws collected above. PlaceTemplate1 has to draw once
    // per sprite, in placing order, for the mirroring to match.
    Quenby::Utilities::RandomHelper::Initialize(5);
    set.PlaceTemplate1(Vector2(1000, 500), *content.cache);
    auto sprites = At(0.999f);
    ASSERT_EQ(sprites.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(sprites[i]->Position, Vector2(1000.0f + 80.0f * i, 500.0f));
        EXPECT_EQ(sprites[i]->Rotation, 0.0f);
        EXPECT_EQ(sprites[i]->Effects, expected[i] ? 1 : 0);  // mirroring follows the random sequence
    }
    set.PlaceTemplate4(Vector2(0, 0), *content.cache);
    sprites = At(0.999f);
    // The first template's eight sprites stay, so the new ones are at 8 to 15; the last stands at
    // x = 7 * 80 = 560.
    ASSERT_EQ(sprites.size(), 16u);
    EXPECT_EQ(sprites[8]->Position, Vector2(0, 140));
    EXPECT_EQ(sprites[8]->Rotation, -0.42f);
    EXPECT_EQ(sprites[15]->Position, Vector2(560, 0));
    EXPECT_EQ(sprites[15]->Rotation, -0.05f);
}

TEST_F(DecorationTest, TheSetNumberComesFromTheNameSecondWord) {
    EXPECT_EQ(SpriteSetBuilder(&manager, assets.get(), terrain.get(), "scene").SetNumber, 0);
    EXPECT_EQ(SpriteSetBuilder(&manager, assets.get(), terrain.get(), "scene 7b").SetNumber, 7);
    // The number is the second word's first character minus '0', with no digit check: 'x' gives
    // 120 - 48 = 72. With no second word it is 0.
    EXPECT_EQ(SpriteSetBuilder(&manager, assets.get(), terrain.get(), "scene x").SetNumber, 'x' - '0');
}

TEST_F(DecorationTest, APlainBlockWithANeighbourOnTheLeftGetsAWideCapAndOnlyItsRightColumn) {
    SpriteSetBuilder builder(&manager, assets.get(), terrain.get(), "set 7");
    TerrainPiece* block = Block(0, 0, 640, 900, 4);
    ASSERT_EQ(SpriteSetBuilder::SizeText(*block), SpriteSetBuilder::SizeA);
    Block(-300, 100, 280, 200, 0);  // ends exactly at Left - 20: the left side is not clear
    Block(-2000, 0, 640, 900, 2);   // hazard: left bare
    terrain->AddPiece(std::make_unique<TerrainPiece>(&world, 0, 1.0f, 1.0f), false);  // no polygon types: skipped
    EXPECT_FALSE(builder.IsLeftClear(*block));
    EXPECT_TRUE(builder.IsRightClear(*block));
    builder.Generate(*content.cache);
    const auto sprites = At(1.0f);
    // Right column (6), the caps (2), two fill columns (8 each).
    ASSERT_EQ(sprites.size(), 24u);
    // Placement order is column, caps, fill: indices 0 to 5, 6 to 7, then 8 onwards. The column
    // stands 5 beyond the right edge at 640, its y running from 165 to 165 + 5 * 320 = 1765.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(sprites[i]->Position, Vector2(645.0f, 165.0f + 320.0f * i));
        EXPECT_EQ(sprites[i]->Rotation, SpriteSetBuilder::HalfTurn);
    }
    EXPECT_EQ(sprites[6]->Position, Vector2(155, 5));
    EXPECT_EQ(sprites[6]->Scale, Vector2(1.1f, 1.1f));
    EXPECT_EQ(sprites[7]->Scale, Vector2(1.0f, 1.0f));
    EXPECT_EQ(sprites[8]->ContentName, builder.Prefix() + CN::SpriteFill);
    // Boost ground: the flat template strip above the block.
    const auto strip = At(0.999f);
    ASSERT_EQ(strip.size(), 8u);
    EXPECT_EQ(strip[0]->Position, Vector2(40, -5));

    // A second run replaces everything at both depths.
    builder.Generate(*content.cache);
    EXPECT_EQ(At(1.0f).size(), 24u);
    EXPECT_EQ(At(0.999f).size(), 8u);
}

TEST_F(DecorationTest, ANeighbourOneUnitFurtherLeavesTheSideClear) {
    SpriteSetBuilder builder(&manager, assets.get(), terrain.get(), "set 7");
    TerrainPiece* block = Block(0, 0, 640, 900, 0);
    // -301 + 280 = -21, one unit past the -20 that still blocks the side in the test above.
    Block(-301, 100, 280, 200, 0);  // ends at Left - 21
    EXPECT_TRUE(builder.IsLeftClear(*block));
    builder.Generate(*content.cache);
    // 2 * 6 + 2 + 2 * 8 = 30, six more than with the left side blocked; the small neighbour adds
    // none.
    EXPECT_EQ(At(1.0f).size(), 30u);  // both columns, both caps, both fill columns
    EXPECT_TRUE(At(0.999f).empty());  // not boost ground
}

}  // namespace

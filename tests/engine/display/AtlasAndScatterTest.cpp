/*
 * Covers two readers of XML layout data: an atlas that maps names to regions of one texture, and a
 * generator that fills strips with copies of a texture and hands each placement to a callback. The
 * images are written by the fixture. The atlas files are written by the test itself and found
 * through the working directory, while the scatter description comes from the fixtures folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/AssetSystem/ScatterGenerator.h"
#include "engine/Display/TextureAtlas.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/core/Exceptions.h"
#include "tests/engine/display/EngineContentFixture.h"

using Corbel::Framework::Rectangle;
using Quenby::AssetSystem::ScatterGenerator;
using Quenby::AssetSystem::ScatterPlacement;
using Quenby::Display::TextureAtlas;

namespace {
class AtlasAndScatterTest : public EngineTest::EngineContentFixture {
protected:
    void WriteContent() override {
        // The width of 100 is what the spacing checks of the generator test multiply by the scale.
        WriteImage("iPhone/Hills/rock", 100, 40, {90, 90, 90, 255});
        WriteImage("iPhone/items_page", 64, 64, {255, 255, 255, 255});
        WriteImage("iPhone/twice_page", 4, 4, {255, 255, 255, 255});
    }
};

// Switches the process to another folder and goes back in the destructor, so the old folder
// returns even when a failed assertion leaves the test early.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& dir) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous); }

private:
    std::filesystem::path previous;
};

TEST_F(AtlasAndScatterTest, AtlasReadsNamedRegionsAndRefusesUnknownOrRepeatedNames) {
    std::filesystem::create_directories(root + "/Content");
    std::ofstream(root + "/Content/items_uv.xml") << R"(<atlas>
  <section name="coin" x="0" y="0" width="16" height="16" />
  <section name="gems\red" x="16" y="0" width="8" height="12" />
</atlas>)";
    std::ofstream(root + "/Content/twice_uv.xml") << R"(<atlas>
  <section name="a" x="0" y="0" width="1" height="1" /><section name="a" x="1" y="0" width="1" height="1" />
</atlas>)";
    // The atlas is loaded by its short name alone, and its "_uv.xml" file is looked for under
    // Content in the current folder.
    WorkingDirectory here(root);
    TextureAtlas atlas;
    atlas.Load(*cache, "items");
    ASSERT_TRUE(atlas.GetTexture());
    EXPECT_EQ(atlas.GetRegion("coin"), Rectangle(0, 0, 16, 16));
    EXPECT_EQ(atlas.GetRegion("gems/red"), Rectangle(16, 0, 8, 12));
    // Backslashes become slashes when the file is read, but not when a region is asked for, so
    // only "gems/red" is a key.
    EXPECT_THROW(atlas.GetRegion("gems\\red"), Corbel::Framework::KeyNotFoundException);
    TextureAtlas twice;
    EXPECT_THROW(twice.Load(*cache, "twice"), Corbel::Framework::DuplicateKeyException);
    EXPECT_THROW(twice.Load(*cache, "absent"), Corbel::Framework::Content::ContentLoadException);
}

TEST(ScatterGeneratorTest, StripLengthIsScaledByTheClampedDepthFactor) {
    EXPECT_FLOAT_EQ(ScatterGenerator::StripEnd(2000.0f, 10.0f), 200.0f);
    // The length is divided by the depth, but the divisor stops growing at 15: 2000 / 15 =
    // 133.333, not 2000 / 30.
    EXPECT_NEAR(ScatterGenerator::StripEnd(2000.0f, 30.0f), 133.333f, 1e-3f);
    EXPECT_FLOAT_EQ(ScatterGenerator::StripEnd(2000.0f, 2.0f), 1000.0f);
    // A distance of 1e11 ends where views of its depth stop reaching, not minutes of copies later.
    EXPECT_FLOAT_EQ(ScatterGenerator::StripEnd(1.0e11f, 1.0f), 170000.0f);
    // The upper limit shrinks more slowly than the depth grows: four times the depth halves it,
    // and a quarter of the depth doubles it.
    EXPECT_FLOAT_EQ(ScatterGenerator::StripEnd(1.0e11f, 4.0f), 85000.0f);
    EXPECT_FLOAT_EQ(ScatterGenerator::StripEnd(1.0e11f, 0.25f), 340000.0f);
}

TEST_F(AtlasAndScatterTest, GeneratorFillsEachStripAndSkipsThoseThatCannotEnd) {
    // A fixed seed makes the random offsets, scales and overlaps the same in each run.
    Quenby::Utilities::RandomHelper::Initialize(8);
    std::vector<float> depths;
    std::map<float, std::vector<ScatterPlacement>> placed;
    // The first callback receives each copy, the second each depth as its strip is dealt with; the
    // order of the depths is checked below.
    ScatterGenerator generator([&](const ScatterPlacement& p) { placed[p.Depth].push_back(p); },
                               [&](float depth) { depths.push_back(depth); },
                               std::string(ZELL_FIXTURES_DIR) + "/enginedisplay/hills_scatter.xml");
    generator.Generate(*cache);

    EXPECT_EQ(depths, (std::vector<float>{10.0f, 30.0f, 2.0f}));
    const auto& near = placed[10.0f];
    ASSERT_FALSE(near.empty());
    EXPECT_EQ(near.front().Position.X, -1000.0f);
    EXPECT_EQ(near.front().TextureName, "Hills/rock");
    for (std::size_t i = 0; i < near.size(); ++i) {
        const ScatterPlacement& p = near[i];
        EXPECT_GE(p.Position.Y, 145.0f);
        EXPECT_LT(p.Position.Y, 155.0f);
        EXPECT_GE(p.Scale.X, 0.9f - 1e-5f);
        EXPECT_LT(p.Scale.X, 1.1f);
        EXPECT_FLOAT_EQ(p.Scale.Y, 2.0f * p.Scale.X);
        EXPECT_LT(std::fabs(p.Rotation), 0.2f);
        if (i > 0) {
            // The step to the next copy is the scaled width of the previous one less the overlap.
            // At scale 0.9 that is 90 less 8 to 15, so 75 to 82.
            const float advance = p.Position.X - near[i - 1].Position.X;
            const float width = 100.0f * near[i - 1].Scale.X;
            EXPECT_GT(advance, width - 15.0f - 1e-3f);  // overlapped by 0.8 to 1.5 spacings
            EXPECT_LE(advance, width - 8.0f + 1e-3f);
        }
    }
    EXPECT_LT(near.back().Position.X, 200.0f);
    // Guards against a strip that stops too soon. With the widest copy of 110 the last one must
    // start at 75 or later, as 200 - 15 - 110 = 75.
    EXPECT_GE(near.back().Position.X + 100.0f * 1.1f, 200.0f - 15.0f);

    // 100 units per copy from -1000 while below 133.3.
    EXPECT_EQ(placed[30.0f].size(), 12u);
    // A copy 50 wide overlapped by at least 80 does not advance: the strip stops after its first copy.
    EXPECT_EQ(placed[2.0f].size(), 1u);
    // Asked with count because indexing would create the entry it is looking for.
    EXPECT_EQ(placed.count(0.0f), 0u);
}

}  // namespace

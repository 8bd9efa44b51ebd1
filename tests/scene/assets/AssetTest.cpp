/*
 * Checks placed pictures and the structures that file them: bounds, record text and names of an
 * asset, then the tree that splits space, then the layer that lists what a camera sees. Textures
 * have a size but no GL object, so nothing here needs a device. Setting the texture is what gives
 * an asset its origin and bounds, so the helper does it before an asset is filed. The visible
 * lists are compared with a plain search over all the assets placed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "engine/Display/Camera.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/Texture2D.h"
#include "scene/AssetSystem/AssetLayer.h"

using Corbel::Framework::Rectangle;
using Corbel::Framework::Vector2;
using Corbel::Framework::Graphics::Texture2D;
using Quenby::AssetSystem::Asset;
using Quenby::AssetSystem::AssetLayer;
using Quenby::AssetSystem::AssetTree;
using Quenby::Platform::DeviceInfo;

namespace {

// A texture of the given size with no GL name behind it: enough for bounds and drawing order.
std::shared_ptr<Texture2D> FakeTexture(int w, int h) { return std::make_shared<Texture2D>(w, h, w, h, w, h, 0, "fake"); }

// Scale 1 and no rotation, so the bounds are the texture's size centred on (x, y).
std::shared_ptr<Asset> MakeAsset(float x, float y, int w, int h, const std::string& name = "bg/rock") {
    auto asset = std::make_shared<Asset>(x, y, 1.0f, 0.0f, 0);
    asset->SetTexture(FakeTexture(w, h), name);
    return asset;
}

class AssetTest : public ::testing::Test {
protected:
    // The scale is static; it is set both before and after, so a test that changes it leaves
    // nothing for the next.
    void SetUp() override { DeviceInfo::DisplayScale = 1.0f; }
    void TearDown() override { DeviceInfo::DisplayScale = 1.0f; }
};

// Bounds are whole numbers made from turned and scaled corners, so each side may be off by one.
void ExpectNear(Rectangle r, Rectangle expected) {
    EXPECT_NEAR(r.X, expected.X, 1) << "x";
    EXPECT_NEAR(r.Y, expected.Y, 1) << "y";
    EXPECT_NEAR(r.Width, expected.Width, 1) << "width";
    EXPECT_NEAR(r.Height, expected.Height, 1) << "height";
}

TEST_F(AssetTest, BoundsFollowTheRotatedScaledOutline) {
    auto asset = MakeAsset(100, 50, 64, 32);
    // The origin is half the texture, which puts the left edge at 100 - 32 = 68 and the top at 50
    // - 16 = 34.
    EXPECT_EQ(asset->Origin, Vector2(32, 16));
    ExpectNear(asset->Bounds, Rectangle(68, 34, 64, 32));
    asset->Rotation = static_cast<float>(M_PI / 2);
    // The rotation is a plain field; the same position is set again after it so that the bounds
    // read next include the turn. A quarter turn swaps the sides: 100 - 16 = 84, 50 - 32 = 18,
    // size 32 x 64.
    asset->SetPosition(100, 50);
    ExpectNear(asset->Bounds, Rectangle(84, 18, 32, 64));
    // Corners are numbered 0 to 3, so 4 is the first number refused.
    EXPECT_THROW(asset->GetCornerOffset(4), Corbel::Framework::ArgumentOutOfRangeException);

    DeviceInfo::DisplayScale = 2.0f;
    auto phone = MakeAsset(100, 50, 64, 32);
    // The display scale doubles the size about the same centre: 100 - 64 = 36 and 50 - 32 = 18.
    ExpectNear(phone->Bounds, Rectangle(36, 18, 128, 64));

    auto empty = MakeAsset(10, 20, 0, 16);
    // One side of zero empties both: the height is 0 too, though the texture is 16 high, and the
    // corner is the position itself.
    EXPECT_EQ(empty->Bounds, Rectangle(10, 20, 0, 0));
}

// Textures of other sizes one after another, as a level's headers hand them out: each size its own corners.
TEST_F(AssetTest, EachTextureSizeTurnsAboutItsOwnCorners) {
    const struct {
        int w, h;
        Rectangle bounds;
    } cases[] = {{64, 32, Rectangle(-32, -16, 64, 32)}, {32, 64, Rectangle(-16, -32, 32, 64)},
                 {64, 32, Rectangle(-32, -16, 64, 32)}, {10, 10, Rectangle(-5, -5, 10, 10)}};
    // 64 x 32 comes back after another size, so corners kept from the texture before would show up
    // here.
    for (const auto& c : cases) {
        auto asset = MakeAsset(0, 0, c.w, c.h);
        ExpectNear(asset->Bounds, c.bounds);
        EXPECT_FLOAT_EQ(asset->CornerAngles[3], std::atan2(float(c.h) / 2, float(c.w) / 2)) << c.w << "x" << c.h;
    }
}

TEST_F(AssetTest, RecordTextRoundsHalvesToEven) {
    Asset a(100, 50.26f, 1.5f, 2.0f, 0.785398f, 1);
    // One decimal for places and two for the angle, with none written for a whole number; unequal
    // scales are written as a pair.
    EXPECT_EQ(a.ToRecordText(), "100 50.3 1.5,2 0.79 1");
    Asset b(10.25f, -3.75f, 2.0f, 0.0f, 256);
    // 10.25 and -3.75 are exact in binary and so are true ties: the even digit wins, giving 10.2
    // and -3.8.
    EXPECT_EQ(b.ToRecordText(), "10.2 -3.8 2 0 256");
}

TEST_F(AssetTest, DisplayNamesCarryTheLastSegmentAndTheId) {
    // The names below count ids 0, 1 and 2 from the making of this layer, so it has to come before
    // the assets.
    AssetLayer layer("scenery");
    auto first = MakeAsset(0, 0, 4, 4, "hill");
    auto second = MakeAsset(0, 0, 4, 4, "bg/trees/img");
    auto third = MakeAsset(0, 0, 4, 4, "bg/trees/pine");
    EXPECT_EQ(first->DisplayName, "hill0");
    // A last segment of "img" says nothing about the picture, so "#" takes its place.
    EXPECT_EQ(second->DisplayName, "#1");
    EXPECT_EQ(third->DisplayName, "pine2");
    // The second asset sorts first although its id is higher: the order isn't that of creation.
    EXPECT_LT(second->CompareTo(*first), 0);
}

TEST_F(AssetTest, TreeSplitsOnTheFifthAssetAndMergesWhenEmptied) {
    AssetTree tree(Rectangle(0, 0, 1000, 1000));
    std::vector<std::shared_ptr<Asset>> small;
    for (int i = 0; i < 5; ++i) small.push_back(MakeAsset(20.0f + i * 10, 20, 4, 4));
    // It covers 490 to 510 both ways, across the middle lines at 500, so it fits in no quarter and
    // stays at the root.
    auto straddling = MakeAsset(500, 500, 20, 20);
    for (int i = 0; i < 4; ++i) tree.Insert(small[i]);
    EXPECT_FALSE(tree.IsPartitioned());
    tree.Insert(straddling);
    ASSERT_TRUE(tree.IsPartitioned());
    tree.Insert(small[4]);
    // GetItems gives only what the node itself holds, while Count includes its children: one here,
    // five small ones below.
    EXPECT_EQ(tree.GetItems().size(), 1u);
    EXPECT_EQ(tree.GetItems()[0], straddling);
    EXPECT_EQ(tree.Count(), 6);

    auto stranger = MakeAsset(20, 20, 4, 4);
    // Same place and size as the first small asset but another object: removal goes by identity.
    EXPECT_FALSE(tree.Remove(stranger.get()));
    EXPECT_EQ(tree.Count(), 6);
    for (auto& a : small) EXPECT_TRUE(tree.Remove(a.get()));
    // With the quarters empty the root is whole again and keeps only the straddling asset.
    EXPECT_FALSE(tree.IsPartitioned());
    EXPECT_EQ(tree.Count(), 1);

    // Built from a depth, the tree covers the root bounds of that depth. For depth 1 these run
    // from -10000 to 10000 in y, so 20000 lies outside and the asset isn't counted.
    AssetTree far(1.0f);
    EXPECT_FALSE(far.Insert(MakeAsset(0, 20000, 4, 4)));
    EXPECT_EQ(far.Count(), 0);

    // The layer names what it drops.
    AssetLayer layer("scenery");
    auto outside = std::make_shared<Asset>(0.0f, 20000.0f, 1.0f, 0.0f, 0);
    outside->SetTexture(FakeTexture(4, 4), "bg/rock");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(layer.AddAsset(1.0f, outside));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("asset rock" + std::to_string(outside->Id) + " (bg/rock) at 0,20000 lies outside the area of depth 1"),
              std::string::npos)
        << log;
    EXPECT_EQ(AssetTree::RootBoundsOf(1.0f), Rectangle(-30000, -10000, 200000, 20000));
}

TEST_F(AssetTest, PointAssetsInATinyNodeNeverSplitBelowSizeZero) {
    AssetTree tree(Rectangle(0, 0, 1, 1));
    for (int i = 0; i < 50; ++i) tree.Insert(MakeAsset(0, 0, 0, 0));
    // Halving a side of 1 in whole numbers gives 0, so the node must go on holding more than four
    // rather than split again and again.
    EXPECT_FALSE(tree.IsPartitioned());
    EXPECT_EQ(tree.Count(), 50);

    AssetTree big(1.0f);
    for (int i = 0; i < 50; ++i) big.Insert(MakeAsset(7, 7, 0, 0));
    EXPECT_EQ(big.Count(), 50);
    std::vector<Asset*> found;
    // Assets on the very same point can't be separated by splitting, and an empty query rectangle
    // on that point must still find them all.
    big.Query(Rectangle(7, 7, 0, 0), found);
    EXPECT_EQ(found.size(), 50u);
}

TEST_F(AssetTest, VisibleListsHoldExactlyTheAssetsThatMeetTheCameraView) {
    Quenby::Display::Screen::SetResolution(480, 320);
    Quenby::Display::Camera::ParallaxAxes = 0;
    Quenby::Display::Camera camera(1.0f);
    const float depths[] = {0.5f, 1.0f, 3.0f};
    camera.AddDepths(std::vector<float>(std::begin(depths), std::end(depths)));
    AssetLayer layer("scenery");
    // A fixed seed makes the engine give the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(-2000, 4000), y(-1500, 1500), rotation(0, 6.3f);
    std::uniform_int_distribution<int> size(2, 300);
    std::map<float, std::vector<std::shared_ptr<Asset>>> placed;
    for (float depth : depths)
        for (int i = 0; i < 400; ++i) {
            auto asset = std::make_shared<Asset>(x(random), y(random), 1.0f, rotation(random), 0);
            asset->SetTexture(FakeTexture(size(random), size(random)), "rock" + std::to_string(i % 7));
            layer.AddAsset(depth, asset);
            placed[depth].push_back(asset);
        }
    layer.RegisterDepths(nullptr);

    size_t seen = 0;
    for (Vector2 at : {Vector2(0, 0), Vector2(1234, -456), Vector2(-1800, 900)}) {
        camera.JumpTo(at);
        camera.Update(nullptr, nullptr);
        layer.UpdateVisible(1.0f / 60.0f, camera);
        for (float depth : depths) {
            const Rectangle view = camera.GetVisibleRectangle(depth);
            std::vector<Asset*> expected;
            for (const auto& a : placed[depth])
                if (a->Bounds.Intersects(view)) expected.push_back(a.get());
            std::vector<Asset*> got = *layer.VisibleAt(depth);
            // The drawing order is checked before both lists are sorted by address, since the
            // plain search yields the assets in the order they were placed.
            EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](Asset* a, Asset* b) { return a->CompareTo(*b) < 0; }));
            std::sort(expected.begin(), expected.end());
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, expected) << "depth " << depth << " at " << at.X << "," << at.Y;
            // Guards against passing with nothing in view, where two empty lists would be equal.
            seen += expected.size();
        }
    }
    EXPECT_GT(seen, 50u);

    layer.ClearDepth(3.0f);
    layer.UpdateVisible(0.0f, camera);
    // The list of a cleared depth still exists; it is empty, not null.
    EXPECT_TRUE(layer.VisibleAt(3.0f)->empty());
}

}  // namespace

/*
 * Loads whole fixture levels through a manager with five real layers, sharing one camera, one
 * physics world and one content cache. The fixture writes its own small images, opens the content
 * and registers the layers; the tests then load a level, or hand records to one layer directly,
 * and inspect what was built. Bad records are expected to be skipped with file and line in the log
 * while the rest of the level still loads. A missing texture is different and ends the load.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/Display/Camera.h"
#include "engine/Utilities/GameClock.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/Texture2D.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/AssetSystem/AssetTree.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/LayerSystem/ZoomZoneLayer.h"
#include "scene/Particles/ParticleLayer.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "tests/scene/SceneContent.h"
#include "tests/scene/TestKinds.h"
#include "tests/scene/layers/SceneTestSupport.h"

using Corbel::Framework::Vector2;
using Quenby::AssetSystem::AssetLayer;
using Quenby::LayerSystem::LayerManager;
using Quenby::LayerSystem::RecordList;
using Quenby::LayerSystem::ZoomZoneLayer;
using Quenby::Particles::ParticleLayer;
using Quenby::TerrainSystem::TerrainLayer;

namespace {

class FullLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The images are written before the content is opened, and their names are the ones used
        // by the level files and by the records below.
        content.WriteImage("bg/hill", 64, 32, {40, 160, 40, 255});
        content.WriteImage("bg/tree", 32, 64, {20, 100, 20, 255});
        content.WriteImage("fx/dust", 16, 8, {255, 255, 255, 200});
        content.Open();
        manager.AddLayer(assets);
        manager.AddLayer(particles);
        manager.AddLayer(terrain);
        // The object layer needs its kinds before any level is loaded, since records such as "Coin
        // 100,380" refer to a kind by name.
        objects->RegisterKinds();
        manager.AddLayer(objects);
        manager.AddLayer(zones);
    }

    SceneTest::SceneContent content{480, 320, "full"};
    // Declaration order matters: members are destroyed in reverse, so the layers and the manager
    // go before the camera and the world they point to.
    GirderPhysics::Dynamics::PhysicsWorld world{Vector2(0.0f, 23.0f)};
    Quenby::Display::Camera camera{1.0f};
    LayerManager manager{&camera};
    std::shared_ptr<AssetLayer> assets = std::make_shared<AssetLayer>("scenery");
    std::shared_ptr<ParticleLayer> particles = std::make_shared<ParticleLayer>();
    std::shared_ptr<TerrainLayer> terrain = std::make_shared<TerrainLayer>(&world);
    std::shared_ptr<SceneTest::Pickups> objects = std::make_shared<SceneTest::Pickups>(&world);
    std::shared_ptr<ZoomZoneLayer> zones = std::make_shared<ZoomZoneLayer>(&camera);
};

TEST_F(FullLevelTest, EveryLayerGetsItsRecordsAndBadOnesAreSkippedWithTheirLine) {
    testing::internal::CaptureStderr();
    manager.LoadLevel(content.cache.get(), SceneTest::LevelDir("full"));
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string file = SceneTest::LevelDir("full") + "/";

    EXPECT_EQ(manager.GetDepths(), (std::vector<float>{3.0f, 2.0f, 1.0f}));
    EXPECT_EQ(camera.GetDepths().size(), 3u);
    EXPECT_EQ(manager.GetRevision(assets.get()), 4);
    EXPECT_EQ(manager.GetRevision(terrain.get()), 7);
    // Loading sets the revisions from the files but doesn't leave a layer marked as edited.
    EXPECT_FALSE(manager.AnyLayerModified());

    // Both depth-1 elements fill one tree: three hills and a tree.
    ASSERT_NE(assets->TreeAt(1.0f), nullptr);
    EXPECT_EQ(assets->TreeAt(1.0f)->Count(), 4);
    EXPECT_EQ(assets->TreeAt(2.0f)->Count(), 1);
    // Saving groups by texture: one header, then the three hills joined in a single record at five
    // values per asset, then the tree under its own header.
    EXPECT_EQ(*assets->Save(1.0f), (RecordList{"file bg/hill", "10 20 1 0 0 30 20 1.5,2 0.5 1 40 20 1 0 0", "file bg/tree",
                                               "500 20 1 0 0"}));
    for (const char* line :
         {"assets.xml:4:", "assets.xml:7:", "assets.xml:8:", "assets.xml:9:", "particles.xml:5:", "items.xml:4:"})
        EXPECT_NE(log.find(file + line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("particles.xml:4:"), std::string::npos) << "an unknown kind is skipped quietly";

    ASSERT_NE(particles->BoxesAt(1.0f), nullptr);
    ASSERT_EQ(particles->BoxesAt(1.0f)->size(), 1u);
    EXPECT_EQ(particles->BoxesAt(1.0f)->front()->ParticleCount(), 10);
    ASSERT_EQ(particles->BoxesAt(3.0f)->size(), 1u);
    EXPECT_EQ(particles->BoxesAt(3.0f)->front()->ParticleCount(), 15);
    EXPECT_EQ(particles->Save(3.0f)->front(), "Drift 0 0 400 100 1 1 fx/dust 2");

    ASSERT_EQ(objects->Objects().size(), 2u);
    EXPECT_EQ(*objects->Save(1.0f), (RecordList{"Coin 100,380 Worth 5", "Coin 300,380 Worth 1"}));

    ASSERT_EQ(terrain->Pieces().size(), 3u);
    world.Step(1.0f / 60.0f);
    // Terrain pieces may own several bodies, so those are summed. The total must match exactly: a
    // skipped record that had left a body behind would show up here.
    size_t bodies = 1 + objects->Objects().size();  // the kind's prototype and the coins
    for (const auto& piece : terrain->Pieces()) bodies += piece->Bodies.size();
    EXPECT_EQ(world.BodyList().size(), bodies);
    EXPECT_EQ(zones->Zones().size(), 2u);
}

TEST_F(FullLevelTest, EachAssetTakesTheTextureOfTheHeaderAboveIt) {
    // One record may hold several assets: the first places two hills. A header applies until the
    // next one, and bg/hill comes back after bg/tree to test that the switch works both ways.
    assets->Load(content.cache.get(),
                 {"file bg/hill", "0 0 1 0 0 10 0 1 0 0", "file bg/tree", "20 0 1 0 0", "file bg/hill", "30 0 1 0 0"}, 1.0f);
    Quenby::AssetSystem::ContentGroups groups;
    assets->TreeAt(1.0f)->CollectByContentName(groups);
    // The two separate runs of bg/hill end up in one group.
    ASSERT_EQ(groups.Groups().size(), 2u);
    size_t placed = 0;
    for (const auto& [name, group] : groups.Groups())
        for (const Quenby::AssetSystem::Asset* asset : group) {
            ++placed;
            // Compares against what the cache returns for the group's name, so an asset filed
            // under the right name but drawn with the wrong texture is caught.
            EXPECT_EQ(asset->Texture, content.cache->Load<Corbel::Framework::Graphics::Texture2D>(
                                          name, Quenby::Content::CachePriority::Shared))
                << name;
        }
    // Guards against empty groups, for which the loop above would pass without checking anything:
    // 2 + 1 + 1 assets are expected.
    EXPECT_EQ(placed, 4u);
}

TEST_F(FullLevelTest, AMissingTextureStopsTheLoad) {
    // Unlike a malformed record, this isn't logged and skipped: the exception reaches the caller.
    EXPECT_THROW(assets->Load(content.cache.get(), {"file bg/none", "0 0 1 0 0"}, 1.0f),
                 Corbel::Framework::Content::ContentLoadException);
}

TEST_F(FullLevelTest, BoxesOutsideTheViewStayFrozen) {
    manager.LoadLevel(content.cache.get(), SceneTest::LevelDir("full"));
    camera.JumpTo(Vector2(5000.0f, 0.0f));
    // The camera is updated between the jump and the particle update, so the layer judges
    // visibility from the new position.
    camera.Update(nullptr, nullptr);
    Quenby::Utilities::GameClock clock;
    clock.SetElapsedSeconds(1.0f / 60.0f);
    auto& box = *particles->BoxesAt(1.0f)->front();
    // A copy, not a reference, or the later comparison would hold even if the particle had moved.
    const auto before = box.GetParticles().front().Position;
    particles->Update(clock, camera);
    EXPECT_FALSE(box.IsVisible);
    EXPECT_EQ(box.GetParticles().front().Position, before);
    // Bringing the camera back shows that the box was paused and not dropped.
    camera.JumpTo(Vector2(100.0f, 50.0f));
    camera.Update(nullptr, nullptr);
    particles->Update(clock, camera);
    EXPECT_TRUE(box.IsVisible);
}

// Numbers a fuzzer found: NaN, infinite or huge values in every layer's records.
TEST_F(FullLevelTest, HostileNumbersAreSkippedWithTheirLineAndNeverReachThePhysics) {
    testing::internal::CaptureStderr();
    manager.LoadLevel(content.cache.get(), SceneTest::LevelDir("hostile"));
    const std::string log = testing::internal::GetCapturedStderr();
    const std::string file = SceneTest::LevelDir("hostile") + "/";
    // Not all of these numbers are NaN or infinite: 10,20000 is finite but still refused for its
    // position, and its message names the asset.
    for (const char* line : {"items.xml:5: skipped", "items.xml:6: skipped", "items.xml:7: skipped", "items.xml:8: skipped",
                             "terrain.xml:3: skipped", "terrain.xml:4: skipped", "terrain.xml:5: skipped",
                             "particles.xml:3: particle box asks for", "particles.xml:4: skipped",
                             "particles.xml:5: skipped", "assets.xml:4: skipped record: asset hill1 (bg/hill) at 10,20000",
                             "assets.xml:5: skipped", "assets.xml:6: skipped", "camera.xml:3: skipped",
                             "camera.xml:4: skipped"})
        EXPECT_NE(log.find(file + line), std::string::npos) << line << "\n" << log;

    // One good entry per layer survives, which shows that a bad record doesn't take its neighbours
    // with it.
    ASSERT_EQ(objects->Objects().size(), 1u);
    ASSERT_EQ(terrain->Pieces().size(), 1u);
    EXPECT_EQ(assets->TreeAt(1.0f)->Count(), 1);
    EXPECT_EQ(zones->Zones().size(), 1u);
    ASSERT_EQ(particles->BoxesAt(1.0f)->size(), 1u);
    const int pool = particles->BoxesAt(1.0f)->front()->ParticleCount();
    // The oversized box is cut down instead of skipped. Its pool must end within the last
    // hundredth below the limit, so shrinking it far more than needed fails as well.
    EXPECT_LE(pool, ParticleLayer::MaxBoxCapacity);
    EXPECT_GT(pool, ParticleLayer::MaxBoxCapacity * 99 / 100);

    // A few steps give a bad value that slipped into the world time to reach the body positions,
    // where the loop would find it.
    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60.0f);
    for (const auto* body : world.BodyList())
        EXPECT_TRUE(std::isfinite(body->Position().X) && std::isfinite(body->Position().Y));
}

}  // namespace

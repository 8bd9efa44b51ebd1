#pragma once
// The bundle the build made, opened as the game opens it: a headless tablet-sized GL device, a content
// cache over its content folder, and a level scene with every layer, the game's own object layer and
// particle kinds among them, so a level that names a missing picture or an unknown kind fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/ContentNames.h"
#include "engine/Display/Camera.h"
#include "game/Effects/EffectBoxes.h"
#include "game/Objects/GameObjectLayer.h"
#include "framework/graphics/Texture2D.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/LayerSystem/ZoomZoneLayer.h"
#include "scene/Particles/ParticleLayer.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "tests/scene/SceneContent.h"

namespace ContentTest {

namespace N = ZellCore::ContentNames;
using Corbel::Framework::Vector2;

inline std::string Bundle() { return ZELL_GENERATED_CONTENT; }

// The headless device and the bundle's content cache, tablet-sized (the tablet pictures, scale 1).
class BundleDevice {
public:
    static constexpr int Width = 1024, Height = 768;
    BundleDevice() {
        gl = Platform::GLContext::CreateHeadless(Width, Height);
        device = Corbel::Framework::Graphics::GraphicsDevice::Create(Width, Height, Width, Height);
        services.device = device.get();
        Corbel::Framework::Content::ContentLoaders::RegisterAll();
        Quenby::Platform::DeviceInfo::Family = Quenby::Platform::DeviceInfo::FamilyTablet;
        Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
        Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f;
        Quenby::Display::Screen::SetResolution(Width, Height);
        cache = std::make_unique<Quenby::Content::ContentCache>(&services, Bundle() + "/" + Quenby::Content::ContentCache::RootName);
        batch = std::make_unique<Corbel::Framework::Graphics::SpriteBatch>(device.get());
        ZellCore::Effects::RegisterEffectBoxKinds();
    }
    ~BundleDevice() {
        batch.reset();
        cache.reset();
    }
    std::unique_ptr<Platform::GLContext> gl;
    std::unique_ptr<Corbel::Framework::Graphics::GraphicsDevice> device;
    SceneTest::DeviceServices services;
    std::unique_ptr<Quenby::Content::ContentCache> cache;
    std::unique_ptr<Corbel::Framework::Graphics::SpriteBatch> batch;
};

// One level with every layer, as the race screen builds it.
struct LevelScene {
    explicit LevelScene(Quenby::Content::ContentCache* cache, const std::string& levelPath) {
        Quenby::Display::Camera::ParallaxAxes = 0;
        objects->RegisterKinds();
        for (std::shared_ptr<Quenby::LayerSystem::ILayer> layer :
             std::initializer_list<std::shared_ptr<Quenby::LayerSystem::ILayer>>{assets, particles, terrain, objects, zones})
            manager.AddLayer(layer);
        manager.LoadLevel(cache, Bundle() + "/" + levelPath);
    }
    GirderPhysics::Dynamics::PhysicsWorld world{Vector2(0.0f, 23.0f)};
    Quenby::Display::Camera camera{1.0f};
    Quenby::LayerSystem::LayerManager manager{&camera};
    std::shared_ptr<Quenby::AssetSystem::AssetLayer> assets = std::make_shared<Quenby::AssetSystem::AssetLayer>("scenery");
    std::shared_ptr<Quenby::Particles::ParticleLayer> particles = std::make_shared<Quenby::Particles::ParticleLayer>();
    std::shared_ptr<Quenby::TerrainSystem::TerrainLayer> terrain = std::make_shared<Quenby::TerrainSystem::TerrainLayer>(&world);
    std::shared_ptr<ZellCore::Objects::GameObjectLayer> objects = std::make_shared<ZellCore::Objects::GameObjectLayer>(&world);
    std::shared_ptr<Quenby::LayerSystem::ZoomZoneLayer> zones = std::make_shared<Quenby::LayerSystem::ZoomZoneLayer>(&camera);
};

// Every race level's path, then the menu scenes'.
inline std::vector<std::string> AllLevelPaths() {
    std::vector<std::string> paths;
    for (int w = 1; w <= N::WorldCount; ++w)
        for (int l = 1; l <= N::LevelsPerWorld; ++l) paths.push_back(N::LevelPath(w, l));
    for (const char* scene : {N::TitleScene, N::BackdropScene, N::WorldSelectScene, N::InfoScene, N::LinksScene,
                              N::ShopScene, N::StartupScene})
        paths.push_back(std::string(N::LevelPathPrefix) + scene);
    for (int w = 1; w <= N::WorldCount; ++w) paths.push_back(N::LevelPathPrefix + N::LevelListScene(std::to_string(w)));
    return paths;
}

}  // namespace ContentTest

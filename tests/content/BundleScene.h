#pragma once
// The bundle the build made, opened as the game opens it: a headless tablet-sized GL device, a content
// cache over its content folder, and a level scene with every layer. The object layer registers one
// stand-in per object kind that loads the kind's picture and accepts only the kind's properties, so a
// level that names a missing picture, an unknown kind or a wrong property fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/ContentNames.h"
#include "engine/Display/Camera.h"
#include "engine/Particles/ParticleBox.h"
#include "framework/graphics/Texture2D.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/LayerSystem/ZoomZoneLayer.h"
#include "scene/Objects/ObjectLayer.h"
#include "scene/Particles/ParticleLayer.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "tests/scene/SceneContent.h"

namespace ContentTest {

namespace N = ZellCore::ContentNames;
using Corbel::Framework::Vector2;

inline std::string Bundle() { return ZELL_GENERATED_CONTENT; }

// Each kind's picture and the properties its records may set.
struct KindInfo {
    const char* Name;
    const char* Texture;
    std::set<std::string> Properties;
};

inline const std::vector<KindInfo>& Kinds() {
    static const std::vector<KindInfo> kinds = {
        {N::KindSpinningPickup, N::ObjectSpinningPickup, {}},  {N::KindSparklePickup, N::ObjectSparklePickup, {}},
        {N::KindPickupA, N::ObjectPickupA, {}},                {N::KindPickupB, N::ObjectPickupB, {}},
        {N::KindPickupC, N::ObjectPickupC, {}},                {N::KindPickupD, N::ObjectPickupD, {}},
        {N::KindPickupE, N::ObjectPickupE, {}},                {N::KindPulsingPickup, N::ObjectPulsingPickup, {}},
        {N::KindDirectionPickup, N::ObjectDirectionPickup, {"Angle"}},
        {N::KindForceField, N::ObjectForceFieldBase, {"Strength"}},
        {N::KindSmashBlock, N::ObjectSmashBlock, {"Upright"}}, {N::KindBumperA, N::ObjectBumper, {}},
        {N::KindBumperB, N::ObjectBumper, {}},                 {N::KindFloatingBlock, N::ObjectFloatingBlock, {"Scale"}},
        {N::KindAirVent, N::ObjectAirVent, {"Strength"}},      {N::KindCountedObject, N::ObjectCountedObject, {"Phase", "Speed"}},
        {N::KindWallColumn, N::ObjectWallSegment, {}},         {N::KindGapGate, N::ObjectGapMiddle, {"Gap"}},
    };
    return kinds;
}

class StandInKind : public Quenby::Objects::LevelObject {
public:
    StandInKind(GirderPhysics::Dynamics::PhysicsWorld* world, Vector2 sim, const KindInfo* info)
        : LevelObject(world, sim), info_(info) {
        tag = std::make_shared<Quenby::Physics::BodyTag>(info->Name, 0.0f, 0);
        body = GirderPhysics::Common::BodyBuilder::CreateBodyAt(*world, sim);
        GirderPhysics::Common::FixtureBuilder::AttachCircle(0.2f, 1.0f, body);
    }
    std::string ToString() const override { return info_->Name; }
    void OnHit() override {}
    void SetProperty(const std::string& key, float value) override {
        if (!info_->Properties.count(key))
            throw Corbel::Framework::ArgumentException(std::string(info_->Name) + " has no property " + key);
        LevelObject::SetProperty(key, value);
    }
    void LoadContent(Quenby::Content::ContentCache* content) override {
        texture = content->Load<Corbel::Framework::Graphics::Texture2D>(info_->Texture, Quenby::Content::CachePriority::Shared);
        origin = Vector2(texture->Width() / 2.0f, texture->Height() / 2.0f);
    }
    std::shared_ptr<LevelObject> CreateAt(float x, float y) override {
        return std::make_shared<StandInKind>(World, Vector2(x, y), info_);
    }

private:
    const KindInfo* info_;
};

class StandInObjects : public Quenby::Objects::ObjectLayer {
public:
    using ObjectLayer::ObjectLayer;
    void RegisterKinds() override {
        for (const KindInfo& k : Kinds()) AddKind(std::make_shared<StandInKind>(world, Vector2(-100.0f, -100.0f), &k));
    }
};

// The game's four particle box kinds, as engine boxes, where the game has not registered its own.
inline void RegisterParticleKinds() {
    using Quenby::Particles::ParticleLayer;
    for (const char* kind : {N::EffectBoxA, N::EffectBoxB, N::EffectBoxC, N::EffectBoxD})
        if (!ParticleLayer::HasKind(kind))
            ParticleLayer::RegisterKind(kind, [](ParticleLayer::Region region, float density, float scale) {
                return std::make_unique<Quenby::Particles::AreaParticleBox>(100, std::move(region), density, scale);
            });
}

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
        RegisterParticleKinds();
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
    std::shared_ptr<StandInObjects> objects = std::make_shared<StandInObjects>(&world);
    std::shared_ptr<Quenby::LayerSystem::ZoomZoneLayer> zones = std::make_shared<Quenby::LayerSystem::ZoomZoneLayer>(&camera);
};

// Every race level's path, then the menu scenes'.
inline std::vector<std::string> AllLevelPaths() {
    std::vector<std::string> paths;
    for (int w = 1; w <= N::WorldCount; ++w)
        for (int l = 1; l <= N::LevelsPerWorld; ++l) paths.push_back(N::LevelPath(w, l));
    for (const char* scene : {N::TitleScene, N::BackdropScene, N::WorldSelectScene, N::LevelListScene, N::InfoScene,
                              N::LinksScene, N::ShopScene, N::StartupScene})
        paths.push_back(std::string(N::LevelPathPrefix) + scene);
    return paths;
}

}  // namespace ContentTest

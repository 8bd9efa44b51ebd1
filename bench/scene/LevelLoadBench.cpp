// Loading a large generated level through the layers, beside parsing the same files with pugixml alone.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Camera.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "framework/content/ContentLoaders.h"
#include "framework/content/IServiceProvider.h"
#include "framework/graphics/GraphicsDevice.h"
#include "framework/graphics/IGraphicsDeviceService.h"
#include "framework/graphics/Texture2D.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "platform/host/GLContext.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/Objects/ObjectLayer.h"
#include "scene/TerrainSystem/TerrainLayer.h"

namespace {

using Corbel::Framework::Vector2;
using GirderPhysics::Dynamics::PhysicsWorld;

constexpr int AssetCount = 2000;
constexpr int TerrainCount = 150;
constexpr int ObjectCount = 300;
constexpr int TextureCount = 10;

class Crate : public Quenby::Objects::LevelObject {
public:
    Crate(PhysicsWorld* world, Vector2 sim) : LevelObject(world, sim) {
        tag = std::make_shared<Quenby::Physics::BodyTag>("crate", 0.0f, 0);
        body = GirderPhysics::Common::BodyBuilder::CreateBodyAt(*world, sim);
        GirderPhysics::Common::FixtureBuilder::AttachCircle(0.3f, 1.0f, body);
    }
    std::string ToString() const override { return "Crate"; }
    void OnHit() override {}
    void LoadContent(Quenby::Content::ContentCache*) override {}
    std::shared_ptr<LevelObject> CreateAt(float x, float y) override { return std::make_shared<Crate>(World, Vector2(x, y)); }
};

class Crates : public Quenby::Objects::ObjectLayer {
public:
    using ObjectLayer::ObjectLayer;
    void RegisterKinds() override { AddKind(std::make_shared<Crate>(world, Vector2(0.0f, 0.0f))); }
};

class Services : public Corbel::Framework::IServiceProvider, public Corbel::Framework::Graphics::IGraphicsDeviceService {
public:
    void* GetService(std::type_index type) const override {
        if (type == std::type_index(typeid(Corbel::Framework::Graphics::IGraphicsDeviceService)))
            return static_cast<Corbel::Framework::Graphics::IGraphicsDeviceService*>(const_cast<Services*>(this));
        return nullptr;
    }
    Corbel::Framework::Graphics::GraphicsDevice* GraphicsDevice() const override { return device; }
    Corbel::Framework::Graphics::GraphicsDevice* device = nullptr;
};

// The generated level, its textures and a warm content cache, made once.
struct LargeLevel {
    LargeLevel() {
        root = (std::filesystem::temp_directory_path() / ("zell-bench-scene-" + std::to_string(::getpid()))).string();
        level = root + "/level";
        std::filesystem::create_directories(level);
        gl = Platform::GLContext::CreateHeadless(64, 64);
        device = Corbel::Framework::Graphics::GraphicsDevice::Create(64, 64, 64, 64);
        services.device = device.get();
        Corbel::Framework::Content::ContentLoaders::RegisterAll();
        Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
        Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f;
        Quenby::Display::Screen::SetResolution(480, 320);
        std::filesystem::create_directories(root + "/content/Shared/Scenery");
        for (int t = 0; t < TextureCount; ++t) {
            std::vector<uint8_t> rgba(32 * 32 * 4, 200);
            Platform::WritePng(root + "/content/Shared/Scenery/piece" + std::to_string(t) + ".png", 32, 32, rgba, nullptr);
        }
        WriteAssets();
        WriteTerrain();
        WriteObjects();
        cache = std::make_unique<Quenby::Content::ContentCache>(&services, root + "/content");
        for (int t = 0; t < TextureCount; ++t)
            cache->Load<Corbel::Framework::Graphics::Texture2D>("Scenery/piece" + std::to_string(t),
                                                                Quenby::Content::CachePriority::Shared);
    }
    ~LargeLevel() {
        cache.reset();
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    void WriteAssets() {
        std::ofstream out(level + "/assets.xml");
        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(-5000, 40000), y(-2000, 2000);
        const float depths[] = {7.0f, 3.0f, 1.0f, 0.5f};
        out << "<level>\n<info version=\"1\"/>\n";
        const int perBlock = AssetCount / (4 * TextureCount);
        for (float depth : depths) {
            out << "<depth value=\"" << depth << "\">\n";
            for (int t = 0; t < TextureCount; ++t) {
                out << "file Scenery/piece" << t << "\n";
                for (int i = 0; i < perBlock; ++i)
                    out << std::lround(x(random)) << " " << std::lround(y(random)) << " 1.5 0.25 0" << ((i % 5 == 4) ? "\n" : " ");
                out << "\n";
            }
            out << "</depth>\n";
        }
        out << "</level>\n";
    }

    void WriteTerrain() {
        std::ofstream out(level + "/terrain.xml");
        out << "<level>\n<depth value=\"1\">\n";
        for (int i = 0; i < TerrainCount; ++i) {
            const int x = i * 300;
            out << "3 (1,1) (" << x << ",400) (" << x + 100 << ",360) (" << x + 200 << ",380) (" << x + 250 << ",600) ("
                << x + 120 << ",650) (" << x + 20 << ",620) types 0 1 2 3 4\n";
        }
        out << "</depth>\n</level>\n";
    }

    void WriteObjects() {
        std::ofstream out(level + "/items.xml");
        out << "<level>\n<depth value=\"1\">\n";
        for (int i = 0; i < ObjectCount; ++i) out << "Crate " << i * 150 << ",300 Mass 2.5 Bounce 0.4\n";
        out << "</depth>\n</level>\n";
    }

    std::string root, level;
    std::unique_ptr<Platform::GLContext> gl;
    std::unique_ptr<Corbel::Framework::Graphics::GraphicsDevice> device;
    Services services;
    std::unique_ptr<Quenby::Content::ContentCache> cache;
};

LargeLevel& Level() {
    static LargeLevel level;
    return level;
}

void BM_LoadLevelThroughLayers(benchmark::State& state) {
    LargeLevel& large = Level();
    for (auto _ : state) {
        PhysicsWorld world(Vector2(0.0f, 23.0f));
        Quenby::Display::Camera camera(1.0f);
        Quenby::LayerSystem::LayerManager manager(&camera);
        auto assets = std::make_shared<Quenby::AssetSystem::AssetLayer>("scenery");
        auto terrain = std::make_shared<Quenby::TerrainSystem::TerrainLayer>(&world);
        auto objects = std::make_shared<Crates>(&world);
        objects->RegisterKinds();
        manager.AddLayer(assets);
        manager.AddLayer(terrain);
        manager.AddLayer(objects);
        manager.LoadLevel(large.cache.get(), large.level);
        if (assets->AddedCount != AssetCount || terrain->Pieces().size() != TerrainCount ||
            objects->Objects().size() != ObjectCount)
            state.SkipWithError("the level did not load whole");
        benchmark::DoNotOptimize(manager.GetDepths().data());
    }
}
BENCHMARK(BM_LoadLevelThroughLayers)->Unit(benchmark::kMillisecond);

// The same three files read with pugixml only: every depth element found and its text taken.
void BM_ParseLevelFilesWithPugixml(benchmark::State& state) {
    LargeLevel& large = Level();
    for (auto _ : state) {
        size_t characters = 0;
        for (const char* file : {"/assets.xml", "/terrain.xml", "/items.xml"}) {
            pugi::xml_document document;
            document.load_file((large.level + file).c_str());
            for (pugi::xml_node depth : document.first_child().children("depth"))
                characters += std::strlen(depth.child_value());
        }
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(BM_ParseLevelFilesWithPugixml)->Unit(benchmark::kMillisecond);

}  // namespace

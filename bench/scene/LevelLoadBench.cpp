// Loading a large generated level through the layers, its bodies made, beside a baseline doing the same work with
// pugixml and Box2D alone. The argument is the level's size as a multiple of the bench level's: its terrain and
// crates run that many times as far, its assets cover that many times the area (as tall, within every depth's
// area); the load should take as long for each part of it at every size.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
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
#include "engine/Physics/UnitConverter.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/decomposition/EarClippingPartition.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "platform/host/GLContext.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/AssetSystem/AssetTree.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/Objects/ObjectLayer.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "scene/TerrainSystem/TerrainType.h"

namespace {

using Corbel::Framework::Vector2;
using GirderPhysics::Dynamics::PhysicsWorld;

// Counts at size 1. The writers and the checks after loading both multiply them by the scale, so
// they change together. AssetCount must stay a multiple of 4 * TextureCount, here 40: the assets
// are shared out by integer division, and a remainder would go unwritten and fail the check.
constexpr int AssetCount = 2000;
constexpr int TerrainCount = 150;
constexpr int ObjectCount = 300;
constexpr int TextureCount = 10;

// The smallest object the object layer can load: a body with one circle of radius 0.3 and density
// 1, the same numbers the raw baseline uses for its crates. The world is dereferenced in the
// constructor, so it must not be null.
class Crate : public Quenby::Objects::LevelObject {
public:
    Crate(PhysicsWorld* world, Vector2 sim) : LevelObject(world, sim) {
        tag = std::make_shared<Quenby::Physics::BodyTag>("crate", 0.0f, 0);
        body = GirderPhysics::Common::BodyBuilder::CreateBodyAt(*world, sim);
        GirderPhysics::Common::FixtureBuilder::AttachCircle(0.3f, 1.0f, body);
    }
    // The same word opens each record that WriteObjects puts in items.xml.
    std::string ToString() const override { return "Crate"; }
    void OnHit() override {}
    void LoadContent(Quenby::Content::ContentCache*) override {}
    // The coordinates go to the constructor as they are, and that takes them as simulation units.
    std::shared_ptr<LevelObject> CreateAt(float x, float y) override { return std::make_shared<Crate>(World, Vector2(x, y)); }
};

class Crates : public Quenby::Objects::ObjectLayer {
public:
    using ObjectLayer::ObjectLayer;
    // The registered prototype is a Crate like the others, so making it also puts a body at the
    // origin of the world.
    void RegisterKinds() override { AddKind(std::make_shared<Crate>(world, Vector2(0.0f, 0.0f))); }
};

// Hands itself out as the graphics device service, which is what the content cache is given to
// reach the device. The device pointer is not owned and must be set before the cache loads a
// texture.
class Services : public Corbel::Framework::IServiceProvider, public Corbel::Framework::Graphics::IGraphicsDeviceService {
public:
    void* GetService(std::type_index type) const override {
        // The result travels as void*, so it must first be cast to the interface asked for: with
        // two bases, the address of that base may differ from the address of the whole object.
        if (type == std::type_index(typeid(Corbel::Framework::Graphics::IGraphicsDeviceService)))
            return static_cast<Corbel::Framework::Graphics::IGraphicsDeviceService*>(const_cast<Services*>(this));
        return nullptr;
    }
    Corbel::Framework::Graphics::GraphicsDevice* GraphicsDevice() const override { return device; }
    Corbel::Framework::Graphics::GraphicsDevice* device = nullptr;
};

// The generated levels, their textures and a warm content cache, made once.
struct LargeLevel {
    // The order matters: the GL context comes before the device, the device is put into services
    // before the cache uses them, and the PNG files are written before the cache reads them.
    LargeLevel() {
        // The process id in the name keeps two runs at the same time out of each other's folder,
        // which the destructor deletes.
        root = (std::filesystem::temp_directory_path() / ("zell-bench-scene-" + std::to_string(::getpid()))).string();
        gl = Platform::GLContext::CreateHeadless(64, 64);
        device = Corbel::Framework::Graphics::GraphicsDevice::Create(64, 64, 64, 64);
        services.device = device.get();
        Corbel::Framework::Content::ContentLoaders::RegisterAll();
        Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
        Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f;
        Quenby::Display::Screen::SetResolution(480, 320);
        std::filesystem::create_directories(root + "/content/Shared/Scenery");
        for (int t = 0; t < TextureCount; ++t) {
            // Four bytes a pixel, 4,096 in all, each 200.
            std::vector<uint8_t> rgba(32 * 32 * 4, 200);
            Platform::WritePng(root + "/content/Shared/Scenery/piece" + std::to_string(t) + ".png", 32, 32, rgba, nullptr);
        }
        cache = std::make_unique<Quenby::Content::ContentCache>(&services, root + "/content");
        // Loading the textures here keeps their first load out of the timings. The raw baseline
        // later asks for the same names with the same priority.
        for (int t = 0; t < TextureCount; ++t)
            cache->Load<Corbel::Framework::Graphics::Texture2D>("Scenery/piece" + std::to_string(t),
                                                                Quenby::Content::CachePriority::Shared);
    }
    ~LargeLevel() {
        // The cache goes first, while the device and GL context its textures were made with still
        // exist. The error code overload then keeps a failed removal from throwing out of the
        // destructor.
        cache.reset();
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    // The folder of the level of the given size, written the first time it is asked for.
    const std::string& Folder(int scale) {
        // Indexing adds an empty string for a new size, and that emptiness marks a level not yet
        // written. References into a std::map survive later insertions, so the callers may keep
        // the one returned here.
        std::string& folder = levels[scale];
        if (folder.empty()) {
            folder = root + "/level" + std::to_string(scale);
            std::filesystem::create_directories(folder);
            WriteAssets(folder, scale);
            WriteTerrain(folder, scale);
            WriteObjects(folder, scale);
        }
        return folder;
    }

    void WriteAssets(const std::string& level, int scale) {
        std::ofstream out(level + "/assets.xml");
        std::mt19937 random(11);
        // Only the height grows with the scale: 2,000 assets over 4,000 units at size 1, 8,000
        // over 16,000 at size 4. The density therefore stays the same.
        std::uniform_real_distribution<float> x(-5000, 40000), y(-2000.0f * float(scale), 2000.0f * float(scale));
        const float depths[] = {7.0f, 3.0f, 1.0f, 0.5f};
        out << "<level>\n<info version=\"1\"/>\n";
        // 50 assets for each texture at each depth at size 1, and 200 at size 4.
        const int perBlock = scale * AssetCount / (4 * TextureCount);
        for (float depth : depths) {
            out << "<depth value=\"" << depth << "\">\n";
            for (int t = 0; t < TextureCount; ++t) {
                out << "file Scenery/piece" << t << "\n";
                // A record is five numbers: x, y, scale, rotation, flip. Five records share a
                // line, and none may be split across two, as the raw baseline parses line by line.
                for (int i = 0; i < perBlock; ++i)
                    out << std::lround(x(random)) << " " << std::lround(y(random)) << " 1.5 0.25 0" << ((i % 5 == 4) ? "\n" : " ");
                out << "\n";
            }
            out << "</depth>\n";
        }
        out << "</level>\n";
    }

    // Each outline has six control points and spans 250 units, and the next starts 300 further on.
    // Level length thus grows with the scale while the shape stays the same.
    void WriteTerrain(const std::string& level, int scale) {
        std::ofstream out(level + "/terrain.xml");
        out << "<level>\n<depth value=\"1\">\n";
        for (int i = 0; i < scale * TerrainCount; ++i) {
            const int x = i * 300;
            // Points are written without inner spaces because the reader in MakeTerrain splits the
            // record at white space.
            out << "3 (1,1) (" << x << ",400) (" << x + 100 << ",360) (" << x + 200 << ",380) (" << x + 250 << ",600) ("
                << x + 120 << ",650) (" << x + 20 << ",620) types 0 1 2 3 4\n";
        }
        out << "</depth>\n</level>\n";
    }

    void WriteObjects(const std::string& level, int scale) {
        std::ofstream out(level + "/items.xml");
        out << "<level>\n<depth value=\"1\">\n";
        // 300 crates 150 apart cover 45,000 units at size 1, the same stretch as 150 terrain
        // pieces 300 apart. The properties after the position are pairs of a name and a number.
        for (int i = 0; i < scale * ObjectCount; ++i) out << "Crate " << i * 150 << ",300 Mass 2.5 Bounce 0.4\n";
        out << "</depth>\n</level>\n";
    }

    std::string root;
    std::map<int, std::string> levels;
    // Members are destroyed in reverse order, so the device is released before the GL context
    // declared ahead of it. Keep this order when adding members.
    std::unique_ptr<Platform::GLContext> gl;
    std::unique_ptr<Corbel::Framework::Graphics::GraphicsDevice> device;
    Services services;
    std::unique_ptr<Quenby::Content::ContentCache> cache;
};

// Built when a benchmark first asks for it and destroyed at program exit, which removes the
// generated files.
LargeLevel& Level() {
    static LargeLevel level;
    return level;
}

// The bodies a world holds and the vertices of their polygon fixtures: both sides make the same.
void CountBodies(benchmark::State& state, const b2World& world) {
    // Circles add to the body count but not to the vertices, so the vertex figure reflects the
    // terrain alone.
    size_t vertices = 0;
    for (const b2Body* body = world.GetBodyList(); body; body = body->GetNext())
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            if (f->GetType() == b2Shape::e_polygon) vertices += size_t(static_cast<const b2PolygonShape*>(f->GetShape())->m_count);
    state.counters["bodies"] = double(world.GetBodyCount());
    state.counters["polygon_vertices"] = double(vertices);
}

void BM_LoadLevelThroughLayers(benchmark::State& state) {
    LargeLevel& large = Level();
    const int scale = int(state.range(0));
    // Fetched ahead of the loop, so that writing the files is not timed.
    const std::string& level = large.Folder(scale);
    for (auto _ : state) {
        // Declared before the manager and the layers, so it is destroyed after the layers that
        // were given its address.
        PhysicsWorld world(Vector2(0.0f, 23.0f));
        Quenby::Display::Camera camera(1.0f);
        Quenby::LayerSystem::LayerManager manager(&camera);
        auto assets = std::make_shared<Quenby::AssetSystem::AssetLayer>("scenery");
        auto terrain = std::make_shared<Quenby::TerrainSystem::TerrainLayer>(&world);
        auto objects = std::make_shared<Crates>(&world);
        // Done before LoadLevel, which is when the crate records are read.
        objects->RegisterKinds();
        manager.AddLayer(assets);
        manager.AddLayer(terrain);
        manager.AddLayer(objects);
        manager.LoadLevel(large.cache.get(), level);
        // The layers' bodies are made in Box2D when the world takes its changes.
        world.ProcessChanges();
        // At size 1 this expects 2,000 assets, 150 terrain pieces and 300 objects. A short load
        // would otherwise pass for a fast one.
        if (assets->AddedCount != scale * AssetCount || terrain->Pieces().size() != size_t(scale * TerrainCount) ||
            objects->Objects().size() != size_t(scale * ObjectCount))
            state.SkipWithError("the level did not load whole");
        benchmark::DoNotOptimize(manager.GetDepths().data());
        state.PauseTiming();
        // Every asset lies inside its depth's area, so none is dropped.
        int kept = 0;
        // The manager's depths come from all the layers, so one may have no asset tree; it then
        // adds nothing.
        for (float depth : manager.GetDepths())
            if (const auto* tree = assets->TreeAt(depth)) kept += tree->Count();
        if (kept != scale * AssetCount) state.SkipWithError("assets were dropped");
        CountBodies(state, world.Engine());
        // The timer runs again before the end of the scope, so tearing down the world and layers
        // is timed here, as it is in the raw baseline.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLevelThroughLayers)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// What the raw baseline keeps of an asset. The numbers stand in the order of the file, and the
// texture is borrowed from the cache, which outlives the list.
struct PlacedAsset {
    const Corbel::Framework::Graphics::Texture2D* Texture;
    float X, Y, Scale, Rotation;
    int Flip;
};

using GirderPhysics::Common::VertexList;

// One terrain record as the terrain layer reads it: smoothing steps, scale, control points, "types", polygon types.
// Smoothed, checked, partitioned and merged, each polygon a static body of its own at its vertices' mean.
void MakeTerrain(b2World& world, const std::string& record) {
    std::istringstream fields(record);
    int steps = 0;
    std::string field;
    // The scale lands in the field variable and is overwritten by the next read, so it is skipped
    // here; the generated records all have (1,1).
    fields >> steps >> field;
    std::vector<Vector2> control;
    std::vector<int> types;
    bool typesNow = false;
    // Everything before the word "types" is a control point, everything after it a polygon type.
    while (fields >> field) {
        if (field == "types") {
            typesNow = true;
        } else if (typesNow) {
            types.push_back(std::atoi(field.c_str()));
        } else {
            float x = 0, y = 0;
            std::sscanf(field.c_str(), "(%f,%f)", &x, &y);
            control.emplace_back(std::nearbyint(x), std::nearbyint(y));
        }
    }
    const int n = int(control.size());
    VertexList outline;
    // The outline is closed, so neighbours wrap around: with six points, i = 0 takes points 5, 0,
    // 1 and 2. Adding n before the modulo keeps the first index from going negative.
    for (int i = 0; i < n; ++i) {
        const Vector2 p0 = control[size_t((i + n - 1) % n)], p1 = control[size_t(i)], p2 = control[size_t((i + 1) % n)],
                      p3 = control[size_t((i + 2) % n)];
        outline.Add(p1);
        // Three steps give t = 0.25, 0.5 and 0.75. t = 1 is left out because it is the next
        // control point, added on its own turn. Six control points thus become 24 vertices.
        for (int k = 1; k <= steps; ++k) outline.Add(Vector2::CatmullRom(p0, p1, p2, p3, float(k) / float(steps + 1)));
    }
    if (!outline.IsSimple()) return;
    const auto pieces = GirderPhysics::Common::Decomposition::EarClippingPartition::ConvexPartition(outline);
    size_t index = 0;
    for (const VertexList& piece : pieces) {
        // The body stands at the mean of the vertices, and they are stored relative to it. Corners
        // (0,0), (30,0) and (0,30) have the mean (10,10) and become (-10,-10), (20,-10) and
        // (-10,20) before the change of units.
        Vector2 centre(0.0f, 0.0f);
        for (const Vector2& v : piece) centre = centre + v;
        centre = centre / float(piece.Count());
        VertexList local;
        for (const Vector2& v : piece) local.Add(Quenby::Physics::UnitConverter::ToSimUnits(v - centre));
        // A rejected piece leaves index alone, so the types go to the pieces that are kept, in
        // order, without gaps.
        if (GirderPhysics::Collision::Shapes::PolygonShape::Problem(local)) continue;
        b2Vec2 points[b2_maxPolygonVertices];
        int count = 0;
        for (const Vector2& v : local) points[count++] = b2Vec2(v.X, v.Y);
        b2PolygonShape shape;
        shape.Set(points, count);
        b2BodyDef def;
        const Vector2 at = Quenby::Physics::UnitConverter::ToSimUnits(centre);
        def.position.Set(at.X, at.Y);
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1.0f;
        // Pieces beyond the listed types get type 0: with the five written here, the sixth piece
        // is the first to do so. Where there is no material, the fixture keeps Box2D's default
        // friction and restitution.
        if (auto material = Quenby::TerrainSystem::MaterialOf(index < types.size() ? types[index] : 0)) {
            fixture.friction = material->Friction;
            fixture.restitution = material->Restitution;
        }
        body->CreateFixture(&fixture);
        ++index;
    }
}

// The same three files made into the same level without the layers: pugixml parses them; the assets are kept per
// depth with their textures from the same warm cache; the terrain is made as above and each crate is a static body
// with its circle and its properties kept, all in raw Box2D.
void BM_LoadLevelRawBox2D(benchmark::State& state) {
    LargeLevel& large = Level();
    const int scale = int(state.range(0));
    const std::string& level = large.Folder(scale);
    for (auto _ : state) {
        b2World world(b2Vec2(0.0f, 23.0f));
        std::map<float, std::vector<PlacedAsset>> assets;
        size_t placed = 0;
        {
            // The block frees the parsed document before the next file is read. The load result is
            // not looked at; a file that failed to load shows up in the counts checked at the end.
            pugi::xml_document document;
            document.load_file((level + "/assets.xml").c_str());
            // The first child is the level element. Asking for depth children by name passes over
            // the info element that precedes them.
            for (pugi::xml_node depth : document.first_child().children("depth")) {
                auto& list = assets[depth.attribute("value").as_float()];
                std::istringstream lines(depth.child_value());
                std::string line;
                const Corbel::Framework::Graphics::Texture2D* texture = nullptr;
                while (std::getline(lines, line)) {
                    // The search starts and ends at position 0, so this tests for a prefix, and
                    // substr(5) drops "file ". The texture then holds for the following lines
                    // until another file line.
                    if (line.rfind("file ", 0) == 0) {
                        texture = large.cache
                                      ->Load<Corbel::Framework::Graphics::Texture2D>(line.substr(5),
                                                                                    Quenby::Content::CachePriority::Shared)
                                      .get();
                        continue;
                    }
                    std::istringstream numbers(line);
                    // The loop refills this one record and stores a copy for every five numbers; a
                    // blank line stores none.
                    PlacedAsset a{texture, 0, 0, 0, 0, 0};
                    while (numbers >> a.X >> a.Y >> a.Scale >> a.Rotation >> a.Flip) list.push_back(a), ++placed;
                }
            }
        }
        // Counts terrain records, as the check below does, not the polygons or bodies made from
        // them.
        size_t pieces = 0;
        {
            pugi::xml_document document;
            document.load_file((level + "/terrain.xml").c_str());
            for (pugi::xml_node depth : document.first_child().children("depth")) {
                std::istringstream lines(depth.child_value());
                std::string line;
                while (std::getline(lines, line))
                    if (!line.empty()) MakeTerrain(world, line), ++pieces;
            }
        }
        std::vector<std::pair<b2Body*, std::vector<std::pair<std::string, float>>>> crates;
        {
            pugi::xml_document document;
            document.load_file((level + "/items.xml").c_str());
            for (pugi::xml_node depth : document.first_child().children("depth")) {
                std::istringstream lines(depth.child_value());
                std::string line;
                while (std::getline(lines, line)) {
                    std::istringstream fields(line);
                    std::string kind, position, key;
                    // The text of a depth begins with a line break, so the first line read is
                    // empty and is skipped here.
                    if (!(fields >> kind >> position)) continue;
                    float x = 0, y = 0, value = 0;
                    std::sscanf(position.c_str(), "%f,%f", &x, &y);
                    b2BodyDef def;
                    // The file's position is converted to simulation units, while the radius below
                    // is already in them.
                    const Vector2 at = Quenby::Physics::UnitConverter::ToSimUnits(x, y);
                    def.position.Set(at.X, at.Y);
                    b2Body* body = world.CreateBody(&def);
                    b2CircleShape circle;
                    circle.m_radius = 0.3f;
                    body->CreateFixture(&circle, 1.0f);
                    // These names refer into the new element of crates, and a later emplace_back
                    // may move it, so they are used within this pass alone. "Mass 2.5 Bounce 0.4"
                    // becomes two properties.
                    auto& [made, properties] = crates.emplace_back(body, std::vector<std::pair<std::string, float>>{});
                    while (fields >> key >> value) properties.emplace_back(key, value);
                    benchmark::DoNotOptimize(made);
                }
            }
        }
        if (placed != size_t(scale * AssetCount) || pieces != size_t(scale * TerrainCount) ||
            crates.size() != size_t(scale * ObjectCount))
            state.SkipWithError("the level was not made whole");
        benchmark::DoNotOptimize(assets.size());
        state.PauseTiming();
        CountBodies(state, world);
        state.ResumeTiming();
    }
}
// The same sizes as for the layers, so that the results pair up; steady cost means times growing
// about as 1, 2 and 4.
BENCHMARK(BM_LoadLevelRawBox2D)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

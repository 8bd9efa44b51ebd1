// One race update (physics step, racer, object layer, particle layer) on a level of 300 objects and 150
// terrain pieces, beside the bare physics step of the same world.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/Display/Camera.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "framework/host/GameTime.h"
#include "game/Characters/PlayerCharacter.h"
#include "game/Effects/EffectBoxes.h"
#include "game/Gameplay/TimeCounter.h"
#include "game/Objects/GameObjectLayer.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/Particles/ParticleLayer.h"
#include "scene/TerrainSystem/TerrainLayer.h"

namespace {

using Corbel::Framework::Vector2;
namespace fs = std::filesystem;

constexpr int TerrainCount = 150;
// The ground runs from x -1000 to 29000 (150 pieces of 200), and the last object stands at 200 +
// 299 * 95 = 28605. Many more objects would need more terrain to stay above it.
constexpr int ObjectCount = 300;
constexpr float PieceWidth = 200.0f;
constexpr int StepsPerRun = 600;  // the racer starts again after this many updates

// The level's two files in a folder of their own.
std::string WriteLevel() {
    // The process id keeps runs going on at the same time apart. Worlds made one after another in
    // one process share the path, and opening the files for output empties them first.
    const fs::path dir = fs::temp_directory_path() / ("zell-race-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream terrain(dir / "terrain.xml");
    terrain << "<level>\n<info version=\"3\"/>\n<depth value=\"1\">\n";
    for (int i = 0; i < TerrainCount; ++i) {
        const int x0 = static_cast<int>(i * PieceWidth) - 1000, x1 = x0 + static_cast<int>(PieceWidth);
        // The tops step through 400, 404, 408, 412 and 416, then start over.
        const int top = 400 + (i % 5) * 4;
        terrain << "0 (1,1) (" << x0 << "," << top << ") (" << x1 << "," << top << ") (" << x1 << ",700) (" << x0
                << ",700) types " << (i % 7 == 3 ? 4 : 0) << "\n";
    }
    terrain << "</depth>\n</level>\n";
    const char* kinds[] = {"SpinningPickup", "SparklePickup", "PickupA", "PickupB", "PickupC",  "PickupD",
                           "PickupE",        "DirectionPickup Angle -0.3", "ForceField Strength 0.5",
                           "FloatingBlock",  "AirVent Strength 1.5", "SmashBlock"};
    std::ofstream items(dir / "items.xml");
    items << "<level>\n<depth value=\"1\">\n";
    for (int i = 0; i < ObjectCount; ++i) {
        const std::string kind = kinds[i % (sizeof(kinds) / sizeof(kinds[0]))];
        // Without a blank, find gives npos and the whole string is the name. Otherwise props keeps
        // its leading blank and can follow the position directly: i = 7 writes "DirectionPickup
        // 865,270 Angle -0.3".
        const std::string name = kind.substr(0, kind.find(' '));
        const std::string props = kind.size() > name.size() ? kind.substr(name.size()) : "";
        items << name << " " << 200 + i * 95 << "," << 150 + (i % 4) * 40 << props << "\n";
    }
    items << "</depth>\n</level>\n";
    // Both streams close as the function returns, which flushes the files before LoadLevel is
    // given the folder.
    return dir.string();
}

// Members are built in the order declared and destroyed in reverse, so world, camera and points
// must stay above the manager, layers and racer that are handed their addresses.
struct RaceWorld {
    RaceWorld() {
        Quenby::Platform::DeviceInfo::Family = Quenby::Platform::DeviceInfo::FamilyTablet;
        Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
        Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f;
        Quenby::Display::Screen::SetResolution(1024, 768);
        folder = WriteLevel();
        objects->RegisterKinds();
        manager.AddLayer(particles);
        manager.AddLayer(terrain);
        manager.AddLayer(objects);
        manager.LoadLevel(nullptr, folder);
        for (int i = 0; i < 4; ++i) {
            // The four regions start at x 0, 7000, 14000 and 21000, so stretches of 4000 between
            // them have no box.
            auto region = std::make_shared<Quenby::Utilities::RectangleF>(i * 7000.0f, 0.0f, 3000.0f, 300.0f);
            auto box = std::make_unique<ZellCore::Effects::EffectBoxA>(100, region, 10.0f, 1.0f);
            box->Resize();
            particles->AddBox(std::move(box), 1.0f);
        }
        racer.Respawn(Vector2(0.0f, 300.0f));
        clock.SetElapsedSeconds(1.0f / 60.0f);
        // One step is taken here, outside the timing, so both benchmarks start from a world that
        // has already stepped.
        world.Step(1.0f / 60.0f);
    }
    ~RaceWorld() {
        // With an error code remove_all reports a failure there instead of throwing, which in a
        // destructor would end the program.
        std::error_code error;
        fs::remove_all(folder, error);
    }

    void RaceUpdate() {
        // The count goes up before the test, so the first restart comes on update 600 and not on
        // the first; that is ten seconds of play at 1/60 s a step.
        if (++steps % StepsPerRun == 0) {
            racer.Respawn(Vector2(0.0f, 300.0f));
            objects->ClearAll();
        }
        // 166667 ticks of 100 ns are 1/60 s, the same length world.Step gets in seconds below.
        time.Advance(Corbel::Framework::TimeSpan(166667));
        clock.Update(time);
        input.Update(clock);
        racer.HandleTouch(clock, input);
        racer.Update(clock);
        // The camera moves after the racer's update and before the layers, which are handed the
        // camera already in its new place. The world steps last, so its results are first seen by
        // the next update.
        camera.JumpTo(racer.GetDisplayPosition());
        camera.Update(&clock, &input);
        particles->Update(clock, camera);
        objects->UpdateObjects(time, camera);
        world.Step(1.0f / 60.0f);
    }

    std::string folder;
    GirderPhysics::Dynamics::PhysicsWorld world{Vector2(0.0f, 23.0f)};
    Quenby::Display::Camera camera{1.0f};
    Quenby::LayerSystem::LayerManager manager{&camera};
    std::shared_ptr<Quenby::Particles::ParticleLayer> particles = std::make_shared<Quenby::Particles::ParticleLayer>();
    std::shared_ptr<Quenby::TerrainSystem::TerrainLayer> terrain =
        std::make_shared<Quenby::TerrainSystem::TerrainLayer>(&world);
    std::shared_ptr<ZellCore::Objects::GameObjectLayer> objects =
        std::make_shared<ZellCore::Objects::GameObjectLayer>(&world);
    ZellCore::Gameplay::TimeCounter points;
    ZellCore::Characters::PlayerCharacter racer{&world, &points};
    Quenby::Input::InputState input{nullptr};
    Quenby::Utilities::GameClock clock;
    Corbel::Framework::GameTime time;
    long steps = 0;
};

void BM_RaceUpdate(benchmark::State& state) {
    // Built before the loop, so writing and loading the level is not timed. Each call of the
    // benchmark gets a fresh world with steps at 0.
    RaceWorld race;
    for (auto _ : state) race.RaceUpdate();
    state.counters["bodies"] = static_cast<double>(race.world.BodyList().size());
}
BENCHMARK(BM_RaceUpdate)->Unit(benchmark::kMicrosecond);

// The baseline: the same world (terrain, objects, racer) stepped with nothing else.
void BM_PhysicsStepOnly(benchmark::State& state) {
    // RaceUpdate is not called here, so the racer is not respawned and the objects are not
    // cleared, however long the run.
    RaceWorld race;
    for (auto _ : state) race.world.Step(1.0f / 60.0f);
    state.counters["bodies"] = static_cast<double>(race.world.BodyList().size());
}
BENCHMARK(BM_PhysicsStepOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

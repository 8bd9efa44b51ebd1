// A level's layer files through the layer manager: the input's parts (split at lines of "--8<--") are
// assets.xml, particles.xml, terrain.xml, items.xml and camera.xml of one level, loaded into every kind of
// layer. A bad record is skipped with its line or the file refused with an error; nothing crashes.
#include <memory>

#include "engine/Display/Camera.h"
#include "framework/core/Exceptions.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/LayerSystem/LayerManager.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "scene/LayerSystem/ZoomZoneLayer.h"
#include "scene/Particles/ParticleLayer.h"
#include "scene/TerrainSystem/TerrainLayer.h"
#include "tests/fuzz/FuzzContent.h"
#include "tests/scene/TestKinds.h"

using namespace Quenby;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ZellFuzz::Content content({"bg/hill", "bg/tree", "fx/dust"});
    namespace Format = Quenby::LayerSystem::LevelFormat;
    static const char* const files[] = {Format::AssetLayerFile, Format::ParticleLayerFile, Format::TerrainLayerFile,
                                        Format::ObjectLayerFile, Format::ZoomZoneLayerFile};
    const std::string level = ZellFuzz::Scratch() + "/level";
    std::filesystem::remove_all(level);
    auto parts = ZellFuzz::Parts(data, size, 5);
    for (size_t i = 0; i < parts.size(); ++i) ZellFuzz::WriteFile(level + "/" + files[i], parts[i]);

    GirderPhysics::Dynamics::PhysicsWorld world(Corbel::Framework::Vector2(0.0f, 23.0f));
    Display::Camera camera(1.0f);
    LayerSystem::LayerManager manager(&camera);
    auto objects = std::make_shared<SceneTest::Pickups>(&world);
    try {
        manager.AddLayer(std::make_shared<AssetSystem::AssetLayer>("scenery"));
        manager.AddLayer(std::make_shared<Particles::ParticleLayer>());
        manager.AddLayer(std::make_shared<TerrainSystem::TerrainLayer>(&world));
        objects->RegisterKinds();
        manager.AddLayer(objects);
        manager.AddLayer(std::make_shared<LayerSystem::ZoomZoneLayer>(&camera));
        manager.LoadLevel(content.cache.get(), level);
    } catch (const Corbel::Framework::Exception&) {
    }
    return 0;
}

/*
 * Sorts a level name into race, shop or menu kind by comparing it with the names ContentNames
 * holds or builds, then assembles the layer file list for that kind. The match is exact, so a name
 * that still carries its folder, such as "Levels/w1-1", fits no kind and yields an empty list.
 */
#include "game/Screens/LevelLayers.h"

#include "content/ContentNames.h"
#include "scene/LayerSystem/LevelFormat.h"

namespace ZellCore::Screens::LevelLayers {

namespace {

namespace N = ZellCore::ContentNames;
namespace Format = Quenby::LayerSystem::LevelFormat;

bool IsRaceLevel(const std::string& levelName) {
    // World and level numbers count from 1, so both loops include their upper bound.
    for (int world = 1; world <= N::WorldCount; ++world)
        for (int level = 1; level <= N::LevelsPerWorld; ++level)
            if (levelName == N::LevelName(world, level)) return true;
    return false;
}

bool IsMenuLevel(const std::string& levelName) {
    for (const char* scene : {N::TitleScene, N::WorldSelectScene, N::InfoScene, N::LinksScene})
        if (levelName == scene) return true;
    for (int world = 1; world <= N::WorldCount; ++world)
        if (levelName == N::LevelListScene(std::to_string(world))) return true;
    return false;
}

}  // namespace

std::vector<std::string> Of(const std::string& levelName) {
    std::vector<std::string> files;
    if (!IsRaceLevel(levelName) && levelName != N::ShopScene && !IsMenuLevel(levelName)) return files;
    files = {Format::AssetLayerFile, Format::ParticleLayerFile};
    // The list grows by kind, which also fixes its order: asset and particle first, then terrain
    // and object, zoom zone last.
    if (IsRaceLevel(levelName) || levelName == N::ShopScene) {
        files.push_back(Format::TerrainLayerFile);
        files.push_back(Format::ObjectLayerFile);
    }
    if (IsRaceLevel(levelName)) files.push_back(Format::ZoomZoneLayerFile);
    return files;
}

}  // namespace ZellCore::Screens::LevelLayers

#pragma once
// The layer files of each level the game's screens show and edit, by the kind of screen that shows it: a race level
// (the gameplay screen) has all five, the shop's level (its pages are physics-world screens) the asset, particle,
// terrain and object layers, a menu screen's level the asset and particle layers. A level no screen edits has none.
// Only these files of an edited level are ever read from the Documents folder; each screen's layers are these.
#include <string>
#include <vector>

namespace ZellCore::Screens::LevelLayers {

// The layer file names of the level (a level name, without the level folder: "w1-1", "Title", "Shop").
std::vector<std::string> Of(const std::string& levelName);

}  // namespace ZellCore::Screens::LevelLayers

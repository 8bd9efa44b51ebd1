#pragma once
// The placed art of two menu scenes, written over what the level maker made for them: the start-up
// scene's logo with the art that its burst clears (depths 5, 4, 3, 2 and 1.5), and the credit plates along
// the information screen's scroll (in front of its ground, at depth 1).
#include <string>
#include <utility>
#include <vector>

namespace LevelMaker {

// The start-up scene's asset file.
std::string BackdropAssetFile();
// The X spans of the credit plates, widened by a tree's half width: a tree standing there would rise behind
// a plate.
std::vector<std::pair<double, double>> CreditSpans();
// The information scene's asset file with the credits added to its depth 1.
std::string WithCredits(const std::string& assetFile);
// Writes both into their scenes' folders below levelsRoot (the bundle's level folder, ending in "/").
void WriteSceneArt(const std::string& levelsRoot);

}  // namespace LevelMaker

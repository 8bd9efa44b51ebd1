#include "game/Screens/GameplayScreen.h"

namespace ZellCore::Screens {

GameplayScreen::GameplayScreen(GraphicsDevice* device, int worldNumber, int levelNumber)
    : OverlayScreen(device, "w" + std::to_string(worldNumber) + "-" + std::to_string(levelNumber)),
      world(worldNumber), level(levelNumber) {}

GameplayScreen::~GameplayScreen() = default;

void GameplayScreen::Pause() { paused = true; }

}  // namespace ZellCore::Screens

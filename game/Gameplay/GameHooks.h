#pragma once
// Fills the engine's hooks with the game's classes: the input class the engine game creates, the
// particle box kinds the particle layer reads and the fill-rate meter the asset layer feeds. The game
// calls it once, before the engine game's Initialize.
namespace ZellCore::Gameplay {

void InstallGameHooks();

}  // namespace ZellCore::Gameplay

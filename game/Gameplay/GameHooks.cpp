/*
 * Connects engine hooks to game code; the pixel hook takes a static method, so no FrameTiming
 * object is needed.
 */
#include "game/Gameplay/GameHooks.h"

#include "game/Effects/EffectBoxes.h"
#include "game/Gameplay/FrameTiming.h"
#include "game/Input/SwipeInput.h"
#include "scene/AssetSystem/AssetLayer.h"

namespace ZellCore::Gameplay {

void InstallGameHooks() {
    Input::SwipeInput::Install();
    Effects::RegisterEffectBoxKinds();
    Quenby::AssetSystem::AssetLayer::PixelsDrawnHook = &FrameTiming::AddPixels;
}

}  // namespace ZellCore::Gameplay

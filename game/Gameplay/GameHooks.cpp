#include "game/Gameplay/GameHooks.h"

#include "game/Effects/EffectBoxes.h"
#include "game/Input/SwipeInput.h"

namespace ZellCore::Gameplay {

void InstallGameHooks() {
    Input::SwipeInput::Install();
    Effects::RegisterEffectBoxKinds();
}

}  // namespace ZellCore::Gameplay

#pragma once
// The race screen: one level of one world.
#include "game/Screens/OverlayScreen.h"

namespace ZellCore::Screens {

class GameplayScreen : public OverlayScreen {
public:
    GameplayScreen(GraphicsDevice* device, int world, int level);
    ~GameplayScreen() override;

    void Pause();
    int World() const { return world; }
    int Level() const { return level; }

private:
    int world;
    int level;
};

}  // namespace ZellCore::Screens

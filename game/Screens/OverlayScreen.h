#pragma once
// A level screen with a physics world (gravity (0, 23) m/s², +Y down) holding the level's terrain and
// level objects. Each update the objects move and the world steps by the frame's seconds, unless the
// screen is paused (or the level editor is active, which only stops the step). Key B shows or hides the
// terrain outlines, also while paused.
#include <memory>

#include "game/Screens/Screen.h"

namespace GirderPhysics::Dynamics {
class PhysicsWorld;
}
namespace Quenby::TerrainSystem {
class TerrainLayer;
}

namespace ZellCore::Screens {

class OverlayScreen : public Screen {
public:
    static constexpr float GravityY = 23.0f;

    OverlayScreen(GraphicsDevice* device, const std::string& levelName);
    ~OverlayScreen() override;

    void Update(GameClock& clock, InputState& input) override;
    void DrawWorld(SpriteBatch& batch) override;

    GirderPhysics::Dynamics::PhysicsWorld& GetWorld() { return *physicsWorld; }
    Quenby::TerrainSystem::TerrainLayer& GetTerrain() { return *terrain; }

protected:
    // Moves the level objects; the object layer's share of the update.
    virtual void UpdateObjects(GameClock& clock) {}

    std::unique_ptr<GirderPhysics::Dynamics::PhysicsWorld> physicsWorld;
    std::shared_ptr<Quenby::TerrainSystem::TerrainLayer> terrain;
};

}  // namespace ZellCore::Screens

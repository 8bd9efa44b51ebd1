#pragma once
// A level screen with a physics world (gravity (0, 23) m/s², +Y down) holding the level's terrain layer
// and its object layer. Each update the objects move and the world steps by the frame's seconds, unless the
// screen is paused (or the level editor is active, which only stops the step). Key B shows or hides the
// terrain outlines, also while paused. In the editor's asset layer, key S dresses the terrain with a
// sprite set (set 0 unless the screen chooses another).
#include <memory>

#include "framework/input/Keys.h"
#include "game/Screens/Screen.h"

namespace GirderPhysics::Dynamics {
class PhysicsWorld;
}
namespace Quenby::TerrainSystem {
class TerrainLayer;
}
namespace ZellCore::Content {
class SpriteSetBuilder;
}
namespace ZellCore::Objects {
class GameObjectLayer;
}

namespace ZellCore::Screens {

class OverlayScreen : public Screen {
public:
    static constexpr float GravityY = 23.0f;
    static constexpr Corbel::Framework::Input::Keys SpriteSetKey = Corbel::Framework::Input::Keys::S;
    // The builder's name: this word, a blank and the set's number.
    static constexpr const char* SpriteSetWord = "SpriteSet";

    OverlayScreen(GraphicsDevice* device, const std::string& levelName);
    ~OverlayScreen() override;

    void Update(GameClock& clock, InputState& input) override;
    void DrawWorld(SpriteBatch& batch) override;

    GirderPhysics::Dynamics::PhysicsWorld& GetWorld() { return *physicsWorld; }
    Quenby::TerrainSystem::TerrainLayer& GetTerrain() { return *terrain; }
    Objects::GameObjectLayer& GetObjects() { return *objects; }
    Content::SpriteSetBuilder& GetSpriteSets() { return *spriteSets; }

protected:
    // Moves the level objects: the object layer's share of the update.
    void UpdateObjects(GameClock& clock);
    // Key S dresses the terrain with this sprite set from now on.
    void UseSpriteSet(int number);

    std::unique_ptr<GirderPhysics::Dynamics::PhysicsWorld> physicsWorld;
    std::shared_ptr<Quenby::TerrainSystem::TerrainLayer> terrain;
    std::shared_ptr<Objects::GameObjectLayer> objects;
    std::shared_ptr<Content::SpriteSetBuilder> spriteSets;
};

}  // namespace ZellCore::Screens

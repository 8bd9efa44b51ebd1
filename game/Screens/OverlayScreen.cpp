/*
 * Puts a physics world under a layered level and drives it. The constructor makes the world first,
 * because the terrain and object layers are built on it, and hands both layers to the layer
 * manager and to the editor before Enter loads the level. Each frame runs in the order objects,
 * world step, base update, so the camera and the visible scenery are updated after the bodies have
 * moved.
 */
#include "game/Screens/OverlayScreen.h"

#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "game/Content/SpriteSetBuilder.h"
#include "game/Objects/GameObjectLayer.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/Editor/LevelEditor.h"
#include "scene/TerrainSystem/TerrainLayer.h"

namespace ZellCore::Screens {

OverlayScreen::OverlayScreen(GraphicsDevice* device, const std::string& levelName) : Screen(device, levelName) {
    physicsWorld = std::make_unique<GirderPhysics::Dynamics::PhysicsWorld>(Corbel::Framework::Vector2(0.0f, GravityY));
    terrain = std::make_shared<Quenby::TerrainSystem::TerrainLayer>(physicsWorld.get());
    objects = std::make_shared<Objects::GameObjectLayer>(physicsWorld.get());
    objects->RegisterKinds();
    layers->AddLayer(terrain);
    layers->AddLayer(objects);
    editor->RegisterLayer(terrain);
    editor->RegisterLayer(objects);
    UseSpriteSet(0);
}

void OverlayScreen::UseSpriteSet(int number) {
    // The number becomes part of the builder's name: UseSpriteSet(0) gives "SpriteSet 0". The
    // builder gets plain pointers to layers this screen owns.
    spriteSets = std::make_shared<Content::SpriteSetBuilder>(layers.get(), assetLayer.get(), terrain.get(),
                                                             std::string(SpriteSetWord) + " " + std::to_string(number));
    assetLayer->RegisterGenerator(SpriteSetKey, spriteSets);
}

// The layer manager is a member of the base class, so without the explicit reset it would be
// destroyed only after physicsWorld.
OverlayScreen::~OverlayScreen() {
    // The layers' bodies live in the world: the layers go first.
    layers.reset();
    objects.reset();
    terrain.reset();
}

void OverlayScreen::UpdateObjects(GameClock& clock) {
    Corbel::Framework::GameTime time;
    time.ElapsedGameTime = clock.Elapsed();
    time.TotalGameTime = Corbel::Framework::TimeSpan::FromSeconds(clock.TotalSeconds());
    objects->UpdateObjects(time, *camera);
}

void OverlayScreen::Update(GameClock& clock, InputState& input) {
    if (!paused) {
        UpdateObjects(clock);
        if (!EditorActive()) physicsWorld->Step(clock.ElapsedSeconds());
    }
    if (input.IsNewKeyPress(Corbel::Framework::Input::Keys::B)) terrain->ToggleShowAll();
    Screen::Update(clock, input);
}

void OverlayScreen::DrawWorld(SpriteBatch& batch) {
    // ShowAll keeps the outlines on outside the editor, while HideEditorOverlay suppresses them in
    // both cases. The visible rectangle is taken at WorldDepth because this hook runs inside that
    // depth's pass.
    if ((EditorActive() || terrain->ShowAll) && !Quenby::Platform::DeviceInfo::HideEditorOverlay)
        terrain->DrawEditing(batch, camera->GetVisibleRectangle(WorldDepth));
}

}  // namespace ZellCore::Screens

#pragma once
// A screen over a layered level: the level's layers (placed assets, particles and what subclasses add), a
// camera with parallax per depth and the level's colour gradient. Each depth is one sprite pass with that
// depth's transform; the world hook runs inside the pass of depth 1.0, the HUD hook in a last pass in
// screen space. While paused the camera and the layers stand still.
#include <memory>
#include <optional>
#include <string>

#include "engine/Display/GradientBackground.h"
#include "framework/math/Rectangle.h"
#include "game/Display/ScreenCamera.h"
#include "game/Screens/QuenbyScreen.h"
#include "scene/LayerSystem/LayerManager.h"

namespace Corbel::Framework::Graphics {
class GraphicsDevice;
}
namespace Quenby::AssetSystem {
class AssetLayer;
}
namespace Quenby::Editor {
class LevelEditor;
}
namespace Quenby::Particles {
class ParticleLayer;
}

namespace ZellCore::Screens {

class Screen : public Quenby::Screens::Screen {
public:
    using GraphicsDevice = Corbel::Framework::Graphics::GraphicsDevice;

    // The level path is this prefix followed by the level name.
    static constexpr const char* LevelPathPrefix = "Levels/";
    static constexpr const char* AssetLayerName = "LevelSceneryLayer01";
    static constexpr float WorldDepth = 1.0f;

    Screen(GraphicsDevice* device, const std::string& levelName);
    ~Screen() override;

    void Draw(SpriteBatch& batch) override;
    void Update(GameClock& clock, InputState& input) override;
    // Loads the level's layers, then its gradient; a screen made with no level name has neither (and no editor).
    void Enter(ContentCache& content) override;

    virtual void DrawDebugInfo(SpriteBatch& batch);
    virtual void DrawEditor(SpriteBatch& batch);
    virtual void DrawHud(SpriteBatch& batch) {}
    virtual void DrawWorld(SpriteBatch& batch) {}

    // The panel the screen shows now, in screen units, which toasts keep clear of; none by default.
    virtual std::optional<Corbel::Framework::Rectangle> ShownPanel() const { return std::nullopt; }

    // True while the level editor is switched on (key E).
    bool EditorActive() const;
    Quenby::Editor::LevelEditor& GetEditor() { return *editor; }

    const std::string& GetLevelPath() const { return levelPath; }
    void SetLevelPath(std::string path) { levelPath = std::move(path); }
    bool IsPaused() const { return paused; }
    void SetPaused(bool value) { paused = value; }
    Display::ScreenCamera& GetCamera() { return *camera; }
    Quenby::LayerSystem::LayerManager& GetLayers() { return *layers; }
    Quenby::AssetSystem::AssetLayer& GetAssetLayer() { return *assetLayer; }

protected:
    std::unique_ptr<Display::ScreenCamera> camera;
    std::unique_ptr<Quenby::LayerSystem::LayerManager> layers;
    std::shared_ptr<Quenby::AssetSystem::AssetLayer> assetLayer;
    std::shared_ptr<Quenby::Particles::ParticleLayer> particleLayer;
    std::unique_ptr<Quenby::Display::GradientBackground> gradient;
    std::unique_ptr<Quenby::Editor::LevelEditor> editor;
    GraphicsDevice* device;
    std::string levelPath;
    bool paused = false;
    // False for a race of a two-player match: the editor stays shut and the level is the bundle's, never an
    // edited copy, so both devices race the same course.
    bool editable = true;
    const bool hasLevel;

private:
    // The edited copy of the level when there is a whole one, else the bundle's; a copy that fails to load is
    // logged and the bundle's level loaded in its place.
    void LoadLevel(ContentCache& content);
};

}  // namespace ZellCore::Screens

/*
 * Builds and runs a level made of depth-sorted layers, with a camera, a colour gradient and a
 * level editor around it. The constructor wires these together without reading the level; Enter
 * loads the content, choosing between an edited copy and the bundle's level. Update then lets the
 * editor act first and moves the camera before the layers that depend on it. Draw goes from the
 * gradient through the depths to the screen-space overlay, and subclasses add their parts through
 * the DrawWorld and DrawHud hooks.
 */
#include "game/Screens/Screen.h"

#include <cstdio>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/BlendState.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "game/Input/SwipeInput.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/Editor/EditedLevels.h"
#include "scene/Editor/LevelEditor.h"
#include "scene/Particles/ParticleLayer.h"

namespace ZellCore::Screens {

namespace {
constexpr const char* VisibleAssetsLabel = "Visible:";
}

// An empty name still leaves levelPath as the bare prefix "Levels/", so hasLevel, not the path,
// tells whether there is a level to load.
Screen::Screen(GraphicsDevice* graphicsDevice, const std::string& levelName)
    : levelPath(std::string(LevelPathPrefix) + levelName), hasLevel(!levelName.empty()) {
    using Quenby::Platform::DeviceInfo;
    // The layer manager is given a plain pointer to the camera. The camera is declared before the
    // manager and the editor, so it is destroyed after them.
    camera = std::make_unique<Display::ScreenCamera>(DeviceInfo::LayoutFactor);
    layers = std::make_unique<Quenby::LayerSystem::LayerManager>(camera.get());
    // Slower devices leave out depth 35 and the depths from 0.01 to 0.98. The range stops short of
    // WorldDepth, so the depth the game is played on stays visible.
    if (DeviceInfo::PerformanceFactor < 1.5f) {
        layers->HideDepth(35.0f);
        layers->HideDepthRange(0.01f, 0.98f);
    }
    // This is static, so a value set during an earlier screen would otherwise carry over into this
    // one.
    Quenby::Display::Camera::ParallaxAxes = 0;
    assetLayer = std::make_shared<Quenby::AssetSystem::AssetLayer>(AssetLayerName);
    particleLayer = std::make_shared<Quenby::Particles::ParticleLayer>();
    gradient = std::make_unique<Quenby::Display::GradientBackground>();
    layers->AddLayer(assetLayer);
    layers->AddLayer(particleLayer);
    // The editor's start word sets the camera's offset scale to 0, and any other word sets it back
    // to 1.
    editor = std::make_unique<Quenby::Editor::LevelEditor>(
        [this](const std::string& word) { camera->OffsetScale = word == Quenby::Editor::LevelEditor::StartWord ? 0.0f : 1.0f; },
        *layers);
    editor->RegisterLayer(assetLayer);
    editor->RegisterLayer(particleLayer);
    // A commit saves the level into the Documents folder, from where the next race of it loads.
    editor->CommitHandler = [this] { Quenby::Editor::EditedLevels::Save(*layers, levelPath); };
    // The handler is static and can outlive this screen, so it captures nothing. Input that is not
    // a SwipeInput gives a stick at rest.
    Quenby::Editor::LevelEditor::CursorStick = [](const InputState& input) {
        const auto* swipe = dynamic_cast<const Input::SwipeInput*>(&input);
        return swipe ? swipe->GetLeftStick() : Corbel::Framework::Vector2(0.0f, 0.0f);
    };
    device = graphicsDevice;
}

// Defined here because the header only forward-declares the editor, and unique_ptr needs the
// complete type to delete it.
Screen::~Screen() = default;

bool Screen::EditorActive() const { return editor && editor->IsEditing(); }

void Screen::Enter(ContentCache& content) {
    if (hasLevel) {
        LoadLevel(content);
        // The gradient is asked for by levelPath even when LoadLevel has taken the layers from an
        // edited copy.
        gradient->Load(levelPath);
    } else {
        gradient->GetGradient().Clear();
        gradient->GetGradient().AddKey(0.0f, Corbel::Framework::Color(0, 0, 0, 255));
    }
    // The bands are built from the keys, so this has to follow both branches; a screen without a
    // level has one black key.
    gradient->BuildBands();
    editor->LoadContent(content);
}

void Screen::LoadLevel(ContentCache& content) {
    const std::string source = editable ? Quenby::Editor::EditedLevels::Resolve(levelPath, *layers) : levelPath;
    // Getting levelPath back means the bundle's level is used. It is loaded outside the try block,
    // so a failure there reaches the caller, as there is nothing left to fall back on.
    if (source == levelPath) {
        layers->LoadLevel(&content, levelPath);
        return;
    }
    try {
        layers->LoadLevel(&content, source);
    } catch (const Corbel::Framework::Exception& e) {
        // A damaged edited copy never stops the game: the bundle's level is loaded in its place.
        std::fprintf(stderr, "Editor: the edited level '%s' cannot be loaded (%s); the bundle's level is used\n", source.c_str(),
                     e.what());
        Quenby::Editor::EditedLevels::KeepAsideRefused(levelPath, *layers, e.what());
        // The failed load may have filled some layers and depths already. Both are emptied so that
        // the bundle's level does not mix with the remains of the copy.
        layers->ClearAllLayers();
        layers->SetDepths({});
        layers->LoadLevel(&content, levelPath);
    }
}

void Screen::Update(GameClock& clock, InputState& input) {
    // The editor runs ahead of the pause check, so a paused level can still be edited.
    if (editable && hasLevel) editor->Update(clock, input, *camera);
    if (paused) return;
    camera->Update(&clock, &input);
    // Assets and particles are updated with the camera's new position; updating them first would
    // leave them one frame behind the view.
    assetLayer->UpdateVisible(clock.ElapsedSeconds(), *camera);
    particleLayer->Update(clock, *camera);
    gradient->Update(&clock, *camera);
}

void Screen::Draw(SpriteBatch& batch) {
    using Corbel::Framework::Graphics::BlendState;
    using Corbel::Framework::Graphics::SpriteSortMode;
    if (auto* d = batch.GraphicsDevice()) gradient->Draw(batch, *d);
    for (float depth : layers->GetDepths()) {
        batch.Begin(SpriteSortMode::Deferred, &BlendState::AlphaBlend, nullptr, nullptr, nullptr, nullptr,
                    camera->GetTransform(depth));
        layers->DrawDepth(batch, depth);
        // The comparison is exact, so DrawWorld runs only if the level lists a depth of exactly
        // 1.0. What it draws lies over that depth's layers and under their overlay.
        if (depth == WorldDepth) DrawWorld(batch);
        layers->DrawDepthOverlay(batch, depth);
        if (EditorActive()) editor->DrawLayers(batch, camera->GetVisibleRectangle(depth), depth);
        batch.End();
    }
    // The grid has its own pass after the last depth, so nearer layers do not cover it, yet it
    // uses the world's transform to line up with the level.
    if (EditorActive()) {
        batch.Begin(SpriteSortMode::Deferred, &BlendState::AlphaBlend, nullptr, nullptr, nullptr, nullptr,
                    camera->GetTransform(WorldDepth));
        editor->DrawGrid(batch);
        batch.End();
    }
    batch.Begin();
    // While the editor edits, its overlay takes the HUD's place.
    if (EditorActive()) DrawEditor(batch);
    else DrawHud(batch);
    batch.End();
}

void Screen::DrawEditor(SpriteBatch& batch) { editor->Draw(batch); }

void Screen::DrawDebugInfo(SpriteBatch& batch) {
    using Quenby::Content::ContentCache;
    if (!ContentCache::DebugFont) return;
    const std::string text = std::string(VisibleAssetsLabel) + std::to_string(assetLayer->DrawnCount);
    const auto size = ContentCache::DebugFont->MeasureString(text);
    // The text is right-aligned: on a screen 1280 wide, a label 100 wide starts at 1280 - 10 - 100
    // = 1170.
    batch.DrawString(*ContentCache::DebugFont, text,
                     Corbel::Framework::Vector2(float(Quenby::Display::Screen::Width) - 10.0f - size.X,
                                                float(Quenby::Display::Screen::Height) - 30.0f),
                     Corbel::Framework::Color(255, 255, 255, 255));
}

}  // namespace ZellCore::Screens

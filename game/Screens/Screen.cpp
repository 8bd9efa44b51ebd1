#include "game/Screens/Screen.h"

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/BlendState.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/Particles/ParticleLayer.h"

namespace ZellCore::Screens {

namespace {
constexpr const char* VisibleAssetsLabel = "Visible:";
}

Screen::Screen(GraphicsDevice* graphicsDevice, const std::string& levelName)
    : levelPath(std::string(LevelPathPrefix) + levelName) {
    using Quenby::Platform::DeviceInfo;
    camera = std::make_unique<Display::ScreenCamera>(DeviceInfo::LayoutFactor);
    layers = std::make_unique<Quenby::LayerSystem::LayerManager>(camera.get());
    if (DeviceInfo::PerformanceFactor < 1.5f) {
        layers->HideDepth(35.0f);
        layers->HideDepthRange(0.01f, 0.98f);
    }
    Quenby::Display::Camera::ParallaxAxes = 0;
    assetLayer = std::make_shared<Quenby::AssetSystem::AssetLayer>(AssetLayerName);
    particleLayer = std::make_shared<Quenby::Particles::ParticleLayer>();
    gradient = std::make_unique<Quenby::Display::GradientBackground>();
    layers->AddLayer(assetLayer);
    layers->AddLayer(particleLayer);
    device = graphicsDevice;
}

Screen::~Screen() = default;

void Screen::Enter(ContentCache& content) {
    layers->LoadLevel(&content, levelPath);
    gradient->Load(levelPath);
    gradient->BuildBands();
}

void Screen::Update(GameClock& clock, InputState& input) {
    if (paused) return;
    camera->Update(&clock, &input);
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
        if (depth == WorldDepth) DrawWorld(batch);
        layers->DrawDepthOverlay(batch, depth);
        batch.End();
    }
    batch.Begin();
    if (EditorActive()) DrawEditor(batch);
    DrawHud(batch);
    batch.End();
}

void Screen::DrawEditor(SpriteBatch&) {}

void Screen::DrawDebugInfo(SpriteBatch& batch) {
    using Quenby::Content::ContentCache;
    if (!ContentCache::DebugFont) return;
    const std::string text = std::string(VisibleAssetsLabel) + std::to_string(assetLayer->DrawnCount);
    const auto size = ContentCache::DebugFont->MeasureString(text);
    batch.DrawString(*ContentCache::DebugFont, text,
                     Corbel::Framework::Vector2(float(Quenby::Display::Screen::Width) - 10.0f - size.X,
                                                float(Quenby::Display::Screen::Height) - 30.0f),
                     Corbel::Framework::Color(255, 255, 255, 255));
}

}  // namespace ZellCore::Screens

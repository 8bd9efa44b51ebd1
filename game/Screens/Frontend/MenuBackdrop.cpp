/*
 * Runs a short timed scene from one clock. The constructor builds the camera, the art layer and
 * five burst emitters, and LoadScene must give them their textures and art before they can show.
 * Update compares the timer with fixed times and uses a done flag for each event, so a slow frame
 * can delay an event but not repeat or lose it. Draw puts the particles under the placed art.
 */
#include "game/Display/DeviceScale.h"
#include "game/Screens/Frontend/MenuBackdrop.h"

#include <algorithm>
#include <cstdio>

#include "content/ContentNames.h"
#include "content/FrontendNames.h"
#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/BlendState.h"
#include "framework/graphics/SpriteBatch.h"
#include "game/Screens/Frontend/MenuAudio.h"

namespace ZellCore::Screens {

namespace {
using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Quenby::Platform::DeviceInfo;

using ZellCore::Display::DisplayScale;
}  // namespace

MenuBackdrop::MenuBackdrop(BackdropCue services, BackdropCue fade)
    : servicesCue(std::move(services)), fadeCue(std::move(fade)) {
    camera = std::make_unique<Quenby::Display::Camera>(1.0f / DisplayScale());
    camera->JumpTo(cameraPosition);
    // The layer manager gets a raw pointer to the camera, so the camera must outlive it; the
    // member order ensures this, since layers is declared later and destroyed first.
    layers = std::make_unique<Quenby::LayerSystem::LayerManager>(camera.get());
    // ParallaxAxes is a static of Camera, so this setting is not limited to the scene's own
    // camera.
    Quenby::Display::Camera::ParallaxAxes = 0;
    assetLayer = std::make_shared<Quenby::AssetSystem::AssetLayer>(LayerName);
    layers->AddLayer(assetLayer);
    burstPoint = Vector2(float(double(Quenby::Display::Screen::Width) * 0.475),
                         DeviceInfo::Family == DeviceInfo::FamilyTablet ? 280.0f : 100.0f);
    for (int i = 0; i < 5; ++i) {
        // Later emitters get more particles: with a performance factor of 1 the counts are 20, 27,
        // 34, 41 and 48.
        particleCounts[size_t(i)] = Quenby::Utilities::TruncateToInt(20.0 + 7.0 * i * double(DeviceInfo::PerformanceFactor));
        emitters[size_t(i)] = std::make_unique<Quenby::Particles::BurstEmitter>(particleCounts[size_t(i)], false);
    }
}

void MenuBackdrop::LoadScene(Quenby::Content::ContentCache& content) {
    for (int i = 0; i < 5; ++i) {
        try {
            // The suffix runs backwards: emitter 0 takes texture 5 and emitter 4 takes texture 1.
            // A texture that fails to load is logged and the loop goes on to the next emitter.
            emitters[size_t(i)]->SetTexture(content, FrontendNames::BackdropBurstPrefix + std::to_string(5 - i));
        } catch (const Corbel::Framework::Content::ContentLoadException& e) {
            std::fprintf(stderr, "MenuBackdrop: %s\n", e.what());
        }
    }
    layers->LoadLevel(&content, std::string(ContentNames::LevelPathPrefix) + ContentNames::BackdropScene);
}

void MenuBackdrop::Update(Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) {
    if (input.IsNewKeyPress(Corbel::Framework::Input::Keys::Enter)) {
        // Both cues at once, each only if it has not run yet, and never again afterwards.
        if (!servicesCueDone) {
            // The flag is set before the call, so a cue that throws is still not run a second
            // time.
            servicesCueDone = true;
            if (servicesCue) servicesCue();
        }
        if (!fadeCueDone) {
            fadeCueDone = true;
            if (fadeCue) fadeCue();
        }
    }
    if (timer > FirstSoundTime && !firstSoundPlayed) {
        PlayMenuSound(FirstSound, 1.0f);
        firstSoundPlayed = true;
    }
    // The camera glides in a straight line from StartX to 0: at 0.6 s half the glide is left,
    // giving -1250, and from 1.2 s the maximum holds it at 0.
    cameraPosition = Vector2(float(std::max((double(GlideSeconds) - timer) / GlideSeconds, 0.0) * StartX), 0.0f);
    if (timer > ServicesCueTime && !servicesCueDone) {
        servicesCueDone = true;
        if (servicesCue) servicesCue();
    }
    if (timer > BurstTime && !burstDone) {
        for (float depth : ClearedDepths) assetLayer->ClearDepth(depth);
        const float s = DisplayScale();
        // With a display scale of 1 the third argument grows from 100 to 700 in steps of 150, and
        // the second from 30 to 70.
        for (int i = 0; i < 5; ++i)
            emitters[size_t(i)]->Burst(burstPoint, float(30 + 10 * i), float((100.0 + 150.0 * i) / s),
                                       particleCounts[size_t(i)], 1.5f, 0.5f / s, Vector2(0.0f, 0.0f), Color::White);
        PlayMenuSound(BurstSound, 1.0f);
        burstDone = true;
    }
    if (timer > FadeCueTime && !fadeCueDone) {
        fadeCueDone = true;
        if (fadeCue) fadeCue();
    }
    for (auto& emitter : emitters) emitter->Update(clock.ElapsedSeconds());
    camera->MoveTo(cameraPosition);
    // The timer advances after the checks above, so they see the time up to the previous update.
    timer = float(double(timer) + clock.ElapsedSeconds());
    camera->Update(&clock, &input);
    assetLayer->UpdateVisible(clock.ElapsedSeconds(), *camera);
}

void MenuBackdrop::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) {
    using Corbel::Framework::Graphics::BlendState;
    using Corbel::Framework::Graphics::SpriteSortMode;
    batch.Begin();
    if (Quenby::Content::ContentCache::Pixel)
        batch.Draw(Quenby::Content::ContentCache::Pixel, Quenby::Display::Screen::Bounds(), Color::White);
    // Drawn from last to first, so emitter 0 ends up on top.
    for (int i = 4; i >= 0; --i) emitters[size_t(i)]->Draw(batch);
    batch.End();
    for (float depth : layers->GetDepths()) {
        // The transform is fixed when a batch begins and differs by depth, so each depth needs its
        // own batch.
        batch.Begin(SpriteSortMode::Deferred, &BlendState::AlphaBlend, nullptr, nullptr, nullptr, nullptr,
                    camera->GetTransform(depth));
        layers->DrawDepth(batch, depth);
        layers->DrawDepthOverlay(batch, depth);
        batch.End();
    }
}

}  // namespace ZellCore::Screens

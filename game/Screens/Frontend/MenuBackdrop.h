#pragma once
// The start-up scene between the splash and the title: a camera glide over a small level of placed art
// on white, a particle burst and two sounds. Its timer drives the game's start-up by two cues, each once:
// at 2.5 s the services cue (the local services start and the title is built behind the scene), at 4.1 s
// the fade cue (a black fade-out, after which the online services start and the title fades in). Enter
// runs both cues at once; a cue that has already run is not run again.
#include <array>
#include <functional>
#include <memory>

#include "engine/Display/Camera.h"
#include "engine/Particles/BurstEmitter.h"
#include "framework/math/Vector2.h"
#include "scene/AssetSystem/AssetLayer.h"
#include "scene/LayerSystem/LayerManager.h"

namespace Quenby::Content {
class ContentCache;
}
namespace Quenby::Input {
class InputState;
}
namespace Quenby::Utilities {
class GameClock;
}
namespace Corbel::Framework::Graphics {
class SpriteBatch;
}

namespace ZellCore::Screens {

using BackdropCue = std::function<void()>;

class MenuBackdrop {
public:
    static constexpr const char* LayerName = "BackdropArtLayer1";
    static constexpr const char* FirstSound = "whoosh";
    static constexpr const char* BurstSound = "fanfare";
    static constexpr float FirstSoundTime = 0.35f;
    static constexpr float GlideSeconds = 1.2f;
    static constexpr float ServicesCueTime = 2.5f;
    static constexpr float BurstTime = 2.7f;
    static constexpr float FadeCueTime = 4.1f;
    static constexpr float StartX = -2500.0f;
    // The art that the burst clears, farthest first.
    static constexpr float ClearedDepths[5] = {5.0f, 4.0f, 3.0f, 2.0f, 1.5f};

    MenuBackdrop(BackdropCue servicesCue, BackdropCue fadeCue);

    void LoadScene(Quenby::Content::ContentCache& content);
    void Update(Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch);

    float Timer() const { return timer; }
    int ParticleCount(int i) const { return particleCounts[size_t(i)]; }
    Corbel::Framework::Vector2 BurstPoint() const { return burstPoint; }
    Corbel::Framework::Vector2 CameraPosition() const { return cameraPosition; }
    bool ServicesCueDone() const { return servicesCueDone; }
    bool FadeCueDone() const { return fadeCueDone; }
    bool BurstDone() const { return burstDone; }
    const Quenby::Particles::BurstEmitter& Emitter(int i) const { return *emitters[size_t(i)]; }

private:
    std::unique_ptr<Quenby::Display::Camera> camera;
    std::unique_ptr<Quenby::LayerSystem::LayerManager> layers;
    std::shared_ptr<Quenby::AssetSystem::AssetLayer> assetLayer;
    std::array<std::unique_ptr<Quenby::Particles::BurstEmitter>, 5> emitters;
    std::array<int, 5> particleCounts{};
    BackdropCue servicesCue;
    BackdropCue fadeCue;
    float timer = 0.0f;
    Corbel::Framework::Vector2 cameraPosition{StartX, 0.0f};
    Corbel::Framework::Vector2 burstPoint{0.0f, 0.0f};
    bool burstDone = false;
    bool servicesCueDone = false;
    bool fadeCueDone = false;
    bool firstSoundPlayed = false;
};

}  // namespace ZellCore::Screens

#pragma once
// The race-start carrier: flies in above the racer while the start delay runs, hovers with sparks, leaves
// once racing; after the finish it comes back, hovers again and leaves. Its timer runs while enabled.
#include "engine/Components/Activatable.h"
#include "engine/Display/QBAsset.h"
#include "game/Effects/BurstEffect.h"

namespace Quenby::Utilities {
class GameClock;
}
namespace ZellCore::Characters {
class CharacterBase;
}

namespace ZellCore::Effects {

class EffectEmitter : public Quenby::Components::Activatable {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using GameClock = Quenby::Utilities::GameClock;

    EffectEmitter();

    void LoadContent(Quenby::Content::ContentCache& content);
    // The racer's start position in display units.
    void Reset(Vector2 position);
    void UpdateEffectA(const GameClock& clock, const Characters::CharacterBase& racer);
    void UpdateEffectB(const GameClock& clock, const Characters::CharacterBase& racer);
    void UpdateEffectC(const GameClock& clock, const Characters::CharacterBase& racer);
    void Update(const GameClock& clock);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch);

    Vector2 GetPosition() const { return Carrier.Position; }
    Vector2 GetDropPoint() const { return DropPoint; }
    void SetDropPoint(Vector2 v) { DropPoint = v; }
    void StopSparks() { SparksOn = false; }
    float GetTimer() const { return Timer; }
    void SetTimer(float v) { Timer = v; }

    Quenby::Display::QBAsset Carrier;
    BurstEffect Exhaust;
    BurstEffect Sparks;
    float Timer = 0.0f;
    float Hover = 0.0f;
    bool ArrivalPlayedStart = false;
    bool ArrivalPlayedFinish = false;
    bool SparksOn = false;
    bool HoverPlayedFinish = false;
    bool HoverPlayedStart = false;
    Vector2 DropPoint{0.0f, 0.0f};

private:
    // The carrier coming in from the left and up over the progress b (1 far, 0 above the racer).
    void Arrive(Vector2 racer, float b);
};

}  // namespace ZellCore::Effects

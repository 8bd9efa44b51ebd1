/*
 * Places the carrier sprite around the racer as a function of Timer and runs the two particle
 * bursts attached to it. Update advances Timer while the object is enabled and moves the burst
 * regions to the carrier; the three UpdateEffect methods read Timer and set the carrier's position
 * for their own time windows. Reset zeroes Timer and the flags that make each sound play once.
 */
#include "game/Effects/EffectEmitter.h"

#include "engine/Content/ContentCache.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "game/Characters/CharacterBase.h"
#include "content/ContentNames.h"
#include "services/Race/RaceSound.h"
#include "services/Progress/PlayerProgress.h"

namespace ZellCore::Effects {

using Corbel::Framework::Rectangle;
using Quenby::Platform::DeviceInfo;
using Quenby::Utilities::TruncateToInt;
namespace Names = ContentNames;

// The number given to each burst scales with the device's performance factor, its fraction cut:
// 0.5 gives 10 and 5.
EffectEmitter::EffectEmitter()
    : Exhaust(TruncateToInt(DeviceInfo::PerformanceFactor * 20.0)),
      Sparks(TruncateToInt(DeviceInfo::PerformanceFactor * 10.0)) {
    Exhaust.Lifetime = 0.35f;
    Exhaust.Interval = 0.02f;
    Exhaust.RotationSpread = 2.0f;
    Exhaust.Velocity = Vector2(-300.0f, 0.0f);
    Exhaust.Scale = 2.0f;
    Sparks.Interval = 0.025f;
    Sparks.Lifetime = 0.28f;
    Sparks.Velocity = Vector2(1100.0f, 1500.0f);
    Sparks.Scale = 2.0f;
}

void EffectEmitter::LoadContent(Quenby::Content::ContentCache& content) {
    Carrier.SetTexture(content, Names::EffectCarrier, Quenby::Content::CachePriority::Shared);
    // The exhaust texture is chosen from the look equipped at this moment, so a later change of
    // look shows only after another load.
    Exhaust.SetTexture(content, Names::EffectExhaustPrefix + std::to_string(PlayerProgress::GetEquippedLookB()), 3);
    Sparks.SetTexture(content, Names::ObjectAirStream);
}

void EffectEmitter::Reset(Vector2 position) {
    Timer = 0.0f;
    Carrier.Rotation = 0.0f;
    Hover = 0.0f;
    ArrivalPlayedStart = ArrivalPlayedFinish = SparksOn = HoverPlayedFinish = HoverPlayedStart = false;
    Sparks.ResetPool();
    // This is the offset Arrive gives at b = 1, (-3000, -700 - 300), so the arrival starts without
    // a jump.
    Carrier.Position = position + Vector2(-3000.0f, -1000.0f);
    DropPoint = Carrier.Position;
    Activate();
}

void EffectEmitter::Update(const GameClock& clock) {
    const float elapsed = clock.ElapsedSeconds();
    if (enabled) Timer = Timer + elapsed;
    const int cx = TruncateToInt(Carrier.Position.X);
    const int cy = TruncateToInt(Carrier.Position.Y);
    // The regions follow the carrier's position as it stands at this call; moving the carrier
    // afterwards shows in them at the next Update.
    Exhaust.Region = Rectangle(cx - 120, cy - 20, 30, 30);
    Sparks.Region = Rectangle(cx - 40, cy, 25, 10);
    Exhaust.Update(elapsed);
    if (SparksOn) Sparks.Update(elapsed);
}

void EffectEmitter::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) {
    if (SparksOn) Sparks.DrawAt(batch);
    Exhaust.DrawAt(batch);
    Carrier.Draw(batch, DeviceInfo::DisplayScale);
}

void EffectEmitter::Arrive(Vector2 racer, float b) {
    // Squaring b slows the carrier as it nears the racer: b = 0.5 gives e = 0.25 and an offset of
    // (-750, -475), b = 0 gives (0, -300).
    const float e = b * b;
    Carrier.Position = racer + Vector2(-3000.0f * e, -700.0f * e - 300.0f);
    Carrier.Rotation = b / 10.0f;
}

void EffectEmitter::UpdateEffectA(const GameClock&, const Characters::CharacterBase& racer) {
    const Vector2 r = racer.GetDisplayPosition();
    if (Timer <= 2.0f) {
        if (!ArrivalPlayedStart) Gameplay::PlayRaceSound(Names::SoundCarrierArrive, 0.7f);
        ArrivalPlayedStart = true;
        Arrive(r, 1.0f - Timer / 2.0f);
    } else {
        SparksOn = true;
        if (!HoverPlayedStart) Gameplay::PlayRaceSound(Names::SoundCarrierHover);
        HoverPlayedStart = true;
        Hover = Characters::Ease(Hover, 1.0f, 0.2);
        Carrier.Position = r + Vector2(0.0f, -300.0f);
    }
    // The drop point sinks below the carrier by 100 units per second of Timer; at 3 s it has made
    // up the hover height of 300 and lies on the racer's position.
    DropPoint = Carrier.Position + Vector2(0.0f, Timer * 100.0f);
}

void EffectEmitter::UpdateEffectB(const GameClock& clock, const Characters::CharacterBase& racer) {
    // The timer stops near 6 s, where UpdateEffectC's arrival begins.
    if (Timer >= 6.0f) {
        Deactivate();
        return;
    }
    // At Timer 3 the offset equals the hover's (0, -300), so the departure joins it smoothly; at
    // 4.5, b = 0.25 and the offset is (2500, -1550).
    const float b = (Timer - 3.0f) / 6.0f;
    const float e = b * b;
    Carrier.Position = racer.GetDisplayPosition() + Vector2(40000.0f * e, -300.0f - 20000.0f * e);
    Carrier.Rotation = Carrier.Rotation - clock.ElapsedSeconds() * 0.2f;
}

void EffectEmitter::UpdateEffectC(const GameClock& clock, const Characters::CharacterBase& racer) {
    const Vector2 r = racer.GetDisplayPosition();
    if (Timer < 8.0f) {
        if (!ArrivalPlayedFinish) Gameplay::PlayRaceSound(Names::SoundCarrierArrive, 0.7f);
        ArrivalPlayedFinish = true;
        // Timer 6 gives b = 1 (far away) and 8 gives 0 (above the racer). The finish has its own
        // sound flags, since those of the start are already set.
        Arrive(r, 1.0f - (Timer - 6.0f) / 2.0f);
    } else if (Timer < 9.0f) {
        SparksOn = true;
        if (!HoverPlayedFinish) Gameplay::PlayRaceSound(Names::SoundCarrierHoverEnd);
        HoverPlayedFinish = true;
        Hover = Characters::Ease(Hover, 1.0f, 0.2);
        Carrier.Position = r + Vector2(0.0f, -300.0f);
    } else {
        SparksOn = false;
        const float b = (Timer - 9.0f) / 2.0f;
        const float e = b * b;
        Carrier.Position = r + Vector2(3000.0f * e, -700.0f * e - 300.0f);
        Carrier.Rotation = Carrier.Rotation - clock.ElapsedSeconds() * 0.2f;
    }
    // UpdateEffectB deactivates the object at its end; without this call Timer would stand still
    // and the return would never progress.
    Activate();
}

}  // namespace ZellCore::Effects

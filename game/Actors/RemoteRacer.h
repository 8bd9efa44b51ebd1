#pragma once
// The opponent of a two-player race, drawn on this device: a racer whose body no force or touch moves.
// Each frame it takes the opponent's samples from the race session's queue (a sample is taken only when it
// is newer than the last one and less than 2 s newer), blends the motion the last two samples describe
// toward the local race time, eases its body toward the blend, shows the opponent's powers from the
// samples' state bits and writes the opponent's name in red above itself, kept on screen. It is invisible
// until launched and then fades in; a burst ends its motion and drawing for the rest of the race.
#include <cstdint>

#include "game/Characters/CharacterBase.h"
#include "game/Multiplayer/RacePacket.h"

namespace Quenby::Display {
class Camera;
}

namespace ZellCore::Actors {

class RemoteRacer : public Characters::CharacterBase {
public:
    // Samples further apart than this are not joined up.
    static constexpr float MaxSampleGap = 2.0f;

    RemoteRacer(PhysicsWorld* world, int32_t tag, Quenby::Display::Camera* camera);

    // Puts the racer at the start (simulation metres) and lets it fade in.
    void Launch(Vector2 startPosition);
    // Here the position is in simulation metres.
    void Respawn(Vector2 position) override;
    void Update(const GameClock& clock) override;
    void UpdateBoost(const GameClock& clock) override;
    // The opponent crashed out or finished: a burst where it is; then it stands and is no longer drawn.
    void EmitBurst();
    Vector2 GetLastVelocity() const { return LastSample.Velocity; }
    int32_t GetTag() const { return Tag; }
    // The name's centre this frame (display units), held inside the camera's view.
    Vector2 NameAnchor() const;

    void Draw(SpriteBatch& batch) override;
    void DrawPartA(SpriteBatch& batch) override;
    void DrawPartC(SpriteBatch& batch) override;
    void DrawPartB(SpriteBatch& batch) override;
    void DrawBody(SpriteBatch& batch) override;
    void DrawWheel(SpriteBatch& batch) override;

    Quenby::Display::Camera* Camera;
    Multiplayer::RemoteSample LastSample;
    Vector2 Position{0.0f, 0.0f}, PreviousPosition{0.0f, 0.0f};
    Vector2 Velocity{0.0f, 0.0f}, PreviousVelocity{0.0f, 0.0f};
    Vector2 Target{0.0f, 0.0f};
    float SampleTime = 0.0f, PreviousSampleTime = 0.0f;
    bool Launched = false;
    bool PartBWasActive = false;
    Vector2 Facing{1.0f, 0.0f};
    float SpinAngle = 0.0f;
    float SpinRate = 0.0f;
    int32_t Tag;

private:
    void TakeSamples();
    void UpdateParts();
};

}  // namespace ZellCore::Actors

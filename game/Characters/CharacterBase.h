/*
 * Gathers a racer's shared state in public fields and leaves the drawing of body, wheel and parts
 * to five pure virtual hooks, which a concrete racer must supply. Derived racers write the fields
 * from input, contacts or recorded samples, and extend the virtual update steps by calling the
 * base version. The inline setters store what they are given, without range checks or side
 * effects, so a caller that sets Fuel or a flag must keep it consistent itself.
 */
#pragma once
// Base of every racer on screen: one physics body plus a body animation, a wheel picture, three parts
// that powers switch on, two particle emitters and the state flags. Eight flags travel as the state
// bits of a two-player race's position message; bits 8 and up are always zero.
#include <cstdint>
#include <memory>

#include "engine/Display/SpriteAnimation.h"
#include "engine/Particles/BurstEmitter.h"
#include "engine/Physics/PhysicsObject.h"
#include "game/Characters/CharacterParts.h"

namespace Corbel::Framework::Graphics {
class SpriteFont;
class Texture2D;
}  // namespace Corbel::Framework::Graphics

namespace ZellCore::Characters {

class CharacterBase : public Quenby::Physics::PhysicsObject {
public:
    using Color = Corbel::Framework::Color;
    using SpriteBatch = Corbel::Framework::Graphics::SpriteBatch;
    using GameClock = Quenby::Utilities::GameClock;
    using ContentCache = Quenby::Content::ContentCache;

    // State bits.
    static constexpr int32_t BitOnGround = 1 << 0;
    // Each flag has a bit of its own, so they combine by OR: on the ground (1) with boost (4)
    // gives 5. Both players must agree on these values.
    static constexpr int32_t BitThrusting = 1 << 1;
    static constexpr int32_t BitBoost = 1 << 2;
    static constexpr int32_t BitPartC = 1 << 3;
    static constexpr int32_t BitPartA = 1 << 4;
    static constexpr int32_t BitPartB = 1 << 5;
    static constexpr int32_t BitPhasing = 1 << 6;
    static constexpr int32_t BitColourCycling = 1 << 7;

    explicit CharacterBase(PhysicsWorld* world);
    ~CharacterBase() override;

    bool OnCollision(Fixture* self, Fixture* other, Contact* contact) override;
    virtual void Draw(SpriteBatch& batch);
    virtual void DrawPartA(SpriteBatch& batch) = 0;
    virtual void DrawPartC(SpriteBatch& batch) = 0;
    virtual void DrawPartB(SpriteBatch& batch) = 0;
    virtual void DrawBody(SpriteBatch& batch) = 0;
    virtual void DrawWheel(SpriteBatch& batch) = 0;
    virtual void Update(const GameClock& clock);
    virtual void UpdateAnimation(const GameClock& clock);
    virtual void UpdateBoost(const GameClock& clock);
    virtual void LoadContent(ContentCache& content, int32_t lookA, int32_t lookB);
    virtual void Respawn(Vector2 displayPosition);

    int32_t GetStateBits() const;
    void SetStateBits(int32_t bits);

    float GetFuel() const { return Fuel; }
    void SetFuel(float v) { Fuel = v; }
    float GetFuelCapacity() const { return FuelCapacity; }
    void SetFuelCapacity(float v) { FuelCapacity = v; }
    bool GetOnGround() const { return OnGround; }
    void SetOnGround(bool v) { OnGround = v; }
    bool GetThrusting() const { return Thrusting; }
    void SetThrusting(bool v) { Thrusting = v; }
    bool GetCrashed() const { return Crashed; }
    void SetCrashed(bool v) { Crashed = v; }
    bool GetFell() const { return Fell; }
    void SetFell(bool v) { Fell = v; }
    bool GetBoostTriggered() const { return BoostTriggered; }
    void SetBoostTriggered(bool v) { BoostTriggered = v; }
    bool GetPhasing() const { return Phasing; }
    void SetPhasing(bool v) { Phasing = v; }
    bool GetColourCycling() const { return ColourCycling; }
    void SetColourCycling(bool v) { ColourCycling = v; }
    bool GetPartCOn() const { return PartCOn; }
    void SetPartCOn(bool v) { PartCOn = v; }
    bool GetPartBOn() const { return PartBOn; }
    void SetPartBOn(bool v) { PartBOn = v; }
    bool GetPartAOn() const { return PartAOn; }
    void SetPartAOn(bool v) { PartAOn = v; }
    bool GetShowHoldAnimation() const { return ShowHoldAnimation; }
    void SetShowHoldAnimation(bool v) { ShowHoldAnimation = v; }

    std::shared_ptr<Corbel::Framework::Graphics::SpriteFont> NameFont;
    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> WheelTexture;
    Quenby::Display::AnimationPlayer Animator;
    // The Animator is handed raw pointers to these clips, so a clip must stay alive while it is
    // playing.
    std::unique_ptr<Quenby::Display::SpriteAnimation> IdleAnimation;
    std::unique_ptr<Quenby::Display::SpriteAnimation> GroundAnimation;
    std::unique_ptr<Quenby::Display::SpriteAnimation> HoldAnimation;
    std::unique_ptr<Quenby::Display::SpriteAnimation> AirAnimation;
    // PlayerCharacter calls the three parts without null checks, so they must exist before it
    // builds its bodies.
    std::unique_ptr<CharacterPartC> PartC;
    std::unique_ptr<CharacterPartA> PartA;
    std::unique_ptr<CharacterPartB> PartB;
    std::unique_ptr<Quenby::Particles::BurstEmitter> ThrustEmitter;
    std::unique_ptr<Quenby::Particles::BurstEmitter> CrashEmitter;
    // Thrust needs Fuel strictly above this. PlayerCharacter sets it to a quarter of the capacity
    // on the ground and to 0 in the air.
    float MinimumThrustFuel = 0.0f;
    Vector2 WheelOrigin{0.0f, 0.0f};
    Vector2 BodyOrigin{0.0f, 0.0f};
    float AirTime = 0.0f;
    float GroundTime = 0.0f;
    // ms of total game time, kept as the clock keeps it: rounded to a float, the boost's 100 ms would end
    // an update early or late by where the race sits on the clock.
    double BoostStartTime = 0.0;
    // Eased up and down by PlayerCharacter::UpdateBoost, so it outlasts the trigger and fades
    // instead of stopping at once.
    float BoostStrength = 0.0f;
    Color ParticleColour = Color::White;
    float Alpha = 0.0f;
    Color Tint = Color::White;
    Color PhaseTint = Color::White;
    // Counted in seconds of full thrust: a tank of 1.5 lasts 1.5 seconds, and PlayerCharacter
    // refills it at 2 per second on the ground, so from empty in 0.75 seconds.
    float Fuel = 1.5f;
    float FuelCapacity = 1.5f;
    bool OnGround = false;
    bool Thrusting = false;
    // While this is set, PlayerCharacter ignores contacts and puts its bodies back at the last
    // position on each Update.
    bool Crashed = false;
    bool Fell = false;
    bool BoostTriggered = false;
    bool Phasing = false;
    bool ColourCycling = false;
    // PlayerCharacter::Update overwrites the three part flags from the parts themselves, so
    // setting one there does not switch a part on.
    bool PartCOn = false;
    bool PartBOn = false;
    bool PartAOn = false;
    bool ShowHoldAnimation = false;
};

}  // namespace ZellCore::Characters

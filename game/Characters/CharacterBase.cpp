/*
 * Holds what the racers share: a body, particle emitters, three parts, and the animations and
 * timers that go with them. Update works from flags such as OnGround and PartCOn, set by
 * subclasses or by SetStateBits: it advances the timers, steps the parts, emits particles and
 * picks the animation last. Draw calls the virtual draw methods in a fixed order. LoadContent
 * creates the animations that Respawn and Update play, so it has to come before them.
 */
#include "game/Characters/CharacterBase.h"

#include "engine/Content/ContentCache.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/SpriteFont.h"
#include "framework/graphics/Texture2D.h"
#include "content/ContentNames.h"
#include "services/Race/RaceServices.h"
#include "physics/common/BodyBuilder.h"

namespace ZellCore::Characters {

using Quenby::Content::CachePriority;
using Quenby::Display::SpriteAnimation;
using Quenby::Particles::BurstEmitter;
using Quenby::Platform::DeviceInfo;
using Quenby::Utilities::TruncateToInt;
namespace Names = ContentNames;

CharacterBase::CharacterBase(PhysicsWorld* world) : PhysicsObject(world, Vector2(0.0f, 0.0f)) {
    const double p = DeviceInfo::PerformanceFactor;
    const double k = Gameplay::RaceServices::Current().InMatch() ? 4.0 : 8.0;
    // PerformanceFactor counts twice here: at 1 the result is 8, or 4 in a match; at 0.5 it is 2,
    // or 1 in a match.
    ThrustEmitter = std::make_unique<BurstEmitter>(TruncateToInt(p * k * p), false);
    ThrustEmitter->FadeInEnd = 0.3f;
    ThrustEmitter->FadeOutStart = 0.3f;
    CrashEmitter = std::make_unique<BurstEmitter>(TruncateToInt(p * 20.0), false);
    CrashEmitter->FadeInEnd = 0.25f;
    CrashEmitter->FadeOutStart = 0.3f;
    // Without a world there is no body, which is why the steps that need a position test it first.
    if (world) body = GirderPhysics::Common::BodyBuilder::CreateBody(*world);
    PartC = std::make_unique<CharacterPartC>(world);
    PartA = std::make_unique<CharacterPartA>(world);
    PartB = std::make_unique<CharacterPartB>();
}

CharacterBase::~CharacterBase() = default;

bool CharacterBase::OnCollision(Fixture*, Fixture*, Contact*) { return false; }

// lookA picks the wheel texture and lookB the thrust particles, each number being appended to a
// name prefix, so content must exist under the joined name.
void CharacterBase::LoadContent(ContentCache& content, int32_t lookA, int32_t lookB) {
    PartC->LoadContent(content);
    PartA->LoadContent(content);
    PartB->LoadContent(content);
    ThrustEmitter->SetTexture(content, Names::RacerThrustPrefix + std::to_string(lookB), 3);
    CrashEmitter->SetTexture(content, Names::RacerCrashParticle);
    IdleAnimation = std::make_unique<SpriteAnimation>(content, Names::RacerIdleSheet, 1);
    GroundAnimation = std::make_unique<SpriteAnimation>(content, Names::RacerGroundSheet, 5, 5, 24, 0.03f, true);
    HoldAnimation = std::make_unique<SpriteAnimation>(content, Names::RacerHoldSheet, 6, 4, 24, 0.02f, false);
    AirAnimation = std::make_unique<SpriteAnimation>(content, Names::RacerAirSheet, 6, 4, 24, 0.03f, true);
    // The Animator is handed a plain pointer; the animations remain owned by this object.
    Animator.Play(IdleAnimation.get());
    NameFont = content.Load<Corbel::Framework::Graphics::SpriteFont>(Names::RacerNameFont);
    WheelTexture = content.Load<Corbel::Framework::Graphics::Texture2D>(Names::RacerWheelPrefix + std::to_string(lookA),
                                                                         CachePriority::Shared);
    // The width serves both axes, so the wheel texture has to be square for this to be its centre.
    WheelOrigin = Vector2(WheelTexture->Width() / 2.0f, WheelTexture->Width() / 2.0f);
    BodyOrigin = Vector2(IdleAnimation->GetFrameWidth() / 2.0f, IdleAnimation->GetFrameHeight() / 2.0f);
}

int32_t CharacterBase::GetStateBits() const {
    int32_t bits = 0;
    if (OnGround) bits |= BitOnGround;
    if (Thrusting) bits |= BitThrusting;
    // Only the fact of a boost is packed, not its strength: 0.5 sets the bit and 0.1 does not.
    if (BoostStrength > 0.1f) bits |= BitBoost;
    if (PartCOn) bits |= BitPartC;
    if (PartAOn) bits |= BitPartA;
    if (PartBOn) bits |= BitPartB;
    if (Phasing) bits |= BitPhasing;
    if (ColourCycling) bits |= BitColourCycling;
    return bits;
}

// Overwrites all eight flags, so a bit that is absent clears its flag. The boost bit goes to
// BoostTriggered and leaves BoostStrength, from which GetStateBits derives it, unchanged.
void CharacterBase::SetStateBits(int32_t bits) {
    OnGround = (bits & BitOnGround) != 0;
    Thrusting = (bits & BitThrusting) != 0;
    BoostTriggered = (bits & BitBoost) != 0;
    PartCOn = (bits & BitPartC) != 0;
    PartAOn = (bits & BitPartA) != 0;
    PartBOn = (bits & BitPartB) != 0;
    Phasing = (bits & BitPhasing) != 0;
    ColourCycling = (bits & BitColourCycling) != 0;
}

void CharacterBase::Respawn(Vector2) {
    Animator.Play(GroundAnimation.get());
    Fell = Crashed = Phasing = ColourCycling = false;
    // Leaves the racer transparent; a subclass has to raise Alpha again, as RemoteRacer does in
    // its Update.
    Alpha = 0.0f;
    Tint = Color::White;
    PartC->Deactivate();
    PartA->Deactivate();
    PartB->Deactivate();
    // Far above the 0.2 s that UpdateAnimation waits for, so a racer starting on the ground keeps
    // the ground animation from the first frame.
    GroundTime = 10.0f;
}

void CharacterBase::Update(const GameClock& clock) {
    const float elapsed = clock.ElapsedSeconds();
    // One timer runs while the other is held at zero, so each gives the time since the last change
    // between ground and air.
    if (OnGround) {
        AirTime = 0.0f;
        GroundTime = GroundTime + elapsed;
    } else {
        GroundTime = 0.0f;
        AirTime = AirTime + elapsed;
    }
    PartC->Update();
    PartA->Update(clock);
    PartB->Update(clock);
    // Set before UpdateBoost and the thrust bursts, which both pass it on to the emitter.
    ParticleColour = Phasing ? Color(169, 169, 169, 255) : Color::White;
    UpdateBoost(clock);
    if (Thrusting && body) {
        const float s = DeviceInfo::DisplayScale;
        const Vector2 at = GetDisplayPosition();
        // An attached part B takes precedence over C and A. With none of them on, thrusting emits
        // nothing here.
        if (PartB->IsAttached())
            ThrustEmitter->Burst(at + Vector2(-5.0f, -30.0f), 5.0f, 0.0f, 1, 0.3f, s * 1.25f, Vector2(0.0f, 1000.0f),
                                 ParticleColour);
        else if (PartC->GetEnabled() || PartA->GetEnabled())
            ThrustEmitter->Burst(at + Vector2(-60.0f, 70.0f), 5.0f, 0.0f, 1, 0.3f, s * 2.0f, Vector2(-200.0f, 0.0f),
                                 ParticleColour);
    }
    // Stepped after the bursts above, so new particles take part in this frame's step.
    ThrustEmitter->Update(elapsed);
    CrashEmitter->Update(elapsed);
    UpdateAnimation(clock);
}

void CharacterBase::UpdateAnimation(const GameClock& clock) {
    // On the ground for up to 0.2 s, or in the air for up to 0.25 s, no branch applies and the
    // last animation goes on. A hop of 0.1 s therefore does not interrupt the ground animation.
    if (PartCOn || PartAOn || ShowHoldAnimation) Animator.Play(HoldAnimation.get());
    else if (OnGround && GroundTime > 0.2f) Animator.Play(GroundAnimation.get());
    else if (AirTime > 0.25f) Animator.Play(Fuel > MinimumThrustFuel ? AirAnimation.get() : HoldAnimation.get());
    Animator.Update(clock);
}

void CharacterBase::UpdateBoost(const GameClock&) {
    if (!body) return;
    const float s = DeviceInfo::DisplayScale;
    // The strength sets only the speed: 0.5 gives 75, and 0 still emits a particle, with speed 0.
    const float speed = 150.0f * BoostStrength;
    if (PartCOn)
        ThrustEmitter->Burst(GetDisplayPosition() + Vector2(-60.0f, 60.0f), BodyOrigin.X, speed, 1, 0.25f, s * 1.5f,
                             Vector2(0.0f, 0.0f), ParticleColour);
    else
        ThrustEmitter->Burst(GetDisplayPosition() - Vector2(10.0f, 0.0f), BodyOrigin.X, speed, 1,
                             0.2f * DeviceInfo::PerformanceFactor, s * 1.5f, Vector2(0.0f, 0.0f), ParticleColour);
}

void CharacterBase::Draw(SpriteBatch& batch) {
    // The emitters come before the crash test so that the burst is still seen once the racer
    // itself is no longer drawn.
    ThrustEmitter->DrawAt(batch);
    CrashEmitter->DrawAt(batch);
    if (Crashed) return;
    DrawPartB(batch);
    // An enabled part C or A takes the wheel's place, while part B is drawn together with it.
    if (!PartC->GetEnabled() && !PartA->GetEnabled()) DrawWheel(batch);
    DrawBody(batch);
    DrawPartC(batch);
    DrawPartA(batch);
}

}  // namespace ZellCore::Characters

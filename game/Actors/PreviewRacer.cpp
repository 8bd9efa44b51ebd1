/*
 * Runs the base racer through a timed show. Update lets CharacterBase advance first, then sets the
 * timers and angles that the next frame's animation choice and DrawWheel read. The constructor
 * sets the offsets and calls Respawn; LoadContent has to follow before the wheel can be drawn.
 */
#include "game/Actors/PreviewRacer.h"

#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "framework/core/Exceptions.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace ZellCore::Actors {

using Quenby::Platform::DeviceInfo;

namespace {
Corbel::Framework::Vector2 Scaled(float x, float y) {
    // A scale of zero or less counts as 1, which avoids a division by zero. At scale 2, (12, -15)
    // becomes (6, -7.5).
    const double s = DeviceInfo::DisplayScale > 0.0f ? DeviceInfo::DisplayScale : 1.0;
    return Corbel::Framework::Vector2(static_cast<float>(x / s), static_cast<float>(y / s));
}
}  // namespace

PreviewRacer::PreviewRacer(PhysicsWorld* world) : CharacterBase(world) {
    const double s = DeviceInfo::DisplayScale > 0.0f ? DeviceInfo::DisplayScale : 1.0;
    ThrustEmitter->Scale = static_cast<float>(0.6 / s);
    BodyOffset = Scaled(12.0f, -15.0f);
    SpinnerOffset = Scaled(4.0f, 53.0f);
    Respawn(Vector2(0.0f, 0.0f));
}

PreviewRacer::PreviewRacer(std::unique_ptr<PhysicsWorld> world, ContentCache* cache) : PreviewRacer(world.get()) {
    // The delegated constructor has already run with the plain pointer while the parameter owned
    // the world; ownership moves to the member only now.
    ownWorld = std::move(world);
    content = cache;
}

PreviewRacer::PreviewRacer(ContentCache& cache)
    : PreviewRacer(std::make_unique<PhysicsWorld>(Vector2(0.0f, 23.0f)), &cache) {}

PreviewRacer::~PreviewRacer() = default;

void PreviewRacer::LoadContent(int32_t lookA, int32_t lookB) {
    if (!content) throw Corbel::Framework::InvalidOperationException("The preview racer was made without a content cache.");
    CharacterBase::LoadContent(*content, lookA, lookB);
}

// Does not call the base version, which would set Alpha to 0 and play GroundAnimation, not yet
// loaded when the constructor comes through here.
void PreviewRacer::Respawn(Vector2) {
    PhaseTimer = 0.0f;
    AirTime = 0.5f;
    // Fuel above MinimumThrustFuel makes UpdateAnimation choose AirAnimation, not HoldAnimation,
    // in the air phase.
    Fuel = 1.0f;
    MinimumThrustFuel = 0.0f;
    Alpha = 1.0f;
    OnGround = true;
    PartCOn = PartAOn = false;
}

void PreviewRacer::Update(const GameClock& clock) {
    CharacterBase::Update(clock);
    const float elapsed = clock.ElapsedSeconds();
    PhaseTimer = PhaseTimer + elapsed;
    const double s = DeviceInfo::DisplayScale > 0.0f ? DeviceInfo::DisplayScale : 1.0;
    ThrustEmitter->Translate(Vector2(static_cast<float>(-8.5 / s), 0.0f));
    if (OnGround) {
        // Just above the 0.2 s that UpdateAnimation waits for, so the next frame already picks the
        // ground animation.
        GroundTime = 0.21f;
        Angle = Angle + elapsed * 15.0f;
    } else {
        Angle = Angle + elapsed;
    }
    DrawnAngle = Characters::Ease(DrawnAngle, Angle, 0.1);
    if (PhaseTimer > 3.0f) {
        OnGround = !OnGround;
        PhaseTimer = 0.0f;
    }
}

void PreviewRacer::DrawBody(SpriteBatch& batch) {
    Animator.Draw(batch, GetDisplayPosition() + BodyOffset, 0.0f, 1.2f, Color::White, Corbel::Framework::SpriteEffects::None);
}

void PreviewRacer::DrawWheel(SpriteBatch& batch) {
    if (!WheelTexture) return;
    // SpinnerOffset counts from the body, not from the racer: at scale 1 the wheel is drawn at (12
    // + 4, -15 + 53) = (16, 38) from the display position.
    batch.Draw(WheelTexture, GetDisplayPosition() + BodyOffset + SpinnerOffset, std::nullopt, Color::White, DrawnAngle,
               WheelOrigin, 0.75f, Corbel::Framework::SpriteEffects::None, 0.0f);
}

}  // namespace ZellCore::Actors

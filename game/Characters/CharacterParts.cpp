/*
 * Switches a racer's parts on and off and animates the change. For the two sensor parts, Attach
 * stores the body and handler, Enable builds the fixture from them, and Deactivate destroys it, so
 * Attach has to come first for a sensor to appear. The enabled flag then steers the look: Update
 * eases the picture toward shown or hidden, and Draw stops once it is nearly gone. The third part
 * has no fixture; it follows the racer while on and moves by its own velocity after Detach.
 */
#include "game/Characters/CharacterParts.h"

#include <algorithm>
#include <cmath>

#include "engine/Content/ContentCache.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/MathUtil.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/dynamics/Body.h"
#include "content/ContentNames.h"

namespace ZellCore::Objects {

using Quenby::Platform::DeviceInfo;

CollisionSensor::CollisionSensor(PhysicsWorld* world) : World(world) {}

// Nothing is registered with the body here; the handler is added to the fixture when Enable makes
// one.
void CollisionSensor::Attach(Body* body, GirderPhysics::Dynamics::CollisionBeginHandler handler) {
    AttachedBody = body;
    Handler = std::move(handler);
}

// The part counts as enabled even when no sensor is made. A second call while a sensor exists
// keeps that fixture, so contacts are not reported twice.
void CollisionSensor::Enable(bool makeSensor) {
    if (makeSensor && !SensorFixture && AttachedBody) {
        const double s = DeviceInfo::DisplayScale;
        // The box is smaller than the picture: at a DisplayScale of 1, a 200 by 100 picture gives
        // a box 1.8 wide and 0.5 high.
        const float width = static_cast<float>(Sprite.Width() * s * 0.9 / 100.0);
        const float height = static_cast<float>(Sprite.Height() * s * 0.5 / 100.0);
        // A picture that is not loaded yet has no size; the sensor then stays a point-sized box.
        SensorFixture = GirderPhysics::Common::FixtureBuilder::AttachRectangle(
            std::max(width, 0.01f), std::max(height, 0.01f), 0.0f, Corbel::Framework::Vector2(0.0f, 0.0f), AttachedBody);
        // A sensor reports overlaps without pushing anything, so the part adds no solid shape to
        // the racer.
        SensorFixture->SetIsSensor(true);
        if (Handler) SensorFixture->CollisionBegan.Add(Handler);
    }
    enabled = true;
}

void CollisionSensor::Deactivate() {
    if (AttachedBody && SensorFixture) {
        const auto& list = AttachedBody->FixtureList();
        // Attach may have moved the part to a new body while SensorFixture still points at one of
        // the old body's. Looking the pointer up in the current list, without dereferencing it,
        // keeps a foreign fixture from being destroyed here.
        if (std::find(list.begin(), list.end(), SensorFixture) != list.end()) AttachedBody->DestroyFixture(SensorFixture);
    }
    SensorFixture = nullptr;
    enabled = false;
}

}  // namespace ZellCore::Objects

namespace ZellCore::Characters {

using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Quenby::Content::CachePriority;
using Quenby::Platform::DeviceInfo;
namespace Names = ContentNames;

CharacterPartA::CharacterPartA(PhysicsWorld* world) : CollisionSensor(world) {}

void CharacterPartA::LoadContent(Quenby::Content::ContentCache& cache) {
    Sprite.SetTexture(cache, Names::RacerPartA, CachePriority::Screen);
    Animation = std::make_unique<Quenby::Display::SpriteAnimation>(cache, Names::RacerPartASheet, 5, 2, 10, 0.03f, true);
    // The player gets a raw pointer; Animation keeps the ownership.
    Animator.Play(Animation.get());
}

void CharacterPartA::Enable(bool makeSensor) {
    Sprite.Alpha = 1.0f;
    Sprite.Scale = Vector2(1.0f, 1.0f);
    // The still picture appears at full size at once, while Grow restarts at 0 so that the
    // animated part slides out from the racer again.
    Grow = 0.0f;
    CollisionSensor::Enable(makeSensor);
}

void CharacterPartA::Update(const Quenby::Utilities::GameClock& clock) {
    const float target = enabled ? 1.0f : 0.0f;
    // The fraction is taken per call, not per second: after switching off, the values go 1, 0.9,
    // 0.81 and so on, and the width falls under Draw's limit of 0.05 after 29 calls.
    Sprite.Alpha = Ease(Sprite.Alpha, target, 0.1);
    Sprite.Scale.X = Ease(Sprite.Scale.X, target, 0.1);
    Grow = Ease(Grow, target, 0.1);
    if (enabled) Animator.Update(clock);
}

void CharacterPartA::Draw(Quenby::Display::QBAsset::SpriteBatch& batch, Vector2 position, Vector2 heading,
                          Color colour) {
    if (Sprite.Scale.X <= 0.05f) return;
    Sprite.Rotation = Quenby::Utilities::MathUtil::AngleOf(heading) / 3.0f;
    // The animation sits up to 150 units ahead and shifts vertically with the tilt: a heading of
    // 0.9 radians gives a rotation of 0.3 and an offset of about 99 instead of 55.
    const Vector2 at = position + Vector2(150.0f * Grow, static_cast<float>(55.0 + 150.0 * std::sin(Sprite.Rotation)));
    Animator.Draw(batch, at, Sprite.Rotation, DeviceInfo::DisplayScale * 1.2f, colour * Sprite.Alpha,
                  Corbel::Framework::SpriteEffects::None);
    Sprite.Color = colour;
    Sprite.Position = position + Vector2(0.0f, 40.0f);
    Sprite.Draw(batch, DeviceInfo::DisplayScale);
}

// Starts with an alpha of 0, so nothing is drawn before the first Activate.
CharacterPartB::CharacterPartB() : Sprite(Vector2(0.0f, 0.0f), 0.0f, 0.8f) { Sprite.Alpha = 0.0f; }

void CharacterPartB::LoadContent(Quenby::Content::ContentCache& cache) {
    Sprite.SetTexture(cache, Names::RacerPartB, CachePriority::Screen);
}

void CharacterPartB::Activate() {
    Sprite.Rotation = 0.2f;
    Sprite.Alpha = 1.0f;
    enabled = true;
}

void CharacterPartB::Detach(Vector2 velocity) {
    FlyVelocity = velocity;
    Deactivate();
}

void CharacterPartB::Update(const Quenby::Utilities::GameClock& clock) {
    // Does nothing while attached, when Draw sets the pose, or once the part has faded out.
    if (enabled || Sprite.Alpha <= 0.05f) return;
    const float elapsed = clock.ElapsedSeconds();
    Sprite.Alpha = Ease(Sprite.Alpha, 0.0f, 0.02);
    Sprite.Rotation = Sprite.Rotation - elapsed;
    // The velocity changes before the position: from (500, 0), a step of 0.1 seconds gives (460,
    // 70) and moves the part by (46, 7). Positive Y is down, so it falls behind and below.
    FlyVelocity.X = FlyVelocity.X - elapsed * 400.0f;
    FlyVelocity.Y = FlyVelocity.Y + elapsed * 700.0f;
    Sprite.Position = Sprite.Position + FlyVelocity * elapsed;
}

void CharacterPartB::Draw(Quenby::Display::QBAsset::SpriteBatch& batch, Vector2 position, float rotation,
                          Color colour) {
    if (enabled) {
        // The pose is written on each draw while attached, so the last drawn pose is where the
        // flight starts after Detach.
        Sprite.Rotation = rotation + 0.2f;
        Sprite.Position = position + Vector2(-20.0f, -10.0f);
    }
    if (Sprite.Alpha > 0.05f) {
        Sprite.Color = colour;
        Sprite.Draw(batch, DeviceInfo::DisplayScale);
    }
}

CharacterPartC::CharacterPartC(PhysicsWorld* world) : CollisionSensor(world) {}

void CharacterPartC::LoadContent(Quenby::Content::ContentCache& cache) {
    Sprite.SetTexture(cache, Names::RacerPartC, CachePriority::Screen);
}

void CharacterPartC::Enable(bool makeSensor) {
    Sprite.Alpha = 1.0f;
    Sprite.Scale = Vector2(1.0f, 1.0f);
    CollisionSensor::Enable(makeSensor);
}

void CharacterPartC::Update() {
    const float target = enabled ? 1.0f : 0.0f;
    Sprite.Alpha = Ease(Sprite.Alpha, target, 0.1);
    Sprite.Scale.X = Ease(Sprite.Scale.X, target, 0.1);
}

void CharacterPartC::Draw(Quenby::Display::QBAsset::SpriteBatch& batch, Vector2 position, Vector2 heading,
                          Color colour) {
    // The width keeps easing toward 0 without reaching it soon, so this limit is what ends the
    // drawing.
    if (Sprite.Scale.X <= 0.05f) return;
    Sprite.Color = colour;
    Sprite.Position = position;
    Sprite.Rotation = Quenby::Utilities::MathUtil::AngleOf(heading) / 2.0f;
    Sprite.Draw(batch, DeviceInfo::DisplayScale);
}

}  // namespace ZellCore::Characters

/*
 * Gives level objects a body tag, a bobbing picture and pickup behaviour, each class building on
 * the one before. The texture has to be loaded before the collision handler is registered, since a
 * sensor body takes its size from it. Updates set a vertical offset, which drawing adds to the
 * object's position.
 */
#include "game/Objects/GameObject.h"

#include <cmath>

#include "engine/Content/ContentCache.h"
#include "engine/Physics/BodyTag.h"
#include "engine/Physics/UnitConverter.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "framework/host/GameTime.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/dynamics/Body.h"

namespace ZellCore::Objects {

using Corbel::Framework::Vector2;
using GirderPhysics::Common::BodyBuilder;
using GirderPhysics::Common::FixtureBuilder;
using Quenby::Physics::UnitConverter;

float DisplayScale() { return Quenby::Platform::DeviceInfo::DisplayScale; }
double TotalSeconds(const Corbel::Framework::GameTime& time) { return time.TotalGameTime.TotalSeconds(); }
float ElapsedSeconds(const Corbel::Framework::GameTime& time) {
    return static_cast<float>(time.ElapsedGameTime.TotalSeconds());
}

GameObject::GameObject(PhysicsWorld* world, float x, float y) : LevelObject(world, Vector2(x, y)) {
    // Created here so that SetTag and SetProperty can write through the pointer from a kind's
    // constructor onwards.
    tag = std::make_shared<Quenby::Physics::BodyTag>("", 0.0f, 0);
}

void GameObject::SetTag(const char* text) {
    tag->Tag = text;
    // GetTagValue is pure virtual here, so this must run from a constructor of a class that
    // defines it, not from GameObject's own.
    tag->Value = static_cast<float>(GetTagValue());
}

void GameObject::SetProperty(const std::string& key, float value) {
    LevelObject::SetProperty(key, value);
    tag->Properties[key] = value;
}

void GameObject::LoadTexture(Quenby::Content::ContentCache* content, const char* name) {
    // Without a content cache the texture stays as it was; drawing and body sizing both cope with
    // none.
    if (!content) return;
    texture = content->Load<Texture2D>(name, Quenby::Content::CachePriority::Shared);
    origin = Vector2(texture->Width() / 2.0f, texture->Height() / 2.0f);
}

BobbingObject::BobbingObject(PhysicsWorld* world, float x, float y)
    : GameObject(world, x, y), Phase(Quenby::Utilities::RandomHelper::NextFloat(0.0f, 100.0f)) {}

void BobbingObject::DrawBobbing(SpriteBatch& batch, bool withEffects) const {
    if (!texture) return;
    batch.Draw(texture, GetPosition() + Offset, std::nullopt, tint, rotation, origin, DisplayScale() * scale,
               withEffects ? static_cast<Corbel::Framework::SpriteEffects>(effects) : Corbel::Framework::SpriteEffects::None,
               0.0f);
}

void BobbingObject::Draw(SpriteBatch& batch) { DrawBobbing(batch, true); }

void BobbingObject::Update(const GameTime& time) {
    // With the defaults the picture swings 6 either way and repeats about every 1.57 seconds (2 pi
    // / 4). Only the picture moves; the body stays put.
    Offset.Y = static_cast<float>(Amplitude * std::sin(TotalSeconds(time) * Frequency + Phase));
    // The refusal lasts until this update, so whoever reacts to it must read it earlier in the
    // frame.
    contactRefused = false;
}

PickupObject::PickupObject(PhysicsWorld* world, float x, float y) : BobbingObject(world, x, y) { refusesContacts = true; }

void PickupObject::DrawOverlay(SpriteBatch& batch) {
    if (!hit) DrawBobbing(batch, false);
}

void PickupObject::LoadContent(Quenby::Content::ContentCache*) {
    if (texture) origin = Vector2(texture->Width() / 2.0f, texture->Height() / 2.0f);
}

void PickupObject::ResetState() {
    scale = 1.0f;
    LevelObject::ResetState();
}

void SensorPickup::RegisterCollisionHandler() {
    // An existing body is kept, so registering again adds no second rectangle.
    if (!body && World) {
        body = BodyBuilder::CreateBodyAt(*World, StartPosition);
        // With no texture the sensor is one display unit wide and high before conversion to
        // simulation units.
        const float w = texture ? texture->Width() * DisplayScale() : 1.0f;
        const float h = texture ? texture->Height() * DisplayScale() : 1.0f;
        const Vector2 size = UnitConverter::ToSimUnits(Vector2(w, h));
        FixtureBuilder::AttachRectangle(size.X, size.Y, 1.0f, Vector2(0.0f, 0.0f), body);
        body->SetIsSensor(true);
        body->SetBodyType(GirderPhysics::Dynamics::BodyType::Static);
    }
    LevelObject::RegisterCollisionHandler();
}

}  // namespace ZellCore::Objects

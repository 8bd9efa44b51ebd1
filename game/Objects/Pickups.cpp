/*
 * Defines the race's collectible objects: how each one moves, which sound it plays when hit and
 * what number it reports through GetTagValue. The constructor sets the tag, LoadContent fetches
 * the texture and then hands over to PickupObject, and an overridden Update lets BobbingObject go
 * first before adding its own spin, pulse or sparkle. Two kinds build their own physics circle in
 * RegisterCollisionHandler from the texture width, so the texture has to be loaded before that
 * call for the circle to fit. CreateAt makes a fresh object of the same kind in the same World at
 * another place.
 */
#include "game/Objects/Pickups.h"

#include <cmath>

#include "engine/Content/ContentCache.h"
#include "engine/Physics/UnitConverter.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/graphics/Texture2D.h"
#include "content/ContentNames.h"
#include "services/Race/RaceServices.h"
#include "services/Race/RaceSound.h"
#include "game/Objects/ObjectNames.h"
#include "services/Progress/ProgressKeys.h"
#include "physics/common/BodyBuilder.h"
#include "physics/dynamics/Body.h"

namespace ZellCore::Objects {

using Corbel::Framework::Vector2;
using GirderPhysics::Common::BodyBuilder;
using Gameplay::PlayRaceSound;
using Quenby::Objects::LevelObject;
using Quenby::Platform::DeviceInfo;
using Quenby::Utilities::TruncateToInt;
namespace Names = ContentNames;
namespace Kinds = ObjectNames;

// Writes out the members of a plain pickup from one name. Token pasting builds the constants, so
// PickupA needs Kinds::PickupATag, Kinds::PickupAKind and Names::ObjectPickupA to exist, and the
// class itself must be declared through ZELL_SENSOR_PICKUP in the header.
#define ZELL_DEFINE_SENSOR_PICKUP(Name, Value, Sound, Volume)                                        \
    Name::Name(PhysicsWorld* world, float x, float y) : SensorPickup(world, x, y) { SetTag(Kinds::Name##Tag); } \
    std::string Name::ToString() const { return Kinds::Name##Kind; }                                  \
    int32_t Name::GetTagValue() const { return Value; }                                               \
    void Name::OnHit() { PlayRaceSound(Sound, Volume); }                                              \
    void Name::LoadContent(Quenby::Content::ContentCache* content) {                                  \
        LoadTexture(content, Names::Object##Name);                                                   \
        PickupObject::LoadContent(content);                                                           \
    }                                                                                                 \
    std::shared_ptr<LevelObject> Name::CreateAt(float x, float y) { return std::make_shared<Name>(World, x, y); }

// The arguments are the class, its GetTagValue result, the hit sound and the volume of that sound.
ZELL_DEFINE_SENSOR_PICKUP(PickupA, 3, Names::SoundFuel, 0.7f)
ZELL_DEFINE_SENSOR_PICKUP(PickupB, 3, Names::SoundFuel, 0.6f)
ZELL_DEFINE_SENSOR_PICKUP(PickupC, 5, Names::SoundPower, 0.5f)
ZELL_DEFINE_SENSOR_PICKUP(PickupD, 5, Names::SoundPower, 0.5f)
ZELL_DEFINE_SENSOR_PICKUP(PickupE, 5, Names::SoundPower, 0.5f)
#undef ZELL_DEFINE_SENSOR_PICKUP

// --- spinning pickup ---

SpinningPickup::SpinningPickup(PhysicsWorld* world, float x, float y) : SensorPickup(world, x, y) {
    SetTag(Kinds::SpinningPickupTag);
}
std::string SpinningPickup::ToString() const { return Kinds::SpinningPickupKind; }
void SpinningPickup::Update(const GameTime& time) {
    BobbingObject::Update(time);
    // Scaled by elapsed time, so the speed does not depend on the frame rate: 7 radians a second
    // is a full turn in about 0.9 s.
    rotation = rotation + ElapsedSeconds(time) * 7.0f;
}
void SpinningPickup::OnHit() { PlayRaceSound(Names::SoundCoin, 0.6f); }
void SpinningPickup::LoadContent(Quenby::Content::ContentCache* content) {
    if (content) texture = content->Load<Texture2D>(Names::ObjectSpinningPickup);
    PickupObject::LoadContent(content);
}
std::shared_ptr<LevelObject> SpinningPickup::CreateAt(float x, float y) {
    return std::make_shared<SpinningPickup>(World, x, y);
}

// --- sparkle pickup ---

SparklePickup::SparklePickup(PhysicsWorld* world, float x, float y)
    : SensorPickup(world, x, y), Sparkles(TruncateToInt(DeviceInfo::PerformanceFactor * 10.0), false) {
    // The emitter's first argument grows with the device's performance factor and is cut to a
    // whole number: a factor of 0.75 gives 7.
    SetTag(Kinds::SparklePickupTag);
}
std::string SparklePickup::ToString() const { return Kinds::SparklePickupKind; }
void SparklePickup::Update(const GameTime& time) {
    BobbingObject::Update(time);
    // Adds a small burst on each update until the pickup is hit; without a body there is none.
    if (!hit && body)
        Sparkles.Burst(GetPosition(), 50.0f, 200.0f, 1, 0.35f, 1.5f * DisplayScale(), Vector2(0.0f, 0.0f));
    // Runs after the hit too, so that the burst started by OnHit can play out.
    Sparkles.Update(ElapsedSeconds(time));
}
void SparklePickup::DrawOverlay(SpriteBatch& batch) {
    Sparkles.DrawAt(batch);
    PickupObject::DrawOverlay(batch);
}
void SparklePickup::OnHit() {
    PlayRaceSound(Names::SoundGem, 0.4f);
    // The larger burst follows the display scale and is truncated: a scale of 1.5 gives 15, a
    // scale of 0.25 gives 2.
    if (body)
        Sparkles.Burst(GetPosition(), 50.0f, 400.0f, TruncateToInt(10.0 * DisplayScale()), 0.5f, 2.0f * DisplayScale(),
                       Vector2(0.0f, 0.0f));
}
void SparklePickup::LoadContent(Quenby::Content::ContentCache* content) {
    LoadTexture(content, Names::ObjectSparklePickup);
    if (content) Sparkles.SetTexture(*content, Names::ObjectSparkleParticle);
    PickupObject::LoadContent(content);
}
std::shared_ptr<LevelObject> SparklePickup::CreateAt(float x, float y) {
    return std::make_shared<SparklePickup>(World, x, y);
}

// --- pulsing pickup ---

PulsingPickup::PulsingPickup(PhysicsWorld* world, float x, float y) : PickupObject(world, x, y) {
    SetTag(Kinds::PulsingPickupTag);
    Amplitude = 0.0f;
    // A random start within one full turn keeps neighbouring pickups from turning in step.
    rotation = Quenby::Utilities::RandomHelper::NextFloat(0.0f, 6.28318548f);
}
std::string PulsingPickup::ToString() const { return Kinds::PulsingPickupKind; }
void PulsingPickup::RegisterCollisionHandler() {
    // The body is made once: a later call keeps it, even if the texture has changed since. Without
    // a World none is made, but the base handler still runs.
    if (!body && World) {
        // A width of 100 stands in until a texture is loaded. With that width and a display scale
        // of 1 the radius is 40 before conversion to simulation units.
        const float w = texture ? static_cast<float>(texture->Width()) : 100.0f;
        const float radius = Quenby::Physics::UnitConverter::ToSimUnits(0.4f * w * DisplayScale());
        body = BodyBuilder::CreateCircleAt(*World, radius, 1.0f, StartPosition);
        body->SetIsSensor(true);
    }
    LevelObject::RegisterCollisionHandler();
}
void PulsingPickup::Update(const GameTime& time) {
    BobbingObject::Update(time);
    // Swings between 0.9 and 1.1, one pulse in about 1.26 s (2 pi / 5). It is computed from total
    // time, so no rounding error builds up.
    scale = static_cast<float>(1.0 + 0.1 * std::sin(TotalSeconds(time) * 5.0));
    rotation = rotation - ElapsedSeconds(time);
}
void PulsingPickup::OnHit() { PlayRaceSound(Names::SoundStar, 0.4f); }
void PulsingPickup::LoadContent(Quenby::Content::ContentCache* content) {
    LoadTexture(content, Names::ObjectPulsingPickup);
    PickupObject::LoadContent(content);
}
std::shared_ptr<LevelObject> PulsingPickup::CreateAt(float x, float y) {
    return std::make_shared<PulsingPickup>(World, x, y);
}

// --- direction pickup ---

DirectionPickup::DirectionPickup(PhysicsWorld* world, float x, float y, float angle) : PickupObject(world, x, y) {
    SetTag(Kinds::DirectionPickupTag);
    // Goes through this class's own SetProperty even during construction, so rotation is set
    // together with the stored angle.
    SetProperty(Kinds::AngleProperty, angle);
}
std::string DirectionPickup::ToString() const { return Kinds::DirectionPickupKind; }
void DirectionPickup::RegisterCollisionHandler() {
    if (!body && World) {
        const float w = texture ? static_cast<float>(texture->Width()) : 100.0f;
        // The radius is the whole scaled width, not 0.4 of it as for PulsingPickup: a width of 100
        // at scale 1 gives 100 before conversion.
        const float radius = Quenby::Physics::UnitConverter::ToSimUnits(w * DisplayScale());
        body = BodyBuilder::CreateCircleAt(*World, radius, 1.0f, StartPosition);
    }
    LevelObject::RegisterCollisionHandler();
}
void DirectionPickup::SetProperty(const std::string& key, float value) {
    GameObject::SetProperty(key, value);
    // Read back from the property rather than taken from value, because key may name another
    // property; setting such a one must not turn the picture.
    rotation = GetProperty(Kinds::AngleProperty);
}
void DirectionPickup::OnHit() {
    PlayRaceSound(Names::SoundBoost, 0.6f);
    Gameplay::RaceServices::Current().AddAchievement(ProgressKeys::DirectionAchievement);
}
void DirectionPickup::LoadContent(Quenby::Content::ContentCache* content) {
    LoadTexture(content, Names::ObjectDirectionPickup);
    PickupObject::LoadContent(content);
}
std::shared_ptr<LevelObject> DirectionPickup::CreateAt(float x, float y) {
    // The angle is handed on, since the constructor's default would otherwise put the new object
    // back to 0.
    return std::make_shared<DirectionPickup>(World, x, y, GetProperty(Kinds::AngleProperty));
}

}  // namespace ZellCore::Objects

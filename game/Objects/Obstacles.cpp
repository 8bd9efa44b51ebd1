/*
 * Gives the obstacle kinds their bodies, bounds, pictures and reactions to a hit. CreateAt makes a
 * new object that takes over the stored property values, LoadContent fetches the pictures,
 * RegisterCollisionHandler builds the bodies and GetBounds turns the properties into bounds and
 * drawing figures. Pictures have to be loaded before the bodies are built, because a body sized
 * from a missing picture gets the 0.01 minimum and is not rebuilt later. After that Update moves
 * the effects on, the draw methods show them, and OnHit gives the sounds and achievements.
 */
#include "game/Objects/Obstacles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Content/ContentCache.h"
#include "engine/Physics/BodyTag.h"
#include "engine/Physics/UnitConverter.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/Parser.h"
#include "engine/Utilities/RandomHelper.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "game/Characters/PlayerCharacter.h"
#include "content/ContentNames.h"
#include "services/Race/RaceServices.h"
#include "services/Race/RaceSound.h"
#include "game/Objects/ObjectNames.h"
#include "services/Progress/ProgressKeys.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace ZellCore::Objects {

using Corbel::Framework::Color;
using Corbel::Framework::Rectangle;
using Corbel::Framework::SpriteEffects;
using Corbel::Framework::Vector2;
using Gameplay::PlayRaceSound;
using GirderPhysics::Common::BodyBuilder;
using GirderPhysics::Common::FixtureBuilder;
using Quenby::Objects::LevelObject;
using Quenby::Physics::UnitConverter;
using Quenby::Platform::DeviceInfo;
using Quenby::Utilities::RandomHelper;
using Quenby::Utilities::TruncateToInt;
using Characters::PlayerCharacter;
namespace Names = ContentNames;
namespace Kinds = ObjectNames;

namespace {

// Looks up the current RaceServices at each call instead of keeping a reference. Repeated hits
// pass the same key again.
void Achieve(const char* key) { Gameplay::RaceServices::Current().AddAchievement(key); }

// A missing picture counts as width 0, so sizes can be worked out without content; BodySize then
// lifts the result to its minimum.
float TextureWidth(const std::shared_ptr<Corbel::Framework::Graphics::Texture2D>& t) {
    return t ? static_cast<float>(t->Width()) : 0.0f;
}
float TextureHeight(const std::shared_ptr<Corbel::Framework::Graphics::Texture2D>& t) {
    return t ? static_cast<float>(t->Height()) : 0.0f;
}
// A body's size can not be zero; a missing picture gives a small box.
float BodySize(float displayUnits) { return std::max(UnitConverter::ToSimUnits(displayUnits), 0.01f); }

}  // namespace

// --- force field ---

ForceField::ForceField(PhysicsWorld* world, float x, float y, float strength) : GameObject(world, x, y) {
    SetTag(Kinds::ForceFieldTag);
    SetProperty(Kinds::StrengthProperty, strength);
}
std::string ForceField::ToString() const { return Kinds::ForceFieldKind; }
// A second call keeps the existing body, and without a world none is made. The base call comes
// last so that it finds the body in place. The other kinds with a single body follow the same
// pattern.
void ForceField::RegisterCollisionHandler() {
    if (!body && World) {
        body = BodyBuilder::CreateCircleAt(*World, UnitConverter::ToSimUnits(1000.0f), 1.0f, StartPosition);
        // A sensor reports contacts without pushing back, so the racer can travel through the
        // zone, which reaches 1000 display units from its centre.
        body->SetIsSensor(true);
    }
    LevelObject::RegisterCollisionHandler();
}
// The size of the strength scales the ring and its sign picks the colour. With strength -2 and a
// display scale of 1 the ring is red, its scale is 2 and the bounds grow by 70. Strength 0 falls
// on the red side with a ring scale of 0. The growth is applied after the base call so that it
// adds to the base bounds.
void ForceField::GetBounds() {
    const float strength = GetProperty(Kinds::StrengthProperty);
    RingScale = std::abs(strength) * DisplayScale();
    RingColour = strength > 0.0f ? Color(100, 255, 100) : Color(249, 50, 50);
    LevelObject::GetBounds();
    const int32_t grow = TruncateToInt(RingScale * 35.0);
    bounds.Inflate(grow, grow);
}
void ForceField::Draw(SpriteBatch& batch) {
    // The ring is drawn first so that the base picture lies on top of it.
    if (RingTexture)
        batch.Draw(RingTexture, GetPosition(), std::nullopt, RingColour, 0.0f, RingOrigin, RingScale, SpriteEffects::None, 0.0f);
    LevelObject::Draw(batch);
}
void ForceField::OnHit() {
    PlayRaceSound(Names::SoundForceField, 0.7f);
    Achieve(ProgressKeys::ForceFieldAchievement);
}
void ForceField::LoadContent(Quenby::Content::ContentCache* content) {
    LoadTexture(content, Names::ObjectForceFieldBase);
    // Without content the ring picture stays null, which Draw checks for.
    if (!content) return;
    RingTexture = content->Load<Texture2D>(Names::ObjectForceFieldRing, Quenby::Content::CachePriority::Shared);
    RingOrigin = Vector2(RingTexture->Width() / 2.0f, RingTexture->Height() / 2.0f);
}
// Hands this object's strength to the new one, so the settings of a prototype reach its copies.
// The ring's size and colour are not copied; GetBounds derives them again.
std::shared_ptr<LevelObject> ForceField::CreateAt(float x, float y) {
    return std::make_shared<ForceField>(World, x, y, GetProperty(Kinds::StrengthProperty));
}

// --- smash block ---

SmashBlock::SmashBlock(PhysicsWorld* world, float x, float y, float upright)
    : GameObject(world, x, y), Debris(TruncateToInt(DeviceInfo::PerformanceFactor * 8.0), false) {
    // Debris is built with the same truncated count that OnHit bursts: 8 at performance factor 1,
    // 4 at 0.5 and none at 0.1. Change both places together.
    SetTag(Kinds::SmashBlockTag);
    Debris.FadeInEnd = 0.01f;
    SetProperty(Kinds::UprightProperty, upright);
}
std::string SmashBlock::ToString() const { return Kinds::SmashBlockKind; }
// A smashed block answers false straight away, so one smash gives one burst and one sound. While
// PlayerCharacter::SmashesBlocks is off the block answers true and stays whole. Otherwise it
// breaks here and answers false for this contact too.
bool SmashBlock::OnCollision(Fixture*, Fixture*, Contact*) {
    if (Smashed) return false;
    if (!PlayerCharacter::SmashesBlocks) return true;
    OnHit();
    Smashed = true;
    return false;
}
void SmashBlock::RegisterCollisionHandler() {
    if (!body && World) {
        body = BodyBuilder::CreateRectangleAt(*World, BodySize(TextureWidth(texture) * DisplayScale()),
                                              BodySize(TextureHeight(texture) * DisplayScale()), 0.2f, StartPosition);
        // Above 1, so a bounce off an unbroken block can add speed.
        body->SetRestitution(1.2f);
    }
    LevelObject::RegisterCollisionHandler();
}
// Only the width grows, by 100 on the horizontal axis. A nonzero Upright gives rotation 0, and
// zero gives a quarter turn, about 1.571 radians.
void SmashBlock::GetBounds() {
    LevelObject::GetBounds();
    bounds.Inflate(100, 0);
    rotation = GetProperty(Kinds::UprightProperty) != 0.0f ? 0.0f : std::numbers::pi_v<float> / 2.0f;
}
void SmashBlock::Draw(SpriteBatch& batch) {
    if (!Smashed) LevelObject::Draw(batch);
}
// Draw and DrawOverlay split on Smashed: the whole block belongs to the first, its debris to the
// second, so the two are not seen together.
void SmashBlock::DrawOverlay(SpriteBatch& batch) {
    if (Smashed) Debris.DrawAt(batch);
}
void SmashBlock::Update(const GameTime& time) {
    Debris.Update(ElapsedSeconds(time));
    // Cleared on each update so that a refusal does not carry over into later contacts.
    contactRefused = false;
}
// The burst starts from the block's position and needs the body. The sound and the achievement
// come even without one.
void SmashBlock::OnHit() {
    if (body)
        Debris.Burst(GetPosition(), 50.0f, 500.0f, TruncateToInt(8.0 * DeviceInfo::PerformanceFactor), 0.45f,
                     2.0f * DisplayScale(), Vector2(800.0f, 0.0f));
    PlayRaceSound(Names::SoundSmash, 0.6f);
    Achieve(ProgressKeys::SmashAchievement);
}
void SmashBlock::LoadContent(Quenby::Content::ContentCache* content) {
    if (content) Debris.SetTexture(*content, Names::ObjectSmashDebris);
    LoadTexture(content, Names::ObjectSmashBlock);
    // The body is sized from the picture and DisplayScale() alone, so this random factor does not
    // change what the racer hits.
    scale = RandomHelper::NextFloat(0.9f, 1.3f);
    if (RandomHelper::NextBool()) effects = static_cast<int32_t>(SpriteEffects::FlipHorizontally);
}
std::shared_ptr<LevelObject> SmashBlock::CreateAt(float x, float y) {
    return std::make_shared<SmashBlock>(World, x, y, GetProperty(Kinds::UprightProperty));
}
// Makes the block whole again: Draw shows it, OnCollision can smash it once more, and DrawOverlay
// stops showing any debris left from before.
void SmashBlock::ResetState() {
    Smashed = false;
    LevelObject::ResetState();
}

// --- bumpers ---

Bumper::Bumper(PhysicsWorld* world, float x, float y, float size, float height, float restitution)
    : GameObject(world, x, y), sizeFactor(size), heightFactor(height), bounce(restitution) {
    SetTag(Kinds::BumperTag);
    scale = 1.0f;
}
void Bumper::RegisterCollisionHandler() {
    if (!body && World) {
        // The size comes from the picture's origin, not from its full width. With an origin of
        // (100, 50) and a display scale of 1, BumperA's factors 1.95 and 0.8 give a body 195 wide
        // and 97.5 * 0.8 = 78 high, in display units before conversion.
        const Vector2 size = UnitConverter::ToSimUnits(origin * (sizeFactor * DisplayScale()));
        body = BodyBuilder::CreateRectangleAt(*World, std::max(size.X, 0.01f), std::max(size.Y * heightFactor, 0.01f),
                                              0.2f, StartPosition);
        body->SetRestitution(bounce);
    }
    LevelObject::RegisterCollisionHandler();
}
// The picture sits 20 display units below the body's position. Its size includes scale, so a hit
// squeezes the picture while the body keeps its size.
void Bumper::Draw(SpriteBatch& batch) {
    if (!texture || !body) return;
    batch.Draw(texture, GetPosition() + Vector2(0.0f, 20.0f), std::nullopt, tint, 0.0f, origin, DisplayScale() * scale,
               static_cast<SpriteEffects>(effects), 0.0f);
}
void Bumper::Update(const GameTime&) {
    // Brings the picture back toward full size after OnHit has set it to 0.9. The step does not
    // use the elapsed time, so the recovery follows the number of updates.
    scale = Characters::Ease(scale, 1.0f, 0.1);
    contactRefused = false;
}
void Bumper::OnHit() {
    // While the racer ignores bumpers a hit leaves no trace: no squeeze, no sound and no
    // achievement.
    if (PlayerCharacter::IgnoresBumpers) return;
    scale = 0.9f;
    PlayRaceSound(Names::SoundBump, 0.8f);
    Achieve(ProgressKeys::BumperAchievement);
}
void Bumper::LoadContent(Quenby::Content::ContentCache* content) { LoadTexture(content, Names::ObjectBumper); }

// Flatter than BumperB (height factor 0.8 against 1.2) and springier (restitution 2.2 against
// 2.0). The random flip mirrors the picture only.
BumperA::BumperA(PhysicsWorld* world, float x, float y) : Bumper(world, x, y, 1.95f, 0.8f, 2.2f) {
    if (RandomHelper::NextBool()) effects = static_cast<int32_t>(SpriteEffects::FlipHorizontally);
}
std::string BumperA::ToString() const { return Kinds::BumperAKind; }
std::shared_ptr<LevelObject> BumperA::CreateAt(float x, float y) { return std::make_shared<BumperA>(World, x, y); }

BumperB::BumperB(PhysicsWorld* world, float x, float y) : Bumper(world, x, y, 2.0f, 1.2f, 2.0f) {}
std::string BumperB::ToString() const { return Kinds::BumperBKind; }
std::shared_ptr<LevelObject> BumperB::CreateAt(float x, float y) { return std::make_shared<BumperB>(World, x, y); }

// --- floating block ---

FloatingBlock::FloatingBlock(PhysicsWorld* world, float x, float y, float blockScale) : BobbingObject(world, x, y) {
    SetTag(Kinds::FloatingBlockTag);
    Frequency = 2.0f;
    if (RandomHelper::NextBool()) effects = static_cast<int32_t>(SpriteEffects::FlipHorizontally);
    // Inside this constructor the call reaches FloatingBlock's own SetProperty, so it stores the
    // value and sets scale as well.
    SetProperty(Kinds::ScaleProperty, blockScale);
}
std::string FloatingBlock::ToString() const { return Kinds::FloatingBlockKind; }
void FloatingBlock::RegisterCollisionHandler() {
    if (!body && World) {
        body = BodyBuilder::CreateBodyAt(*World, StartPosition);
        // The body covers 80% of the drawn size. A picture 100 wide with a block scale of 1.5 and
        // a display scale of 1 gives 120 display units. The scale has to be set before this point,
        // because later changes do not resize the body.
        const float f = 0.8f * DisplayScale() * scale;
        FixtureBuilder::AttachRectangle(BodySize(f * TextureWidth(texture)), BodySize(f * TextureHeight(texture)), 1.0f,
                                        Vector2(0.0f, 0.0f), body);
    }
    LevelObject::RegisterCollisionHandler();
}
void FloatingBlock::DrawOverlay(SpriteBatch& batch) { DrawBobbing(batch, true); }
void FloatingBlock::OnHit() { Achieve(ProgressKeys::FloatingBlockAchievement); }
// Keeps scale equal to the stored Scale property. The base call has to come first, or the old
// value would be read back.
void FloatingBlock::SetProperty(const std::string& key, float value) {
    GameObject::SetProperty(key, value);
    scale = GetProperty(Kinds::ScaleProperty);
}
void FloatingBlock::LoadContent(Quenby::Content::ContentCache* content) {
    LoadTexture(content, Names::ObjectFloatingBlock);
}
std::shared_ptr<LevelObject> FloatingBlock::CreateAt(float x, float y) {
    return std::make_shared<FloatingBlock>(World, x, y, GetProperty(Kinds::ScaleProperty));
}

// --- air vent ---

AirVent::AirVent(PhysicsWorld* world, float x, float y, float strength)
    : BobbingObject(world, x, y), Stream(TruncateToInt(DeviceInfo::PerformanceFactor * 20.0)) {
    SetTag(Kinds::AirVentTag);
    const double p = DeviceInfo::PerformanceFactor;
    // Weaker devices emit less often: factor 1 gives 0.3 and factor 0.5 gives 0.3 / 0.25 = 1.2.
    // The test avoids a division by zero.
    Stream.Interval = p > 0.0 ? static_cast<float>(0.3 / (p * p)) : 0.3f;
    Stream.ResetPool();
    SetProperty(Kinds::StrengthProperty, strength);
}
std::string AirVent::ToString() const { return Kinds::AirVentKind; }
void AirVent::RegisterCollisionHandler() {
    // The body takes 70% of the picture's width but its full height.
    if (!body && World)
        body = BodyBuilder::CreateRectangleAt(*World, BodySize(0.7f * TextureWidth(texture) * DisplayScale()),
                                              BodySize(TextureHeight(texture) * DisplayScale()), 1.0f, StartPosition);
    LevelObject::RegisterCollisionHandler();
}
void AirVent::GetBounds() {
    // The floor of 0.5 keeps the division below finite and limits the lifetime to 1.6. Lifetime
    // and speed balance out: strength 1 gives 0.8 at 300 units and strength 2 gives 0.4 at 600, so
    // the stream rises about 240 units either way.
    const float s = std::max(GetProperty(Kinds::StrengthProperty), 0.5f);
    Stream.Lifetime = 0.8f / s;
    const Vector2 p = GetPosition();
    // The stream starts 80 units below the vent's position, in a strip 5 wide and 10 high. The
    // position is read here, so moving the vent requires another GetBounds call.
    Stream.Region = Rectangle(TruncateToInt(p.X), TruncateToInt(p.Y + 80.0f), 5, 10);
    Stream.Velocity = Vector2(0.0f, -300.0f * s);
    // Comes after lifetime, region and velocity are set, so the stream is run in with the new
    // values. The 2.0 is longer than the longest lifetime of 1.6.
    Stream.Prewarm(2.0f);
    LevelObject::GetBounds();
}
void AirVent::DrawOverlay(SpriteBatch& batch) {
    DrawBobbing(batch, true);
    Stream.DrawAt(batch);
}
void AirVent::Update(const GameTime& time) {
    Stream.Update(ElapsedSeconds(time));
    BobbingObject::Update(time);
}
void AirVent::OnHit() {
    PlayRaceSound(Names::SoundVent, 0.5f);
    Achieve(ProgressKeys::AirVentAchievement);
}
void AirVent::LoadContent(Quenby::Content::ContentCache* content) {
    LoadTexture(content, Names::ObjectAirVent);
    if (content) Stream.SetTexture(*content, Names::ObjectAirStream);
}
std::shared_ptr<LevelObject> AirVent::CreateAt(float x, float y) {
    return std::make_shared<AirVent>(World, x, y, GetProperty(Kinds::StrengthProperty));
}

// --- swinging bar ---

CountedObject::CountedObject(PhysicsWorld* world, float x, float y, float phase, float speed) : BobbingObject(world, x, y) {
    SetTag(Kinds::SwingBarTag);
    SetProperty(Kinds::PhaseProperty, phase);
    SetProperty(Kinds::SpeedProperty, speed);
}
std::string CountedObject::ToString() const { return Kinds::CountedObjectKind; }
void CountedObject::RegisterCollisionHandler() {
    // Two pictures wide, to match the pair that DrawOverlay places side by side.
    if (!body && World) {
        body = BodyBuilder::CreateRectangleAt(*World, BodySize(2.0f * TextureWidth(texture) * DisplayScale()),
                                              BodySize(TextureHeight(texture) * DisplayScale()), 1.0f, StartPosition);
        body->SetRestitution(1.5f);
    }
    LevelObject::RegisterCollisionHandler();
}
void CountedObject::Update(const GameTime& time) {
    if (body) {
        // The sine divided by 3 keeps the tilt within a third of a radian, about 19 degrees. With
        // phase 0, speed 1 and the clock at 1.5 the rotation is 0.9975 / 3 = 0.33.
        const double angle = static_cast<double>(GetProperty(Kinds::PhaseProperty)) +
                             static_cast<double>(SwingClock) * GetProperty(Kinds::SpeedProperty);
        body->SetRotation(static_cast<float>(std::sin(angle) / 3.0));
        const double r = body->Rotation();
        const double reach = static_cast<double>(origin.X) * DisplayScale();
        // The offset runs along the tilted bar from its centre to the middle of one picture. A
        // reach of 100 at rotation 0.33 gives about (94.6, 32.4). It is worked out from the
        // rotation just set, so the pictures stay on the body.
        SwingOffset = Vector2(static_cast<float>(std::cos(r) * reach), static_cast<float>(std::sin(r) * reach));
    }
    BobbingObject::Update(time);
}
void CountedObject::DrawOverlay(SpriteBatch& batch) {
    if (!texture || !body) return;
    const float r = body->Rotation();
    for (const Vector2& at : {GetPosition() - SwingOffset, GetPosition() + SwingOffset})
        batch.Draw(texture, at, std::nullopt, tint, r, origin, DisplayScale() * scale, SpriteEffects::None, 0.0f);
}
// Covers both pictures: with a width of 100, scale 1 and a position of X 500 the bounds run from
// 400 to 600. The base version is not called, so area is set here too.
void CountedObject::GetBounds() {
    const Vector2 p = GetPosition();
    const float w = TextureWidth(texture);
    bounds = Rectangle(TruncateToInt(p.X - w * scale), TruncateToInt(p.Y - origin.Y * scale), 2 * TruncateToInt(w * scale),
                       TruncateToInt(TextureHeight(texture) * scale));
    area = bounds.Width * bounds.Height;
}
void CountedObject::OnHit() { PlayRaceSound(Names::SoundSwing); }
void CountedObject::LoadContent(Quenby::Content::ContentCache* content) { LoadTexture(content, Names::ObjectCountedObject); }
std::shared_ptr<LevelObject> CountedObject::CreateAt(float x, float y) {
    return std::make_shared<CountedObject>(World, x, y, GetProperty(Kinds::PhaseProperty), GetProperty(Kinds::SpeedProperty));
}

// --- wall column ---

WallColumn::WallColumn(PhysicsWorld* world, float x, float y) : GameObject(world, x, y), Centre(x, y) {
    SetTag(Kinds::WallColumnTag);
    // The flips are drawn once, so a segment keeps its look each time the column is laid out
    // again. Segments start hidden until IntersectsView finds them in view.
    for (int32_t i = 0; i < SegmentCount; ++i) {
        SegmentEffects.push_back(RandomHelper::NextBool() ? static_cast<int32_t>(SpriteEffects::FlipVertically) : 0);
        SegmentVisible.push_back(false);
    }
}
std::string WallColumn::ToString() const { return Kinds::WallColumnKind; }
void WallColumn::RegisterCollisionHandler() {
    if (!body && World)
        body = BodyBuilder::CreateRectangleAt(*World, BodySize(TextureWidth(SegmentTexture) * DisplayScale()),
                                              BodySize(WallHeight), 1.0f, StartPosition);
    LevelObject::RegisterCollisionHandler();
}
// Writes the centre as two whole display units. Rounding comes before truncation because the
// conversion from simulation units can turn 400 into 399.9999, which would otherwise be written as
// 399.
std::string WallColumn::GetPositionText() const {
    const Vector2 c = UnitConverter::ToDisplayUnits(Centre);
    return std::to_string(TruncateToInt(std::nearbyint(c.X))) + Quenby::Utilities::Parser::Separator +
           std::to_string(TruncateToInt(std::nearbyint(c.Y)));
}
// Stacks three segments upward and three downward from the edges of the gap. With a segment height
// of 100 and a gap of 400 the centres lie 242.5, 332.5 and 422.5 from the middle on each side. The
// step of 0.9 heights overlaps neighbours by a tenth, and the 0.425 lets the first segment reach
// 7.5 into the gap, which hides the seams.
void WallColumn::LayoutSegments(float gap) {
    const Vector2 c = UnitConverter::ToDisplayUnits(Centre);
    const float w = TextureWidth(SegmentTexture) * DisplayScale();
    const float h = TextureHeight(SegmentTexture) * DisplayScale();
    const Vector2 top = c - Vector2(0.0f, gap / 2.0f) - Vector2(0.0f, 0.425f * h);
    const Vector2 bottom = c + Vector2(0.0f, gap / 2.0f) + Vector2(0.0f, 0.425f * h);
    SegmentPositions.clear();
    SegmentRectangles.clear();
    for (int32_t i = 0; i < SegmentCount / 2; ++i) SegmentPositions.push_back(top - Vector2(0.0f, 0.9f * h * i));
    for (int32_t i = 0; i < SegmentCount / 2; ++i) SegmentPositions.push_back(bottom + Vector2(0.0f, 0.9f * h * i));
    for (const Vector2& p : SegmentPositions)
        SegmentRectangles.emplace_back(TruncateToInt(p.X - w / 2.0f), TruncateToInt(p.Y - h / 2.0f), TruncateToInt(w),
                                       TruncateToInt(h));
    // A new layout hides all segments until the next IntersectsView call. The list has to stay as
    // long as SegmentRectangles, since both are read with the same index.
    SegmentVisible.assign(SegmentPositions.size(), false);
}
// The bounds reach WallHeight above and below the centre, 4000 in all. GapGate uses them as well.
void WallColumn::ColumnBounds() {
    const Vector2 c = UnitConverter::ToDisplayUnits(Centre);
    const float w = TextureWidth(SegmentTexture) * DisplayScale();
    bounds = Rectangle(TruncateToInt(c.X - w / 2.0f), TruncateToInt(c.Y - WallHeight), TruncateToInt(w),
                       TruncateToInt(2.0f * WallHeight));
    area = bounds.Width * bounds.Height;
}
void WallColumn::GetBounds() {
    ColumnBounds();
    LayoutSegments(0.0f);
}
// Tests the whole column first and looks at single segments only when it is in view. On the early
// return the segment flags keep their old values and inView alone says that the column is out of
// sight.
void WallColumn::IntersectsView(const Rectangle& view) {
    if (!bounds.Intersects(view)) {
        inView = false;
        return;
    }
    for (size_t i = 0; i < SegmentRectangles.size(); ++i) SegmentVisible[i] = SegmentRectangles[i].Intersects(view);
    inView = true;
}
void WallColumn::DrawSegments(SpriteBatch& batch) const {
    if (!SegmentTexture) return;
    for (size_t i = 0; i < SegmentPositions.size(); ++i)
        if (SegmentVisible[i])
            batch.Draw(SegmentTexture, SegmentPositions[i], std::nullopt, tint, 0.0f, SegmentOrigin, DisplayScale(),
                       static_cast<SpriteEffects>(SegmentEffects[i % SegmentEffects.size()]), 0.0f);
}
void WallColumn::Draw(SpriteBatch& batch) { DrawSegments(batch); }
Vector2 WallColumn::GetEditorPosition() const { return UnitConverter::ToDisplayUnits(Centre); }
void WallColumn::LoadContent(Quenby::Content::ContentCache* content) {
    if (!content) return;
    SegmentTexture = content->Load<Texture2D>(Names::ObjectWallSegment, Quenby::Content::CachePriority::Screen);
    SegmentOrigin = Vector2(SegmentTexture->Width() / 2.0f, SegmentTexture->Height() / 2.0f);
    // The column draws from SegmentTexture, but SetPosition takes a filled texture as the sign
    // that content is loaded.
    if (!texture) texture = SegmentTexture;
}
std::shared_ptr<LevelObject> WallColumn::CreateAt(float x, float y) { return std::make_shared<WallColumn>(World, x, y); }
// Takes display units, while the constructor takes simulation units. Before content is loaded only
// Centre changes, because the layout needs the segment's size.
void WallColumn::SetPosition(Vector2 displayPosition) {
    Centre = UnitConverter::ToSimUnits(displayPosition);
    if (texture) LayoutSegments(0.0f);
}

// --- gap gate ---

GapGate::GapGate(PhysicsWorld* world, float x, float y, float gap) : WallColumn(world, x, y) {
    // Replaces the wall tag that the WallColumn constructor has just set.
    SetTag(Kinds::GapGateTag);
    MiddleScale = Vector2(DisplayScale(), DisplayScale());
    SetProperty(Kinds::GapProperty, gap);
}
std::string GapGate::ToString() const { return Kinds::GapGateKind; }
// Builds two walls in place of the single body, which stays unused, so the tag is put on each wall
// by hand. They are created without a position; GetBounds has to run afterwards to put them in
// place.
void GapGate::RegisterCollisionHandler() {
    if (TopWall || !World) return;
    const float w = BodySize(TextureWidth(MiddleTexture) * DisplayScale());
    for (Body** wall : {&TopWall, &BottomWall}) {
        *wall = BodyBuilder::CreateRectangle(*World, w, BodySize(WallHeight), 1.0f);
        (*wall)->UserData = tag;
        (*wall)->SetSleepingAllowed(true);
    }
}
void GapGate::RemoveBody() {
    if (TopWall && BottomWall && World) {
        World->RemoveBody(TopWall);
        World->RemoveBody(BottomWall);
    }
}
void GapGate::GetBounds() {
    const float gap = GetProperty(Kinds::GapProperty);
    // The distance from the centre to the middle of each wall. A gap of 400 gives 200 + 1000 =
    // 1200, which leaves the inner edges 200 from the centre, exactly the gap apart.
    const float b = gap / 2.0f + WallHeight / 2.0f;
    if (TopWall) TopWall->SetPosition(Centre + UnitConverter::ToSimUnits(Vector2(0.0f, -b)));
    if (BottomWall) BottomWall->SetPosition(Centre + UnitConverter::ToSimUnits(Vector2(0.0f, b)));
    ColumnBounds();
    const float mh = TextureHeight(MiddleTexture);
    // Stretches the middle picture to fill the gap: 400 over a picture 200 high gives 2. Without a
    // picture the scale is left alone, which avoids a division by zero.
    if (mh > 0.0f) MiddleScale.Y = gap / mh;
    LayoutSegments(gap);
}
void GapGate::Draw(SpriteBatch& batch) {
    DrawSegments(batch);
    if (MiddleTexture)
        batch.Draw(MiddleTexture, UnitConverter::ToDisplayUnits(Centre), std::nullopt, tint, 0.0f, MiddleOrigin, MiddleScale,
                   SpriteEffects::None, 0.0f);
}
void GapGate::LoadContent(Quenby::Content::ContentCache* content) {
    if (content) {
        MiddleTexture = content->Load<Texture2D>(Names::ObjectGapMiddle, Quenby::Content::CachePriority::Shared);
        MiddleOrigin = Vector2(MiddleTexture->Width() / 2.0f, MiddleTexture->Height() / 2.0f);
    }
    WallColumn::LoadContent(content);
}
std::shared_ptr<LevelObject> GapGate::CreateAt(float x, float y) {
    return std::make_shared<GapGate>(World, x, y, GetProperty(Kinds::GapProperty));
}
void GapGate::ResetState() {
    // Walls exist only after RegisterCollisionHandler has run with a world, so each one is
    // checked.
    for (Body* wall : {TopWall, BottomWall})
        if (wall) wall->SetAwake(false);
    tint = Color::White;
}

}  // namespace ZellCore::Objects

/*
 * Drives the racer a player controls: a box held upright over a wheel, pushed by torque on the
 * ground and by force in the air. HandleTouch turns input into thrust and ends powers that have
 * run out, Update applies drive and refuels, and UpdateBoost plays out boosts. Contact handlers
 * sort what was touched by its body tag and mostly set flags that these steps act on, so a crash
 * is recorded in a contact and carried out in Update. SetStart discards and rebuilds both bodies,
 * so pointers to them must not be kept across it.
 */
#include "game/Characters/PlayerCharacter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Content/ContentCache.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Physics/BodyTag.h"
#include "engine/Physics/UnitConverter.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/MathUtil.h"
#include "engine/Utilities/RandomHelper.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "content/ContentNames.h"
#include "services/Race/RaceServices.h"
#include "services/Race/RaceSound.h"
#include "game/Gameplay/TimeCounter.h"
#include "game/Input/SwipeInput.h"
#include "game/Objects/ObjectNames.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/joints/AngleJoints.h"
#include "scene/LayerSystem/LevelFormat.h"

namespace ZellCore::Characters {

using Corbel::Framework::Input::Keys;
using GirderPhysics::Common::BodyBuilder;
using GirderPhysics::Common::JointBuilder;
using GirderPhysics::Dynamics::BodyType;
using Quenby::Content::CachePriority;
using Quenby::Physics::BodyTag;
using Quenby::Physics::UnitConverter;
using Quenby::Platform::DeviceInfo;
using Quenby::Utilities::MathUtil;
using Quenby::Utilities::RandomHelper;
using Quenby::Utilities::TruncateToInt;
namespace Names = ContentNames;
namespace Tags = Objects::ObjectNames;

namespace {
// The number names the power that stays on: 1 colour cycling, 2 part B, 3 part C, 4 part A. Other
// values have no effect here.
int32_t ActiveCheat() { return Gameplay::RaceServices::Current().ActiveCheat(); }
}  // namespace

PlayerCharacter::PlayerCharacter(PhysicsWorld* world, Gameplay::TimeCounter* points)
    : CharacterBase(world), Points(points) {
    // Minus infinity makes the time since the last boost infinite, so a clock that has only just
    // started does not look like a running boost.
    BoostStartTime = -std::numeric_limits<double>::infinity();
    const double p = DeviceInfo::PerformanceFactor;
    // Most emitter sizes fall with the square of the performance factor: at 0.5, SparkEmitter gets
    // 1 (from 1.25) while ColourEmitter, which scales linearly, gets 5.
    DustEmitter = std::make_unique<Quenby::Particles::BurstEmitter>(TruncateToInt(2.0 * p * p), false);
    DustEmitter->FadeInEnd = 0.1f;
    DustEmitter->FadeOutStart = 0.4f;
    ColourEmitter = std::make_unique<Quenby::Particles::BurstEmitter>(TruncateToInt(p * 10.0), false);
    ColourEmitter->FadeInEnd = 0.1f;
    SparkEmitter = std::make_unique<Quenby::Particles::BurstEmitter>(TruncateToInt(5.0 * p * p), false);
    TrailEmitter = std::make_unique<Quenby::Particles::ParticleEmitter>(TruncateToInt(3.0 * p * p));
    TrailEmitter->FadeInEnd = 0.3f;
    TrailEmitter->FadeOutStart = 0.6f;
    const double w = Quenby::Display::Screen::Width;
    const double h = Quenby::Display::Screen::Height;
    // Covers the top right corner, where a touch must not thrust: on a 1000 by 1000 screen it
    // starts at X 900 and is 150 high. Its width runs past the screen edge.
    ThrustBlockedArea = Rectangle(TruncateToInt(w * 0.9), 0, TruncateToInt(w * 0.2), TruncateToInt(h * 0.15));
    PhaseTint = Color(0, 0, 20, 255);
    // The tags are made once and shared by each pair of bodies that SetStart builds.
    boxTag = std::make_shared<BodyTag>(BoxTag, 0.0f, 0);
    wheelTag = std::make_shared<BodyTag>(WheelTag, 0.0f, 0);
}

// The collision handlers reach the racer through this pointer, so clearing it turns a handler that
// outlives the racer into a no-op.
PlayerCharacter::~PlayerCharacter() { *self_ = nullptr; }

// Maps tag text to a case number so that HandleContact can use a switch. Built on the first call;
// a tag without an entry is ignored there.
const std::unordered_map<std::string, int>& PlayerCharacter::ContactTable() {
    static const std::unordered_map<std::string, int> table{
        {Tags::SpinningPickupTag, CaseSpinningPickup}, {Tags::SparklePickupTag, CaseSparklePickup},
        {Tags::DirectionPickupTag, CaseDirectionPickup}, {Tags::PickupATag, CasePickupA},
        {Tags::PickupBTag, CasePickupB}, {Tags::PickupCTag, CasePickupC}, {Tags::BumperTag, CaseBumper},
        {Tags::FloatingBlockTag, CaseFloatingBlock}, {Tags::GapGateTag, CaseGapGate},
        {Tags::WallColumnTag, CaseWallColumn}, {Tags::AirVentTag, CaseAirVent}, {Tags::PickupDTag, CasePickupD},
        {Tags::PickupETag, CasePickupE}, {Tags::SmashBlockTag, CaseSmashBlock},
        {Tags::PulsingPickupTag, CasePulsingPickup}, {Tags::SlowZoneTag, CaseSlowZone},
        {Tags::SwingBarTag, CaseSwingBar}, {Tags::ForceFieldTag, CaseForceField},
        {Quenby::LayerSystem::LevelFormat::TerrainBodyTag, CaseTerrain},
    };
    return table;
}

const BodyTag* PlayerCharacter::TagOf(const Body* body) {
    if (!body) return nullptr;
    // The pointer form of any_cast gives null for empty or differently typed user data instead of
    // throwing. The result is borrowed from the body and must not outlive its user data.
    if (const auto* tag = std::any_cast<std::shared_ptr<BodyTag>>(&body->UserData)) return tag->get();
    return nullptr;
}

void PlayerCharacter::LoadContent(ContentCache& content, int32_t lookA, int32_t lookB) {
    DustEmitter->SetTexture(content, Names::RacerDust);
    SparkEmitter->SetTexture(content, Names::RacerSpark);
    TrailEmitter->SetTexture(content, Names::RacerTrail);
    ColourEmitter->SetTexture(content, Names::RacerColour);
    PowerGauge.LoadContent(content);
    StarIcon.SetTexture(content, Names::RacerStarIcon, CachePriority::Shared);
    CharacterBase::LoadContent(content, lookA, lookB);
}

// --- bodies ---------------------------------------------------------------------------------------

void PlayerCharacter::BuildBodies() {
    // Without a world both bodies stay null, which is why the methods below test them before use.
    if (!World) return;
    PhysicsWorld& world = *World;
    body = BodyBuilder::CreateRectangleAt(world, 0.34f * 0.7f, 1.0f * 0.5f, 1.0f, StartPosition);
    body->SetBodyType(BodyType::Dynamic);
    body->SetLinearDamping(5.0f);
    body->SetFriction(0.3f);
    // The wheel's centre is 0.65 below the box's. The box reaches 0.25 down and the wheel 0.32 up,
    // so the two start 0.08 apart.
    Wheel = BodyBuilder::CreateCircleAt(world, 32.0f / 100.0f, 1.0f, StartPosition + Vector2(0.0f, 0.65f));
    Wheel->SetBodyType(BodyType::Dynamic);
    // The angle joint holds the box level while the revolute joint lets the wheel turn freely.
    // Without it, drive torque on the wheel could tip the box over.
    auto* upright = JointBuilder::CreateWorldAngleJoint(world, body);
    upright->SetTargetAngle(0.0f);
    upright->Softness = -0.7f;
    JointBuilder::CreateRevoluteJoint(world, body, Wheel, Vector2(0.0f, 0.0f));
    Wheel->SetFriction(1.0f);
    Wheel->SetAngularDamping(5.0f);
    Wheel->SetRestitution(0.2f);
    // Handlers capture a weak pointer instead of this, because the bodies belong to the world and
    // may still report contacts after the racer is gone.
    std::weak_ptr<PlayerCharacter*> target = self_;
    Wheel->AddCollisionBegan([target](Fixture* a, Fixture* b, Contact* c) {
        auto t = target.lock();
        return t && *t ? (*t)->OnWheelCollision(a, b, c) : false;
    });
    Wheel->AddSeparated([target](Fixture* a, Fixture* b) {
        if (auto t = target.lock(); t && *t) (*t)->OnWheelSeparation(a, b);
    });
    // The joined bodies must not collide with each other, so each is told to ignore the other.
    body->IgnoreBody(Wheel);
    Wheel->IgnoreBody(body);
    // Repeated for each new body, so that a part enabled later puts its sensor on the current one.
    // What a sensor touches goes through HandleContact just like a touch of the box.
    PartC->Attach(body, [target](Fixture* a, Fixture* b, Contact* c) {
        auto t = target.lock();
        return t && *t ? (*t)->OnPartCContact(a, b, c) : false;
    });
    PartA->Attach(body, [target](Fixture* a, Fixture* b, Contact* c) {
        auto t = target.lock();
        return t && *t ? (*t)->OnPartAContact(a, b, c) : false;
    });
    body->UserData = boxTag;
    Wheel->UserData = wheelTag;
    PhysicsObject::RegisterCollisionHandler();
}

void PlayerCharacter::RegisterCollisionHandler() { BuildBodies(); }

void PlayerCharacter::RemoveBody() {
    // The base class handles only the box, so the wheel is removed here. Clearing the pointer
    // keeps a second call from removing it again.
    if (Wheel && World) World->RemoveBody(Wheel);
    Wheel = nullptr;
    PhysicsObject::RemoveBody();
}

Corbel::Framework::Vector2 PlayerCharacter::GetPosition() const { return GetSimPosition(); }

void PlayerCharacter::SetPosition(Vector2 simPosition) { PhysicsObject::SetPosition(simPosition); }

// Starts afresh from a position in simulation units. StartPosition is set first because
// BuildBodies reads it, and the old bodies go before new ones replace the pointers. New bodies
// have no speed and no contacts, so the ground, air time and boost state are cleared as well.
// Crashed and Fell are left alone.
void PlayerCharacter::SetStart(Vector2 simPosition) {
    StartPosition = simPosition;
    RemoveBody();
    RegisterCollisionHandler();
    OnGround = false;
    GroundBody = nullptr;
    AirTime = GroundTime = 0.0f;
    Fuel = FuelCapacity = 1.5f;
    BoostStrength = 0.0f;
    BoostStartTime = 0.0;
}

void PlayerCharacter::Respawn(Vector2 displayPosition) {
    SparklesCollected = 0;
    Finished = Slowed = OnSlowSurface = false;
    // The shortest ramp, so an air vent from the previous try does not weaken the thrust.
    ThrustRampLength = MinimumRampLength;
    SetStart(UnitConverter::ToSimUnits(displayPosition));
    StartTimer = FinishTimer = 0.0f;
    // Forgetting the collected keys lets the same pickups count again.
    Collected.clear();
    TrailEmitter->ResetPool();
    PowerGauge.Stop();
    Celebrating = false;
    CharacterBase::Respawn(displayPosition);
}

// --- per frame ------------------------------------------------------------------------------------

void PlayerCharacter::Update(const GameClock& clock) {
    const float elapsed = clock.ElapsedSeconds();
    // Ground taken out of the world (the level editor picks pieces up) holds the wheel no more.
    if (OnGround && GroundBody && !GroundBody->InWorld()) {
        OnGround = OnSlowSurface = false;
        GroundBody = nullptr;
    }
    if (OnGround) {
        // The quarter held back on the ground is 0.375 of a 1.5 tank, so thrust from the ground
        // waits for some charge, while in the air the tank can be used up.
        MinimumThrustFuel = FuelCapacity * 0.25f;
        // The clamp also lifts a tank that the last thrust step took slightly below 0.
        Fuel = std::clamp(Fuel + elapsed * 2.0f, 0.0f, FuelCapacity);
        // A slow surface takes precedence over Slowed, and the full 4.9 applies when neither is
        // set. Slowed is not cleared here but on the next update in the air.
        if (Wheel) Wheel->ApplyTorque(OnSlowSurface ? 2.0f : Slowed ? 2.8f : 4.9f);
        if ((PartC->GetEnabled() || PartA->GetEnabled()) && body)
            SparkEmitter->Burst(GetDisplayPosition() + Vector2(0.0f, 90.0f), 20.0f, 50.0f, 1, 0.5f,
                                DeviceInfo::DisplayScale * 2.0f, GetLinearVelocity() * 50.0f);
    } else {
        MinimumThrustFuel = 0.0f;
        float x = 6.2f;
        const int32_t cheat = ActiveCheat();
        // Cheats 3 and 4 keep one part on for good, so the other part is tested first. With cheat
        // 3, testing part C first would always give 12.4 and a collected part A would never slow
        // the racer to 3.
        if (cheat == 3) x = PartA->GetEnabled() ? 3.0f : 12.4f;
        else if (cheat == 4) x = PartC->GetEnabled() ? 12.4f : 3.0f;
        else if (PartC->GetEnabled()) x = 12.4f;
        else if (PartA->GetEnabled()) x = 3.0f;
        // Overrides the parts' effect for one update in the air; a further contact has to set it
        // again.
        if (Slowed) {
            x = 1.8f;
            Slowed = false;
        }
        if (body) body->ApplyForce(Vector2(x, 0.0f));
    }
    // Contact handlers only set Crashed, and the bodies are replaced here, outside them. SetStart
    // does not clear the flag, so the racer is held at the crash position until something else
    // does.
    if (Crashed) SetStart(LastPosition);
    PartCOn = PartC->GetEnabled();
    PartAOn = PartA->GetEnabled();
    PartBOn = PartB->GetEnabled();
    IgnoresBumpers = Phasing;
    // Uses the flag copied just above, so it must come after it.
    SmashesBlocks = PartAOn;
    DustEmitter->Update(elapsed);
    SparkEmitter->Update(elapsed);
    TrailEmitter->Update(elapsed);
    ColourEmitter->Update(elapsed);
    CharacterBase::Update(clock);
}

void PlayerCharacter::HandleTouch(const GameClock& clock, const Quenby::Input::InputState& input) {
    const float elapsed = clock.ElapsedSeconds();
    // The blocked area applies to touches only; the keys work wherever a finger rests.
    const bool requested = (input.IsTouchDown() && !input.IsTouchDownIn(ThrustBlockedArea)) ||
                           input.IsKeyDown(Keys::W) || input.IsKeyDown(Keys::Up);
    if (requested && MinimumThrustFuel < Fuel) {
        Thrusting = true;
        // Negative Y is up.
        Vector2 force(0.0f, -18.0f);
        if (PartB->IsAttached()) force.Y = force.Y * 1.6f;
        if (PartA->GetEnabled()) force.X = 10.0f;
        if (Slowed) force = force / 1.4f;
        // Thrust returns gradually after an air vent. With a ramp of 2 seconds, half a second in
        // gives r = 0.25: a lift of 4.5 instead of 18. Fuel drains at a quarter of the rate too,
        // so weak thrust costs less.
        const float r = std::min(ThrustRampTime / ThrustRampLength, 1.0f);
        Fuel = Fuel - elapsed * r;
        force.Y = force.Y * r;
        if (body) body->ApplyForce(force);
    } else {
        Thrusting = false;
    }

    const int32_t cheat = ActiveCheat();
    // One gauge times all the powers, so starting a new one also prolongs those already on. Once
    // the gauge is off, each call ends one power in this order: with part C and colour cycling
    // both on, part C goes first and the colours on the next call. The power that the active cheat
    // grants is passed over.
    if (PowerGauge.GetEnabled()) {
        PowerGauge.Update(clock);
    } else if (Phasing) {
        Tint = Color::White;
        Alpha = 1.0f;
        Phasing = false;
    } else if (PartB->IsAttached() && cheat != 2) {
        // The part leaves at the racer's own speed, converted to the display units its flight
        // uses.
        PartB->Detach(body ? UnitConverter::ToDisplayUnits(GetLinearVelocity()) : Vector2(0.0f, 0.0f));
    } else if (PartC->GetEnabled() && cheat != 3) {
        PartC->Deactivate();
    } else if (PartA->GetEnabled() && cheat != 4) {
        PartA->Deactivate();
    } else if (ColourCycling && cheat != 1) {
        Tint = Color::White;
        ColourCycling = false;
    }

    if (Phasing) {
        Alpha = Ease(Alpha, 0.5f, 0.1);
        Tint = Color::Lerp(Tint, PhaseTint, 0.1f);
    }
    if (ColourCycling) {
        Tint = Color::Lerp(Tint, CycleColour, 0.2f);
        // A new target colour is drawn about every tenth of a second, while the tint moves a fifth
        // of the way toward it per call, so colours blend instead of jumping.
        if (CycleTimer > 0.1f) {
            CycleColour = RandomHelper::NextColor();
            CycleTimer = 0.0f;
        }
        if (body)
            ColourEmitter->Burst(GetDisplayPosition() - Vector2(10.0f, 0.0f), BodyOrigin.X, 350.0f, 1, 0.3f,
                                 DeviceInfo::DisplayScale * 3.0f, UnitConverter::ToDisplayUnits(GetLinearVelocity()) / 2.0f);
        CycleTimer = CycleTimer + elapsed;
    }
    // Runs whether or not thrust is requested, so the ramp after a vent also passes while gliding.
    ThrustRampTime = ThrustRampTime + elapsed;
    if (body && GetSpeed() > 15.0f) EmitTrail();
}

void PlayerCharacter::UpdateBoost(const GameClock& clock) {
    // Contacts have no clock, so they only raise the flag, and the boost is timed from here. This
    // comes before the early return so that a trigger is not left waiting while the racer stands
    // still.
    if (BoostTriggered) {
        BoostStartTime = clock.TotalMilliseconds();
        BoostTriggered = false;
    }
    if (!body || GetSpeed() == 0.0f) return;
    // For 100 ms the strength climbs a tenth of the remaining way per call, then falls by a
    // twentieth per call. With a power of 6 the target is 9, so the first calls give 0.9 and 1.71.
    if (clock.TotalMilliseconds() - BoostStartTime < 100.0) BoostStrength = Ease(BoostStrength, BoostPower * 1.5f, 0.1);
    else BoostStrength = Ease(BoostStrength, 0.0f, 0.05);
    if (BoostStrength > 0.1f) {
        const float elapsed = clock.ElapsedSeconds();
        const Vector2 d = MathUtil::VectorFromAngle(BoostAngle);
        // On the ground most of the push goes through the wheel, in the air through the box. At
        // strength 9 and 0.02 seconds that is torque 45 and force 18, against force 54 and torque
        // 9.
        if (OnGround) {
            if (Wheel) Wheel->ApplyTorque(BoostStrength * elapsed * 250.0f);
            body->ApplyForce(d * (BoostStrength * elapsed * 100.0f));
        } else {
            body->ApplyForce(d * (BoostStrength * elapsed * 300.0f));
            if (Wheel) Wheel->ApplyTorque(BoostStrength * elapsed * 50.0f);
        }
        if (GetSpeed() > 4.0f) CharacterBase::UpdateBoost(clock);
    }
}

// --- powers ---------------------------------------------------------------------------------------

void PlayerCharacter::ApplyActiveCheat() {
    // Passing true leaves the gauge alone, and HandleTouch does not end the cheat's own power, so
    // it lasts.
    switch (ActiveCheat()) {
        case 1: StartColourCycle(true); break;
        case 2: AttachPartB(true); break;
        case 3: EnablePartC(true); break;
        case 4: EnablePartA(true); break;
        default: break;
    }
}

// Phasing has no cheat, so it always runs on the gauge.
void PlayerCharacter::StartPhase() {
    Phasing = true;
    Blink.SetInterval(0.2f);
    PowerGauge.Start(PhaseDuration, Color::White);
}

void PlayerCharacter::StartColourCycle(bool fromCheat) {
    ColourCycling = true;
    CycleColour = RandomHelper::NextColor();
    CycleTimer = 0.0f;
    // A pickup of the power that the cheat already grants starts no gauge, since there is nothing
    // to time out.
    if (!fromCheat && ActiveCheat() != 1) PowerGauge.Start(6.0f, Color::White);
}

void PlayerCharacter::AttachPartB(bool fromCheat) {
    PartB->Activate();
    if (!fromCheat && ActiveCheat() != 2) PowerGauge.Start(6.0f, Color::White);
}

void PlayerCharacter::EnablePartC(bool fromCheat) {
    PartC->Enable(true);
    if (!fromCheat && ActiveCheat() != 3) PowerGauge.Start(9.0f, Color::White);
}

void PlayerCharacter::EnablePartA(bool fromCheat) {
    PartA->Enable(true);
    if (!fromCheat && ActiveCheat() != 4) PowerGauge.Start(9.0f, Color::White);
}

// --- contacts -------------------------------------------------------------------------------------

bool PlayerCharacter::OnCollision(Fixture*, Fixture* other, Contact*) {
    // The result tells the physics engine whether the touch is solid: false lets the racer pass
    // through, true makes it collide.
    if (Crashed || !other) return false;
    return HandleContact(other->GetBody());
}

bool PlayerCharacter::OnPartCContact(Fixture*, Fixture* other, Contact*) {
    // No Crashed test is needed here, because HandleContact makes it.
    return other ? HandleContact(other->GetBody()) : false;
}

bool PlayerCharacter::OnPartAContact(Fixture*, Fixture* other, Contact*) {
    return other ? HandleContact(other->GetBody()) : false;
}

void PlayerCharacter::OnWheelSeparation(Fixture*, Fixture*) {
    // Slow ground ends with the contact, so the next slow surface has to set it again.
    OnSlowSurface = false;
    OnGround = false;
    GroundBody = nullptr;
}

bool PlayerCharacter::OnWheelCollision(Fixture*, Fixture* other, Contact*) {
    if (Crashed || !other) return false;
    const BodyTag* tag = TagOf(other->GetBody());
    if (!tag) return false;
    // The box reports force fields to HandleContact itself, so letting the wheel do so too would
    // add a second pull.
    if (tag->Tag == Tags::ForceFieldTag || tag->Tag == Tags::IgnoredWheelTag) return false;
    if (tag->Tag != Quenby::LayerSystem::LevelFormat::TerrainBodyTag) return HandleContact(other->GetBody());
    // Terrain with code -1 means a fall: the position is saved, the sound plays only the first
    // time, and false lets the racer drop on through.
    if (tag->Code == -1) {
        if (body) LastPosition = GetSimPosition();
        if (!Fell) Gameplay::PlayRaceSound(Names::SoundFall, 1.0f);
        Fell = true;
        return false;
    }
    // Tested before the OnGround return, so that rolling from normal onto slow terrain without a
    // jump still slows the wheel.
    if (tag->Code == -3) OnSlowSurface = true;
    // Further terrain touched while grounded is turned down, so GroundBody stays the body first
    // landed on.
    if (OnGround) return false;
    // A landing at forward speed raises dust, unless phasing, and gives the wheel a kick so that
    // it keeps rolling.
    if (body && GetLinearVelocity().X > 3.0f) {
        if (!Phasing)
            DustEmitter->Burst(GetDisplayPosition() + Vector2(10.0f, 65.0f), 10.0f, 20.0f, 3, 1.0f, 1.0f,
                               Vector2(0.0f, 0.0f), Color::White * Alpha);
        if (Wheel) Wheel->ApplyTorque(15.0f);
    }
    OnGround = true;
    // Kept so that Update can notice when this body is taken out of the world.
    GroundBody = other->GetBody();
    return true;
}

// Looks up the touched body's tag, applies the matching effect and returns whether the touch is
// solid. The box, the wheel and both part sensors all end up here, often for the same object, so
// one-time effects are guarded by the collected keys.
bool PlayerCharacter::HandleContact(Body* other) {
    if (Crashed) return false;
    const BodyTag* tag = TagOf(other);
    if (!tag || tag->Tag.empty()) return false;
    const auto found = ContactTable().find(tag->Tag);
    if (found == ContactTable().end()) return false;
    // Tag and code together identify an object: a tag "gem" with code 7 gives "gem7". Two objects
    // with the same tag and code would count as one.
    const std::string key = tag->Tag + std::to_string(tag->Code);
    const bool collected = IsCollected(key);
    auto property = [&](const char* name, float fallback) {
        auto it = tag->Properties.find(name);
        return it == tag->Properties.end() ? fallback : it->second;
    };
    switch (found->second) {
        case CaseSpinningPickup:
            if (!collected) {
                // This boost is mild and level and also fills the tank. The direction pickup below
                // is six times as strong and takes its angle from the level data.
                BoostTriggered = true;
                Fuel = FuelCapacity;
                BoostPower = 1.0f;
                BoostAngle = 0.0f;
                Collect(key, tag->Value);
            }
            return false;
        case CaseSparklePickup:
            if (!collected) {
                SparklesCollected = SparklesCollected + 1;
                Collect(key, tag->Value);
            }
            return false;
        case CaseDirectionPickup:
            if (!collected) {
                BoostTriggered = true;
                BoostPower = 6.0f;
                BoostAngle = property(Tags::AngleProperty, 0.0f);
                Collect(key, tag->Value);
            }
            return false;
        case CasePickupA:
            if (!collected) {
                StartPhase();
                Collect(key, tag->Value);
            }
            return false;
        case CasePickupB:
            if (!collected) {
                StartColourCycle(false);
                Collect(key, tag->Value);
            }
            return false;
        case CasePickupC:
            if (!collected) {
                AttachPartB(false);
                Collect(key, tag->Value);
            }
            return false;
        case CaseBumper:
            // A bumper stays solid on each touch but gives its points only once.
            if (Phasing) return false;
            if (!collected) Collect(key, tag->Value);
            return true;
        case CaseFloatingBlock:
            if (!Phasing) Slowed = true;
            return false;
        case CaseGapGate:
        case CaseWallColumn:
            // Solid unless phasing, with nothing collected.
            return !Phasing;
        case CaseAirVent: {
            if (Phasing) return false;
            if (!collected) {
                const float s = property(Tags::StrengthProperty, 1.0f);
                // The finite test keeps a bad strength from the level data out of the body's
                // motion. Negative Y makes a positive strength blow upward.
                if (body && std::isfinite(s)) body->ApplyForce(Vector2(0.0f, -700.0f * s));
                // Restarts the ramp in HandleTouch, so thrust is weak just after the vent and a
                // stronger vent delays it longer.
                ThrustRampTime = 0.0f;
                // A strength of 0 or less (or none) would stall or reverse the ramp.
                ThrustRampLength = s > MinimumRampLength ? s : MinimumRampLength;
                Collect(key, tag->Value);
            }
            return false;
        }
        case CasePickupD:
            if (!collected) {
                EnablePartC(false);
                Collect(key, tag->Value);
            }
            return false;
        case CasePickupE:
            if (!collected) {
                EnablePartA(false);
                Collect(key, tag->Value);
            }
            return false;
        case CaseSmashBlock:
            if (collected) return false;
            // With part A the block is marked as smashed without giving points, and it stays
            // passable after the part has gone. Without the part it is solid.
            if (PartA->GetEnabled()) {
                Collected[key] = true;
                return false;
            }
            return true;
        case CasePulsingPickup:
        case CaseSwingBar:
            // Colour cycling protects from a crash just as phasing does.
            if (!Phasing && !ColourCycling) Crash();
            return false;
        case CaseSlowZone:
            if (!Phasing) OnSlowSurface = true;
            return false;
        case CaseForceField: {
            if (!body || !other) return false;
            const Vector2 toward = other->Position() - GetSimPosition();
            const double d = std::sqrt(static_cast<double>(toward.X) * toward.X + static_cast<double>(toward.Y) * toward.Y);
            // Written as a negation so that a distance that is not a number is turned away too.
            // Closer than 1 there is no pull, which also avoids dividing by almost nothing.
            if (!(d >= 1.0)) return false;
            // The pull falls with the square of the distance: strength 1 at distance 2 gives 2.5.
            // Strength 8 at distance 1 would give 80 and is cut to 20. A negative strength pushes
            // away.
            const float s = std::clamp(static_cast<float>(10.0 * property(Tags::StrengthProperty, 1.0f) / (d * d)), -20.0f, 20.0f);
            if (!std::isfinite(s)) return false;  // a field of no number pulls nowhere
            body->ApplyForce(Vector2(static_cast<float>(toward.X / d), static_cast<float>(toward.Y / d)) * s);
            return false;
        }
        case CaseTerrain:
        default:
            return false;
    }
}

// The key is marked even when no points are due. Points lose their fraction, so 2.9 counts as 2.
void PlayerCharacter::Collect(const std::string& key, float points) {
    if (points > 0.0f && Points && body)
        Points->AddPoints(TruncateToInt(points), GetDisplayPosition(), Color::White, 1.0f);
    Collected[key] = true;
}

// --- start, finish, crash ---------------------------------------------------------------------------

void PlayerCharacter::UpdateStartDelay(const GameClock& clock) {
    StartTimer = StartTimer + clock.ElapsedSeconds();
    // The racer stays as it was for the first 2.2 seconds, then fades in with a trail.
    if (StartTimer > 2.2f) {
        Alpha = Ease(Alpha, 1.0f, 0.1);
        EmitTrail();
    }
}

// Ends the powers at the finish, including one granted by a cheat, which HandleTouch would have
// left on.
void PlayerCharacter::Reset() {
    Alpha = 1.0f;
    Tint = Color::White;
    PartC->Deactivate();
    PartB->Detach(body ? UnitConverter::ToDisplayUnits(GetLinearVelocity()) : Vector2(0.0f, 0.0f));
    PartA->Deactivate();
    Phasing = ColourCycling = false;
    Finished = true;
}

void PlayerCharacter::StartFinish(int32_t stars) {
    Celebrating = true;
    // Both start at 0 so that UpdateFinish can grow and fade the star text in.
    StarTextScale = StarTextAlpha = 0.0f;
    Gameplay::PlayRaceSound(Names::SoundFinish, 1.0f);
    Stars = stars;
}

void PlayerCharacter::UpdateFinish(const GameClock& clock) {
    FinishTimer = FinishTimer + clock.ElapsedSeconds();
    // The racer starts to fade after 2.5 seconds. The star icon and text multiply their alpha by
    // this one, so they vanish with it.
    if (FinishTimer > 2.5f) Alpha = Ease(Alpha, 0.0f, 0.1);
    if (Celebrating && body) {
        const Vector2 at = GetDisplayPosition();
        StarTextPosition = at + Vector2(-60.0f, -100.0f);
        StarIcon.Position = at + Vector2(60.0f, -100.0f);
        StarTextAlpha = Ease(StarTextAlpha, 1.0f, 0.1);
        StarTextScale = Ease(StarTextScale, 1.3f, 0.1);
        StarIcon.Alpha = StarTextAlpha * Alpha;
        const float s = StarTextScale * DeviceInfo::DisplayScale;
        StarIcon.Scale = Vector2(s, s);
    }
}

void PlayerCharacter::Crash() {
    if (body) CrashEmitter->Burst(GetDisplayPosition(), 100.0f, 100.0f, TruncateToInt(20.0 * DeviceInfo::PerformanceFactor),
                                  1.0f, 1.0f, Vector2(0.0f, 0.0f));
    Gameplay::PlayRaceSound(Names::SoundCrash, 1.0f);
    // Saved for Update, which rebuilds the bodies at this position.
    if (body) LastPosition = GetSimPosition();
    Crashed = true;
}

void PlayerCharacter::EmitTrail() {
    if (!body) return;
    const Vector2 h = GetHeading();
    // Particles start around a point 100 units ahead, scattered by 110 in a random direction, and
    // move against the travel, so the racer passes through them.
    TrailEmitter->Emit(GetDisplayPosition() + h * 100.0f + RandomHelper::NextUnitVector() * 110.0f,
                       -(GetLinearVelocity()) * 30.0f, DeviceInfo::DisplayScale * 2.0f, MathUtil::AngleOf(h), 0.0f,
                       0.4f, Color::White * 0.5f);
}

Corbel::Framework::Vector2 PlayerCharacter::GetHeading() const {
    // Without a body the racer counts as facing right, so callers still get a usable direction.
    return body ? Input::DirectionOf(GetLinearVelocity()) : Vector2(1.0f, 0.0f);
}

float PlayerCharacter::GetWheelAngle() const { return Wheel ? Wheel->Rotation() : 0.0f; }

// In simulation units, unlike the display position at which DrawWheel paints.
Corbel::Framework::Vector2 PlayerCharacter::GetWheelPosition() const { return Wheel ? Wheel->Position() : Vector2(0.0f, 0.0f); }

void PlayerCharacter::MarkPositionX() {
    // Only X is taken; Y keeps the value from the last saved position.
    if (body) LastPosition.X = GetSimPosition().X;
}

// --- drawing --------------------------------------------------------------------------------------

void PlayerCharacter::Draw(SpriteBatch& batch) {
    CharacterBase::Draw(batch);
    // A crashed racer loses its effects, gauge and name, but the star display below does not
    // depend on this.
    if (!Crashed) {
        SparkEmitter->DrawAt(batch);
        ColourEmitter->DrawAt(batch);
        TrailEmitter->DrawAt(batch);
        // The gauge disappears as soon as the finish timer has begun to run.
        if (body && PowerGauge.GetEnabled() && FinishTimer == 0.0f)
            PowerGauge.Draw(batch, GetDisplayPosition() - Vector2(0.0f, 120.0f));
        auto& services = Gameplay::RaceServices::Current();
        if (body && NameFont && services.InMatch())
            Quenby::Utilities::TextHelper::DrawString(batch, *NameFont, services.LocalPlayerName(),
                                                      GetDisplayPosition() + Vector2(0.0f, -75.0f), Color::White * Alpha,
                                                      1, DeviceInfo::DisplayScale);
    }
    if (Celebrating) {
        StarIcon.Draw(batch);
        Quenby::Display::GlyphFont::DrawString(batch, std::to_string(Stars) + StarSuffix, StarTextPosition,
                                               Color::White * StarTextAlpha * Alpha, StarTextScale * DeviceInfo::DisplayScale,
                                               1);
    }
}

void PlayerCharacter::DrawPartA(SpriteBatch& batch) {
    if (body) PartA->Draw(batch, GetDisplayPosition(), GetHeading(), Tint * Alpha);
}

void PlayerCharacter::DrawPartC(SpriteBatch& batch) {
    if (body) PartC->Draw(batch, GetDisplayPosition(), GetHeading(), Tint * Alpha);
}

void PlayerCharacter::DrawPartB(SpriteBatch& batch) {
    // Called for a detached part too: it ignores this position then and draws itself where its
    // flight has taken it.
    if (body) PartB->Draw(batch, GetDisplayPosition(), body->Rotation(), Tint * Alpha);
}

void PlayerCharacter::DrawBody(SpriteBatch& batch) {
    if (!body) return;
    Animator.Draw(batch, GetDisplayPosition() + Vector2(-5.0f, -10.0f), body->Rotation(), DeviceInfo::DisplayScale * 1.65f,
                  Tint * Alpha, Corbel::Framework::SpriteEffects::None);
}

void PlayerCharacter::DrawWheel(SpriteBatch& batch) {
    // Dust goes first so that the wheel covers it, and it is drawn even when there is no wheel.
    DustEmitter->DrawAt(batch);
    if (!Wheel || !WheelTexture) return;
    batch.Draw(WheelTexture, UnitConverter::ToDisplayUnits(Wheel->Position()), std::nullopt, Tint * Alpha, Wheel->Rotation(),
               WheelOrigin, DeviceInfo::DisplayScale, Corbel::Framework::SpriteEffects::None, 0.0f);
}

}  // namespace ZellCore::Characters

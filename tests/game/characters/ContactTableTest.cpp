/*
 * Checks what touching a tagged body does to the racer: the powers, fuel, points and marks it
 * changes, and whether the contact is solid. The contacts are not simulated: each test makes a
 * body with Tagged and hands it straight to HandleContact, or a fixture of it to OnWheelCollision,
 * then reads the racer and the point counter. A large table covers the tags against the phasing,
 * colour cycling and collected states, and the tests after it cover repeated touches, bodies
 * without a tag, bad strengths and the wheel's own rules for ground.
 */
#include <cmath>
#include <functional>

#include "engine/Input/InputState.h"
#include "framework/input/KeyboardState.h"
#include "game/Objects/ObjectNames.h"
#include "physics/collision/shapes/Shapes.h"
#include "scene/LayerSystem/LevelFormat.h"
#include "tests/game/characters/RacerTestSupport.h"

namespace {

using GameTest::RacerFixture;
using GirderPhysics::Dynamics::Body;
using ZellCore::Characters::PlayerCharacter;
namespace Tags = ZellCore::Objects::ObjectNames;

class ContactTableTest : public RacerFixture {};

// One contact: the tag and value of the body touched, the racer's state before it, the answer
// HandleContact must give, and a check of what it left behind.
struct Row {
    const char* tag;
    float value;
    bool phasing;
    bool cycling;
    bool collected;
    bool solid;
    std::function<void(const PlayerCharacter&, const ZellCore::Gameplay::TimeCounter&)> check;
};

// Names for the true flags, so that a row reads by its words; a flag written false is simply off.
// The column order is phasing, cycling, collected, solid, and as all four are plain bools a
// swapped pair still compiles.
const bool Phase = true, Cycle = true, Done = true, Solid = true;

TEST_F(ContactTableTest, EachTagActsAsItsCaseSaysForPhasingColourCyclingAndCollected) {
    using R = const PlayerCharacter&;
    using P = const ZellCore::Gameplay::TimeCounter&;
    // One mark is allowed because a row that starts as collected has put its own there before the
    // contact; what must not change is the points.
    auto nothingCollected = [](R r, P p) {
        EXPECT_TRUE(r.Collected.empty() || r.Collected.size() == 1u);
        EXPECT_EQ(p.Points, 0);
    };
    const std::vector<Row> rows = {
        {Tags::SpinningPickupTag, 1, false, false, false, false, [](R r, P p) {
             EXPECT_TRUE(r.BoostTriggered);
             // The loop sets the fuel to 0.5 before the contact, so a full tank here can only come
             // from the pickup.
             EXPECT_EQ(r.Fuel, r.FuelCapacity);
             EXPECT_EQ(r.BoostPower, 1.0f);
             EXPECT_EQ(p.Points, 1);
         }},
        {Tags::SpinningPickupTag, 1, false, false, Done, false, [](R r, P p) {
             EXPECT_FALSE(r.BoostTriggered);
             EXPECT_EQ(p.Points, 0);
         }},
        {Tags::SparklePickupTag, 25, Phase, false, false, false, [](R, P p) {
             // This count belongs to the class, not to the racer, and the collected sparkle row
             // below expects 0 again, so the resets at the top of the loop have to clear it.
             EXPECT_EQ(PlayerCharacter::SparklesCollected, 1);
             EXPECT_EQ(p.Points, 25);
         }},
        {Tags::SparklePickupTag, 25, false, false, Done, false, [](R, P) { EXPECT_EQ(PlayerCharacter::SparklesCollected, 0); }},
        {Tags::DirectionPickupTag, 5, false, false, false, false, [](R r, P p) {
             EXPECT_TRUE(r.BoostTriggered);
             EXPECT_EQ(r.BoostPower, 6.0f);
             // The 1.25 is the angle property the loop gives to each body it makes; the 5 points
             // are the row's value.
             EXPECT_EQ(r.BoostAngle, 1.25f);
             EXPECT_EQ(p.Points, 5);
         }},
        {Tags::PickupATag, 3, false, false, false, false, [](R r, P) {
             EXPECT_TRUE(r.Phasing);
             EXPECT_TRUE(r.PowerGauge.GetEnabled());
             EXPECT_EQ(r.Blink.GetInterval(), 0.2f);
         }},
        {Tags::PickupATag, 3, false, false, Done, false, [](R r, P) { EXPECT_FALSE(r.Phasing); }},
        {Tags::PickupBTag, 3, false, false, false, false, [](R r, P) { EXPECT_TRUE(r.ColourCycling); }},
        {Tags::PickupCTag, 5, false, false, false, false, [](R r, P) { EXPECT_TRUE(r.PartB->IsAttached()); }},
        {Tags::PickupDTag, 5, false, false, false, false, [](R r, P) {
             EXPECT_TRUE(r.PartC->GetEnabled());
             EXPECT_NE(r.PartC->GetSensorFixture(), nullptr);
         }},
        {Tags::PickupETag, 5, false, false, false, false, [](R r, P) {
             EXPECT_TRUE(r.PartA->GetEnabled());
             EXPECT_NE(r.PartA->GetSensorFixture(), nullptr);
         }},
        {Tags::BumperTag, 0, false, false, false, Solid, [](R r, P) { EXPECT_EQ(r.Collected.size(), 1u); }},
        {Tags::BumperTag, 0, Phase, false, false, false, [](R r, P) { EXPECT_TRUE(r.Collected.empty()); }},
        {Tags::BumperTag, 0, false, Cycle, Done, Solid, nothingCollected},
        {Tags::FloatingBlockTag, 0, false, false, false, false, [](R r, P) { EXPECT_TRUE(r.Slowed); }},
        {Tags::FloatingBlockTag, 0, Phase, false, false, false, [](R r, P) { EXPECT_FALSE(r.Slowed); }},
        {Tags::GapGateTag, 0, false, Cycle, false, Solid, nothingCollected},
        {Tags::GapGateTag, 0, Phase, false, false, false, nothingCollected},
        {Tags::WallColumnTag, 0, false, Cycle, false, Solid, nothingCollected},
        {Tags::WallColumnTag, 0, Phase, false, false, false, nothingCollected},
        {Tags::AirVentTag, 0, false, false, false, false, [](R r, P) {
             // The ramp takes its length from the strength property, 2 for each body of the loop,
             // and starts again from 0. Where the vent is ignored, because of phasing or an
             // earlier touch, the length must be 0.01 and not the 2 of the row before.
             EXPECT_EQ(r.ThrustRampLength, 2.0f);
             EXPECT_EQ(r.ThrustRampTime, 0.0f);
         }},
        {Tags::AirVentTag, 0, Phase, false, false, false, [](R r, P) { EXPECT_EQ(r.ThrustRampLength, 0.01f); }},
        {Tags::AirVentTag, 0, false, false, Done, false, [](R r, P) { EXPECT_EQ(r.ThrustRampLength, 0.01f); }},
        {Tags::SmashBlockTag, 0, false, false, false, Solid, [](R r, P) { EXPECT_TRUE(r.Collected.empty()); }},
        {Tags::SmashBlockTag, 0, false, false, Done, false, nothingCollected},
        {Tags::PulsingPickupTag, 0, false, false, false, false, [](R r, P) { EXPECT_TRUE(r.Crashed); }},
        {Tags::PulsingPickupTag, 0, Phase, false, false, false, [](R r, P) { EXPECT_FALSE(r.Crashed); }},
        {Tags::PulsingPickupTag, 0, false, Cycle, false, false, [](R r, P) { EXPECT_FALSE(r.Crashed); }},
        {Tags::SwingBarTag, 0, false, false, false, false, [](R r, P) { EXPECT_TRUE(r.Crashed); }},
        {Tags::SwingBarTag, 0, false, Cycle, false, false, [](R r, P) { EXPECT_FALSE(r.Crashed); }},
        {Tags::SlowZoneTag, 0, false, false, false, false, [](R r, P) { EXPECT_TRUE(r.OnSlowSurface); }},
        {Tags::SlowZoneTag, 0, Phase, false, false, false, [](R r, P) { EXPECT_FALSE(r.OnSlowSurface); }},
        {Quenby::LayerSystem::LevelFormat::TerrainBodyTag, 0, false, false, false, false, nothingCollected},
        {"no such tag", 9, false, false, false, false, nothingCollected},
        {"", 9, false, false, false, false, nothingCollected},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.tag) + (row.phasing ? " phasing" : "") + (row.cycling ? " cycling" : "") +
                     (row.collected ? " collected" : ""));
        // One racer serves all the rows, so its state and the points are reset first. The row's
        // own flags are set after Respawn, so that nothing it resets can undo them.
        racer->Respawn(Corbel::Framework::Vector2(0.0f, 0.0f));
        points.Reset();
        racer->Phasing = row.phasing;
        racer->ColourCycling = row.cycling;
        racer->Fuel = 0.5f;
        racer->BoostTriggered = false;
        // Each body gets both properties whether its tag uses them or not. The index 7 matters for
        // the mark made on the next line.
        auto* other = Tagged(row.tag, row.value, 7, {{Tags::AngleProperty, 1.25f}, {Tags::StrengthProperty, 2.0f}});
        // Marks are keyed by the tag's text followed directly by the body's index, so index 7
        // gives the tag with a 7 at its end. A key built in another way would not be found, and
        // the collected rows would act as first touches.
        if (row.collected) racer->Collected[std::string(row.tag) + "7"] = true;
        EXPECT_EQ(racer->HandleContact(other), row.solid);
        row.check(*racer, points);
    }
}

TEST_F(ContactTableTest, APickupCollectedByTheBoxIsNotCollectedAgainByTheWheel) {
    auto* pickup = Tagged(Tags::SpinningPickupTag, 1.0f, 3);
    racer->HandleContact(pickup);
    // Lowered between the two touches so that a second collection would show twice: the fuel would
    // be filled again and the points would reach 2.
    racer->Fuel = 0.2f;
    racer->HandleContact(pickup);
    EXPECT_EQ(points.Points, 1);
    EXPECT_EQ(racer->Fuel, 0.2f);
    EXPECT_TRUE(racer->IsCollected(std::string(Tags::SpinningPickupTag) + "3"));
}

// The counterpart of the table's smash block rows: without part A an unmarked block is solid and
// stays unmarked. With it the contact is let through and the mark is made, but the tag's value of
// 4 is not added to the points.
TEST_F(ContactTableTest, ASmashBlockTouchedWithPartAIsMarkedWithoutPointsAndLetThrough) {
    racer->EnablePartA(false);
    auto* block = Tagged(Tags::SmashBlockTag, 4.0f, 2);
    EXPECT_FALSE(racer->HandleContact(block));
    EXPECT_TRUE(racer->IsCollected(std::string(Tags::SmashBlockTag) + "2"));
    EXPECT_EQ(points.Points, 0);
}

// Covers a body with no user data, one whose user data is a string and not a BodyTag, and no body
// at all. The handlers have to check the kind of the user data before reading a tag from it, and
// the wheel's handler must do so through a fixture as well.
TEST_F(ContactTableTest, ABodyWithoutATagOrAnotherKindOfUserDataDoesNothing) {
    Body* bare = world.CreateBody();
    Body* other = world.CreateBody(std::string("text, not a tag"));
    EXPECT_FALSE(racer->HandleContact(bare));
    EXPECT_FALSE(racer->HandleContact(other));
    EXPECT_FALSE(racer->HandleContact(nullptr));
    EXPECT_FALSE(racer->OnWheelCollision(nullptr, bare->CreateFixture(GirderPhysics::Collision::Shapes::CircleShape(0.1f, 1.0f)), nullptr));
    EXPECT_TRUE(racer->Collected.empty());
}

TEST_F(ContactTableTest, AnAirVentOfNoStrengthKeepsAPositiveRampSoThrustNeverAddsFuel) {
    Corbel::Framework::Input::Keyboard::Clear();  // no change left unread by the tests before
    // Thrust uses fuel in proportion to ramp time over ramp length. With a time of 0.5, a length
    // of -3 would make the use negative and so add fuel, and a NaN length would turn the fuel into
    // NaN.
    for (float strength : {0.0f, -3.0f, std::nanf("")}) {
        SCOPED_TRACE(strength);
        racer->Respawn(Corbel::Framework::Vector2(0.0f, 0.0f));
        racer->HandleContact(Tagged(Tags::AirVentTag, 0.0f, 1, {{Tags::StrengthProperty, strength}}));
        EXPECT_GT(racer->ThrustRampLength, 0.0f);
        // Starts below the capacity of 1.5, so that fuel wrongly added would show as more than 1
        // and not be hidden by the cap.
        racer->Fuel = 1.0f;
        racer->ThrustRampTime = 0.5f;
        Corbel::Framework::Input::Keyboard::SetKeyState(Corbel::Framework::Input::Keys::W, true);
        // A new input state for each strength reads the held key afresh; it must be updated before
        // HandleTouch, which takes the key from it.
        Quenby::Input::InputState input(nullptr);
        input.Update(clock);
        racer->HandleTouch(clock, input);
        EXPECT_TRUE(racer->Thrusting);
        EXPECT_LE(racer->Fuel, 1.0f);
        EXPECT_FALSE(std::isnan(racer->Fuel));
    }
    // Held through the three (released and pressed again between updates, it would read up once).
    Corbel::Framework::Input::Keyboard::SetKeyState(Corbel::Framework::Input::Keys::W, false);
}

TEST_F(ContactTableTest, TheWheelStandsOnGroundOnceFallsIntoHazardsAndIgnoresForceFields) {
    // For terrain the tag's index is the kind of ground: here 0 is plain ground, -3 slow ground
    // and -1 a hazard.
    auto ground = [&](int32_t kind) {
        Body* body = Tagged(Quenby::LayerSystem::LevelFormat::TerrainBodyTag, 4.0f, kind);
        return body->CreateFixture(GirderPhysics::Collision::Shapes::CircleShape(0.1f, 1.0f));
    };
    EXPECT_TRUE(racer->OnWheelCollision(nullptr, ground(0), nullptr));
    EXPECT_TRUE(racer->OnGround);
    EXPECT_FALSE(racer->OnWheelCollision(nullptr, ground(0), nullptr)) << "a second ground while one holds";
    // Lets go of the ground held since the first contact; without this the slow ground below would
    // be refused as a second one.
    racer->OnWheelSeparation(nullptr, nullptr);
    EXPECT_TRUE(racer->OnWheelCollision(nullptr, ground(-3), nullptr));
    EXPECT_TRUE(racer->OnSlowSurface);
    // The slow ground is still held here, yet the hazard is noticed: Fell is set even though the
    // contact is not solid.
    EXPECT_FALSE(racer->OnWheelCollision(nullptr, ground(-1), nullptr));
    EXPECT_TRUE(racer->Fell);
    Body* field = Tagged(Tags::ForceFieldTag, 0.0f, 0, {{Tags::StrengthProperty, 5.0f}});
    EXPECT_FALSE(racer->OnWheelCollision(nullptr, field->CreateFixture(GirderPhysics::Collision::Shapes::CircleShape(1.0f, 1.0f)),
                                         nullptr));
}

}  // namespace

/*
 * Measures the racer's controls as physics: a test sets the racer's state and its touches or keys,
 * runs HandleTouch, Update or HandleContact, steps the world once and works out the force and
 * torque from the change in motion. The tables then compare these with exact figures for thrust,
 * driving and force fields. Further tests follow fuel, the end of powers, the packed state bits,
 * the heading at rest, the start delay and the boost. Touches and keys are static state, so they
 * must be released before and after each test.
 */
#include <cmath>

#include "engine/Input/InputState.h"
#include "framework/host/FrameTimer.h"
#include "framework/host/GameTime.h"
#include "framework/input/KeyboardState.h"
#include "framework/input/TouchPanel.h"
#include "game/Objects/ObjectNames.h"
#include "tests/game/characters/RacerTestSupport.h"

namespace {

using Corbel::Framework::Input::Keyboard;
using Corbel::Framework::Input::Keys;
using Corbel::Framework::Input::Touch::TouchPanel;
using Corbel::Framework::Vector2;
using GameTest::RacerFixture;
using GirderPhysics::Dynamics::Body;

// What one step did to the racer: the force on the system (from the momentum change) and the torque on
// the wheel (from its spin change), with the world's and the bodies' damping off.
struct Push {
    Vector2 force;
    float wheelTorque;
};

// Extends the racer fixture with the input state and the measuring step that the tables share.
class TouchControlTest : public RacerFixture {
protected:
    void SetUp() override {
        // Lifts whatever an earlier test left pressed, then reads the panel once so that those
        // lifts are not waiting for this test's first input update.
        for (int id = 0; id < 8; ++id) TouchPanel::TouchReleased(id, 0, 0, false);
        TouchPanel::GetState();
        Keyboard::SetKeyState(Keys::W, false);
        Keyboard::SetKeyState(Keys::Up, false);
        Still();
    }
    void TearDown() override {
        for (int id = 0; id < 8; ++id) TouchPanel::TouchReleased(id, 0, 0, false);
        Keyboard::SetKeyState(Keys::W, false);
    }
    // With no speed and no damping, and no gravity in the world, the motion after one step comes
    // from the forces of that step alone.
    void Still() {
        for (auto* body : {racer->GetBody(), racer->Wheel}) {
            body->SetLinearDamping(0.0f);
            body->SetAngularDamping(0.0f);
            body->SetLinearVelocity(Vector2(0.0f, 0.0f));
            body->SetAngularVelocity(0.0f);
        }
    }
    // The sum over box and wheel, because the forces the two put on each other cancel out in it
    // and only the push from outside remains.
    Vector2 Momentum() const {
        return racer->GetBody()->LinearVelocity() * racer->GetBody()->Mass() +
               racer->Wheel->LinearVelocity() * racer->Wheel->Mass();
    }
    // The action only applies its forces; the step after it turns them into speed. Force is the
    // change of momentum over dt, and torque the change of spin times the wheel's inertia over dt.
    // A thrust of -18 for 1/60 s changes the momentum by -0.3, which divided by dt gives -18
    // again.
    template <typename Action>
    Push Measure(Action&& action) {
        Still();
        const Vector2 before = Momentum();
        const float spin = racer->Wheel->AngularVelocity();
        action();
        world.Step(dt);
        const Vector2 change = (Momentum() - before) / dt;
        const float torque = (racer->Wheel->AngularVelocity() - spin) * racer->Wheel->GetInertia() / dt;
        return {change, torque};
    }
    void Touch(int x, int y) { TouchPanel::TouchPressed(1, x, y); }

    // Must equal the elapsed time the fixture gives the clock, as the fuel checks compare use by
    // the clock with this.
    const float dt = 1.0f / 60.0f;
    // Lives through a whole test and remembers earlier updates, so a loop over cases has to let it
    // see each finger lifted.
    Quenby::Input::InputState input{nullptr};
};

// The tolerance is 0.02 plus a thousandth of the expected value, so 0.0488 for -28.8 but still
// 0.02 where no force is expected.
void ExpectForce(const Push& push, Vector2 expected) {
    EXPECT_NEAR(push.force.X, expected.X, 0.02f + std::abs(expected.X) * 1e-3f);
    EXPECT_NEAR(push.force.Y, expected.Y, 0.02f + std::abs(expected.Y) * 1e-3f);
}

TEST_F(TouchControlTest, ThrustForceForTouchPlacesFuelAndParts) {
    // The blocked area is the top right corner: x from 921, y up to 115 on a 1024 x 768 screen.
    struct Case {
        const char* name;
        int touchX, touchY;  // -1: no touch
        bool key;
        float fuel;
        bool onGround;
        bool partB, partA, slowed;
        float ramp;
        Vector2 force;
        bool thrusting;
    };
    // Full thrust is -18 in y. Part B makes it 1.6 times as strong, -28.8; part A adds 10 in x,
    // which the ramp does not scale, so it is there in full at the start of the ramp. Being slowed
    // divides both by 1.4. The corner's edge counts as blocked: y 115 gives nothing, 116 thrusts.
    const Case cases[] = {
        {"touch in the air", 500, 400, false, 1.0f, false, false, false, false, 1.0f, {0, -18}, true},
        {"no touch", -1, -1, false, 1.0f, false, false, false, false, 1.0f, {0, 0}, false},
        {"key W", -1, -1, true, 1.0f, false, false, false, false, 1.0f, {0, -18}, true},
        {"touch in the blocked corner", 1000, 50, false, 1.0f, false, false, false, false, 1.0f, {0, 0}, false},
        {"touch at the corner's edge", 921, 115, false, 1.0f, false, false, false, false, 1.0f, {0, 0}, false},
        {"touch just outside the corner", 921, 116, false, 1.0f, false, false, false, false, 1.0f, {0, -18}, true},
        {"ground, fuel 0.4 above the quarter", 500, 400, false, 0.4f, true, false, false, false, 1.0f, {0, -18}, true},
        {"ground, fuel 0.3 below the quarter", 500, 400, false, 0.3f, true, false, false, false, 1.0f, {0, 0}, false},
        {"air, fuel 0.01", 500, 400, false, 0.01f, false, false, false, false, 1.0f, {0, -18}, true},
        {"air, fuel 0", 500, 400, false, 0.0f, false, false, false, false, 1.0f, {0, 0}, false},
        {"part B", 500, 400, false, 1.0f, false, true, false, false, 1.0f, {0, -28.8f}, true},
        {"parts B and A", 500, 400, false, 1.0f, false, true, true, false, 1.0f, {10, -28.8f}, true},
        {"parts B and A, slowed", 500, 400, false, 1.0f, false, true, true, true, 1.0f, {10 / 1.4f, -28.8f / 1.4f}, true},
        {"half way up the ramp", 500, 400, false, 1.0f, false, false, false, false, 0.5f, {0, -9}, true},
        {"part A, start of the ramp", 500, 400, false, 1.0f, false, false, true, false, 0.0f, {10, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        racer->Respawn(Vector2(0.0f, 0.0f));
        world.Step(0.0f);
        if (c.touchX >= 0) Touch(c.touchX, c.touchY);
        Keyboard::SetKeyState(Keys::W, c.key);
        input.Update(clock);
        racer->OnGround = c.onGround;
        // Normally Update sets this, but only HandleTouch runs here. On the ground it is a quarter
        // of the 1.5 capacity, 0.375, which is why a fuel of 0.4 thrusts and 0.3 does not.
        racer->MinimumThrustFuel = c.onGround ? racer->FuelCapacity * 0.25f : 0.0f;
        racer->Fuel = c.fuel;
        if (c.partB) racer->PartB->Activate();
        if (c.partA) racer->PartA->Enable(false);
        racer->Slowed = c.slowed;
        racer->ThrustRampLength = 2.0f;
        // The ramp column is the fraction of the ramp already done: 0.5 becomes 1 second of 2 and
        // gives half the thrust.
        racer->ThrustRampTime = c.ramp * 2.0f;
        const Push push = Measure([&] { racer->HandleTouch(clock, input); });
        ExpectForce(push, c.force);
        EXPECT_EQ(racer->Thrusting, c.thrusting);
        // Fuel burns at 1 a second, scaled by the ramp, so half way up a frame takes 1/120. The
        // last frame's use is not cut to what is left: from 0.01 the expected fuel is about
        // -0.0067.
        const float used = c.thrusting ? dt * std::min(c.ramp, 1.0f) : 0.0f;
        EXPECT_NEAR(racer->Fuel, c.fuel - used, 1e-6f);
        TouchPanel::TouchReleased(1, 0, 0, false);
        Keyboard::SetKeyState(Keys::W, false);
        // The lift read, then an update with the finger up: the next case's press is a touch of its own.
        input.Update(clock);
        input.Update(clock);
    }
}

TEST_F(TouchControlTest, TheUpdateDrivesTheWheelOnTheGroundAndPushesTheBoxInTheAir) {
    struct Case {
        const char* name;
        bool onGround;
        int cheat;
        bool partC, partA, slowed, slowSurface;
        float airForce;
        float torque;
    };
    // The rows also fix which state wins. Slow ground gives 2 even when slowed is set too; in the
    // air slowed beats part C, part A beats cheat 3, and part C beats cheat 4. Cheat 3 alone
    // pushes as part C does, and cheat 4 alone as part A does.
    const Case cases[] = {
        {"ground", true, 0, false, false, false, false, 0.0f, 4.9f},
        {"ground, slowed", true, 0, false, false, true, false, 0.0f, 2.8f},
        {"slow ground", true, 0, false, false, true, true, 0.0f, 2.0f},
        {"air", false, 0, false, false, false, false, 6.2f, 0.0f},
        {"air, part C", false, 0, true, false, false, false, 12.4f, 0.0f},
        {"air, part A", false, 0, false, true, false, false, 3.0f, 0.0f},
        {"air, cheat 3 with part A", false, 3, false, true, false, false, 3.0f, 0.0f},
        {"air, cheat 3 alone", false, 3, false, false, false, false, 12.4f, 0.0f},
        {"air, cheat 4 alone", false, 4, false, false, false, false, 3.0f, 0.0f},
        {"air, cheat 4 with part C", false, 4, true, false, false, false, 12.4f, 0.0f},
        {"air, slowed", false, 0, true, false, true, false, 1.8f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        racer->Respawn(Vector2(0.0f, 0.0f));
        world.Step(0.0f);
        services.cheat = c.cheat;
        racer->OnGround = c.onGround;
        if (c.partC) racer->PartC->Enable(false);
        if (c.partA) racer->PartA->Enable(false);
        racer->Slowed = c.slowed;
        racer->OnSlowSurface = c.slowSurface;
        // Update is measured without HandleTouch, so no thrust is mixed into the force.
        const Push push = Measure([&] { racer->Update(clock); });
        ExpectForce(push, Vector2(c.airForce, 0.0f));
        EXPECT_NEAR(push.wheelTorque, c.torque, 0.02f);
        // The slowed row still measured the weaker 1.8, so Update has to use the slow state for
        // its push before clearing it.
        if (!c.onGround) {
            EXPECT_FALSE(racer->Slowed) << "the first airborne update takes the slow state";
        }
    }
    services.cheat = 0;
}

// The force is ten times the strength over the squared distance, towards the field when the
// strength is positive: 5 at 3 metres gives 50/9, about 5.56. Strength 100 at 2 metres would give
// 250 and is held at 20. Nearer than a metre, or with a NaN strength, there is no force.
TEST_F(TouchControlTest, AForceFieldPullsOrPushesByItsStrengthOverTheSquaredDistanceAndNotWithinAMetre) {
    namespace Tags = ZellCore::Objects::ObjectNames;
    struct Case {
        float strength;
        Vector2 at;
        Vector2 force;
    } cases[] = {
        {5.0f, {3.0f, 0.0f}, {50.0f / 9.0f, 0.0f}},
        {-5.0f, {3.0f, 0.0f}, {-50.0f / 9.0f, 0.0f}},
        {100.0f, {0.0f, -2.0f}, {0.0f, -20.0f}},  // held at 20
        {5.0f, {0.5f, 0.0f}, {0.0f, 0.0f}},
        {std::nanf(""), {3.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strength << " at " << c.at.X << "," << c.at.Y);
        Body* field = Tagged(Tags::ForceFieldTag, 0.0f, 1, {{Tags::StrengthProperty, c.strength}});
        // Placed relative to the box each time, because the steps of the earlier cases have moved
        // it.
        field->SetPosition(racer->GetBody()->Position() + c.at);
        const Push push = Measure([&] { EXPECT_FALSE(racer->HandleContact(field)); });
        ExpectForce(push, c.force);
    }
}

TEST_F(TouchControlTest, FuelRefillsOnTheGroundUpToTheCapacityAndThrustNeedsAQuarterThere) {
    racer->OnGround = true;
    racer->Fuel = 0.3f;
    racer->Update(clock);
    EXPECT_EQ(racer->MinimumThrustFuel, 0.375f);
    // The ground refills 2 a second, so one frame adds 2/60, about 0.033. From 1.49 that would
    // reach 1.523, which is held at the capacity of 1.5 below.
    EXPECT_NEAR(racer->Fuel, 0.3f + 2.0f / 60.0f, 1e-6f);
    racer->Fuel = 1.49f;
    racer->Update(clock);
    EXPECT_EQ(racer->Fuel, 1.5f);
    racer->OnGround = false;
    racer->Update(clock);
    EXPECT_EQ(racer->MinimumThrustFuel, 0.0f);
}

TEST_F(TouchControlTest, PowersEndOnePerFrameWhenTheGaugeStopsAndCheatPowersStay) {
    racer->StartPhase();
    racer->AttachPartB(false);
    // Both powers share the one gauge. Once it has stopped, each HandleTouch ends a single power,
    // phasing first, so part B lasts one call longer.
    racer->PowerGauge.Stop();
    racer->HandleTouch(clock, input);
    EXPECT_FALSE(racer->Phasing);
    EXPECT_TRUE(racer->PartB->IsAttached());
    racer->HandleTouch(clock, input);
    EXPECT_FALSE(racer->PartB->IsAttached());

    services.cheat = 3;
    racer->ApplyActiveCheat();
    EXPECT_TRUE(racer->PartC->GetEnabled());
    EXPECT_FALSE(racer->PowerGauge.GetEnabled()) << "a cheat's power shows no gauge";
    racer->EnablePartC(false);
    EXPECT_FALSE(racer->PowerGauge.GetEnabled()) << "nor does its pickup while the cheat is on";
    // The gauge is off throughout, which would end a power from a pickup; five calls show that the
    // cheat keeps part C on.
    for (int i = 0; i < 5; ++i) racer->HandleTouch(clock, input);
    EXPECT_TRUE(racer->PartC->GetEnabled());
    services.cheat = 0;
}

TEST_F(TouchControlTest, StateBitsPackTheEightFlagsAndNothingElse) {
    racer->OnGround = racer->Thrusting = true;
    // Being on the ground and thrusting give 1 and 2, together 3. A boost strength of 0.2 adds 4
    // and makes 7, while 0.1 is too weak to set that bit.
    racer->BoostStrength = 0.2f;
    EXPECT_EQ(racer->GetStateBits(), 7);
    racer->BoostStrength = 0.1f;
    EXPECT_EQ(racer->GetStateBits(), 3);
    // Sets many more bits than there are flags: the eight are taken, the rest are dropped and must
    // not come back from GetStateBits. Crashed, Fell and ShowHoldAnimation are not part of the
    // bits and stay false.
    racer->SetStateBits(0x7FFFFFFF);
    EXPECT_TRUE(racer->BoostTriggered && racer->PartCOn && racer->PartAOn && racer->PartBOn && racer->Phasing &&
                racer->ColourCycling);
    EXPECT_FALSE(racer->Crashed || racer->Fell || racer->ShowHoldAnimation);
    EXPECT_EQ(racer->GetStateBits() & ~0xFF, 0);
}

TEST_F(TouchControlTest, TheHeadingAtRestIsForwardNotNaN) {
    // At zero speed there is no direction to normalise, and dividing by the length would give NaN,
    // so the heading falls back to the x axis.
    const Vector2 h = racer->GetHeading();
    EXPECT_EQ(h, Vector2(1.0f, 0.0f));
    racer->EmitTrail();  // a trail particle at rest is placed, not NaN
    for (const auto& p : racer->TrailEmitter->GetParticles())
        if (p.IsAlive) {
            EXPECT_FALSE(std::isnan(p.Position.X) || std::isnan(p.Rotation));
        }
}

TEST_F(TouchControlTest, TheStartDelayFadesTheRacerInAfterTwoPointTwoSeconds) {
    clock.SetElapsedSeconds(0.25f);
    // Eight quarter seconds make 2.0, still short of 2.2; the ninth makes 2.25 and the fade
    // begins. Quarters are exact in a float, so the count does not hang on rounding.
    for (int i = 0; i < 8; ++i) racer->UpdateStartDelay(clock);
    EXPECT_EQ(racer->Alpha, 0.0f);
    racer->UpdateStartDelay(clock);
    EXPECT_NEAR(racer->Alpha, 0.1f, 1e-6f);
}

// The boost rises for 100 ms of game time after its pickup: six updates of the game's fixed step,
// wherever on the game clock the pickup falls (a float stamp made that six or seven by its rounding,
// so the same race went differently by how long the player had spent in the menus).
TEST_F(TouchControlTest, ABoostRisesForSixUpdatesWhereverItStartsOnTheGameClock) {
    const Corbel::Framework::TimeSpan step = Corbel::Framework::FrameTimer::DefaultTarget;
    Corbel::Framework::GameTime time;
    Quenby::Utilities::GameClock gameClock;
    racer->GetBody()->SetLinearVelocity(Vector2(10.0f, 0.0f));
    for (int startUpdate = 0; startUpdate < 1500; ++startUpdate) {
        time.Advance(step);
        gameClock.Update(time);
        racer->BoostStrength = 0.0f;
        racer->BoostPower = 1.0f;
        racer->BoostTriggered = true;
        // The boost runs on copies of the time and the clock, so the outer clock moves by just one
        // step between starts and each start point is tried.
        Corbel::Framework::GameTime boost = time;
        Quenby::Utilities::GameClock boostClock = gameClock;
        int rising = 0;
        // Starting from -1 lets the first pass through at strength 0. The loop stops after an
        // update that raised nothing, and that pass is counted too, hence the 1 taken off below:
        // six rises end with rising at 7.
        for (float before = -1.0f; racer->BoostStrength > before; ++rising) {
            before = racer->BoostStrength;
            racer->UpdateBoost(boostClock);
            boost.Advance(step);
            boostClock.Update(boost);
        }
        ASSERT_EQ(rising - 1, 6) << "a boost taken at " << gameClock.TotalMilliseconds() << " ms";
    }
}

}  // namespace

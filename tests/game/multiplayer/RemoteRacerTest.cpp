/*
 * Google Test cases that pin down how the remote opponent's racer turns queued network samples
 * into motion, facing, fading, part states and a name label. A test queues samples in the
 * session's static list, moves the race clock if time matters, calls Update once or more and reads
 * the racer's public state. The sample list, latency, opponent name, race clock, screen and device
 * settings are global, so the fixture sets them again before each test. The race clock, the frame
 * clock and the physics world advance separately, and a test moves just those it needs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "engine/Display/Camera.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/SpriteFont.h"
#include "game/Actors/RemoteRacer.h"
#include "game/Multiplayer/RaceSession.h"
#include "game/Screens/GameplayScreen.h"
#include "game/UI/RaceHudMarker.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace {

using Corbel::Framework::Vector2;
using ZellCore::Actors::RemoteRacer;
using ZellCore::Multiplayer::RaceSession;
using ZellCore::Multiplayer::RemoteSample;

// A font of the given characters, each 10 units wide and 20 high (no texture: it measures, it does not draw).
std::shared_ptr<Corbel::Framework::Graphics::SpriteFont> MeasuringFont(const std::string& characters) {
    std::string b;
    // Writes the low byte first, whatever the byte order of the host. The cast to unsigned keeps
    // the right shift well defined for negative values.
    auto i32 = [&](int32_t v) { for (int k = 0; k < 4; ++k) b.push_back(char((uint32_t(v) >> (8 * k)) & 0xFF)); };
    // Copies the bit pattern through memcpy, since reading a float through an integer pointer
    // would break the aliasing rules.
    auto f32 = [&](float f) { int32_t v; std::memcpy(&v, &f, 4); i32(v); };
    i32(Corbel::Framework::Graphics::SpriteFont::Magic1);
    i32(Corbel::Framework::Graphics::SpriteFont::Magic2);
    i32(0);   // version
    i32(20);  // line spacing
    i32(0);   // spacing
    b.push_back(0);  // no default character
    // The count must equal the number of records the loop below writes, because the records carry
    // no end marker.
    i32(int32_t(characters.size()));
    for (char c : characters) {
        b.push_back(c);
        // Second byte of a two-byte character code, low byte first. This form is right only for
        // plain ASCII characters.
        b.push_back(0);
        for (int32_t v : {0, 0, 10, 20, 0, 0, 10, 20}) i32(v);
        f32(0.0f);
        f32(10.0f);
        f32(0.0f);
    }
    // The data is full of zero bytes. They survive because std::string carries its own length,
    // which a C string would not.
    std::istringstream in(b);
    return std::make_shared<Corbel::Framework::Graphics::SpriteFont>(nullptr, in, 1.0f, "measuring font");
}

class RemoteRacerTest : public ::testing::Test {
protected:
    // Order matters here: the screen size and camera are settled before the racer is built with a
    // pointer to that camera, and the zero-length step comes before Respawn so that there is a
    // body in the world to place. The camera looks at (512, 384), the middle of the 1024 by 768
    // screen, which the name test relies on.
    RemoteRacerTest() {
        Quenby::Platform::DeviceInfo::Family = Quenby::Platform::DeviceInfo::FamilyTablet;
        Quenby::Platform::DeviceInfo::DisplayScale = 1.0f;
        Quenby::Platform::DeviceInfo::PerformanceFactor = 1.0f;
        Quenby::Display::Screen::SetResolution(1024, 768);
        camera.JumpTo(Vector2(512.0f, 384.0f));
        camera.Update(nullptr, nullptr);
        RaceSession::Samples.clear();
        RaceSession::Latency = 0.1f;
        RaceSession::OpponentName = "Opponent";
        Clock().Reset();
        racer = std::make_unique<RemoteRacer>(&world, 1, &camera);
        world.Step(0.0f);  // the body joins the world
        racer->Respawn(Vector2(0.0f, 0.0f));
        clock.SetElapsedSeconds(1.0f / 60.0f);
    }
    // The sample list is static and outlives the fixture, so leftovers would otherwise reach
    // whatever runs next in the same process.
    ~RemoteRacerTest() override { RaceSession::Samples.clear(); }

    // Returns a reference to the shared race clock, so advancing it here changes the time the
    // racer compares with its sample times.
    static ZellCore::UI::RaceHudMarker& Clock() { return ZellCore::Screens::GameplayScreen::RaceClock(); }
    static void Queue(float time, Vector2 position, Vector2 velocity = Vector2(0.0f, 0.0f), int32_t bits = 0) {
        RemoteSample s;
        s.Time = time;
        s.Position = position;
        s.Velocity = velocity;
        s.StateBits = bits;
        RaceSession::Samples.push_back(s);
    }
    // Runs one frame of 1/60 s. It neither advances the race clock nor steps the world, so a
    // position change seen after it comes from the racer itself.
    void Update() { racer->Update(clock); }

    // Declared before the racer, which holds pointers to the world and the camera. Members are
    // destroyed in reverse order, so the racer goes first.
    GirderPhysics::Dynamics::PhysicsWorld world{Vector2(0.0f, 23.0f)};
    Quenby::Display::Camera camera{1.0f};
    std::unique_ptr<RemoteRacer> racer;
    Quenby::Utilities::GameClock clock;
};

TEST_F(RemoteRacerTest, WithoutSamplesItStaysWhereItWasPlacedFacingRight) {
    racer->Launch(Vector2(12.0f, -3.0f));
    for (int i = 0; i < 30; ++i) {
        Clock().Advance(1.0f / 60.0f);
        Update();
        // Gravity is 23, so a freely falling body would drop nearly 2.9 m in these 30 steps (half
        // of 23 times 0.5 squared). The exact comparison below shows that the racer is held in
        // place.
        world.Step(1.0f / 60.0f);
    }
    EXPECT_EQ(racer->GetSimPosition(), Vector2(12.0f, -3.0f));
    EXPECT_EQ(racer->Facing, Vector2(1.0f, 0.0f));
    EXPECT_GT(racer->Alpha, 0.9f);  // launched: it faded in
}

TEST_F(RemoteRacerTest, OnlySamplesNewerThanTheLastAndLessThanTwoSecondsNewerAreTaken) {
    struct Case {
        float time;
        bool taken;
    };
    for (const Case c : {Case{1.0f, false}, Case{0.5f, false}, Case{3.0f, false}, Case{3.1f, false},
                         Case{2.99f, true}, Case{1.01f, true}}) {
        // Respawn must also forget the last sample time. Without that, the sample at 1.0 would be
        // refused as too old after the case that accepted 2.99.
        racer->Respawn(Vector2(0.0f, 0.0f));
        Queue(1.0f, Vector2(1.0f, 0.0f));
        Update();
        ASSERT_EQ(racer->LastSample.Time, 1.0f);
        Queue(c.time, Vector2(5.0f, 0.0f));
        Update();
        // Refused samples leave the queue as well, so they are not tried again in a later frame.
        EXPECT_FALSE(RaceSession::HasSamples());
        EXPECT_EQ(racer->LastSample.Time, c.taken ? c.time : 1.0f) << c.time;
        EXPECT_EQ(racer->Position, c.taken ? Vector2(5.0f, 0.0f) : Vector2(1.0f, 0.0f)) << c.time;
    }
}

TEST_F(RemoteRacerTest, AllSamplesOfAFrameAreTakenAndTheLastAcceptedOneWins) {
    Queue(0.1f, Vector2(1.0f, 0.0f));
    Queue(0.2f, Vector2(2.0f, 0.0f), Vector2(0.0f, 1.0f));
    Queue(0.15f, Vector2(9.0f, 9.0f));  // older than the one before: dropped
    Queue(0.3f, Vector2(3.0f, 0.0f), Vector2(0.0f, 0.0f), RemoteRacer::BitOnGround);
    Update();
    EXPECT_FALSE(RaceSession::HasSamples());
    EXPECT_EQ(racer->LastSample.Time, 0.3f);
    EXPECT_EQ(racer->Position, Vector2(3.0f, 0.0f));
    // The previous values come from the sample at 0.2, the last one accepted before 0.3. The
    // dropped sample at 0.15 leaves no trace in them.
    EXPECT_EQ(racer->PreviousPosition, Vector2(2.0f, 0.0f));
    EXPECT_EQ(racer->PreviousVelocity, Vector2(0.0f, 1.0f));
    EXPECT_EQ(racer->PreviousSampleTime, 0.2f);
    EXPECT_TRUE(racer->OnGround);
    EXPECT_EQ(racer->Facing, Vector2(1.0f, 0.0f));  // no velocity in the last sample
}

// Two extrapolations, blended by how far the race time is past the last sample in units of the latency;
// the body goes 30 % of the way to the blend.
TEST_F(RemoteRacerTest, TheTargetBlendsBothExtrapolationsAndTheBodyEasesTowardIt) {
    struct Case {
        float latency;
        float target;
    };
    // Race time 1.15; the samples at 1.0 (x 0) and 1.1 (x 1.2), both at 10 m/s: A = 1.5, B = 1.7.
    for (const Case c : {Case{0.1f, 1.6f}, Case{0.05f, 1.7f}, Case{0.0f, 1.7f}, Case{10.0f, 1.5f}}) {
        racer->Respawn(Vector2(0.0f, 0.0f));
        // The race clock keeps its time between cases, so it returns to zero before being advanced
        // to 1.15.
        Clock().Reset();
        RaceSession::Latency = c.latency;
        Queue(1.0f, Vector2(0.0f, 0.0f), Vector2(10.0f, 0.0f));
        Queue(1.1f, Vector2(1.2f, 0.0f), Vector2(10.0f, 0.0f));
        Clock().Advance(1.15f);
        Update();
        EXPECT_NEAR(racer->Target.X, c.target, 1e-4f) << c.latency;
        EXPECT_NEAR(racer->GetSimPosition().X, 0.3f * c.target, 1e-4f) << c.latency;
        EXPECT_EQ(racer->Facing, Vector2(1.0f, 0.0f));
    }
    // At the last sample's own time with no latency measured (0 / 0): the newer extrapolation.
    racer->Respawn(Vector2(0.0f, 0.0f));
    Clock().Reset();
    RaceSession::Latency = 0.0f;
    Queue(1.0f, Vector2(0.0f, 0.0f), Vector2(3.0f, 4.0f));
    Queue(1.1f, Vector2(1.0f, 0.0f), Vector2(3.0f, 4.0f));
    Clock().Advance(1.1f);
    Update();
    // The older extrapolation would give 0 + 3 * 0.1 = 0.3, so a result of 1.0 shows that the
    // undefined weight is resolved to the newer sample. Facing is the velocity (3, 4) divided by
    // its length 5.
    EXPECT_NEAR(racer->Target.X, 1.0f, 1e-5f);
    EXPECT_NEAR(racer->Facing.X, 0.6f, 1e-6f);
    EXPECT_NEAR(racer->Facing.Y, 0.8f, 1e-6f);
}

TEST_F(RemoteRacerTest, ItIsInvisibleUntilLaunchedAndThenFadesIn) {
    Update();
    EXPECT_EQ(racer->Alpha, 0.0f);
    racer->Launch(Vector2(0.0f, 0.0f));
    Update();
    EXPECT_FLOAT_EQ(racer->Alpha, 0.1f);
    Update();
    // Each update closes a tenth of the remaining gap to 1: 0 + 0.1 * 1 = 0.1, then 0.1 + 0.1 *
    // 0.9 = 0.19.
    EXPECT_FLOAT_EQ(racer->Alpha, 0.19f);
}

TEST_F(RemoteRacerTest, StateBitsSwitchTheOpponentsPartsAndPartBFliesOffWhenItsBitClears) {
    racer->Launch(Vector2(0.0f, 0.0f));
    const int32_t all = RemoteRacer::BitPartA | RemoteRacer::BitPartB | RemoteRacer::BitPartC | RemoteRacer::BitOnGround;
    Queue(0.1f, Vector2(0.0f, 0.0f), Vector2(2.0f, 0.0f), all);
    Update();
    EXPECT_TRUE(racer->PartB->GetEnabled());
    EXPECT_TRUE(racer->PartA->GetEnabled());
    EXPECT_TRUE(racer->PartC->GetEnabled());
    EXPECT_EQ(racer->PartA->GetSensorFixture(), nullptr);  // a ghost touches nothing
    EXPECT_EQ(racer->PartC->GetSensorFixture(), nullptr);
    // Remembers that the part was on, so that a later cleared bit can be told from a part that was
    // never there.
    EXPECT_TRUE(racer->PartBWasActive);
    EXPECT_GT(racer->SpinRate, 0.0f);

    Queue(0.2f, Vector2(0.0f, 0.0f), Vector2(3.0f, -1.0f), 0);
    Update();
    EXPECT_FALSE(racer->PartB->GetEnabled());
    EXPECT_FALSE(racer->PartBWasActive);
    // Detached with the last velocity in display units; it has flown one frame since.
    EXPECT_NEAR(racer->PartB->FlyVelocity.X, 300.0f - 400.0f / 60.0f, 1e-3f);
    EXPECT_FALSE(racer->PartA->GetEnabled());
    EXPECT_FALSE(racer->PartC->GetEnabled());
    const float spin = racer->SpinRate;
    // No new sample arrives, so the cleared ground bit from the last one still applies.
    Update();
    EXPECT_FLOAT_EQ(racer->SpinRate, spin * 0.98f);  // off the ground the wheel slows
}

TEST_F(RemoteRacerTest, ABurstStopsItsMotionForTheRestOfTheRace) {
    racer->Launch(Vector2(1.0f, 1.0f));
    racer->EmitBurst();
    EXPECT_TRUE(racer->GetCrashed());
    Queue(0.1f, Vector2(50.0f, 0.0f), Vector2(10.0f, 0.0f));
    Clock().Advance(0.5f);
    Update();
    EXPECT_EQ(racer->GetSimPosition(), Vector2(1.0f, 1.0f));
    EXPECT_EQ(racer->LastSample.Time, 0.1f);  // samples are still taken off the queue
}

TEST_F(RemoteRacerTest, TheNameStaysInsideTheVisibleArea) {
    racer->NameFont = MeasuringFont("Opnet");
    const Vector2 size = racer->NameFont->MeasureString(RaceSession::OpponentName);
    ASSERT_GT(size.X, 0.0f);
    struct Case {
        Vector2 at;  // simulation metres
        Vector2 anchor;
    };
    // The first case lies inside the view: (5, 4) m is (500, 400) in display units, and the
    // label's centre sits 75 units above it. The other four lie beyond one edge each, where the
    // centre is held half a text width or height inside the screen while the other axis stays
    // unchanged.
    for (const Case c : {Case{Vector2(5.0f, 4.0f), Vector2(500.0f, 325.0f)},
                         Case{Vector2(-50.0f, 4.0f), Vector2(size.X / 2.0f, 325.0f)},
                         Case{Vector2(90.0f, 4.0f), Vector2(1024.0f - size.X / 2.0f, 325.0f)},
                         Case{Vector2(5.0f, -30.0f), Vector2(500.0f, size.Y / 2.0f)},
                         Case{Vector2(5.0f, 80.0f), Vector2(500.0f, 768.0f - size.Y / 2.0f)}}) {
        racer->Respawn(c.at);
        EXPECT_EQ(racer->NameAnchor(), c.anchor) << c.at.X << "," << c.at.Y;
    }
}

}  // namespace

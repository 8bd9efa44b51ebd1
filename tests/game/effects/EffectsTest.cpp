/*
 * Checks the game's scoring, particle effects, carrier flight, preview racer and fill-rate counter
 * by setting their state directly and stepping them with made-up time. A shared fixture puts the
 * static device settings, the random seed and a 1/60 s clock at known values before each test.
 * Results are read back through counters and positions; the spawn-rate checks compare the free
 * particle slots before and after a call, so they need no knowledge of the random numbers drawn.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/RandomHelper.h"
#include "game/Actors/PreviewRacer.h"
#include "game/Effects/BurstEffect.h"
#include "game/Effects/EffectBoxes.h"
#include "game/Effects/EffectEmitter.h"
#include "game/Gameplay/FrameTiming.h"
#include "game/Gameplay/TimeCounter.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "scene/Particles/ParticleLayer.h"
#include "tests/engine/particles/SpawnRate.h"

namespace {

using Corbel::Framework::Vector2;
using Quenby::Platform::DeviceInfo;
using ZellCore::Gameplay::TimeCounter;

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These statics outlive a test: the phone family and the 1.5 performance factor set
        // further down would otherwise reach whichever test runs next.
        DeviceInfo::Family = DeviceInfo::FamilyTablet;
        DeviceInfo::DisplayScale = 1.0f;
        DeviceInfo::PerformanceFactor = 1.0f;
        Quenby::Utilities::RandomHelper::Initialize(7);
        clock.SetElapsedSeconds(1.0f / 60.0f);
    }
    Quenby::Utilities::GameClock clock;
};

TEST_F(EffectsTest, TheScoreIsTheTimeBonusAndTwentyAPointAndTheShownPointsCountUp) {
    // The bonus is 100 points for each second under 100: (100 - 45.5) * 100 = 5450. A time of 0
    // earns nothing rather than 10000, and times past 100 stay at 0 instead of going negative.
    EXPECT_EQ(TimeCounter::TimeBonus(45.5f), 5450);
    EXPECT_EQ(TimeCounter::TimeBonus(100.0f), 0);
    EXPECT_EQ(TimeCounter::TimeBonus(250.0f), 0);
    EXPECT_EQ(TimeCounter::TimeBonus(0.0f), 0);
    // 5450 + 3 * 20 = 5510.
    EXPECT_EQ(TimeCounter::ComputeScore(3, 45.5f), 5510);
    TimeCounter counter;
    counter.SetTime(12.345f);
    // The time is kept to hundredths of a second.
    EXPECT_EQ(counter.Time, 12.35f);
    counter.AddPoints(25, Vector2(0.0f, 0.0f), Corbel::Framework::Color::White, 1.0f);
    EXPECT_EQ(counter.Popups.Count(), 1);
    EXPECT_EQ(counter.Popups.Get(0).Text, "+25");
    counter.ShownPoints = 0;
    std::vector<int> shown;
    Quenby::Utilities::GameClock frames;
    Corbel::Framework::GameTime time;
    for (int i = 0; i < 40; ++i) {
        time.Advance(Corbel::Framework::TimeSpan(166667));
        frames.Update(time);
        const int before = counter.ShownPoints;
        counter.Update(frames);
        if (counter.ShownPoints != before) shown.push_back(counter.ShownPoints);
    }
    // Each change closes a tenth of the gap, rounded up: 25 left gives 3, 19 left gives 2, and
    // from 9 left the steps are 1, so the count lands on 25 without overshooting.
    EXPECT_EQ(shown, (std::vector<int>{3, 6, 8, 10, 12, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}));
}

TEST_F(EffectsTest, ABurstEffectSpawnsAtMostOneParticlePerUpdate) {
    ZellCore::Effects::BurstEffect burst(10);
    burst.Interval = 0.1f;
    burst.Lifetime = 10.0f;
    burst.Region = Corbel::Framework::Rectangle(0, 0, 10, 10);
    // Five seconds hold fifty intervals, yet one update takes a single particle from the ten; a
    // long frame causes no catch-up burst.
    burst.Update(5.0f);
    EXPECT_EQ(burst.FreeCount(), 9);
}

TEST_F(EffectsTest, TheLayerMakesTheGameBoxKindsWithTheirCapacities) {
    ZellCore::Effects::RegisterEffectBoxKinds();
    using Quenby::Particles::ParticleLayer;
    for (const char* name : {ZellCore::Effects::EffectBoxA::TypeName, ZellCore::Effects::EffectBoxB::TypeName,
                             ZellCore::Effects::EffectBoxC::TypeName, ZellCore::Effects::EffectBoxD::TypeName})
        EXPECT_TRUE(ParticleLayer::HasKind(name)) << name;
    auto region = std::make_shared<Quenby::Utilities::RectangleF>(0.0f, 0.0f, 1000.0f, 500.0f);
    ZellCore::Effects::EffectBoxA a(100, region, 10.0f, 1.0f);
    a.Resize();
    EXPECT_EQ(a.ParticleCount(), 50);
    EXPECT_EQ(a.FreeCount(), 0) << "full after its first fill";
    EXPECT_EQ(a.ToString().rfind(std::string(ZellCore::Effects::EffectBoxA::TypeName) + " ", 0), 0u);

    DeviceInfo::PerformanceFactor = 1.5f;
    ZellCore::Effects::EffectBoxC c(100, region, 2.0f, 1.0f);
    c.Resize();
    // The constructor's 100 is no upper limit: the count can end below it, as in box a, or above
    // it.
    EXPECT_EQ(c.ParticleCount(), 225);
}

TEST_F(EffectsTest, TheFallingAndDriftingBoxesSpawnOneChanceInElevenAndInThree) {
    auto region = std::make_shared<Quenby::Utilities::RectangleF>(0.0f, 0.0f, 1000.0f, 500.0f);
    ZellCore::Effects::EffectBoxC c(100, region, 250.0f, 1.0f);
    c.Resize();
    // The pool must outlast the trials: with no slot free, a lucky draw could not lower FreeCount
    // and would count as a miss.
    ASSERT_GE(c.ParticleCount(), EngineTest::SpawnRateCapacity(11));
    EngineTest::ExpectOneChanceIn(11, [&] {
        const int before = c.FreeCount();
        c.Spawn();
        return before - c.FreeCount();
    });
    ZellCore::Effects::EffectBoxD d(EngineTest::SpawnRateCapacity(3), region, 1.0f, 1.0f);
    d.Resize();
    EngineTest::ExpectOneChanceIn(3, [&] {
        const int before = d.FreeCount();
        d.Spawn();
        return before - d.FreeCount();
    });
}

TEST_F(EffectsTest, TheCarrierArrivesOverTheRacerAndLeavesAfterTheFinish) {
    GirderPhysics::Dynamics::PhysicsWorld world(Vector2(0.0f, 23.0f));
    ZellCore::Actors::PreviewRacer racer(&world);
    racer.SetPosition(Vector2(10.0f, 2.0f));  // display (1000, 200)
    ZellCore::Effects::EffectEmitter carrier;
    carrier.Reset(Vector2(1000.0f, 200.0f));
    EXPECT_EQ(carrier.GetPosition(), Vector2(-2000.0f, -800.0f));
    carrier.UpdateEffectA(clock, racer);
    EXPECT_EQ(carrier.GetPosition(), Vector2(1000.0f - 3000.0f, 200.0f - 1000.0f));
    // Setting Timer jumps along the flight instead of stepping through it. At 2 s the carrier
    // hangs 300 above the racer: 200 - 300 = -100.
    carrier.Timer = 2.0f;
    carrier.UpdateEffectA(clock, racer);
    EXPECT_EQ(carrier.GetPosition(), Vector2(1000.0f, -100.0f));
    carrier.Timer = 6.0f;
    carrier.UpdateEffectB(clock, racer);
    EXPECT_FALSE(carrier.GetEnabled());
    carrier.Timer = 9.0f;
    carrier.UpdateEffectC(clock, racer);
    EXPECT_EQ(carrier.GetPosition(), Vector2(1000.0f, -100.0f));
    // Two seconds later it has left on the side opposite its arrival: 1000 + 3000 = 4000 and 200 -
    // 1000 = -800. It is also enabled again after UpdateEffectB switched it off.
    carrier.Timer = 11.0f;
    carrier.UpdateEffectC(clock, racer);
    EXPECT_EQ(carrier.GetPosition(), Vector2(4000.0f, -800.0f));
    EXPECT_TRUE(carrier.GetEnabled());
}

TEST_F(EffectsTest, ThePreviewRacerSwitchesLookEveryThreeSeconds) {
    GirderPhysics::Dynamics::PhysicsWorld world(Vector2(0.0f, 23.0f));
    ZellCore::Actors::PreviewRacer racer(&world);
    EXPECT_TRUE(racer.OnGround);
    // Halves add up exactly in binary, so six updates make precisely 3.0 s and the strict
    // comparison can be tested; steps of 1/60 s could land on either side.
    clock.SetElapsedSeconds(0.5f);
    for (int i = 0; i < 6; ++i) racer.Update(clock);
    EXPECT_TRUE(racer.OnGround) << "3.0 s is not past 3.0 s";
    EXPECT_NEAR(racer.Angle, 45.0f, 1e-4f);
    racer.Update(clock);
    EXPECT_FALSE(racer.OnGround);
}

TEST_F(EffectsTest, TheFillRateIsPerFrameAndDoesNotOverflow) {
    DeviceInfo::Family = DeviceInfo::FamilyPhone;
    // The fixture does not reset this static count, so the test clears it itself.
    ZellCore::FrameTiming::PixelsDrawn = 0;
    // The sum is 3,774,873,600, above the signed 32-bit maximum of 2,147,483,647; a wrapped total
    // would be negative and fail the check below.
    for (int i = 0; i < 3; ++i) ZellCore::FrameTiming::AddPixels(int64_t(2048) * 1536 * 400);  // beyond 32 bits
    EXPECT_GT(ZellCore::FrameTiming::GetFillRate(), 0.0f);
    ZellCore::FrameTiming::EndFrame();
    ZellCore::FrameTiming::AddPixels(250000);
    // 250000 pixels count as 0.25 million, giving 60. The earlier EndFrame must have cleared the
    // billions added before it.
    EXPECT_EQ(ZellCore::FrameTiming::EndFrame(), 0.25f * 4.0f * 60.0f) << "one frame's pixels, not a running total";
}

}  // namespace

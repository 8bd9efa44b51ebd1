/*
 * Pins down the arithmetic of the particle pool and of the burst and lightning emitters built on
 * it. A pool hands out its indices from a stack, highest first when new, so the order of emission
 * fixes each particle's slot and the tests can address particles by index. Update ages, moves and
 * retires particles, while the two fade steps set a particle's scale from its life ratio and can
 * be called alone. Random results are made repeatable by seeding the global RandomHelper just
 * before the calls under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Particles/BurstEmitter.h"
#include "engine/Particles/LightningEmitter.h"
#include "engine/Particles/ParticleEmitter.h"
#include "engine/Utilities/RandomHelper.h"

using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Quenby::Particles::BurstEmitter;
using Quenby::Particles::LightningEmitter;
using Quenby::Particles::Particle;
using Quenby::Particles::ParticleEmitter;

namespace {
const Vector2 Zero(0.0f, 0.0f);

// Counts the updates that Prewarm runs.
class CountingEmitter : public ParticleEmitter {
public:
    using ParticleEmitter::ParticleEmitter;
    // Counts first, then does the real work. This relies on Prewarm reaching Update through
    // virtual dispatch.
    void Update(float dt) override {
        ++updates;
        ParticleEmitter::Update(dt);
    }
    int updates = 0;
};
}  // namespace

TEST(ParticleEmitterTest, PoolIsBuiltOnlyOnRequestAndReusesTheLastFreedIndexFirst) {
    Quenby::Utilities::RandomHelper::Initialize(7);
    ParticleEmitter emitter(3);
    emitter.Emit(Zero, Zero, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(emitter.ParticleCount(), 0);  // no pool yet: dropped

    // The same capacity as in the constructor, but this call builds the pool.
    emitter.SetCapacity(3);
    // Four emissions for three slots: X = 0, 1 and 2 go to indices 2, 1 and 0, and the last finds
    // no free index.
    for (int i = 0; i < 4; ++i) {
        emitter.Emit(Vector2(static_cast<float>(i), 0.0f), Zero, 1.0f, 0.0f, 1.0f);
    }
    const auto& pool = emitter.GetParticles();
    EXPECT_EQ(pool[2].Position.X, 0.0f);
    EXPECT_EQ(pool[1].Position.X, 1.0f);
    EXPECT_EQ(pool[0].Position.X, 2.0f);  // the fourth emission was dropped
    EXPECT_TRUE(emitter.IsFull());
    EXPECT_EQ(emitter.ToString(), "3 / 3");
}

TEST(ParticleEmitterTest, AParticleRetiresOnTheUpdateItsAgeEqualsItsLifetime) {
    ParticleEmitter emitter(1);
    emitter.ResetPool();
    emitter.Emit(Zero, Zero, 1.0f, 0.0f, 2.0f);
    // A quarter is exact in binary, so seven steps make exactly 1.75 and the eighth exactly 2.
    // Rounding cannot hide whether an age equal to the lifetime retires the particle.
    for (int i = 1; i < 8; ++i) emitter.Update(0.25f);
    EXPECT_TRUE(emitter.GetParticles()[0].IsAlive) << "1.75 s of 2";
    emitter.Update(0.25f);  // exactly 2 s
    EXPECT_FALSE(emitter.GetParticles()[0].IsAlive);
}

TEST(ParticleEmitterTest, ParticleRetiresWhenItsAgeReachesItsLifetimeAndItsIndexIsReusedNext) {
    ParticleEmitter emitter(4);
    emitter.ResetPool();
    emitter.Emit(Zero, Vector2(60.0f, 0.0f), 1.0f, 0.0f, 2.0f);  // index 3
    emitter.Emit(Zero, Zero, 1.0f, 0.0f, 100.0f);                // index 2
    int updates = 0;
    while (emitter.GetParticles()[3].IsAlive) {
        emitter.Update(1.0f / 60.0f);
        ++updates;
        // Ends the loop with a failure if the particle never retires.
        ASSERT_LT(updates, 200);
    }
    EXPECT_GE(emitter.GetParticles()[3].GetAge(), 2.0f);
    // 120 steps of 1/60 s in floats sum to a little under 2 s: retired on the 121st update.
    EXPECT_EQ(updates, 121);
    // 60 units a second over 1/60 s is one unit an update, so X near 121 means that the retiring
    // update moved the particle too.
    EXPECT_NEAR(emitter.GetParticles()[3].Position.X, static_cast<float>(updates), 0.01f);  // moved every update it lived
    // Indices 1 and 0 have been free from the start, yet the one freed last is handed out first.
    emitter.Emit(Vector2(9.0f, 9.0f), Zero, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(emitter.GetParticles()[3].IsAlive);
    EXPECT_EQ(emitter.GetParticles()[3].Position, Vector2(9.0f, 9.0f));
}

TEST(ParticleEmitterTest, ScaleGrowsInHoldsAndShrinksOutOverLife) {
    ParticleEmitter emitter(1);
    Particle p;
    p.BaseScale = 1.0f;
    p.Scale = 0.9f;
    struct Case {
        float ratio;
        float expected;
    };
    // Growth ends at ratio 0.2 and shrinking starts at 0.6: 0.1 / 0.2 gives 0.5, and (1 - 0.8) /
    // (1 - 0.6) gives 0.5 again. The case of 0.6 comes after one that left the scale at 0, so its
    // 1.0 must have been written by the shrinking step, which includes its start.
    for (const Case c : {Case{0.1f, 0.5f}, Case{0.0f, 0.0f}, Case{0.8f, 0.5f}, Case{1.0f, 0.0f}, Case{0.6f, 1.0f}}) {
        p.LifeRatio = c.ratio;
        emitter.ApplyFadeIn(p);
        emitter.ApplyFadeOut(p);
        EXPECT_FLOAT_EQ(p.Scale, c.expected) << "ratio " << c.ratio;
    }
    // A value neither step would produce, so finding it unchanged shows that both left the scale
    // alone. Ratio 0.2 is in the list because growth excludes its end.
    p.Scale = 0.95f;
    for (float ratio : {0.2f, 0.4f, 0.59f}) {
        p.LifeRatio = ratio;
        emitter.ApplyFadeIn(p);
        emitter.ApplyFadeOut(p);
        EXPECT_EQ(p.Scale, 0.95f) << "ratio " << ratio;  // left as the last grow-in step made it
    }
    // Both fades work on scale only.
    EXPECT_EQ(p.Alpha, 1.0f);
}

TEST(ParticleEmitterTest, FadeOutStartingAtTheEndDoesNotDivideByZero) {
    ParticleEmitter emitter(1);
    emitter.FadeOutStart = 1.0f;
    Particle p;
    p.BaseScale = 2.0f;
    p.LifeRatio = 1.0f;
    // The plain formula would be (1 - 1) / (1 - 1), which is not a number; the result has to be 0.
    emitter.ApplyFadeOut(p);
    EXPECT_EQ(p.Scale, 0.0f);
}

TEST(ParticleEmitterTest, PrewarmStepsInFixedIncrementsOfAboutOneSixtieth) {
    // Two seconds take 120 steps, and a tiny positive time still takes one. Zero and negative
    // times take none. A million seconds would be sixty million steps, so times that large,
    // infinity included, run a single update.
    for (const auto& [seconds, expected] : {std::pair{2.0f, 120}, std::pair{0.0f, 0}, std::pair{0.001f, 1},
                                            std::pair{-1.0f, 0}, std::pair{1.0e6f, 1},
                                            std::pair{std::numeric_limits<float>::infinity(), 1}}) {
        CountingEmitter emitter(1);
        emitter.Prewarm(seconds);
        EXPECT_EQ(emitter.updates, expected) << seconds;
    }
}

TEST(ParticleEmitterTest, TranslateMovesEveryPoolParticleAliveOrNot) {
    ParticleEmitter emitter(2);
    emitter.ResetPool();
    emitter.Emit(Vector2(1.0f, 1.0f), Zero, 1.0f, 0.0f, 1.0f);
    emitter.Translate(Vector2(10.0f, -5.0f));
    EXPECT_EQ(emitter.GetParticles()[1].Position, Vector2(11.0f, -4.0f));
    // Slot 0 was never emitted into; it starts at the origin and is moved all the same.
    EXPECT_EQ(emitter.GetParticles()[0].Position, Vector2(10.0f, -5.0f));
}

TEST(BurstEmitterTest, GravityAddsTenToTheVerticalVelocityEveryUpdate) {
    // Unlike the plain emitter, this one can emit without a call that builds its pool. The flag
    // turns gravity on.
    BurstEmitter emitter(1, true);
    emitter.Emit(Zero, Vector2(3.0f, 0.0f), 1.0f, 0.0f, 10.0f);
    for (int i = 0; i < 60; ++i) {
        emitter.Update(1.0f / 60.0f);
    }
    const Particle& p = emitter.GetParticles()[0];
    // 60 updates of 10 each. The lifetime of 10 s keeps the particle alive through the one second
    // simulated.
    EXPECT_FLOAT_EQ(p.Velocity.Y, 600.0f);
    EXPECT_EQ(p.Velocity.X, 3.0f);
}

TEST(BurstEmitterTest, BurstSpreadsParticlesOutwardFromTheCentreAndRepeatsForASeed) {
    const Vector2 centre(100.0f, 50.0f);
    const Vector2 base(5.0f, 0.0f);
    // Seeds, builds a new emitter and returns a copy of its pool, which outlives the local
    // emitter. Two calls with one seed must therefore match slot by slot.
    auto burst = [&](uint64_t seed) {
        Quenby::Utilities::RandomHelper::Initialize(seed);
        // Room for eight with five emitted, so dead slots are compared between the runs as well.
        BurstEmitter emitter(8, false);
        emitter.Burst(centre, 20.0f, 100.0f, 5, 0.5f, 2.0f, base, Color(10, 20, 30, 255));
        return emitter.GetParticles();
    };
    const auto first = burst(11);
    const auto again = burst(11);
    int alive = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const Particle& p = first[i];
        EXPECT_EQ(p.IsAlive, again[i].IsAlive);
        if (!p.IsAlive) {
            continue;
        }
        ++alive;
        EXPECT_EQ(p.Position, again[i].Position);
        const Vector2 offset = p.Position - centre;
        EXPECT_LT(offset.Length(), 20.0f);
        // The base velocity is added to each particle's own, so it is taken off before the outward
        // speed is measured.
        const Vector2 outward = p.Velocity - base;
        // The limits scale with the arguments: speed runs from 0.4 to 1.25 times 100, and scale
        // from 0.7 to 1 times 2. The small tolerances allow for float rounding at the lower ends.
        EXPECT_GE(outward.Length(), 40.0f - 1e-3f);
        EXPECT_LT(outward.Length(), 125.0f);
        EXPECT_GT(Vector2::Dot(outward, offset), 0.0f);  // moving away from the centre
        EXPECT_GE(p.BaseScale, 1.4f - 1e-6f);
        EXPECT_LT(p.BaseScale, 2.0f);
        EXPECT_GE(std::fabs(p.Spin), 1.0f - 1e-6f);
        EXPECT_LT(std::fabs(p.Spin), 10.0f);
        EXPECT_EQ(p.Color, Color(10, 20, 30, 255));
        EXPECT_EQ(p.Lifetime, 0.5f);
    }
    EXPECT_EQ(alive, 5);
}

TEST(BurstEmitterTest, BurstWithoutRadiusStillGivesEveryParticleADirection) {
    Quenby::Utilities::RandomHelper::Initialize(3);
    BurstEmitter emitter(4, false);
    // With radius 0 each particle sits on the centre, and normalising its zero offset would give
    // NaN. Four particles fill the pool of four, so the loop checks no unused slot.
    emitter.Burst(Zero, 0.0f, 100.0f, 4, 1.0f, 1.0f, Zero);
    for (const Particle& p : emitter.GetParticles()) {
        EXPECT_FALSE(std::isnan(p.Velocity.X) || std::isnan(p.Velocity.Y));
        EXPECT_GE(p.Velocity.Length(), 40.0f - 1e-3f);
    }
}

TEST(BurstEmitterTest, BurstIntoAFullEmitterDrawsNoRandomNumbers) {
    Quenby::Utilities::RandomHelper::Initialize(5);
    BurstEmitter emitter(1, false);
    emitter.Emit(Zero, Zero, 1.0f, 0.0f, 1.0f);
    // The reference: the same seed and calls without a burst. If the burst drew even one number,
    // the double read after it would differ from this one.
    const double expected = [] {
        Quenby::Utilities::RandomHelper::Initialize(5);
        Quenby::Utilities::RandomHelper::Next(0, 0);
        return Quenby::Utilities::RandomHelper::NextDouble();
    }();
    Quenby::Utilities::RandomHelper::Initialize(5);
    Quenby::Utilities::RandomHelper::Next(0, 0);
    emitter.Burst(Zero, 10.0f, 10.0f, 10, 1.0f, 1.0f, Zero);
    EXPECT_EQ(Quenby::Utilities::RandomHelper::NextDouble(), expected);
}

TEST(LightningEmitterTest, StrikeEmitsThreeParticlesPerSegmentAndForgetsItsSegments) {
    Quenby::Utilities::RandomHelper::Initialize(21);
    LightningEmitter emitter(1000);
    // Lightning starts at full size, with no growth, and shrinks from a fifth of its life on.
    EXPECT_EQ(emitter.FadeInEnd, 0.0f);
    EXPECT_EQ(emitter.FadeOutStart, 0.2f);
    emitter.ResetPool();

    Quenby::Utilities::RandomHelper::Initialize(21);
    // Strike leaves no segments to count, so this second emitter builds the same branch from the
    // same seed, with 0.7 of the strike's scale, and keeps its list. It needs no pool, as
    // AddBranch only records segments.
    LightningEmitter counter(0);
    counter.AddBranch(Vector2(0.0f, 0.0f), 0.0f, 2.0f * 0.7f, 0);
    const std::size_t segments = counter.Segments.size();
    EXPECT_GE(segments, 7u);
    EXPECT_EQ(counter.Segments[0].Start, Vector2(0.0f, 0.0f));
    EXPECT_NEAR(counter.Segments[0].End.X, 24.0f * 1.4f, 1e-4f);

    Quenby::Utilities::RandomHelper::Initialize(21);
    emitter.Strike(Vector2(0.0f, 0.0f), 0.0f, 2.0f);
    EXPECT_TRUE(emitter.Segments.empty());
    // Holds only while the pool of 1000 has room for three particles a segment; beyond that,
    // emissions would be dropped.
    EXPECT_EQ(emitter.ParticleCount() - emitter.FreeCount(), static_cast<int>(segments * 3));
}

TEST(LightningEmitterTest, SegmentPointsIncludeTheStartButNotTheEnd) {
    const Quenby::Particles::LightningSegment segment(Vector2(0.0f, 0.0f), 0.0f, 30.0f, 1.0f);
    // Length 30 in three parts puts the points 10 apart. The end at 30 is left out, so a segment
    // starting there would not double a point.
    const auto points = segment.GetPoints(3);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], Vector2(0.0f, 0.0f));
    EXPECT_EQ(points[1], Vector2(10.0f, 0.0f));
    EXPECT_EQ(points[2], Vector2(20.0f, 0.0f));
}

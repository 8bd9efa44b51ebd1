/*
 * Checks how emitters and the boxes tied to a region size their pools, spawn, animate, cull, draw
 * and describe themselves. A box builds its pool in Resize, refills and retires in Update, settles
 * its visibility in Cull and queues quads in Draw, and the tests call these in that order. Drawing
 * is judged by the quads waiting in the sprite batch, read before End. Pool size and particle
 * scale depend on static device factors, so the globals are reset before each test.
 */
#include <gtest/gtest.h>

#include "engine/Particles/ParticleBox.h"
#include "engine/Particles/ParticleEmitter.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/RandomHelper.h"
#include "tests/engine/display/EngineContentFixture.h"
#include "tests/engine/particles/SpawnRate.h"

using Corbel::Framework::Rectangle;
using Corbel::Framework::Vector2;
using Quenby::Particles::AreaParticleBox;
using Quenby::Particles::DriftParticleBox;
using Quenby::Particles::ParticleEmitter;
using Quenby::Particles::RisingParticleBox;
using Quenby::Platform::DeviceInfo;
using Quenby::Utilities::RectangleF;

namespace {
// The GL context, device, content folder and cache do not change from test to test: made once for the suite.
// Each test gets the engine's globals as they start and a batch of its own.
class ParticleDrawTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        content = std::make_unique<EngineTest::EngineContent>("particles");
        // 64 pixels wide, so a cut into four gives frames of 16.
        content->WriteImage("iPhone/sparks", 64, 16, {255, 255, 255, 255});
        content->OpenCache();
    }
    // Released here, while the program still runs, rather than with the other statics after main.
    static void TearDownTestSuite() { content.reset(); }

    void SetUp() override {
        EngineTest::EngineContent::ResetGlobals();
        cache = content->cache.get();
        batch = std::make_unique<Corbel::Framework::Graphics::SpriteBatch>(content->device.get());
    }

    std::vector<EngineTest::QueuedQuad> Queued() const { return EngineTest::QueuedQuads(*batch); }

    static inline std::unique_ptr<EngineTest::EngineContent> content;
    // Borrowed from the suite's content, which owns it; not to be used after TearDownTestSuite.
    Quenby::Content::ContentCache* cache = nullptr;
    std::unique_ptr<Corbel::Framework::Graphics::SpriteBatch> batch;
};

// A shared pointer because that is how the boxes take their region.
std::shared_ptr<RectangleF> Region(float x, float y, float w, float h) {
    return std::make_shared<RectangleF>(x, y, w, h);
}

// Counts by free indices, not by IsAlive, so a particle expired by hand still counts until an
// update gives its index back.
int Alive(const ParticleEmitter& emitter) { return emitter.ParticleCount() - emitter.FreeCount(); }

TEST_F(ParticleDrawTest, StripIsCutIntoEqualFramesAndAStripOfNoFramesIsRefused) {
    ParticleEmitter emitter(4);
    emitter.SetTexture(*cache, "sparks", 4);
    EXPECT_EQ(emitter.GetFrameWidth(), 16);
    EXPECT_EQ(emitter.GetFrameCount(), 4);
    EXPECT_EQ(emitter.GetTextureName(), "sparks");

    ParticleEmitter broken(4);
    broken.SetTexture(*cache, "sparks", 0);
    EXPECT_FALSE(broken.GetTexture());
    // The pool is built and a particle emitted, so that the missing texture, not an empty pool, is
    // what leaves the batch without quads.
    broken.ResetPool();
    broken.Emit(Vector2(10.0f, 10.0f), Vector2(0.0f, 0.0f), 1.0f, 0.0f, 1.0f);
    batch->Begin();
    broken.DrawAt(*batch);
    EXPECT_EQ(batch->QuadCount(), 0);
    batch->End();
}

TEST_F(ParticleDrawTest, DrawFollowsPoolOrderAndSkipsWhatTheLastCullFoundOutOfView) {
    Quenby::Utilities::RandomHelper::Initialize(1);
    ParticleEmitter emitter(3);
    emitter.SetTexture(*cache, "sparks", 4);
    emitter.ResetPool();
    for (float x : {100.0f, 200.0f, 900.0f}) {  // into pool slots 2, 1, 0
        emitter.Emit(Vector2(x, 50.0f), Vector2(0.0f, 0.0f), 1.0f, 0.0f, 1.0f);
    }
    emitter.Scale = 2.0f;
    // The view ends at 480, so only the particle at 900, in slot 0, is marked out of view. Draw
    // then goes through the slots upwards: 200 from slot 1, 100 from slot 2.
    emitter.Cull(Rectangle(0, 0, 480, 320));
    EXPECT_FALSE(emitter.GetParticles()[0].IsInView);

    batch->Begin();
    emitter.Draw(*batch);
    auto quads = Queued();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].CentreX(), 200.0f);
    EXPECT_FLOAT_EQ(quads[1].CentreX(), 100.0f);
    EXPECT_FLOAT_EQ(quads[0].Width(), 32.0f);  // a 16-wide frame at the emitter's scale 2
    batch->End();

    batch->Begin();
    // DrawAt takes no notice of the cull marks: all three are drawn, beginning with slot 0, the
    // one at 900.
    emitter.DrawAt(*batch);
    quads = Queued();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[0].CentreX(), 900.0f);
    batch->End();
}

TEST_F(ParticleDrawTest, AreaBoxSizesItsPoolByAreaDensityAndPerformanceAndStaysFull) {
    struct Case {
        float factor;
        float density;
        int capacity;
    };
    // The region covers 20,000 square units, and density counts particles per 10,000, so 5 gives
    // 10. The results follow the square of the performance factor: 10 x 0.25 = 2.5, cut to 2, and
    // 10 x 4 = 40. The constructor's 100 does not set the size.
    for (const Case c : {Case{1.0f, 5.0f, 10}, Case{0.5f, 5.0f, 2}, Case{2.0f, 5.0f, 40}, Case{1.0f, 0.0f, 0}}) {
        DeviceInfo::PerformanceFactor = c.factor;
        AreaParticleBox box(100, Region(0.0f, 0.0f, 200.0f, 100.0f), c.density, 1.0f);
        box.Resize();
        EXPECT_EQ(box.ParticleCount(), c.capacity) << c.factor << " " << c.density;
        EXPECT_EQ(Alive(box), c.capacity);
    }
    DeviceInfo::PerformanceFactor = 1.0f;
    Quenby::Utilities::RandomHelper::Initialize(4);
    AreaParticleBox box(100, Region(10.0f, 20.0f, 200.0f, 100.0f), 5.0f, 1.0f);
    box.Resize();
    for (const auto& p : box.GetParticles()) {
        EXPECT_GE(p.Position.X, 10.0f);
        EXPECT_LT(p.Position.X, 210.0f);
        EXPECT_GE(p.Lifetime, 1.0f);
    }
    for (int i : {0, 3, 7}) {
        box.GetParticles()[static_cast<std::size_t>(i)].Expire();
    }
    // An update refills before it retires: the first one frees the three expired indices too late
    // to use them, and the second fills them again.
    box.Update(0.0f);
    EXPECT_EQ(box.FreeCount(), 3);
    box.Update(0.0f);
    EXPECT_EQ(box.FreeCount(), 0);
    box.Prewarm(2.0f);  // an area box is full from the start; prewarming does nothing
    // Particle 1 was not among those expired and both updates took no time, so any age here would
    // have come from Prewarm.
    EXPECT_EQ(box.GetParticles()[1].GetAge(), 0.0f);
}

TEST_F(ParticleDrawTest, RisingBoxEmitsAtMostOneParticlePerUpdateFromItsBottomEdge) {
    Quenby::Utilities::RandomHelper::Initialize(9);
    RisingParticleBox box(100, Region(0.0f, 0.0f, 400.0f, 500.0f), 200.0f, 1.0f);
    box.Resize();
    // 400 x 500 is 200,000 square units; at 200 per 10,000 that makes 4000, far above the
    // constructor's 100, which is therefore no cap either.
    EXPECT_EQ(box.ParticleCount(), 4000);
    // The spawn chance shows only while indices are free. A full pool would drop spawns and make
    // the rate look too low.
    ASSERT_GE(box.ParticleCount(), EngineTest::SpawnRateCapacity(6));
    EXPECT_EQ(Alive(box), 0);
    EngineTest::ExpectOneChanceIn(6, [&] {
        // The drop in free indices over one call is the number spawned, 0 or 1.
        const int before = box.FreeCount();
        box.Spawn();
        return before - box.FreeCount();
    });
    for (const auto& p : box.GetParticles()) {
        if (p.IsAlive) {
            // Y grows downwards: the bottom edge is 0 + 500, and rising particles have a negative
            // vertical velocity.
            EXPECT_EQ(p.Position.Y, 500.0f);
            EXPECT_LE(p.Velocity.Y, -50.0f);
            EXPECT_GT(p.Velocity.Y, -90.0f);
        }
    }
}

TEST_F(ParticleDrawTest, DriftingParticleIsRetiredPastTheRightEdgeAndRespawnsAtTheLeft) {
    Quenby::Utilities::RandomHelper::Initialize(2);
    DeviceInfo::DisplayScale = 2.0f;
    // By area and density this region would hold less than one particle. Five alive after Resize
    // show that a drift box takes its count from the constructor.
    DriftParticleBox box(5, Region(0.0f, 0.0f, 100.0f, 50.0f), 1.0f, 1.0f);
    box.SetTexture(*cache, "sparks", 4);
    box.Resize();
    EXPECT_EQ(Alive(box), 5);
    for (const auto& p : box.GetParticles()) {
        EXPECT_LT(p.Position.X, 100.0f);
        EXPECT_GE(p.BaseScale, 1.7f - 1e-5f);  // display scale 2 on phones
    }
    // A reference into the pool, good only as long as nothing rebuilds the pool.
    auto& first = box.GetParticles()[0];
    first.Position.X = 101.0f;
    const int frame = box.GetParticles()[1].Frame;
    box.Update(0.15f);  // more than a tenth of a second: every particle steps a frame
    // Refilling comes before retiring here too, so the slot stays empty until the next update.
    EXPECT_FALSE(first.IsAlive);
    EXPECT_EQ(box.GetParticles()[1].Frame, (frame + 1) % 4);
    // Too short for another frame step, even if the 0.05 s left over from the last one were
    // carried on.
    box.Update(0.01f);
    EXPECT_EQ(box.GetParticles()[1].Frame, (frame + 1) % 4);
    EXPECT_TRUE(first.IsAlive);
    EXPECT_LT(first.Position.X, 1.0f);
    DeviceInfo::DisplayScale = 1.0f;
}

TEST_F(ParticleDrawTest, BoxOutOfViewIsNeitherMarkedNorDrawn) {
    Quenby::Utilities::RandomHelper::Initialize(6);
    AreaParticleBox box(100, Region(1000.0f, 0.0f, 100.0f, 100.0f), 10.0f, 1.0f);
    box.SetTexture(*cache, "sparks", 1);
    box.Resize();
    box.Cull(Rectangle(0, 0, 480, 320));
    EXPECT_FALSE(box.IsVisible);
    batch->Begin();
    box.Draw(*batch);
    EXPECT_EQ(batch->QuadCount(), 0);
    // The view spans 900 to 1000 and the region starts at 1000: a shared edge is enough to count
    // as visible.
    box.Cull(Rectangle(900, 0, 100, 320));  // touching the region's left edge
    EXPECT_TRUE(box.IsVisible);
    box.Cull(Rectangle(900, 0, 480, 320));
    // The batch has been open since the count of zero, so these quads come from this draw alone.
    box.Draw(*batch);
    EXPECT_GT(batch->QuadCount(), 0);
    batch->End();
}

TEST_F(ParticleDrawTest, RecordTextListsKindRegionDensityScaleTextureAndFrames) {
    AreaParticleBox area(10, Region(10.0f, 20.0f, 300.0f, 40.5f), 2.25f, 1.0f);
    area.SetTexture(*cache, "sparks", 1);
    // Density is written with one decimal, and the tie in 2.25 goes to the even digit, 2.2.
    // Trailing zeros are dropped, and the constructor's count is not part of the record.
    EXPECT_EQ(area.ToString(), "Area 10 20 300 40.5 2.2 1 sparks 1");
    RisingParticleBox rising(10, Region(0.0f, 0.0f, 1.0f, 2.0f), 0.35f, 0.125f);
    // 0.35 as a float lies just under 0.35 and so becomes 0.3; the tie in 0.125 becomes 0.12.
    // Without a texture the name is empty, which leaves two spaces in a row, and the frame count
    // is 0.
    EXPECT_EQ(rising.ToString(), "Ascending 0 0 1 2 0.3 0.12  0");
    DriftParticleBox drift(10, Region(-1.5f, 2.0f, 3.0f, 4.0f), 1.0f, 2.0f);
    drift.SetTexture(*cache, "sparks", 4);
    EXPECT_EQ(drift.ToString(), "Drift -1.5 2 3 4 1 2 sparks 4");
}

TEST_F(ParticleDrawTest, TranslateMovesTheRegionAndItsParticles) {
    AreaParticleBox box(10, Region(0.0f, 0.0f, 100.0f, 100.0f), 10.0f, 1.0f);
    box.Resize();
    // A copy, since Translate changes the pool's particles in place.
    const Vector2 before = box.GetParticles()[0].Position;
    box.Translate(Vector2(50.0f, -10.0f));
    EXPECT_EQ(box.Region->X, 50.0f);
    EXPECT_EQ(box.Region->Y, -10.0f);
    EXPECT_EQ(box.GetParticles()[0].Position, before + Vector2(50.0f, -10.0f));
}

}  // namespace

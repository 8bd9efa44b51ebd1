/*
 * Checks the drawable pieces of the display code in two ways: by the quads a batch has queued,
 * which give exact positions and sizes, and by pixels read back after drawing, which show colour
 * and blending. The fixture supplies the device, batch and cache, and the images written here have
 * sizes that make the expected numbers easy to follow. Quads are read before the batch ends,
 * pixels after it.
 */
#include <gtest/gtest.h>

#include "engine/Display/Line.h"
#include "engine/Display/QBAsset.h"
#include "engine/Display/SpriteAnimation.h"
#include "engine/Utilities/RectangleF.h"
#include "framework/core/Exceptions.h"
#include "tests/engine/display/EngineContentFixture.h"

using Corbel::Framework::Color;
using Corbel::Framework::Rectangle;
using Corbel::Framework::Vector2;
using Quenby::Display::AnimationPlayer;
using Quenby::Display::Line;
using Quenby::Display::QBAsset;
using Quenby::Display::SpriteAnimation;

namespace {
class DisplayAssetTest : public EngineTest::EngineContentFixture {
protected:
    void WriteContent() override {
        WriteImage("iPhone/banner", 64, 32, {255, 255, 255, 255});
        WriteImage("iPhone/odd", 15, 9, {255, 255, 255, 255});
        WriteImage("iPhone/strip", 64, 16, {255, 255, 255, 255});
    }
};

TEST_F(DisplayAssetTest, AssetDrawsCentredOnItsPositionAfterSetTexture) {
    QBAsset asset(Vector2(100.0f, 50.0f));
    asset.SetTexture(*cache, "banner");
    EXPECT_EQ(asset.Origin, Vector2(32.0f, 16.0f));
    EXPECT_EQ(asset.SourceRectangle, Rectangle(0, 0, 64, 32));
    EXPECT_EQ(asset.Width(), 64);
    EXPECT_EQ(asset.Height(), 32);

    batch->Begin();
    asset.Draw(*batch);
    const auto quads = Queued();
    batch->End();
    ASSERT_EQ(quads.size(), 1u);
    // The origin is half the texture, so the quad starts at 100 - 32 = 68 and 50 - 16 = 34.
    EXPECT_FLOAT_EQ(quads[0].left, 68.0f);
    EXPECT_FLOAT_EQ(quads[0].top, 34.0f);
    EXPECT_FLOAT_EQ(quads[0].Width(), 64.0f);
    EXPECT_FLOAT_EQ(quads[0].Height(), 32.0f);

    QBAsset odd;
    odd.SetTexture(*cache, "odd");
    // Odd sizes keep their half pixel; whole-number division would give (7, 4) and draw the image
    // off centre.
    EXPECT_EQ(odd.Origin, Vector2(7.5f, 4.5f));
}

TEST_F(DisplayAssetTest, DrawingWithAFactorOrPositionLeavesTheAssetUnchanged) {
    QBAsset asset(Vector2(100.0f, 100.0f));
    asset.SetTexture(*cache, "banner");
    asset.Scale = Vector2(1.0f, 0.5f);
    batch->Begin();
    // The factor multiplies the asset's own scale for this call only: 64 * 1 * 2 = 128 wide and 32
    // * 0.5 * 2 = 32 high. The second draw replaces the position and uses the plain scale, so its
    // height is 16.
    asset.Draw(*batch, 2.0f);
    asset.Draw(*batch, Vector2(300.0f, 200.0f));
    const auto quads = Queued();
    batch->End();
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_FLOAT_EQ(quads[0].Width(), 128.0f);
    EXPECT_FLOAT_EQ(quads[0].Height(), 32.0f);
    EXPECT_FLOAT_EQ(quads[1].CentreX(), 300.0f);
    EXPECT_FLOAT_EQ(quads[1].Height(), 16.0f);
    EXPECT_EQ(asset.Scale, Vector2(1.0f, 0.5f));
    EXPECT_EQ(asset.Position, Vector2(100.0f, 100.0f));
}

TEST_F(DisplayAssetTest, AlphaScalesEveryChannelOfTheTint) {
    QBAsset asset(Vector2(240.0f, 160.0f), 0.0f, 1.0f, Color(255, 255, 255, 255), 0.5f);
    asset.SetTexture(*cache, "banner");
    device->Clear(Color(0, 0, 0, 255));
    batch->Begin();
    asset.Draw(*batch);
    batch->End();
    const auto inside = PixelAt(240, 160);
    // On black the pixel shows just what the asset adds: 255 * 0.5 is about 128. If the blending
    // halved it once more, it would be near 64.
    EXPECT_NEAR(inside[0], 128, 2);
    EXPECT_NEAR(inside[1], 128, 2);
    const auto outside = PixelAt(10, 10);
    EXPECT_EQ(outside[0], 0);
}

TEST_F(DisplayAssetTest, MissingTextureRaisesTheLoadFailureAndKeepsTheMembers) {
    QBAsset asset;
    asset.SetTexture(*cache, "banner");
    // The load has to succeed before any member changes, so a failure leaves the asset with its
    // previous texture and rectangle.
    EXPECT_THROW(asset.SetTexture(*cache, "no-such-image"), Corbel::Framework::Content::ContentLoadException);
    EXPECT_EQ(asset.SourceRectangle, Rectangle(0, 0, 64, 32));
    QBAsset bare;
    batch->Begin();
    bare.Draw(*batch);  // nothing to draw yet
    EXPECT_EQ(batch->QuadCount(), 0);
    batch->End();
}

TEST_F(DisplayAssetTest, LineIsAStretchedRotatedStripAboutItsMidpoint) {
    const Line line(Vector2(0.0f, 0.0f), Vector2(10.0f, 0.0f));
    EXPECT_EQ(line.GetPosition(), Vector2(5.0f, 0.0f));
    // The length becomes the width of the source and the thickness is 2. The origin is half of
    // both, so the strip turns about the midpoint.
    EXPECT_EQ(line.GetSource(), Rectangle(0, 0, 10, 2));
    EXPECT_EQ(line.GetOrigin(), Vector2(5.0f, 1.0f));
    EXPECT_EQ(line.GetAngle(), 0.0f);

    Line down(Vector2(0.0f, 0.0f), Vector2(0.0f, 0.0f));
    EXPECT_EQ(down.GetAngle(), 0.0f);  // no length, no direction
    // Moving an end recomputes the angle and the source, not only the stored point: straight along
    // Y is a quarter turn, and the width becomes 20.
    down.SetEnd(Vector2(0.0f, 20.0f));
    EXPECT_FLOAT_EQ(down.GetAngle(), 1.5707964f);
    EXPECT_EQ(down.GetSource(), Rectangle(0, 0, 20, 2));
}

TEST_F(DisplayAssetTest, AnimationAdvancesAFrameWhenItsTimeHasPassedAndReportsTheLastFrame) {
    // The player is given a pointer to the animation, so the animation is declared first and
    // outlives it.
    const SpriteAnimation looping(*cache, "strip", 4);
    EXPECT_EQ(looping.GetFrameCount(), 4);
    EXPECT_EQ(looping.GetFrameWidth(), 16);
    EXPECT_FLOAT_EQ(looping.GetFrameTime(), 0.03f);
    AnimationPlayer player;
    player.Play(&looping);
    std::vector<std::pair<int, bool>> seen;
    for (int i = 0; i < 10; ++i) {
        player.Advance(1.0f / 60.0f);
        seen.emplace_back(player.GetFrameIndex(), player.GetFinished());
    }
    // Each step adds about 0.0167 s, and a frame lasts 0.03 s with the remainder carried over.
    // Step 2 reaches 0.033 and moves to frame 1; step 6 reaches 0.1 and enters frame 3. The
    // finished flag is set only in the step that enters the last frame: step 7 stays there and
    // reports false.
    const std::vector<std::pair<int, bool>> expected = {{0, false}, {1, false}, {1, false}, {2, false},
                                                        {2, false}, {3, true},  {3, false}, {0, false},
                                                        {1, false}, {1, false}};
    EXPECT_EQ(seen, expected);

    const SpriteAnimation once(*cache, "strip", 4, 0.03f, false);
    AnimationPlayer stopper;
    stopper.Play(&once);
    // One long step may cross several frames: 0.1 s is three frame times with 0.01 left over.
    stopper.Advance(0.1f);
    EXPECT_EQ(stopper.GetFrameIndex(), 3);
    EXPECT_TRUE(stopper.GetFinished());
    EXPECT_NEAR(stopper.GetElapsed(), 0.01, 1e-6);
    // The elapsed time becomes 0.035, enough for another frame, but without looping the index
    // stays at 3. The flag is set because a frame step took place.
    stopper.Advance(0.025f);
    EXPECT_EQ(stopper.GetFrameIndex(), 3);
    EXPECT_TRUE(stopper.GetFinished());  // stepping while on the last frame
    stopper.Advance(0.001f);
    EXPECT_FALSE(stopper.GetFinished());
}

TEST_F(DisplayAssetTest, PlayKeepsTheCurrentAnimationAndRestartsAnotherWithoutResettingTime) {
    const SpriteAnimation walk(*cache, "strip", 4);
    // The fourth argument is a row count here, not a frame time as above: 2 by 2 cells of a 64 by
    // 16 strip are 32 by 8 each.
    const SpriteAnimation run(*cache, "strip", 2, 2);
    AnimationPlayer player;
    player.Play(&walk);
    player.Advance(0.07f);
    EXPECT_EQ(player.GetFrameIndex(), 2);
    // Playing the animation that is already running is ignored, so calling Play on each update
    // doesn't hold it at its first frame.
    player.Play(&walk);
    EXPECT_EQ(player.GetFrameIndex(), 2);
    player.Play(&run, 1);
    EXPECT_EQ(player.GetFrameIndex(), 1);
    // After 0.07 s two frames have passed and 0.01 is left; the new animation takes over that
    // remainder.
    EXPECT_NEAR(player.GetElapsed(), 0.01, 1e-6);

    batch->Begin();
    player.Draw(*batch, Vector2(100.0f, 100.0f), 0.0f, 2.0f);
    const auto quads = Queued();
    batch->End();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].Width(), 64.0f);  // a 32 x 8 frame at scale 2
    EXPECT_FLOAT_EQ(quads[0].Height(), 16.0f);
    EXPECT_FLOAT_EQ(quads[0].CentreX(), 100.0f);
}

TEST_F(DisplayAssetTest, FloatRectangleFillsAndOutlinesWithTheSharedTextures) {
    const Quenby::Utilities::RectangleF area(100.0f, 100.0f, 80.0f, 60.0f);
    device->Clear(Color(0, 0, 0, 255));
    batch->Begin();
    area.DrawFilled(*batch, Color(255, 0, 0, 255) * 0.3f);
    batch->End();
    const auto filled = PixelAt(140, 130);
    // 255 * 0.3 is 76.5 on black, and the pixel just left of the area stays untouched.
    EXPECT_NEAR(filled[0], 77, 2);
    EXPECT_EQ(PixelAt(99, 130)[0], 0);

    // Without clearing again, the red fill would still be there and the checks of the interior
    // below would fail.
    device->Clear(Color(0, 0, 0, 255));
    batch->Begin();
    area.DrawOutline(*batch, true);
    batch->End();
    const auto edge = PixelAt(140, 100);  // the top line, red when highlighted
    EXPECT_NEAR(edge[0], 255, 1);
    EXPECT_NEAR(edge[1], 0, 1);
    // This pixel lies three outside the corner at (100, 100), so the marker reaches beyond the
    // area.
    const auto corner = PixelAt(97, 97);  // an end marker, white
    EXPECT_NEAR(corner[1], 255, 1);
    const auto centre = PixelAt(140, 130);  // the centre marker
    EXPECT_NEAR(centre[2], 255, 1);
    // A point inside, away from the lines and markers, stays black: the outline doesn't fill.
    EXPECT_EQ(PixelAt(120, 120)[0], 0);
}

}  // namespace

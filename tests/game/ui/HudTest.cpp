/*
 * Checks the race HUD's widgets and the rating limits without launching the game: a test makes the
 * object it needs, steps it by hand and reads its state back. Widgets driven by a clock get one
 * from Tick, so the test picks the length of each step itself, while the dial is fed plain
 * numbers. Some of the state is static and outlives a single object, such as the level time behind
 * the limits and the display scale, which the last test puts back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Input/InputState.h"
#include "game/UI/HudDial.h"
#include "game/UI/HudPanelB.h"
#include "game/UI/HudPulseSprite.h"
#include "game/UI/IconSheet.h"
#include "game/UI/RaceHudGauge.h"
#include "game/UI/RaceHudMarker.h"

namespace {

using ZellCore::UI::IconSheet;

// A clock that has just advanced by the given seconds.
Quenby::Utilities::GameClock Tick(float seconds) {
    // The whole interval goes into a single Update, so the clock reports it as one step. Passing
    // the same returned clock to several updates repeats that step, which is how the loops below
    // run frames of 1/60 s.
    Quenby::Utilities::GameClock clock;
    Corbel::Framework::GameTime time;
    time.Advance(Corbel::Framework::TimeSpan::FromSeconds(seconds));
    clock.Update(time);
    return clock;
}

TEST(IconSheetTest, TheLevelTimeGivesFourLimitsAndRatings) {
    IconSheet::SetLevelTime(60.0f);
    // The limits are the level time multiplied by 1, 1.03, 1.06 and 1.15.
    EXPECT_FLOAT_EQ(IconSheet::GetTime4(), 60.0f);
    EXPECT_FLOAT_EQ(IconSheet::GetTime3(), 61.8f);
    EXPECT_FLOAT_EQ(IconSheet::GetTime2(), 63.6f);
    EXPECT_FLOAT_EQ(IconSheet::GetTime1(), 69.0f);
    const struct {
        float time;
        int rating;
    } cases[] = {{12.0f, 4}, {60.0f, 4}, {60.01f, 3}, {61.8f, 3}, {61.81f, 2}, {63.6f, 2}, {69.0f, 1}, {69.01f, 0}};
    // A limit belongs to the better rating: 60.0 still earns 4 and 60.01 drops to 3. Past the last
    // limit the rating is 0.
    for (const auto& c : cases) EXPECT_EQ(IconSheet::GetRatingForTime(c.time), c.rating) << c.time;
    // Ratings outside 1 to 4 have no limit and read as 0.
    EXPECT_EQ(IconSheet::GetTimeForRating(0), 0.0f);
    EXPECT_EQ(IconSheet::GetTimeForRating(5), 0.0f);
    EXPECT_FLOAT_EQ(IconSheet::GetTimeForRating(3), 61.8f);
}

TEST(RaceHudGaugeTest, TheBarStaysWithinItsFrameAndTheGaugeStopsAfterItsTime) {
    ZellCore::UI::RaceHudGauge gauge;
    gauge.Start(0.0f, Corbel::Framework::Color::White);  // no time: an empty bar that fades out at once
    EXPECT_TRUE(gauge.GetEnabled());
    EXPECT_EQ(gauge.Fill(), 0.0f);
    const auto frame = Tick(1.0f / 60.0f);
    // Five frames come to 0.083 s, still inside the fade; three more make 0.133 s.
    for (int i = 0; i < 5; ++i) gauge.Update(frame);
    EXPECT_TRUE(gauge.GetEnabled());
    for (int i = 0; i < 3; ++i) gauge.Update(frame);
    EXPECT_FALSE(gauge.GetEnabled());  // past 0.1 s

    gauge.Start(1.0f, Corbel::Framework::Color::White);
    EXPECT_EQ(gauge.Fill(), 1.0f);
    gauge.Update(Tick(0.5f));
    EXPECT_FLOAT_EQ(gauge.Fill(), 0.5f);
    // 1.05 s of a 1 s gauge would leave -0.05, so the fill has to be held at 0.
    gauge.Update(Tick(0.55f));  // past the duration, not yet stopped
    EXPECT_EQ(gauge.Fill(), 0.0f);
    // The rectangle is 90 wide although the fill is 0 here, so its width does not tell the time
    // left.
    const auto bar = gauge.BarAt(Corbel::Framework::Vector2(100.0f, 100.0f));
    EXPECT_EQ(bar.Width, 110 - 20);
    EXPECT_EQ(bar.Height, 40 - 20);
}

TEST(HudPulseSpriteTest, TheCounterPulsesOnlyWhenTheThirdItemArrives) {
    ZellCore::UI::HudPulseSprite badge;
    badge.Reset();
    const auto frame = Tick(1.0f / 60.0f);
    badge.Update(frame, 2);
    badge.Update(frame, 2);
    EXPECT_EQ(badge.Shown(), 2);
    EXPECT_FALSE(badge.Pulsing());
    badge.Update(frame, 3);
    EXPECT_TRUE(badge.Pulsing());
    // 130 frames are about 2.17 s. The count stays at 3 throughout, and an unchanged count must
    // not start the pulse again.
    for (int i = 0; i < 130; ++i) badge.Update(frame, 3);
    EXPECT_FALSE(badge.Pulsing());  // 2 s later
    EXPECT_LT(badge.Alpha(), 0.5f);  // and fading out
}

TEST(HudDialTest, TheDialShakesAndReddensOnlyBelowHalfFuel) {
    ZellCore::UI::HudDial dial;
    dial.Reset();
    dial.Update(1.0f, 1.5f);
    EXPECT_EQ(dial.ShakeFrames(), 0);
    EXPECT_EQ(dial.Tint().GetG(), 255);
    // Green reaches its full 255 at r = 0.5, since 0.5 x 510 = 255. It falls to its new value in
    // this one update.
    dial.Update(0.3f, 1.5f);  // r = 0.2
    EXPECT_EQ(dial.ShakeFrames(), 1);
    EXPECT_EQ(dial.Tint().GetG(), 102);  // byte(0.2 x 510)
    EXPECT_EQ(dial.Tint().GetR(), 255);
    const auto target = dial.ShakeTarget();
    // With the update above, these make four below half, one short of a new target.
    for (int i = 0; i < 3; ++i) dial.Update(0.3f, 1.5f);
    EXPECT_EQ(dial.ShakeTarget(), target);  // a new target only every fifth update
    for (int i = 0; i < 60; ++i) dial.Update(1.5f, 1.5f);
    EXPECT_EQ(dial.Tint().GetG(), 255);  // the colour comes back, gradually
    EXPECT_EQ(dial.ShakeFrames(), 0);
    dial.Update(0.0f, 0.0f);  // no capacity: read as empty, not divided by zero
    EXPECT_EQ(dial.Tint().GetG(), 0);
}

TEST(RaceHudMarkerTest, TheRaceTimeIsTheLiveClocksTime) {
    EXPECT_EQ(ZellCore::UI::RaceHudMarker::RaceTime(), 0.0f);
    {
        // The inner block ends this object's life before the last check: the static getter follows
        // it while it exists and falls back to 0 afterwards.
        ZellCore::UI::RaceHudMarker clock;
        clock.Reset();
        clock.Update(Tick(0.25f));
        EXPECT_FLOAT_EQ(ZellCore::UI::RaceHudMarker::RaceTime(), 0.25f);
    }
    EXPECT_EQ(ZellCore::UI::RaceHudMarker::RaceTime(), 0.0f);
}

// The results panel's ring: fifteen sparkles at 200 / display scale around the panel, at scales from 1 to
// 1.5, turning at 0.2 radians a second from the first frame, also while the panel zooms in.
TEST(HudPanelBTest, TheSparkleRingTurnsAroundThePanelWhileItZoomsIn) {
    // The scale is shared by the whole process, so it is put back straight after the constructor,
    // before an ASSERT can leave the test early. At scale 2 the ring's radius is 200 / 2 = 100.
    const float scale = Quenby::Platform::DeviceInfo::DisplayScale;
    Quenby::Platform::DeviceInfo::DisplayScale = 2.0f;
    ZellCore::UI::HudPanelB panel(240.0f, 160.0f, nullptr, 1, 1, nullptr, nullptr, true);
    Quenby::Platform::DeviceInfo::DisplayScale = scale;
    const auto& ring = panel.Sparkles();
    ASSERT_EQ(ring.Sparkles().size(), size_t(ZellCore::UI::HudPanelB::SparkleCount));
    EXPECT_EQ(ZellCore::UI::HudPanelB::SparkleCount, 15);
    std::vector<float> angles;
    for (const auto& sparkle : ring.Sparkles()) {
        EXPECT_NEAR((sparkle.Position - Corbel::Framework::Vector2(240.0f, 160.0f)).Length(), 100.0f, 1e-3f);
        EXPECT_GE(sparkle.Scale.X, 1.0f);
        EXPECT_LE(sparkle.Scale.X, 1.5f);
        angles.push_back(sparkle.Rotation);
    }
    Quenby::Input::InputState input(nullptr);
    // One step of 0.1 s at 0.2 radians a second turns each sparkle by 0.02. The starting angles
    // were copied because ring refers to the panel's own sparkles, which this call moves.
    panel.HandleInput(Tick(0.1f), input);
    EXPECT_FALSE(panel.IsFadedIn());
    for (size_t k = 0; k < angles.size(); ++k) {
        EXPECT_NEAR(ring.Sparkles()[k].Rotation, angles[k] + 0.02f, 1e-5f);
        EXPECT_NEAR((ring.Sparkles()[k].Position - Corbel::Framework::Vector2(240.0f, 160.0f)).Length(), 100.0f, 1e-3f);
    }
}

}  // namespace

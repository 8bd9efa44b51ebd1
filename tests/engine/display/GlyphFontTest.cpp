/*
 * Checks how glyph images become a drawable font and how popup texts move, fade and expire. The
 * fixture writes the images, opens the cache and fills the static glyph tables, which the tests
 * then read directly or through measuring and drawing. Drawing is judged by the quads still queued
 * in the batch, so they are read before End flushes them. The popup tests need no device: they
 * step a list with hand-made clocks and look at the resulting scale, alpha and offset.
 */
#include <gtest/gtest.h>

#include "engine/Display/GlyphFont.h"
#include "engine/Display/PopupText.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "tests/engine/display/EngineContentFixture.h"

using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Quenby::Display::GlyphFont;
using Quenby::Display::PopupMotion;
using Quenby::Display::PopupText;
using Quenby::Display::PopupTextList;
using Quenby::Platform::DeviceInfo;

namespace {
class GlyphFontTest : public EngineTest::EngineContentFixture {
protected:
    // Six images give three glyphs: a name without an underscore, or with nothing after it, yields
    // no character.
    void WriteContent() override {
        WriteImage("Shared/Digits/big_1", 30, 40, {255, 255, 255, 255});
        WriteImage("Shared/Digits/big_2~hd", 60, 80, {255, 255, 255, 255});  // a device variant: skipped
        WriteImage("Shared/Digits/nounderscore", 8, 8, {255, 255, 255, 255});
        WriteImage("Shared/Digits/big_", 8, 8, {255, 255, 255, 255});
        WriteImage("Shared/Letters/big_A_wide", 50, 20, {255, 255, 255, 255});
        WriteImage("Shared/Letters/sign_slash", 12, 20, {255, 255, 255, 255});  // named by a word
    }
    // The base SetUp comes first because it writes the images and creates the cache that
    // LoadFolders takes.
    void SetUp() override {
        EngineContentFixture::SetUp();
        GlyphFont::Initialize();
        GlyphFont::LoadFolders(*cache, "Digits", "Letters");
    }
    // The glyph tables are static and outlive the fixture, so they are initialized again here
    // while the cache still exists.
    void TearDown() override {
        GlyphFont::Initialize();
        EngineContentFixture::TearDown();
    }
};

Quenby::Utilities::GameClock ClockOf(float seconds) {
    Quenby::Utilities::GameClock clock;
    clock.SetElapsedSeconds(seconds);
    return clock;
}

TEST_F(GlyphFontTest, FolderFileNamesGiveTheCharacterAfterTheFirstUnderscore) {
    EXPECT_EQ(GlyphFont::Glyphs.size(), 3u);
    ASSERT_TRUE(GlyphFont::Glyphs.count('1'));
    ASSERT_TRUE(GlyphFont::Glyphs.count('A'));
    ASSERT_TRUE(GlyphFont::Glyphs.count('/'));
    EXPECT_FALSE(GlyphFont::Glyphs.count('2'));
    // The origin is the middle of the 30 x 40 image.
    EXPECT_EQ(GlyphFont::Origins['1'], Vector2(15.0f, 20.0f));
    GlyphFont::LoadFolder(*cache, "NoSuchFolder");  // logged and skipped
    EXPECT_EQ(GlyphFont::Glyphs.size(), 3u);
}

TEST_F(GlyphFontTest, MeasureAddsGlyphWidthsAndSpacesButNotUnknownCharacters) {
    // Two glyphs of 30 and a space of 20 make 80, doubled to 160 by the scale.
    EXPECT_EQ(GlyphFont::MeasureString("1 1", 2.0f), Vector2(160.0f, 80.0f));
    EXPECT_EQ(GlyphFont::MeasureString("1Z1", 1.0f), Vector2(60.0f, 40.0f));
    EXPECT_EQ(GlyphFont::MeasureString("1A", 1.0f), Vector2(80.0f, 20.0f));  // height of the last glyph
}

TEST_F(GlyphFontTest, CentredTextShiftsLeftByHalfItsWidthAndStaysOnTheLine) {
    batch->Begin();
    GlyphFont::DrawString(*batch, "1 1", Vector2(240.0f, 100.0f), 2.0f, 1);
    // Both quads use the image of the glyph 1, so no texture change flushes the first before it is
    // read.
    auto quads = Queued();
    batch->End();
    ASSERT_EQ(quads.size(), 2u);
    // The measured width of 160 moves the text left by 80, while the 7.5 is not scaled: it is the
    // same at scale 1 below.
    EXPECT_FLOAT_EQ(quads[0].CentreX(), 240.0f + 7.5f - 80.0f);
    EXPECT_FLOAT_EQ(quads[1].CentreX(), 240.0f + 7.5f + 100.0f - 80.0f);
    EXPECT_FLOAT_EQ(quads[0].CentreY(), 100.0f);
    EXPECT_FLOAT_EQ(quads[0].Width(), 60.0f);

    batch->Begin();
    GlyphFont::DrawString(*batch, "1Z1", Vector2(0.0f, 50.0f), 2.0f, 0);
    quads = Queued();
    batch->End();
    ASSERT_EQ(quads.size(), 2u);
    // Drawing gives Z the 20 units of a space, times 2, whereas MeasureString adds nothing for it.
    EXPECT_FLOAT_EQ(quads[1].CentreX() - quads[0].CentreX(), 60.0f + 40.0f);  // the unknown Z advances a space

    batch->Begin();
    GlyphFont::DrawString(*batch, 11, Vector2(0.0f, 50.0f), 1.0f, 2);
    quads = Queued();
    batch->End();
    ASSERT_EQ(quads.size(), 2u);
    // Alignment 2 shifts by the whole width, 30 + 30 = 60, so the text ends near the given point.
    EXPECT_FLOAT_EQ(quads[0].CentreX(), 7.5f - 60.0f);
}

TEST(PopupTextTest, RisingByValueGrowsWithTheLogarithmOfTheAmount) {
    DeviceInfo::DisplayScale = 2.0f;
    struct Case {
        const char* text;
        float scale;
    };
    // At display scale 2 each factor of ten adds 1: +1 gives 2, +10 gives 3, +100 gives 4. Zero
    // and text without a number fall back to the value for 1.
    for (const Case c : {Case{"+10", 3.0f}, Case{"+100", 4.0f}, Case{"+1", 2.0f}, Case{"+0", 2.0f}, Case{"+x", 2.0f}}) {
        PopupTextList list;
        list.Add(PopupText(c.text, Vector2(0.0f, 0.0f), Color(255, 255, 255, 255), 1.0f, PopupMotion::RiseByValue));
        list.Update(ClockOf(0.1f), Vector2(0.0f, 0.0f));
        EXPECT_FLOAT_EQ(list.Get(0).Scale, c.scale) << c.text;
    }
    // No fixture resets the globals for a plain TEST, so the scale is put back by hand.
    DeviceInfo::DisplayScale = 1.0f;
}

TEST(PopupTextTest, PopFadesInHoldsAndFadesOut) {
    struct Case {
        float age;
        float alpha;
        float scale;
    };
    // In a life of 2 seconds, 0.1 and 1.9 lie equally far from the two ends and share half alpha,
    // but the scale is above 1 on the way in and below 1 on the way out.
    for (const Case c : {Case{0.1f, 0.5f, 1.25f}, Case{1.0f, 1.0f, 1.0f}, Case{1.9f, 0.5f, 0.5f}}) {
        PopupText popup("7", Vector2(0.0f, 0.0f), Color(255, 255, 255, 255), 2.0f, PopupMotion::Pop);
        popup.Age = c.age;
        PopupTextList list;
        list.Add(popup);
        // A step of zero keeps the age at the value under test.
        list.Update(ClockOf(0.0f), Vector2(4.0f, 0.0f));
        EXPECT_NEAR(list.Get(0).Alpha, c.alpha, 1e-5f) << c.age;
        EXPECT_NEAR(list.Get(0).Scale, c.scale, 1e-5f) << c.age;
        EXPECT_EQ(list.Get(0).Offset, Vector2(-3.0f, 0.0f));
    }
}

TEST(PopupTextTest, RisingPopupClimbsFiveUnitsPerUpdateAndIsRemovedAfterItsLife) {
    PopupTextList list;
    list.Add(PopupText("hi", Vector2(10.0f, 10.0f), Color(255, 255, 255, 255), 1.0f, PopupMotion::Rise));
    const auto frame = ClockOf(1.0f / 60.0f);
    for (int i = 0; i < 30; ++i) {
        list.Update(frame, Vector2(0.0f, 0.0f));
    }
    // 30 updates of 5 units each, after half of the one-second life.
    EXPECT_EQ(list.Get(0).Offset, Vector2(0.0f, -150.0f));
    EXPECT_EQ(list.Get(0).Alpha, 1.0f);
    list.Add("later", Vector2(0.0f, 0.0f), Color(255, 255, 255, 255), 5.0f, PopupMotion::Swell);
    // 30 + 33 steps of 1/60 make 1.05 seconds, past the life of the first popup even with float
    // rounding, so the second moves to index 0.
    for (int i = 0; i < 33; ++i) {
        list.Update(frame, Vector2(0.0f, 0.0f));
    }
    ASSERT_EQ(list.Count(), 1);  // its age passed the lifetime: removed before its motion ran
    EXPECT_EQ(list.Get(0).Text, "later");
    EXPECT_NEAR(list.Get(0).Scale, 0.5f + 32.0f / 60.0f / 5.0f, 1e-4f);  // swelling with the age before the step
}

}  // namespace

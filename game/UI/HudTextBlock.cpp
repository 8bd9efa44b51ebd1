/*
 * Shows the level's title card between two black bars that hold for 2.5 s and then slide off the
 * top and bottom. Reset lays out the card and reads the stored best to choose the next target.
 * Update moves the bars by the timer and carries the sprites along, and Draw stops after 3 s.
 * Progress is read only in Reset, which the constructor calls, so replaying the card or picking up
 * a newly saved best takes another Reset.
 */
#include "game/UI/HudTextBlock.h"

#include <cmath>

#include "engine/Content/ContentCache.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/SpriteBatch.h"
#include "game/UI/HudText.h"
#include "game/UI/IconSheet.h"
#include "services/Content/OptionalContent.h"
#include "services/Progress/PlayerProgress.h"

namespace ZellCore::UI {

using Quenby::Platform::DeviceInfo;

namespace {
// An offset of 75 becomes 37.5 at a display scale of 2; a scale of zero or less leaves it
// unchanged and avoids a division by zero.
float Scaled(float value) { return DeviceInfo::DisplayScale > 0.0f ? value / DeviceInfo::DisplayScale : value; }
int BarTop(float y) { return Quenby::Utilities::TruncateToInt(y); }
}  // namespace

HudTextBlock::HudTextBlock(int worldNumber, int levelNumber) : world(worldNumber), level(levelNumber) {
    Reset();
}

void HudTextBlock::Reset() {
    const int w = Quenby::Display::Screen::Width, h = Quenby::Display::Screen::Height;
    timer = 0.0f;
    barHeight = DeviceInfo::Family == DeviceInfo::FamilyTablet ? 100 : 50;
    topBar = Corbel::Framework::Rectangle(0, 0, w, barHeight);
    bottomBar = Corbel::Framework::Rectangle(0, h - barHeight, w, barHeight);
    const float topY = float(barHeight) / 2.0f, bottomY = float(h - barHeight) + float(barHeight) / 2.0f;
    title.Position = Vector2(float(w) / 2.0f, topY);
    title.Scale = Vector2(0.8f, 0.8f);
    bestIcon.Position = Vector2(0.075f * float(w), bottomY);
    targetIcon.Position = Vector2(0.575f * float(w), bottomY);
    bestRating = 0;
    bestTime = 0.0f;
    const std::optional<float> best = PlayerProgress::GetBestTime(world, level);
    const std::optional<int32_t> rating = PlayerProgress::GetLevelRating(world, level);
    // Taken only as a pair; if either is absent both stay 0, and Draw leaves out the best half.
    if (best && rating) {
        bestRating = *rating;
        bestTime = *best;
    }
    // With no best the target is rating 1; a best of 4 gives 5, which Draw does not show.
    nextRating = bestRating + 1;
    targetTime = IconSheet::GetTimeForRating(nextRating);
}

void HudTextBlock::LoadContent(Quenby::Content::ContentCache& cache) {
    OptionalContent::SetTexture(title, cache, TitleTexture);
    OptionalContent::SetTexture(bestIcon, cache, BestTexture);
    OptionalContent::SetTexture(targetIcon, cache, TargetTexture);
}

void HudTextBlock::Update(const Quenby::Utilities::GameClock& clock) {
    if (timer > 2.5f) {
        const int h = Quenby::Display::Screen::Height;
        // With bars 50 high, 2.75 s gives -25, half off the screen, and 3 s gives -50, fully off
        // just as Draw stops.
        topBar.Y = BarTop((2.5f - timer) * float(barHeight) * 2.0f);
        bottomBar.Y = BarTop(float(h - barHeight) + (timer - 2.5f) * float(barHeight) * 2.0f);
        // Taken from the bar's whole-number Y and not from the timer, so the sprites stay centred
        // in the bars as they move.
        title.Position.Y = float(topBar.Y) + float(barHeight) / 2.0f;
        bestIcon.Position.Y = targetIcon.Position.Y = float(bottomBar.Y) + float(barHeight) / 2.0f;
    }
    timer += clock.ElapsedSeconds();
}

void HudTextBlock::Draw(Corbel::Framework::Graphics::SpriteBatch& batch, bool inMatch) {
    using Quenby::Display::GlyphFont;
    if (timer > 3.0f) return;
    // One pixel texture is stretched over each bar; without it the text is still drawn.
    if (Quenby::Content::ContentCache::Pixel) {
        batch.Draw(Quenby::Content::ContentCache::Pixel, topBar, Corbel::Framework::Color::Black);
        batch.Draw(Quenby::Content::ContentCache::Pixel, bottomBar, Corbel::Framework::Color::Black);
    }
    title.Draw(batch);
    GlyphFont::DrawString(batch, level, title.Position + Vector2(title.Origin.X, 0.0f), 0.8f, 0);
    // A match shows just the title and level, with no best or target.
    if (inMatch) return;
    if (bestRating > 0) {
        bestIcon.Draw(batch);
        GlyphFont::DrawString(batch, FormatTime(bestTime, 2), bestIcon.Position + Vector2(Scaled(75.0f), 0.0f), 0.75f, 0);
        if (bestRating >= 1 && bestRating <= 4)
            IconSheet::DrawIcon(bestRating, batch, bestIcon.Position + Vector2(Scaled(330.0f), 0.0f), 0.8f);
    }
    if (nextRating < 5) {
        targetIcon.Draw(batch);
        GlyphFont::DrawString(batch, FormatTime(targetTime, 2), targetIcon.Position + Vector2(Scaled(110.0f), 0.0f), 0.75f,
                              0);
        if (nextRating >= 1) IconSheet::DrawIcon(nextRating, batch, targetIcon.Position + Vector2(Scaled(360.0f), 0.0f), 0.8f);
    }
}

}  // namespace ZellCore::UI

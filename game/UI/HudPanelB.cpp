/*
 * Plays a staged reveal driven by HandleInput: items, then the counted time, then the rating icon,
 * then the best label. The stages share phaseTimer, which is zeroed as each one ends, and
 * itemsShown, timeDisplayed, timeShown and ratingShown tell which stage is current. Show looks up
 * the results and rewinds those fields, and Draw reads them without changing them. The stages run
 * only while IsFadedIn holds.
 */
#include "game/Display/DeviceScale.h"
#include "game/UI/HudPanelB.h"

#include <algorithm>

#include "engine/Display/GlyphFont.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/Texture2D.h"
#include "framework/math/MathHelper.h"
#include "services/Race/RaceSound.h"
#include "game/Gameplay/TimeCounter.h"
#include "services/Progress/PlayerProgress.h"
#include "game/UI/HudText.h"
#include "game/UI/IconSheet.h"
#include "services/Content/OptionalContent.h"
#include "services/Cheats/CheatManager.h"
#include "services/Social/RatePrompt.h"

namespace ZellCore::UI {

using Quenby::Platform::DeviceInfo;

namespace {
using ZellCore::Display::IsTablet;
float W() { return float(Quenby::Display::Screen::Width); }
float H() { return float(Quenby::Display::Screen::Height); }
float CentreX() { return Quenby::Display::Screen::Center.X; }
// Serves as the draw origin, so a texture is centred on its position; a missing texture gives
// zero.
Corbel::Framework::Vector2 HalfSize(const std::shared_ptr<Corbel::Framework::Graphics::Texture2D>& t) {
    return t ? Corbel::Framework::Vector2(float(t->Width()) / 2.0f, float(t->Height()) / 2.0f)
             : Corbel::Framework::Vector2(0.0f, 0.0f);
}
}  // namespace

// The race counter is held as a bare pointer, so it must outlive the panel; a null one reads as a
// final time of 0.
HudPanelB::HudPanelB(float x, float y, Quenby::UI::WidgetCallback callback, int worldNumber, int levelNumber,
                     const Gameplay::TimeCounter* score, std::function<int()> items, bool inMatch)
    : PanelControl(x, y, std::move(callback), worldNumber, levelNumber, inMatch), raceScore(score),
      itemCount(std::move(items)), bursts(std::make_unique<Quenby::Particles::BurstEmitter>(200, false)),
      sparkles(Vector2(x, y), SparkleCount) {
    if (IsTablet()) {
        timeLabel.Position = Vector2(440.0f, 350.0f);
        bestLabel.Position = Vector2(465.0f, 465.0f);
        newBestLabel.Position = Vector2(500.0f, 485.0f);
    } else {
        timeLabel.Position = Vector2(W() / 2.0f - 40.0f, 150.0f);
        bestLabel.Position = Vector2(W() / 2.0f - 40.0f, 207.0f);
        newBestLabel.Position = Vector2(W() / 2.0f, 217.0f);
    }
}

void HudPanelB::LoadContent(Quenby::Content::ContentCache& cache, const std::string& textureName) {
    using Quenby::Content::CachePriority;
    OptionalContent::SetTexture(timeLabel, cache, TimeLabelTexture);
    OptionalContent::SetTexture(bestLabel, cache, BestLabelTexture);
    OptionalContent::SetTexture(newBestLabel, cache, NewBestLabelTexture);
    frameTexture = OptionalContent::Texture(cache, FrameTexture, CachePriority::Shared);
    itemTexture = OptionalContent::Texture(cache, ItemTexture, CachePriority::Shared);
    slotTexture = OptionalContent::Texture(cache, SlotTexture, CachePriority::Shared);
    frameHalfSize = HalfSize(frameTexture);
    // Draw uses this half size for the empty slots too, so the two textures line up only if they
    // are the same size.
    itemHalfSize = HalfSize(itemTexture);
    // Each load failure is reported and swallowed here, so a missing burst texture does not keep
    // the sparkles or the base panel from loading.
    try {
        bursts->SetTexture(cache, BurstTexture);
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        OptionalContent::Report(BurstTexture, e.what());
    }
    try {
        sparkles.LoadContent(cache);
    } catch (const Corbel::Framework::Content::ContentLoadException& e) {
        OptionalContent::Report(Screens::SparkleRing::SparkleTexture, e.what());
    }
    PanelControl::LoadContent(cache, textureName);
}

float HudPanelB::FinalTime() const { return raceScore ? raceScore->GetTime() : 0.0f; }

// With a cheat active the ratings and best time keep their earlier values, which the cheat branch
// of Draw does not read.
void HudPanelB::Show() {
    if (!Cheats::CheatManager::IsCheatActive()) {
        const std::optional<float> best = PlayerProgress::GetBestTime(world, level);
        bestTime = best.value_or(0.0f);
        // A stored best exactly equal to this run's time counts as this run's own, already saved.
        // With 41.5 stored and 41.5 run, previousRating becomes 0 and the new-best label is
        // chosen; with 40.2 stored, the saved rating is used and the previous best is shown.
        if (!best || *best == FinalTime())
            previousRating = 0;
        else
            previousRating = PlayerProgress::GetLevelRating(world, level).value_or(0);
        rating = IconSheet::GetRatingForTime(FinalTime());
    }
    iconRestarted = timeShown = ratingShown = false;
    ratingScale = 0.3f;
    itemsShown = 0;
    timeDisplayed = 0.0f;
    phaseTimer = 0.0f;
    // The count goes up before the test below, so this finish is included; runs with a cheat count
    // too.
    PlayerProgress::IncrementFinishCount();
    if (PlayerProgress::GetFinishCount() % RatePromptEvery == 0) Social::RatePrompt::Show(Social::RatePrompt::GameName);
    PanelControl::Show();
}

HudPanelB::Vector2 HudPanelB::RatingIconPosition() const {
    return IsTablet() ? Vector2(640.0f, 375.0f) : Vector2(CentreX() + 70.0f, 160.0f);
}

HudPanelB::Vector2 HudPanelB::LevelLabelPosition() const {
    // Low enough to clear the panel's rim, above the item slots.
    return IsTablet() ? Vector2(527.0f, 165.0f) : Vector2(0.51f * W(), 0.19f * H());
}

// On a screen 1000 wide the slots centre at 458, 508 and 558. Phones raise the row by a hundredth
// of the height, from 0.265 to 0.255.
HudPanelB::Vector2 HudPanelB::ItemSlotPosition(int i) const {
    const float y = 0.265f * H() - (DeviceInfo::Family == DeviceInfo::FamilyPhone ? 0.01f * H() : 0.0f);
    return Vector2(W() * (0.458f + 0.05f * float(i)), y);
}

HudPanelB::Vector2 HudPanelB::CheatIconPosition() const {
    return IsTablet() ? Vector2(512.0f, 350.0f) : Vector2(0.5f * W(), 155.0f);
}

// Shows one more item, with its burst in that item's column. The column is not capped, so a fourth
// item bursts at 0.608 of the width, past the three drawn slots. Zeroing phaseTimer starts the
// wait for the next item or, after the last one, the time count.
void HudPanelB::ItemStep(bool withSound) {
    const int i = itemsShown;
    bursts->Burst(Vector2(W() * (0.458f + 0.05f * float(i)), 0.27f * H()), 20.0f, 75.0f, 30, 0.5f, DeviceInfo::DisplayScale,
                  Vector2(0.0f, 0.0f));
    if (withSound) Gameplay::PlayRaceSound(ItemSoundPrefix + std::to_string(std::min(i, ItemSounds - 1)));
    itemsShown += 1;
    phaseTimer = 0.0f;
}

void HudPanelB::RatingBurst() {
    const bool tablet = IsTablet();
    const Vector2 at = Cheats::CheatManager::IsCheatActive() ? CheatIconPosition() : RatingIconPosition();
    bursts->Burst(at, tablet ? 50.0f : 20.0f, tablet ? 150.0f : 75.0f, 100, 0.5f, DeviceInfo::DisplayScale,
                  Vector2(0.0f, 0.0f));
}

void HudPanelB::NewBestBurst() {
    if (Cheats::CheatManager::IsCheatActive()) return;
    bursts->Burst(newBestLabel.Position, 50.0f, 150.0f, 100, 0.5f, DeviceInfo::DisplayScale, Vector2(0.0f, 0.0f));
}

void HudPanelB::HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) {
    if (IsFadedIn()) {
        const float final = FinalTime();
        const int items = itemCount ? itemCount() : 0;
        // Finishes whatever stages remain in one call. The checks on itemsShown, timeShown and
        // ratingShown keep a later tap from repeating bursts or the fanfare, and the items are
        // added silently so their sounds do not pile up.
        if (input.IsTap()) {
            while (itemsShown < items) ItemStep(false);
            timeDisplayed = final;
            if (!timeShown) {
                RatingBurst();
                timeShown = true;
            }
            if (!ratingShown) {
                NewBestBurst();
                Gameplay::PlayRaceSound(FanfareSound);
                // The same size the gradual growth below ends at.
                ratingScale = 0.8f;
                IconSheet::ResetShine();
                iconRestarted = ratingShown = true;
            }
        }
        if (itemsShown < items) {
            // Show sets phaseTimer to 0, so the first item waits the full itemStep as well.
            if (phaseTimer >= itemStep) ItemStep(true);
        } else if (timeDisplayed < final) {
            // Counts up in a straight line: with a final time of 40, 0.5 s into the 2 s shows 10.
            // The min makes it land exactly on the final value, which is what lets the next stage
            // begin. A final time of 0 skips this stage.
            timeDisplayed = std::min(phaseTimer / timeCountDuration * final, final);
            if (timeDisplayed >= final) phaseTimer = 0.0f;
        } else if (!timeShown) {
            // Holds the finished time for half a second before the rating icon appears.
            if (phaseTimer > 0.5f) {
                RatingBurst();
                Gameplay::PlayRaceSound(TimeSound, 0.5f);
                timeShown = true;
                phaseTimer = 0.0f;
            }
        } else if (!ratingShown) {
            // The amount reaches 1 when phaseTimer is 0.5 s, a third of ratingDuration, so the
            // growth ends just as the shine restarts and the remaining second is a pause before
            // the fanfare.
            ratingScale = Corbel::Framework::MathHelper::SmoothStep(0.3f, 0.8f, phaseTimer * 3.0f / ratingDuration);
            // The flag limits the restart to once per Show, since this condition stays true for
            // the rest of the stage.
            if (phaseTimer > 0.5f && !iconRestarted) {
                IconSheet::ResetShine();
                iconRestarted = true;
            }
            if (phaseTimer > ratingDuration) {
                phaseTimer = 0.0f;
                NewBestBurst();
                Gameplay::PlayRaceSound(FanfareSound);
                ratingShown = true;
            }
        }
        bursts->Update(clock.ElapsedSeconds());
        // Added after the stages have run, and only once faded in, so the panel's opening does not
        // use up the first item's wait.
        phaseTimer += clock.ElapsedSeconds();
    }
    sparkles.Update(clock);
    PanelControl::HandleInput(clock, input);
}

void HudPanelB::Draw(SpriteBatch& batch) {
    using Quenby::Display::GlyphFont;
    const Corbel::Framework::Color white = Corbel::Framework::Color::White;
    // Drawn before the base panel so that the panel covers the middle of the ring.
    if (IsFadedIn()) sparkles.Draw(batch);
    PanelControl::Draw(batch);
    if (!IsFadedIn()) return;
    const bool tablet = IsTablet();
    if (Cheats::CheatManager::IsCheatActive()) {
        const Vector2 icon = CheatIconPosition();
        Cheats::CheatManager::DrawIcon(batch, Cheats::CheatManager::ActiveCheat(), icon.X, icon.Y, 1.3f);
        // Cheat runs pass through the same stages, so this figure counts up too.
        GlyphFont::DrawString(batch, FormatTime(timeDisplayed, 2),
                              tablet ? Vector2(540.0f, 450.0f) : Vector2(0.52f * W(), 210.0f), white, 1.0f, 1);
    } else {
        // Keeps the label and figure hidden until the count has begun.
        if (timeDisplayed > 0.0f) {
            timeLabel.Draw(batch);
            GlyphFont::DrawString(batch, FormatTime(timeDisplayed, 2),
                                  tablet ? Vector2(360.0f, 400.0f) : Vector2(CentreX() - 70.0f, 0.55f * H()), white, 0.75f,
                                  0);
        }
        if (ratingShown) (previousRating > 0 ? bestLabel : newBestLabel).Draw(batch);
        // The icon comes in at scale 0.3 as soon as timeShown is set, then grows to 0.8 while
        // ratingShown is still false.
        if (timeShown && rating > 0) IconSheet::DrawIcon(rating, batch, RatingIconPosition(), ratingScale);
        // Only ratings 1 to 4 get an icon and a time here; a higher stored one would leave the
        // best label on its own.
        if (ratingShown && previousRating > 0 && previousRating <= 4) {
            IconSheet::DrawIcon(previousRating, batch, tablet ? Vector2(640.0f, 475.0f) : Vector2(CentreX() + 70.0f, 214.0f),
                                0.8f);
            GlyphFont::DrawString(batch, FormatTime(bestTime, 2),
                                  tablet ? Vector2(385.0f, 515.0f) : Vector2(CentreX() - 60.0f, 0.72f * H()), white, 0.75f,
                                  0);
        }
    }
    if (frameTexture) {
        const Vector2 a = tablet ? Vector2(394.0f, 200.0f) : Vector2(0.39f * W(), 0.24f * H());
        const Vector2 b = tablet ? Vector2(640.0f, 200.0f) : Vector2(0.63f * W(), 0.24f * H());
        // One texture serves as both frames, centred at the two points.
        for (Vector2 p : {a, b})
            batch.Draw(frameTexture, p, std::nullopt, white, 0.0f, frameHalfSize, 1.0f,
                       Corbel::Framework::SpriteEffects::None, 0.0f);
    }
    GlyphFont::DrawString(batch, LevelLabel(), LevelLabelPosition(), LevelLabelScale, 1);
    for (int i = 0; i < 3; ++i) {
        // Items beyond the third add nothing here, and a missing texture leaves just its own slots
        // blank.
        const auto& texture = i < itemsShown ? itemTexture : slotTexture;
        if (!texture) continue;
        batch.Draw(texture, ItemSlotPosition(i), std::nullopt, white, 0.0f, itemHalfSize,
                   ItemScale, Corbel::Framework::SpriteEffects::None, 0.0f);
    }
    // Last, so the particles lie over the items and text.
    bursts->Draw(batch);
}

}  // namespace ZellCore::UI

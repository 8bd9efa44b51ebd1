#pragma once
// The results panel of a finished race: once zoomed in it counts the collected items up (one every 0.5 s,
// each with a burst and a sound), then the race time (over 2 s), then bursts the rating in and shows the
// previous best (or that this is a new best); a tap jumps to the end. A ring of sparkles turns behind it. A race run with a cheat shows only
// the cheat and the time. Every tenth finish asks the player to rate the game.
#include <functional>
#include <memory>

#include "engine/Particles/BurstEmitter.h"
#include "game/Screens/Frontend/SparkleRing.h"
#include "game/UI/PanelControl.h"

namespace ZellCore::Gameplay {
class TimeCounter;
}

namespace ZellCore::UI {

class HudPanelB : public PanelControl {
public:
    using Vector2 = Corbel::Framework::Vector2;
    static constexpr const char* TimeLabelTexture = "Panels/label_time";
    static constexpr const char* BestLabelTexture = "Panels/label_best";
    static constexpr const char* NewBestLabelTexture = "Panels/label_new_best";
    static constexpr const char* FrameTexture = "Panels/label_frame";
    static constexpr const char* ItemTexture = "HUD/item_full";
    static constexpr const char* SlotTexture = "HUD/item_empty";
    // The items and their slots are drawn at this scale.
    static constexpr float ItemScale = 0.75f;
    static constexpr const char* BurstTexture = "Particles/burst";
    static constexpr const char* ItemSoundPrefix = "item_";
    // item_0 .. item_2: items past the third repeat the last sound.
    static constexpr int ItemSounds = 3;
    static constexpr const char* TimeSound = "time";
    static constexpr const char* FanfareSound = "fanfare";
    static constexpr const char* RatePromptMessage =
        "You have finished another ten races. Would you rate Zell in the store?";
    static constexpr int RatePromptEvery = 10;
    static constexpr int SparkleCount = 15;

    // itemCount: the racer's collected items (read while counting).
    HudPanelB(float x, float y, Quenby::UI::WidgetCallback callback, int world, int level,
              const Gameplay::TimeCounter* raceScore, std::function<int()> itemCount, bool inMatch);

    void LoadContent(Quenby::Content::ContentCache& cache, const std::string& textureName);
    void Show() override;
    void HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) override;
    void Draw(SpriteBatch& batch) override;

    int Rating() const { return rating; }
    int PreviousRating() const { return previousRating; }
    float BestTimeShown() const { return bestTime; }
    int ItemsShown() const { return itemsShown; }
    float TimeDisplayed() const { return timeDisplayed; }
    bool TimeShown() const { return timeShown; }
    bool RatingShown() const { return ratingShown; }
    float RatingScale() const { return ratingScale; }
    const Screens::SparkleRing& Sparkles() const { return sparkles; }
    // Whether the best label (previous best) or the new-best label is drawn once the rating shows.
    bool ShowsNewBest() const { return previousRating <= 0; }
    // The level label's centre, and the centre of item slot i (0..2).
    Vector2 LevelLabelPosition() const;
    Vector2 ItemSlotPosition(int i) const;

private:
    float FinalTime() const;
    void ItemStep(bool withSound);
    void RatingBurst();
    void NewBestBurst();
    Vector2 RatingIconPosition() const;
    Vector2 CheatIconPosition() const;

    const Gameplay::TimeCounter* raceScore;
    std::function<int()> itemCount;
    std::shared_ptr<Corbel::Framework::Graphics::Texture2D> frameTexture, itemTexture, slotTexture;
    Quenby::Display::QBAsset timeLabel, bestLabel, newBestLabel;
    std::unique_ptr<Quenby::Particles::BurstEmitter> bursts;
    Screens::SparkleRing sparkles;
    Vector2 frameHalfSize{0.0f, 0.0f}, itemHalfSize{0.0f, 0.0f};
    int rating = 0;
    int previousRating = 0;
    float bestTime = 0.0f;
    bool iconRestarted = false, timeShown = false, ratingShown = false;
    float itemStep = 0.5f, timeCountDuration = 2.0f, ratingDuration = 1.5f;
    float phaseTimer = 0.0f;
    float ratingScale = 0.3f;
    int itemsShown = 0;
    float timeDisplayed = 0.0f;
};

}  // namespace ZellCore::UI

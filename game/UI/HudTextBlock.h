#pragma once
// The level's intro banner: black bars at the top and bottom with the level's title and number, the best
// time with its rating and the time to beat for the next rating; after 2.5 s the bars slide off the screen.
// In a two-player match only the title shows.
#include <string>

#include "engine/Display/QBAsset.h"

namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::UI {

class HudTextBlock {
public:
    using Vector2 = Corbel::Framework::Vector2;
    static constexpr const char* TitleTexture = "HUD/level_title";
    static constexpr const char* BestTexture = "HUD/label_best";
    static constexpr const char* TargetTexture = "HUD/label_target";

    HudTextBlock(int world, int level);
    void Reset();
    void LoadContent(Quenby::Content::ContentCache& cache);
    void Update(const Quenby::Utilities::GameClock& clock);
    // inMatch: only the bars, the title and the level number.
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch, bool inMatch);

    int BestRating() const { return bestRating; }
    int NextRating() const { return nextRating; }
    float BestTime() const { return bestTime; }
    float TargetTime() const { return targetTime; }
    float Timer() const { return timer; }
    Corbel::Framework::Rectangle TopBar() const { return topBar; }
    Corbel::Framework::Rectangle BottomBar() const { return bottomBar; }
    bool DrawsTarget() const { return nextRating < 5; }

private:
    Quenby::Display::QBAsset title, bestIcon, targetIcon;
    int world, level;
    int barHeight = 50;
    Corbel::Framework::Rectangle topBar, bottomBar;
    float bestTime = 0.0f, targetTime = 0.0f;
    int bestRating = 0, nextRating = 1;
    float timer = 0.0f;
};

}  // namespace ZellCore::UI

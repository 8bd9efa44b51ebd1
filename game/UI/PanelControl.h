#pragma once
// An end-of-race panel: zooms in over 0.35 s when shown and, outside a two-player match, carries the four
// end-of-race buttons (ids 0 shop, 1 level selection, 2 retry, 3 next level), drawn once it has zoomed in.
#include "engine/UI/Widget.h"
#include "game/UI/ImagePanel.h"

namespace Quenby::Input {
class InputState;
}
namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::UI {

class PanelControl : public ImagePanel {
public:
    static constexpr const char* UpgradeTexture = "Buttons/upgrade";
    static constexpr const char* LevelsTexture = "Buttons/levels";
    static constexpr const char* RestartTexture = "Buttons/restart";
    static constexpr const char* NextTexture = "Buttons/next";
    // The level label: world, this, level.
    static constexpr const char* DisplaySeparator = "-";
    // The glyph font's scale for the level label.
    static constexpr float LevelLabelScale = 0.8f;

    PanelControl(float x, float y, Quenby::UI::WidgetCallback callback, int world, int level, bool inMatch);

    // The image and the buttons; then the shop button goes to the strip between the image's lower edge and
    // the screen's, left of the bottom row (its corner place lay over the image).
    void LoadContent(Quenby::Content::ContentCache& cache, const std::string& textureName);
    void Show() override;
    void Draw(SpriteBatch& batch) override;
    void HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) override;
    bool IsFadedIn() const { return fadeTimer > fadeDuration; }
    std::string LevelLabel() const { return std::to_string(world) + DisplaySeparator + std::to_string(level); }

protected:
    std::shared_ptr<Quenby::UI::Widget> upgrade;
    int world;
    int level;
    float fadeDuration = 0.35f;
    float fadeTimer = 0.0f;
};

// The panel after a failed race: a title and the level label.
class HudPanelA : public PanelControl {
public:
    static constexpr const char* TitleTexture = "Panels/failed_title";

    HudPanelA(float x, float y, Quenby::UI::WidgetCallback callback, int world, int level, bool inMatch);
    void LoadContent(Quenby::Content::ContentCache& cache, const std::string& textureName);
    void Draw(SpriteBatch& batch) override;

    Quenby::Display::QBAsset Title;
};

}  // namespace ZellCore::UI

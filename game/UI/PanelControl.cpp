/*
 * Runs an end-of-race panel whose image zooms and fades in before anything on top of it appears.
 * Show rewinds fadeTimer, HandleInput advances it and derives the image's alpha and scale from it,
 * and both Draw methods wait for IsFadedIn before drawing buttons, title or label. The animation
 * therefore moves only while HandleInput is being called. LoadContent gives the upgrade button its
 * final place, which depends on the image's texture.
 */
#include "game/Display/DeviceScale.h"
#include "game/UI/PanelControl.h"

#include "engine/Display/GlyphFont.h"
#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/MathUtil.h"
#include "services/Content/OptionalContent.h"

namespace ZellCore::UI {

using Quenby::Platform::DeviceInfo;
using Corbel::Framework::Vector2;

namespace {
using ZellCore::Display::IsTablet;
}  // namespace

PanelControl::PanelControl(float x, float y, Quenby::UI::WidgetCallback callback, int worldNumber, int levelNumber,
                           bool inMatch)
    : ImagePanel(x, y), world(worldNumber), level(levelNumber) {
    // In a match upgrade stays null, which LoadContent checks before moving it.
    if (!inMatch) {
        const bool tablet = IsTablet();
        upgrade = std::make_shared<Quenby::UI::RectWidget>(callback, tablet ? 150 : 75, tablet ? 100 : 50, UpgradeTexture);
        Add(upgrade);
        Add(std::make_shared<Quenby::UI::RoundWidget>(callback, 0.35f, tablet ? 0.77f : 0.85f, LevelsTexture));
        Add(std::make_shared<Quenby::UI::RoundWidget>(callback, 0.5f, tablet ? 0.81f : 0.88f, RestartTexture));
        Add(std::make_shared<Quenby::UI::RoundWidget>(callback, 0.65f, tablet ? 0.77f : 0.85f, NextTexture));
    }
}

void PanelControl::LoadContent(Quenby::Content::ContentCache& cache, const std::string& textureName) {
    ImagePanel::LoadContent(cache, textureName);
    if (!upgrade || !Image.Texture) return;
    // Takes Position as the image's centre: with y 200, a texture 300 high and a screen 480 high,
    // the lower edge is 350 and the button goes to y 415.
    const double below = double(Image.Position.Y) + Image.Texture->Height() / 2.0;
    upgrade->SetPosition(Vector2(upgrade->Position.X, float((below + Quenby::Display::Screen::Height) / 2.0)));
}

void PanelControl::Show() {
    Image.Alpha = 0.0f;
    Image.Scale = Vector2(1.2f, 1.2f);
    fadeDuration = 0.35f;
    fadeTimer = 0.0f;
    WidgetPanel::Show();
}

void PanelControl::HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) {
    using Quenby::Utilities::MathUtil;
    // Read before the timer advances, so the first call after Show works with t = 0. The division
    // needs a fadeDuration above 0.
    const float t = fadeTimer / fadeDuration;
    Image.Alpha = MathUtil::SmootherStep(0.0f, 1.0f, t);
    Image.Scale = MathUtil::SmootherStep(Vector2(1.2f, 1.2f), Vector2(1.0f, 1.0f), t);
    fadeTimer += clock.ElapsedSeconds();
    WidgetPanel::HandleInput(clock, input);
}

void PanelControl::Draw(SpriteBatch& batch) {
    Image.Draw(batch);
    // Goes straight to WidgetPanel because the image is already drawn above.
    if (IsFadedIn()) WidgetPanel::Draw(batch);
}

HudPanelA::HudPanelA(float x, float y, Quenby::UI::WidgetCallback callback, int worldNumber, int levelNumber,
                     bool inMatch)
    : PanelControl(x, y, std::move(callback), worldNumber, levelNumber, inMatch),
      Title(IsTablet() ? Vector2(512.0f, 430.0f) : Vector2(Quenby::Display::Screen::Center.X, 190.0f)) {}

void HudPanelA::LoadContent(Quenby::Content::ContentCache& cache, const std::string& textureName) {
    OptionalContent::SetTexture(Title, cache, TitleTexture);
    PanelControl::LoadContent(cache, textureName);
}

void HudPanelA::Draw(SpriteBatch& batch) {
    PanelControl::Draw(batch);
    if (!IsFadedIn()) return;
    Title.Draw(batch);
    const Vector2 label = IsTablet() ? Vector2(512.0f, 190.0f) : Vector2(Quenby::Display::Screen::Center.X, 70.0f);
    // World 2 and level 7 read as 2-7.
    Quenby::Display::GlyphFont::DrawString(batch, LevelLabel(), label, LevelLabelScale, 1);
}

}  // namespace ZellCore::UI

/*
 * Shows a text page and requests a fixed target screen on a tap, on Enter or when its time is up.
 * Update gathers these triggers and Continue turns the first of them into a request. Draw only
 * reads the stored names, and its wording depends on whether the page is timed.
 */
#include "game/Screens/PlaceholderScreen.h"

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Utilities/GameClock.h"
#include "framework/graphics/GraphicsDevice.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"

namespace ZellCore::Screens {

namespace {
using Corbel::Framework::Color;
using Corbel::Framework::Vector2;

// Centres by measured width: on a screen 800 wide a text 200 wide starts at 400 - 100 = 300.
// Without a debug font nothing is drawn, so the page is then just its background colour.
void CentredText(Corbel::Framework::Graphics::SpriteBatch& batch, const std::string& text, float y, Color colour) {
    const auto& font = Quenby::Content::ContentCache::DebugFont;
    if (!font) return;
    const Vector2 size = font->MeasureString(text);
    batch.DrawString(*font, text, Vector2(float(Quenby::Display::Screen::Width) / 2.0f - size.X / 2.0f, y), colour);
}
}  // namespace

PlaceholderScreen::PlaceholderScreen(std::string screenName, std::string screenClass,
                                     std::optional<std::string> screenArgument, std::string target,
                                     std::optional<std::string> targetArg, float autoContinueSeconds)
    : name(std::move(screenName)), className(std::move(screenClass)), argument(std::move(screenArgument)),
      targetName(std::move(target)), targetArgument(std::move(targetArg)), autoSeconds(autoContinueSeconds) {}

void PlaceholderScreen::Continue() {
    // A request stays set, so the check keeps a held page, or a tap in the same frame as the
    // timeout, from requesting twice.
    if (!IsRequested()) RequestScreen(targetName, targetArgument);
}

void PlaceholderScreen::Update(GameClock& clock, InputState& input) {
    seconds += clock.ElapsedSeconds();
    if (input.IsTap() || input.IsNewKeyPress(Corbel::Framework::Input::Keys::Enter)) Continue();
    // An autoSeconds of 0 turns the timer off. Time adds up from the page's first update, so with
    // 3 seconds the page leaves on the first update that brings the sum to 3 or more.
    if (autoSeconds > 0.0f && seconds >= autoSeconds) Continue();
}

void PlaceholderScreen::Draw(SpriteBatch& batch) {
    const Color text(255, 255, 255, 255), dim(170, 170, 190, 255);
    const float h = float(Quenby::Display::Screen::Height);
    if (auto* device = batch.GraphicsDevice()) device->Clear(Color(24, 28, 48, 255));
    batch.Begin();
    CentredText(batch, name, h * 0.25f, text);
    CentredText(batch, className + ": " + NotBuiltText, h * 0.35f, dim);
    if (argument && !argument->empty()) CentredText(batch, "argument \"" + *argument + "\"", h * 0.45f, dim);
    // A timed page also reacts to a tap, though its line does not mention it.
    CentredText(batch, autoSeconds > 0.0f ? "on to " + targetName + " ..." : "tap or Enter: on to " + targetName,
                h * 0.7f, text);
    batch.End();
}

}  // namespace ZellCore::Screens

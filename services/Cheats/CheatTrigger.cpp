/*
 * Runs the cheat overlay: CreateCheatButtons picks each button's handler from CheatManager's
 * state, Update passes input to the buttons, and the handlers change that state and report through
 * the callbacks. The buttons do not follow later changes, so they must be built again after a
 * purchase or a switch. That call also loads the close button's texture, so it belongs before the
 * first Draw.
 */
#include "services/Cheats/CheatTrigger.h"

#include <any>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "services/Race/RaceSound.h"
#include "services/Content/OptionalContent.h"

namespace ZellCore::Cheats {

namespace {
// Throws std::bad_any_cast if a widget passes an id that is not an int.
int IdOf(const std::any& id) { return std::any_cast<int>(id); }
}  // namespace

CheatTrigger::CheatTrigger(Callback closeCallback, Callback lockedCallback)
    : onClose(std::move(closeCallback)), onLocked(std::move(lockedCallback)) {
    const float w = float(Quenby::Display::Screen::Width), h = float(Quenby::Display::Screen::Height);
    // The handlers capture this, so the overlay must stay at its address while its widgets can
    // call them.
    closeButton = std::make_shared<Quenby::UI::RectWidget>([this](std::any id) { Close(IdOf(id)); },
                                                           Corbel::Framework::Vector2(0.08f * w, 0.8f * h), CloseTexture);
    // On an 800 by 480 screen cheat 3 lies at x = 0.6 * 800 = 480 and y = 264.
    for (int n = 1; n <= 4; ++n) positions[Cheat(n)] = Corbel::Framework::Vector2(0.2f * float(n) * w, 0.55f * h);
}

void CheatTrigger::CreateCheatButtons(Quenby::Content::ContentCache& cache) {
    panel.GetWidgets().clear();
    panel.IsVisible = true;
    // The map runs from cheat 1 to 4, and this order of adding is what the ids (cheat - 1) rest
    // on.
    for (const auto& [cheat, position] : positions) {
        std::shared_ptr<Quenby::UI::RectWidget> button;
        // Tested before the purchase, so an active cheat can be switched off even if it is not
        // stored as bought.
        if (CheatManager::ActiveCheat() == cheat)
            button = std::make_shared<Quenby::UI::RectWidget>([this](std::any id) { SwitchOff(IdOf(id)); }, position,
                                                              ActiveTexture);
        else if (CheatManager::IsUnlocked(int(cheat)))
            button = std::make_shared<Quenby::UI::RectWidget>([this](std::any id) { SwitchOn(IdOf(id)); }, position,
                                                              UnlockedTexture);
        else
            button = std::make_shared<Quenby::UI::RectWidget>([this](std::any id) { Locked(IdOf(id)); }, position,
                                                              LockedTexture);
        panel.Add(button);
    }
    UI::OptionalContent::LoadWidgets(panel, cache);
    UI::OptionalContent::SetTexture(*closeButton, cache);
}

void CheatTrigger::Activate() {
    CheatManager::ShowHelpOnce();
    alpha = 0.2f;
    enabled = true;
}

void CheatTrigger::SwitchOn(int id) {
    // The callback runs before the change and still sees the previous active cheat.
    if (onClose) onClose(0);
    // Button id 2 stands for cheat 3.
    CheatManager::SetActiveCheat(Cheat(id + 1));
    Deactivate();
    Gameplay::PlayRaceSound(ClickSound, 0.7f);
}

void CheatTrigger::SwitchOff(int) {
    if (onClose) onClose(0);
    CheatManager::Clear();
    Deactivate();
    Gameplay::PlayRaceSound(BackSound, 0.7f);
}

void CheatTrigger::Locked(int) {
    if (onLocked) onLocked(0);
    Gameplay::PlayRaceSound(ClickSound, 0.7f);
}

void CheatTrigger::Close(int) {
    if (onClose) onClose(0);
    Deactivate();
    Gameplay::PlayRaceSound(BackSound, 0.7f);
}

void CheatTrigger::Update(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) {
    // Covers a tenth of the way to 0.75 on each call: 0.2, 0.255, 0.3045. The speed depends on the
    // update rate, not on the clock.
    alpha += (0.75f - alpha) * 0.1f;
    panel.HandleInput(clock, input);
    if (enabled) closeButton->HandleInput(clock, input, Corbel::Framework::Point(0, 0));
}

Corbel::Framework::Vector2 CheatTrigger::IconPosition(Cheat cheat) const {
    // High enough above the button that the button, drawn after it, leaves the icon whole on a phone too.
    const Corbel::Framework::Vector2 button = positions.at(cheat);
    // At a height of 480 a button at y = 264 has its icon at y = 144.
    return Corbel::Framework::Vector2(button.X, button.Y - 0.25f * float(Quenby::Display::Screen::Height));
}

void CheatTrigger::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) {
    // Without the pixel texture only the dimming is left out.
    if (Quenby::Content::ContentCache::Pixel)
        batch.Draw(Quenby::Content::ContentCache::Pixel, Quenby::Display::Screen::Bounds(),
                   Corbel::Framework::Color::Black * alpha);
    closeButton->Draw(batch);
    for (const auto& entry : positions) {
        const Corbel::Framework::Vector2 icon = IconPosition(entry.first);
        CheatManager::DrawIcon(batch, entry.first, icon.X, icon.Y, IconFactor);
    }
    panel.Draw(batch);
}

}  // namespace ZellCore::Cheats

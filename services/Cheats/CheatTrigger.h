#pragma once
// The race screen's cheat overlay: a dimmed screen with one button per cheat (switch a bought cheat on, the
// active one off, or ask the shop for a locked one) and a close button. Switching on, off or closing
// closes the overlay and calls the close callback; a locked cheat calls the locked callback and the
// overlay stays open.
#include <functional>
#include <map>
#include <memory>

#include "engine/Components/Activatable.h"
#include "engine/UI/WidgetPanel.h"
#include "services/Cheats/CheatManager.h"

namespace Quenby::Input {
class InputState;
}
namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::Cheats {

class CheatTrigger : public Quenby::Components::Activatable {
public:
    using Callback = std::function<void(int)>;
    static constexpr const char* CloseTexture = "Cheats/close";
    static constexpr const char* ActiveTexture = "Cheats/button_active";
    static constexpr const char* UnlockedTexture = "Cheats/button_on";
    static constexpr const char* LockedTexture = "Cheats/button_locked";
    static constexpr const char* ClickSound = "click";
    static constexpr const char* BackSound = "back";
    // The icons are drawn this much larger than their own scale, above their buttons.
    static constexpr float IconFactor = 1.3f;

    CheatTrigger(Callback onClose, Callback onLocked);

    // Rebuilds the buttons from the cheats' state of this moment and shows them.
    void CreateCheatButtons(Quenby::Content::ContentCache& cache);
    void Activate() override;
    void Update(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch);

    Quenby::UI::WidgetPanel& Buttons() { return panel; }
    Quenby::UI::RectWidget& CloseButton() { return *closeButton; }
    float Alpha() const { return alpha; }
    // Where the cheat's icon is drawn (cheats 1..4).
    Corbel::Framework::Vector2 IconPosition(Cheat cheat) const;
    // The handlers the buttons call (cheat button ids are cheat - 1).
    void SwitchOn(int id);
    void SwitchOff(int id);
    void Locked(int id);
    void Close(int id);

private:
    std::shared_ptr<Quenby::UI::RectWidget> closeButton;
    Callback onClose;
    Callback onLocked;
    Quenby::UI::WidgetPanel panel;
    std::map<Cheat, Corbel::Framework::Vector2> positions;
    float alpha = 0.0f;
};

}  // namespace ZellCore::Cheats

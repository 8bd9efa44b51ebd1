#pragma once
// An in-game message box drawn with the engine's own pixel and debug font: a dark blue box across the
// middle of the screen with a title, the message wrapped to the box's width, and one or two text buttons
// (ids 0 and 1) that report to the callback.
#include <optional>
#include <string>

#include "engine/Components/Activatable.h"
#include "engine/UI/WidgetPanel.h"

namespace Quenby::Input {
class InputState;
}
namespace Quenby::Utilities {
class GameClock;
}

namespace ZellCore::UI {

class MessageBox : public Quenby::Components::Activatable {
public:
    static constexpr const char* WordSeparator = " ";
    static constexpr const char* LineBreak = "\n";

    MessageBox(Quenby::UI::WidgetCallback callback, std::string title, const std::string& message,
               const std::string& buttonText);
    MessageBox(Quenby::UI::WidgetCallback callback, std::string title, const std::string& message,
               const std::string& firstButtonText, const std::string& secondButtonText);

    void HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch);

    // Words in lines no wider than the width: a word that makes the line at least that wide starts a new
    // line (a word wider than the box stands alone on its own line).
    static std::string Wrap(const std::string& message, float width);

    const std::string& Title() const { return title; }
    const std::string& Message() const { return message; }
    Quenby::UI::WidgetPanel& Buttons() { return buttons; }
    Corbel::Framework::Rectangle Box() const { return box; }

private:
    MessageBox(Quenby::UI::WidgetCallback callback, std::string title, const std::string& message,
               const std::string& first, const std::optional<std::string>& second);

    std::string title;
    std::string message;
    Quenby::UI::WidgetPanel buttons;
    Corbel::Framework::Rectangle box;
};

}  // namespace ZellCore::UI

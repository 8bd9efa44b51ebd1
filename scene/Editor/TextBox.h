#pragma once
// A one-line text entry over the screen fed from the keyboard: digits, upper-case letters, a blank, a comma
// and a point, up to a maximum length. Back deletes (then repeats every 125 ms while held), Delete clears,
// Enter hands the text to the handler. A handler that refuses the text keeps the box open with it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Utilities/Timer.h"
#include "framework/math/Color.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
class SpriteFont;
}  // namespace Corbel::Framework::Graphics
namespace Quenby::Content {
class ContentCache;
}
namespace Quenby::Input {
class InputState;
}

namespace Quenby::UI {

// Takes the entered text; false when the text is refused (the box then stays open with it).
using TextEnteredHandler = std::function<bool(const std::string& text)>;

class TextBox {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Color = Corbel::Framework::Color;

    static constexpr const char* MeasuredCharacter = "W";
    static constexpr const char* Caret = "_";
    static constexpr const char* CommaText = ",";
    static constexpr const char* PointText = ".";
    static constexpr const char* BlankText = " ";

    TextBox(float x, float y, TextEnteredHandler handler, Color colour, int32_t alignment, std::string prompt,
            int32_t maximumLength);
    TextBox(float x, float y, TextEnteredHandler handler, std::string prompt, int32_t maximumLength);

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }
    bool IsActive() const { return active; }
    void SetActive(bool value) { active = value; }
    void Open();
    void Close();
    bool IsCaretVisible() const { return caretVisible; }
    Corbel::Framework::Rectangle GetBox() const { return box; }

    void LoadContent(Content::ContentCache& content);
    void Update(const Utilities::GameClock& clock, const Input::InputState& input);
    void Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const;
    void Backspace();

private:
    std::shared_ptr<Corbel::Framework::Graphics::SpriteFont> font;
    std::string prompt;
    TextEnteredHandler handler;
    Utilities::Timer blinkTimer{0.5f};
    Utilities::Timer repeatTimer{0.125f};
    std::string text;
    Vector2 position;
    Color colour;
    int32_t alignment;
    Corbel::Framework::Rectangle box;
    Vector2 characterSize{0.0f, 0.0f};
    Vector2 boxSize{0.0f, 0.0f};
    int32_t maximumLength;
    bool caretVisible = false;
    bool active = false;
};

}  // namespace Quenby::UI

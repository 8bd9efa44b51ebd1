/*
 * Turns key presses into a short line of text and draws it with a prompt and a blinking caret.
 * LoadContent measures one character and derives the box from it; until a font has been found
 * there, Draw shows nothing. While the box is active, Update runs the timers and edits the text.
 * Enter passes the text to the handler, whose answer decides whether the box closes.
 */
#include "scene/Editor/TextBox.h"

#include "engine/Content/ContentCache.h"
#include "engine/Input/InputState.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"

namespace Quenby::UI {

using Keys = Corbel::Framework::Input::Keys;
using Utilities::TextHelper;
using Utilities::TruncateToInt;

TextBox::TextBox(float x, float y, TextEnteredHandler handler, Color colour, int32_t alignment, std::string prompt,
                 int32_t maximumLength)
    : prompt(std::move(prompt)), handler(std::move(handler)), position(x, y), colour(colour), alignment(alignment),
      maximumLength(maximumLength) {}

TextBox::TextBox(float x, float y, TextEnteredHandler handler, std::string prompt, int32_t maximumLength)
    : TextBox(x, y, std::move(handler), Color::White, 0, std::move(prompt), maximumLength) {}

void TextBox::Open() {
    active = true;
    text.clear();
}

void TextBox::Close() {
    active = false;
    text.clear();
}

void TextBox::LoadContent(Content::ContentCache&) {
    font = Content::ContentCache::DebugFont;
    if (!font) return;
    characterSize = font->MeasureString(MeasuredCharacter);
    boxSize = Vector2(characterSize.X * static_cast<float>(maximumLength), characterSize.Y);
    // The position is the text's aligned anchor, so the alignment offset is taken off to reach the
    // top left corner.
    const Vector2 topLeft = position - TextHelper::AlignOffset(boxSize, alignment);
    // One character of room on each side: 8 characters of width 10 give a box 80 + 2 * 10 = 100
    // wide.
    const int32_t widen = TruncateToInt(characterSize.X);
    box = Corbel::Framework::Rectangle(TruncateToInt(topLeft.X) - widen, TruncateToInt(topLeft.Y),
                                       TruncateToInt(boxSize.X) + 2 * widen, TruncateToInt(boxSize.Y));
}

void TextBox::Backspace() {
    // The timer started by one deletion blocks the next until it runs out. This paces a held key
    // and keeps the two calls in Update from deleting twice in one pass.
    if (text.empty() || repeatTimer.Running()) return;
    text.pop_back();
    repeatTimer.Start();
}

void TextBox::Update(const Utilities::GameClock& clock, const Input::InputState& input) {
    if (input.IsNewKeyPress(Keys::Enter)) {
        // A copy, so a handler that calls SetText or Close does not change the string it is
        // reading.
        const std::string entered = text;
        const bool accepted = !handler || handler(entered);
        if (accepted) {
            active = false;
            text.clear();
        }
        return;
    }
    if (!active) return;
    blinkTimer.Update(clock);
    repeatTimer.Update(clock);
    if (!blinkTimer.Running()) {
        blinkTimer.Start();
        caretVisible = !caretVisible;
    }
    if (input.IsKeyDown(Keys::Back)) Backspace();
    const auto length = static_cast<size_t>(maximumLength);
    for (Keys key : input.GetPressedKeys()) {
        const int code = static_cast<int>(key);
        if (key == Keys::Delete) text.clear();
        else if (key == Keys::Back) Backspace();
        // A full text takes no more characters, but the loop goes on so that a later Delete or
        // Back still works.
        if (text.size() >= length) continue;
        // Digit and letter key codes equal their ASCII codes; the number pad's start at 96, so 99
        // gives '3'.
        if (code >= 48 && code <= 57) text += static_cast<char>('0' + (code - 48));
        else if (code >= 96 && code <= 105) text += static_cast<char>('0' + (code - 96));
        else if (code >= 65 && code <= 90) text += static_cast<char>(code);
        else if (key == Keys::OemComma) text += CommaText;
        else if (key == Keys::OemPeriod) text += PointText;
        else if (key == Keys::Space) text += BlankText;
    }
    // Overrides the blinking, as no further character fits.
    if (text.size() >= length) caretVisible = false;
}

void TextBox::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) const {
    if (!active || !font) return;
    if (Content::ContentCache::Pixel) batch.Draw(Content::ContentCache::Pixel, box, Color(0, 0, 0, 255) * 0.4f);
    TextHelper::DrawString(batch, *font, prompt,
                           Vector2(static_cast<float>(box.X) + box.Width / 2.0f, static_cast<float>(box.Y) - characterSize.Y / 2.0f),
                           Color::White, 1);
    TextHelper::DrawString(batch, *font, text, position, colour, alignment);
    if (!caretVisible) return;
    const float n = static_cast<float>(text.size());
    Vector2 offset(0.0f, 0.0f);
    // With alignment 1 the caret is centred as well, so it moves by half the text plus half a
    // character: 3 characters of width 10 give 10 * 4 / 2 = 20.
    if (alignment == 0) offset = Vector2(characterSize.X * n, 0.0f);
    else if (alignment == 1) offset = Vector2(characterSize.X * (n + 1.0f) / 2.0f, 0.0f);
    TextHelper::DrawString(batch, *font, Caret, position + offset, Color::White, alignment);
}

}  // namespace Quenby::UI

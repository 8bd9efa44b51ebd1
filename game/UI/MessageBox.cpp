/*
 * Does its work in the private constructor, to which both public ones delegate: it adds the
 * buttons, sizes the box from the screen and wraps the text to the box's width. Afterwards the
 * object just draws itself and passes input to its buttons. The stored message is not wrapped
 * again, so the font must be loaded before construction for line breaks to appear.
 */
#include "game/UI/MessageBox.h"

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Utilities/FloatToInt.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"
#include "game/UI/TextButton.h"

namespace ZellCore::UI {

using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Quenby::Content::ContentCache;

namespace {
float TextWidth(const std::string& text) {
    return ContentCache::DebugFont ? ContentCache::DebugFont->MeasureString(text).X : 0.0f;
}
Vector2 TextSize(const std::string& text) {
    return ContentCache::DebugFont ? ContentCache::DebugFont->MeasureString(text) : Vector2(0.0f, 0.0f);
}
}  // namespace

MessageBox::MessageBox(Quenby::UI::WidgetCallback callback, std::string boxTitle, const std::string& text,
                       const std::string& buttonText)
    : MessageBox(std::move(callback), std::move(boxTitle), text, buttonText, std::nullopt) {}

MessageBox::MessageBox(Quenby::UI::WidgetCallback callback, std::string boxTitle, const std::string& text,
                       const std::string& firstButtonText, const std::string& secondButtonText)
    : MessageBox(std::move(callback), std::move(boxTitle), text, firstButtonText,
                 std::optional<std::string>(secondButtonText)) {}

MessageBox::MessageBox(Quenby::UI::WidgetCallback callback, std::string boxTitle, const std::string& text,
                       const std::string& first, const std::optional<std::string>& second)
    : title(std::move(boxTitle)) {
    using Quenby::Utilities::TruncateToInt;
    if (second) {
        // The callback is passed without std::move because the second button needs it too.
        buttons.Add(std::make_shared<Quenby::UI::TextButton>(callback, 0.3f, 0.58f, first));
        buttons.Add(std::make_shared<Quenby::UI::TextButton>(callback, 0.7f, 0.58f, *second));
    } else {
        buttons.Add(std::make_shared<Quenby::UI::TextButton>(callback, 0.5f, 0.58f, first));
    }
    buttons.NotifyContentLoaded();
    const float w = float(Quenby::Display::Screen::Width), h = float(Quenby::Display::Screen::Height);
    // An 800 by 480 screen gives x 160, y 168, width 480 and height 144. This must precede the
    // wrapping, which reads box.Width.
    box = Corbel::Framework::Rectangle(TruncateToInt(0.2f * w), TruncateToInt(0.35f * h), TruncateToInt(0.6f * w),
                                       TruncateToInt(0.3f * h));
    message = Wrap(text, float(box.Width));
}

// The running width counts the separator after each word. With width 100 and words measuring 40,
// 40 and 30, the sums are 40, 80 and 110, so the third word opens a new line and the sum restarts
// at 30. Empty text gives a single separator.
std::string MessageBox::Wrap(const std::string& text, float width) {
    std::string wrapped;
    float running = 0.0f;
    size_t start = 0;
    // The <= gives text that ends in a space a last pass with an empty word; substr accepts a
    // start equal to the size.
    while (start <= text.size()) {
        const size_t end = text.find(' ', start);
        const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const float wordWidth = TextWidth(word + WordSeparator);
        running += wordWidth;
        if (running >= width) {
            wrapped += LineBreak + word + WordSeparator;
            running = wordWidth;
        } else {
            wrapped += word + WordSeparator;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return wrapped;
}

void MessageBox::HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) {
    buttons.HandleInput(clock, input);
}

void MessageBox::Draw(Corbel::Framework::Graphics::SpriteBatch& batch) {
    const float w = float(Quenby::Display::Screen::Width), h = float(Quenby::Display::Screen::Height);
    if (ContentCache::Pixel) batch.Draw(ContentCache::Pixel, box, Color(0, 0, 139, 255) * 0.85f);
    if (ContentCache::DebugFont) {
        const Vector2 titleSize = TextSize(title);
        batch.DrawString(*ContentCache::DebugFont, title, Vector2(0.5f * w, 0.45f * h) - titleSize / 2.0f, Color::White);
        const Vector2 messageSize = TextSize(message);
        // The half height added and then subtracted cancels out, so the message's top edge lies at
        // half the screen height and further lines grow downwards.
        batch.DrawString(*ContentCache::DebugFont, message,
                         Vector2(0.5f * w, 0.5f * h + messageSize.Y / 2.0f) - messageSize / 2.0f, Color::White);
    }
    buttons.Draw(batch);
}

}  // namespace ZellCore::UI

/*
 * Lays out a text button around its position and draws it from that layout. OnContentLoaded must
 * run before the first draw, since it sets both the rectangle and the point the text is centred
 * on.
 */
#include "game/UI/TextButton.h"

#include "engine/Content/ContentCache.h"
#include "engine/Utilities/FloatToInt.h"
#include "framework/graphics/SpriteFont.h"

namespace Quenby::UI {

TextButton::TextButton(WidgetCallback callback, int x, int y, std::string label)
    : Widget(std::move(callback), x, y, std::string()), text(std::move(label)) {}

TextButton::TextButton(WidgetCallback callback, float fx, float fy, std::string label)
    : Widget(std::move(callback), fx, fy, std::string()), text(std::move(label)) {}

void TextButton::OnContentLoaded() {
    using Utilities::TruncateToInt;
    Vector2 size(0.0f, 0.0f);
    if (Content::ContentCache::DebugFont) size = Content::ContentCache::DebugFont->MeasureString(text);
    // At position 100, 50 a text of 60 by 20 gives 70, 40, 60, 20; inflated it is 65, 35, 70, 30,
    // and Origin is 100, 50 again.
    bounds = Rectangle(TruncateToInt(Position.X - size.X / 2.0f), TruncateToInt(Position.Y - size.Y / 2.0f),
                       TruncateToInt(size.X), TruncateToInt(size.Y));
    bounds.Inflate(5, 5);
    Origin = Vector2(float(bounds.X) + float(bounds.Width) / 2.0f, float(bounds.Y) + float(bounds.Height) / 2.0f);
}

void TextButton::SetTexture(Content::ContentCache&) { OnContentLoaded(); }

// The drawn rectangle grows too, as Draw uses the same bounds; a new layout drops the growth.
void TextButton::GrowHitArea(Point amount) { bounds.Inflate(amount.X, amount.Y); }

Widget::Rectangle TextButton::GetBoundsAt(Point) const { return bounds; }

void TextButton::Draw(SpriteBatch& batch, SpriteEffects, float) {
    if (!IsVisible) return;
    if (Content::ContentCache::Pixel)
        batch.Draw(Content::ContentCache::Pixel, bounds, pressed ? Color(0, 0, 0, 255) : Color(169, 169, 169, 255));
    const auto& font = Content::ContentCache::DebugFont;
    if (!font) return;
    const Vector2 size = font->MeasureString(text);
    batch.DrawString(*font, text, Origin - size / 2.0f, textColour);
}

}  // namespace Quenby::UI

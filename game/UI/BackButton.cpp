/*
 * Places the button by screen fractions, then pushes it in from the left and bottom edges once its
 * texture size is known.
 */
#include "game/UI/BackButton.h"

#include <algorithm>

#include "content/ContentNames.h"
#include "engine/Display/Screen.h"

namespace ZellCore::UI {

BackButton::BackButton(Quenby::UI::WidgetCallback callback)
    : RectWidget(std::move(callback), 0.08f, 0.95f, ContentNames::ButtonBack) {}

void BackButton::SetTexture(Quenby::Content::ContentCache& cache) {
    RectWidget::SetTexture(cache);
    if (!Texture) return;
    const float margin = EdgeMargin * float(Quenby::Display::Screen::Height);
    // On a 640 high screen, a 100 high texture with Origin.Y 50 gives 583.6.
    const float lowest = float(Quenby::Display::Screen::Height) - margin - float(Texture->Height()) + Origin.Y;
    const float leftmost = margin + Origin.X;
    SetPosition(Corbel::Framework::Vector2(std::max(HomePosition.X, leftmost), std::min(HomePosition.Y, lowest)));
}

}  // namespace ZellCore::UI

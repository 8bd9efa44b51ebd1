#pragma once
// A widget that shows a text on a grey rectangle (black while pressed) instead of a picture; the text is
// measured with the engine's debug font and the rectangle hugs it with 5 units on every side.
#include <string>

#include "engine/UI/Widget.h"

namespace Quenby::UI {

class TextButton : public Widget {
public:
    TextButton(WidgetCallback callback, int x, int y, std::string text);
    TextButton(WidgetCallback callback, float fx, float fy, std::string text);

    void Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) override;
    void GrowHitArea(Point amount) override;
    // Lays the button out; no picture is loaded.
    void SetTexture(Content::ContentCache& cache) override;
    void OnContentLoaded() override;
    Rectangle GetBoundsAt(Point offset) const override;

    const std::string& Text() const { return text; }
    Rectangle Bounds() const { return bounds; }

private:
    std::string text;
    Rectangle bounds{0, 0, 0, 0};
    Color textColour{255, 255, 255, 255};
};

}  // namespace Quenby::UI

#pragma once
// Where the level editor's overlay texts go. They are placed for a screen at least 640 high; on a lower
// one their heights shrink by the factor the screen is lower, and their size by that factor times the display
// scale (at most 1), so that a phone, whose points are twice its pixels, shows them as large as a tablet
// does: lines 30 apart stay apart. Every line is kept inside the screen's width (moved in, and made smaller
// when it is wider than the screen), and is drawn with a shadow, since it lies over the level.
#include <string>
#include <vector>

#include "framework/math/Color.h"
#include "framework/math/Rectangle.h"
#include "framework/math/Vector2.h"

namespace Corbel::Framework::Graphics {
class SpriteBatch;
class SpriteFont;
}  // namespace Corbel::Framework::Graphics

namespace Quenby::Editor {

class EditorOverlay {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Color = Corbel::Framework::Color;

    static constexpr float LayoutHeight = 640.0f;
    static constexpr float Margin = 4.0f;

    // The factor of heights on this screen: at most 1.
    static float Scale();
    // The factor of text size: Scale times the display scale, at most 1.
    static float TextScale();
    // The screen's height in the overlay's terms (640 on a lower screen).
    static float Height();
    // Where a text of this width in screen units (already scaled) is drawn, aligned as TextHelper aligns, for
    // a place given in the overlay's terms: the x kept, the y scaled, then moved inside the screen's width.
    static Vector2 Place(Vector2 position, float width, int alignment);
    // One line: alignment as TextHelper's (0 left, 1 centre, 2 right, 3 top-left).
    static void Text(Corbel::Framework::Graphics::SpriteBatch& batch, const Corbel::Framework::Graphics::SpriteFont& font,
                     const std::string& text, Vector2 position, int alignment, Color colour = Color::White);
    // The screen rectangle that line covers (its shadow left out).
    static Corbel::Framework::Rectangle Bounds(const Corbel::Framework::Graphics::SpriteFont& font, const std::string& text,
                                               Vector2 position, int alignment);
    // The rectangles of the lines drawn since the editor's draw began (BeginDraw), in drawing order.
    static void BeginDraw() { drawn.clear(); }
    static const std::vector<Corbel::Framework::Rectangle>& DrawnLines() { return drawn; }

private:
    struct Line {
        Vector2 At;
        float Scale;
    };
    static inline std::vector<Corbel::Framework::Rectangle> drawn;
    static Line Fit(const Corbel::Framework::Graphics::SpriteFont& font, const std::string& text, Vector2 position,
                    int alignment);
};

}  // namespace Quenby::Editor

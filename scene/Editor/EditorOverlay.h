#pragma once
// Where the level editor's overlay texts go. They are placed for a screen at least 640 high; on a lower
// one their heights shrink by the factor the screen is lower, and their size with them: the font's own size
// on a 320-high screen, twice it from 640 up, so that lines 30 apart stay apart and a line takes the same
// share of the screen on a phone and a tablet. Every line is kept inside its room (moved in, and made smaller
// when it is wider), and is drawn once, on a dark plate, since it lies over the level: it reads on the sky, a
// cloud or the ground alike. The plate stays a margin inside the screen's sides, both at the text's size.
#include <string>
#include <utility>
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
    // The plate behind a line: black at this opacity, reaching this far (times the text size) round the text.
    static constexpr float PlateOpacity = 0.6f;
    static constexpr float PlatePadding = 2.0f;

    // The factor of heights on this screen: at most 1.
    static float Scale();
    // The factor of text size: twice Scale.
    static float TextScale();
    // How far a line's text keeps from the screen's sides: the margin and the plate's padding, at TextScale.
    static float Inset();
    // The screen's height in the overlay's terms (640 on a lower screen).
    static float Height();
    // Where a text of this width in screen units (already scaled) is drawn, aligned as TextHelper aligns, for
    // a place given in the overlay's terms: the x kept, the y scaled, then moved inside the screen's width.
    static Vector2 Place(Vector2 position, float width, int alignment);
    // One line: alignment as TextHelper's (0 left, 1 centre, 2 right, 3 top-left). A room above 0 is the
    // widest the line may be (screen units), else the screen's width.
    static void Text(Corbel::Framework::Graphics::SpriteBatch& batch, const Corbel::Framework::Graphics::SpriteFont& font,
                     const std::string& text, Vector2 position, int alignment, Color colour = Color::White, float room = 0.0f);
    // A legend's entry, left-aligned at the place: a square of the colour, framed in white, then the name in white.
    static void Key(Corbel::Framework::Graphics::SpriteBatch& batch, const Corbel::Framework::Graphics::SpriteFont& font,
                    const std::string& name, Vector2 position, Color colour);
    // The screen rectangle that line covers (its plate left out).
    static Corbel::Framework::Rectangle Bounds(const Corbel::Framework::Graphics::SpriteFont& font, const std::string& text,
                                               Vector2 position, int alignment, float room = 0.0f);
    // The editor's draw begins and ends with these: the lines are drawn at its end, all plates first, then all
    // texts. DrawnLines is then the rectangles of its lines, in drawing order.
    static void BeginDraw() {
        drawn.clear();
        fills.clear();
        texts.clear();
    }
    static void EndDraw(Corbel::Framework::Graphics::SpriteBatch& batch);
    static const std::vector<Corbel::Framework::Rectangle>& DrawnLines() { return drawn; }

private:
    struct Line {
        Vector2 At;
        float Scale;
    };
    struct QueuedText {
        const Corbel::Framework::Graphics::SpriteFont* Font;
        std::string Text;
        Vector2 At;
        Color Colour;
        int Alignment;
        float Scale;
    };
    static inline std::vector<Corbel::Framework::Rectangle> drawn;
    static inline std::vector<std::pair<Corbel::Framework::Rectangle, Color>> fills;
    static inline std::vector<QueuedText> texts;
    static Line Fit(const Corbel::Framework::Graphics::SpriteFont& font, const std::string& text, Vector2 position,
                    int alignment, float room);
};

}  // namespace Quenby::Editor

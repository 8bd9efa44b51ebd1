/*
 * Lays out the editor's text lines and queues them in static lists, which EndDraw empties onto the
 * screen. Fit settles the size and place of a line for both Text and Bounds, so the reported
 * rectangle matches what is drawn. BeginDraw must come first each frame, and the drawn rectangles
 * stay readable after EndDraw until the next BeginDraw.
 */
#include "scene/Editor/EditorOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/graphics/SpriteFont.h"

namespace Quenby::Editor {

namespace {
float W() { return static_cast<float>(Display::Screen::Width); }
float H() { return static_cast<float>(Display::Screen::Height); }

// How far left of its x a text of this width starts.
float LeftOf(float width, int alignment) {
    // Any value other than 0, 1 and 3 counts as right-aligned.
    switch (alignment) {
    case 0:
    case 3: return 0.0f;
    case 1: return width / 2.0f;
    default: return width;
    }
}
}  // namespace

// A screen height of 0 gives 1, which keeps Height from dividing by zero.
float EditorOverlay::Scale() { return H() > 0.0f ? std::min(1.0f, H() / LayoutHeight) : 1.0f; }

float EditorOverlay::TextScale() { return 2.0f * Scale(); }

float EditorOverlay::Inset() { return (Margin + PlatePadding) * TextScale(); }

float EditorOverlay::Height() { return H() / Scale(); }

EditorOverlay::Vector2 EditorOverlay::Place(Vector2 position, float width, int alignment) {
    const float left = LeftOf(width, alignment), inset = Inset();
    float x = position.X;
    // On an 800-wide screen with inset 12, a 200-wide text centred at 750 would end at 850, so x
    // becomes 688 and it ends at 788. The left side is tested last, so it wins if both cannot be
    // met.
    if (x - left + width > W() - inset) x = W() - inset - width + left;
    if (x - left < inset) x = inset + left;
    return Vector2(x, position.Y * Scale());
}

EditorOverlay::Line EditorOverlay::Fit(const Corbel::Framework::Graphics::SpriteFont& font, const std::string& text,
                                       Vector2 position, int alignment, float room) {
    float scale = TextScale();
    const float natural = font.MeasureString(text).X;
    const float screen = W() - 2.0f * Inset();
    room = room > 0.0f ? std::min(room, screen) : screen;
    // A text 500 wide at size 1 needs 1000 at scale 2; with 776 of room the scale drops to 1.552.
    // The test for a natural width above 0 keeps an empty text from dividing by zero.
    if (natural * scale > room && natural > 0.0f) scale = room / natural;
    return {Place(position, natural * scale, alignment), scale};
}

void EditorOverlay::Text(Corbel::Framework::Graphics::SpriteBatch&, const Corbel::Framework::Graphics::SpriteFont& font,
                         const std::string& text, Vector2 position, int alignment, Color colour, float room) {
    const Line line = Fit(font, text, position, alignment, room);
    const Corbel::Framework::Rectangle bounds = Bounds(font, text, position, alignment, room);
    drawn.push_back(bounds);
    const int pad = int(std::ceil(PlatePadding * line.Scale));
    fills.push_back({Corbel::Framework::Rectangle(bounds.X - pad, bounds.Y - pad, bounds.Width + 2 * pad, bounds.Height + 2 * pad),
                     Color::Black * PlateOpacity});
    // Only the font's address is queued, so the font must live until EndDraw.
    texts.push_back({&font, text, line.At, colour, alignment, line.Scale});
}

void EditorOverlay::Key(Corbel::Framework::Graphics::SpriteBatch& batch, const Corbel::Framework::Graphics::SpriteFont& font,
                        const std::string& name, Vector2 position, Color colour) {
    const Corbel::Framework::Rectangle place = Bounds(font, name, position, 0);
    const int side = place.Height, frame = std::max(1, side / 8);
    // The name starts one and a half squares to the right, leaving half a square as a gap.
    Text(batch, font, name, Vector2(position.X + float(side) * 1.5f, position.Y), 0);
    // Fills are drawn in queue order, so white must go before the colour that covers its middle. A
    // side of 40 gives a frame of 5 and an inner square of 30.
    fills.push_back({Corbel::Framework::Rectangle(place.X, place.Y, side, side), Color::White});
    fills.push_back({Corbel::Framework::Rectangle(place.X + frame, place.Y + frame, side - 2 * frame, side - 2 * frame), colour});
}

void EditorOverlay::EndDraw(Corbel::Framework::Graphics::SpriteBatch& batch) {
    // Without the pixel texture the plates and squares are dropped, but the texts still appear.
    if (Content::ContentCache::Pixel)
        for (const auto& [area, colour] : fills) batch.Draw(Content::ContentCache::Pixel, area, colour);
    for (const QueuedText& t : texts) Utilities::TextHelper::DrawString(batch, *t.Font, t.Text, t.At, t.Colour, t.Alignment, t.Scale);
    fills.clear();
    texts.clear();
}

Corbel::Framework::Rectangle EditorOverlay::Bounds(const Corbel::Framework::Graphics::SpriteFont& font, const std::string& text,
                                                   Vector2 position, int alignment, float room) {
    const Line line = Fit(font, text, position, alignment, room);
    const Vector2 size = Vector2::Multiply(font.MeasureString(text), line.Scale);
    // The line's place is its alignment anchor, so the alignment offset is taken off to reach the
    // top-left corner.
    const Vector2 topLeft = line.At - Utilities::TextHelper::AlignOffset(size, alignment);
    return Corbel::Framework::Rectangle(int(std::floor(topLeft.X)), int(std::floor(topLeft.Y)), int(std::ceil(size.X)),
                                        int(std::ceil(size.Y)));
}

}  // namespace Quenby::Editor

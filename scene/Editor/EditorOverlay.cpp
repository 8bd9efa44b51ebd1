#include "scene/Editor/EditorOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/Display/Screen.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/TextHelper.h"
#include "framework/graphics/SpriteFont.h"

namespace Quenby::Editor {

namespace {
float W() { return static_cast<float>(Display::Screen::Width); }
float H() { return static_cast<float>(Display::Screen::Height); }

// How far left of its x a text of this width starts.
float LeftOf(float width, int alignment) {
    switch (alignment) {
    case 0:
    case 3: return 0.0f;
    case 1: return width / 2.0f;
    default: return width;
    }
}
}  // namespace

float EditorOverlay::Scale() { return H() > 0.0f ? std::min(1.0f, H() / LayoutHeight) : 1.0f; }

float EditorOverlay::TextScale() {
    const float display = Platform::DeviceInfo::DisplayScale > 0.0f ? Platform::DeviceInfo::DisplayScale : 1.0f;
    return std::min(1.0f, Scale() * display);
}

float EditorOverlay::Height() { return H() / Scale(); }

EditorOverlay::Vector2 EditorOverlay::Place(Vector2 position, float width, int alignment) {
    const float left = LeftOf(width, alignment);
    float x = position.X;
    if (x - left + width > W() - Margin) x = W() - Margin - width + left;
    if (x - left < Margin) x = Margin + left;
    return Vector2(x, position.Y * Scale());
}

EditorOverlay::Line EditorOverlay::Fit(const Corbel::Framework::Graphics::SpriteFont& font, const std::string& text,
                                       Vector2 position, int alignment) {
    float scale = TextScale();
    const float natural = font.MeasureString(text).X;
    const float room = W() - 2.0f * Margin;
    if (natural * scale > room && natural > 0.0f) scale = room / natural;
    return {Place(position, natural * scale, alignment), scale};
}

void EditorOverlay::Text(Corbel::Framework::Graphics::SpriteBatch& batch, const Corbel::Framework::Graphics::SpriteFont& font,
                         const std::string& text, Vector2 position, int alignment, Color colour) {
    const Line line = Fit(font, text, position, alignment);
    drawn.push_back(Bounds(font, text, position, alignment));
    using Utilities::TextHelper;
    const float shadow = std::max(1.0f, 2.0f * line.Scale);
    TextHelper::DrawString(batch, font, text, Vector2(line.At.X + shadow, line.At.Y + shadow), Color::Black, alignment, line.Scale);
    TextHelper::DrawString(batch, font, text, line.At, colour, alignment, line.Scale);
}

Corbel::Framework::Rectangle EditorOverlay::Bounds(const Corbel::Framework::Graphics::SpriteFont& font, const std::string& text,
                                                   Vector2 position, int alignment) {
    const Line line = Fit(font, text, position, alignment);
    const Vector2 size = Vector2::Multiply(font.MeasureString(text), line.Scale);
    const Vector2 topLeft = line.At - Utilities::TextHelper::AlignOffset(size, alignment);
    return Corbel::Framework::Rectangle(int(std::floor(topLeft.X)), int(std::floor(topLeft.Y)), int(std::ceil(size.X)),
                                        int(std::ceil(size.Y)));
}

}  // namespace Quenby::Editor

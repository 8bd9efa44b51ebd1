/*
 * Places, draws and hit-tests touch buttons, and turns touches into clicks. SetTexture supplies
 * the face and sets Origin to its middle, so Position is the button's centre and the hit tests
 * depend on the loaded size. HandleInput asks the virtual HitTest, tracks the press and calls the
 * virtual RaiseClick, which hands the id to Callback; the subclasses change the hit shape or add
 * state around those steps. HomePosition is the resting place, Position the one drawn and tested.
 */
#include "engine/UI/Widget.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <typeinfo>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Utilities/FloatToInt.h"

namespace Quenby::UI {

using Utilities::TruncateToInt;

namespace {
const Corbel::Framework::Color White(255, 255, 255, 255);
const Corbel::Framework::Color LightGray(211, 211, 211, 255);

// Cuts to whole pixels: on a screen 801 wide, a fraction of 0.5 gives 400, not 400.5.
Corbel::Framework::Vector2 FromScreenFractions(float fx, float fy) {
    const int x = TruncateToInt(static_cast<double>(Display::Screen::Width) * fx);
    const int y = TruncateToInt(static_cast<double>(Display::Screen::Height) * fy);
    return {static_cast<float>(x), static_cast<float>(y)};
}

// Dividing by 2.0 keeps the half pixel of an odd size: 65 gives 32.5.
Corbel::Framework::Vector2 HalfSize(const Corbel::Framework::Graphics::Texture2D& texture) {
    return {static_cast<float>(texture.Width() / 2.0), static_cast<float>(texture.Height() / 2.0)};
}
}  // namespace

Widget::Widget(WidgetCallback callback, int x, int y, std::string textureName)
    : Callback(std::move(callback)),
      TextureName(std::move(textureName)),
      HomePosition(static_cast<float>(x), static_cast<float>(y)),
      Position(static_cast<float>(x), static_cast<float>(y)) {}

// The argument types choose the meaning: ints are pixels, floats are shares of the screen, so (1,
// 1) and (1.0f, 1.0f) are far apart. The screen's size is read here, once; a later change does not
// move the widget.
Widget::Widget(WidgetCallback callback, float fx, float fy, std::string textureName)
    : Callback(std::move(callback)), TextureName(std::move(textureName)) {
    HomePosition = FromScreenFractions(fx, fy);
    Position = HomePosition;
}

// The type's full name in dotted form, e.g. "Quenby.UI.RoundToggleWidget".
std::string Widget::ToString() const {
    int status = 0;
    // typeid on a polymorphic object names the derived type. The demangler allocates its result
    // with malloc, hence free as the deleter; full points into that buffer, so demangled must
    // outlive it.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status),
                                                     std::free);
    const std::string_view full = status == 0 && demangled ? demangled.get() : typeid(*this).name();
    std::string name;
    // Each "::" becomes one dot, and the extra step skips its second colon. At the last character
    // compare looks at just the one left, so it stays in range.
    for (size_t at = 0; at < full.size(); ++at) {
        const bool scope = full.compare(at, 2, "::") == 0;
        name += scope ? '.' : full[at];
        if (scope) ++at;
    }
    return name;
}

// Going back to HomePosition drops any shift made by SetOffset, here and in Show.
void Widget::Hide() {
    Position = HomePosition;
    IsVisible = false;
}

void Widget::Show() {
    Position = HomePosition;
    IsVisible = true;
}

// Does nothing until a texture is set. IsVisible is not consulted here; the panel checks it before
// drawing.
void Widget::Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) {
    if (!Texture) {
        return;
    }
    const Color tint = (pressed ? PressedTint : White) * alpha;
    batch.Draw(Texture, Position, std::nullopt, tint, 0.0f, Origin, Scale, effects, 0.0f);
}

void Widget::Draw(SpriteBatch& batch) { Draw(batch, SpriteEffects::None, 1.0f); }

void Widget::Draw(SpriteBatch& batch, float alpha) { Draw(batch, SpriteEffects::None, alpha); }

// A click needs a press seen by an earlier call: the tap is judged before pressed is updated, so
// IsPressed still answers for the previous state. A tap without such a press goes to OnIgnoredTap.
void Widget::HandleInput(const Utilities::GameClock&, Input::InputState& input, Point offset) {
    IsOver = HitTest(input.PrimaryPoint, offset);
    const bool touchDown = input.IsTouchDown();
    if (IsOver) {
        if (input.IsTap()) {
            if (IsPressed()) {
                RaiseClick();
            } else {
                OnIgnoredTap();
            }
        }
        pressed = touchDown;
    }
    // A touch held outside cancels the press until release. A finger that lands elsewhere and
    // slides onto the widget sets pressed above, but the last line clears it again, so lifting it
    // there does not click.
    if (!IsOver && touchDown) {
        pressCancelled = true;
    }
    if (input.IsTouchReleased()) {
        pressCancelled = false;
    }
    pressed = pressed && !pressCancelled;
}

void Widget::HandleInputAt(const Utilities::GameClock& clock, Input::InputState& input) {
    HandleInput(clock, input, Point(0, 0));
}

bool Widget::HitTest(Point touch, Point offset) { return GetBoundsAt(offset).Contains(touch); }

bool Widget::IsPressed() const { return pressed; }

void Widget::SetPosition(Vector2 p) {
    HomePosition = p;
    Position = p;
}

// Moves the resting place too, so a shift made by SetOffset is kept and Hide or Show will not undo
// the move.
void Widget::MoveBy(Vector2 offset) {
    HomePosition = HomePosition + offset;
    Position = Position + offset;
}

// Measured from HomePosition, so calls do not add up: SetOffset(5, 0) twice still leaves the
// widget 5 to the right.
void Widget::SetOffset(int dx, int dy) {
    Position = HomePosition + Vector2(static_cast<float>(dx), static_cast<float>(dy));
}

void Widget::OnIgnoredTap() {}

void Widget::Tap() {
    if (TakesClicks())
        RaiseClick();
    else
        OnIgnoredTap();
}

// Calling an empty std::function would throw, so a widget without a callback clicks silently. The
// id is boxed as an int and must be unboxed as exactly that type.
void Widget::RaiseClick() {
    if (Callback) {
        Callback(std::any(Id));
    }
}

// Overwrites any Origin set earlier. The texture is dereferenced at once, so Load has to return
// one.
void Widget::SetTexture(Content::ContentCache& cache) {
    Texture = cache.Load<Texture2D>(TextureName, Content::CachePriority::Screen);
    Origin = HalfSize(*Texture);
}

void Widget::OnContentLoaded() {}

// Without a texture the rectangle is empty. The corner is cut toward zero after the subtraction:
// Position.X 100 with a face 65 wide gives 67.5, so 67, plus the offset.
Corbel::Framework::Rectangle Widget::GetBoundsAt(Point offset) const {
    const int width = Texture ? Texture->Width() : 0;
    const int height = Texture ? Texture->Height() : 0;
    return Rectangle(offset.X + TruncateToInt(static_cast<double>(Position.X) - Origin.X),
                     offset.Y + TruncateToInt(static_cast<double>(Position.Y) - Origin.Y), width, height);
}

RectWidget::RectWidget(WidgetCallback callback, int x, int y, std::string textureName)
    : Widget(std::move(callback), x, y, std::move(textureName)) {}

RectWidget::RectWidget(WidgetCallback callback, float fx, float fy, std::string textureName)
    : Widget(std::move(callback), fx, fy, std::move(textureName)) {}

// The vector is in pixels, not screen shares; its fractions are cut off.
RectWidget::RectWidget(WidgetCallback callback, Vector2 position, std::string textureName)
    : Widget(std::move(callback), TruncateToInt(position.X), TruncateToInt(position.Y), std::move(textureName)) {}

bool RectWidget::HitTest(Point touch, Point offset) {
    // Only this copy is enlarged, so GetBounds still reports the face itself.
    Rectangle bounds = GetBoundsAt(offset);
    bounds.Inflate(growX, growY);
    return bounds.Contains(touch);
}

// Amounts add up over calls: 5 and then 3 make 8.
void RectWidget::GrowHitArea(Point amount) {
    growX += amount.X;
    growY += amount.Y;
}

RoundWidget::RoundWidget(WidgetCallback callback, int x, int y, std::string textureName)
    : Widget(std::move(callback), x, y, std::move(textureName)) {}

RoundWidget::RoundWidget(WidgetCallback callback, float fx, float fy, std::string textureName)
    : Widget(std::move(callback), fx, fy, std::move(textureName)) {}

// Measures from Position, the circle's centre, once the offset is taken off the touch. The edge
// counts as inside: a face 64 wide with ExtraRadius 8 reaches 40, so a touch 24 across and 32
// down, at distance 40, still hits.
bool RoundWidget::HitTest(Point touch, Point offset) {
    const double dx = static_cast<double>(touch.X - offset.X) - Position.X;
    const double dy = static_cast<double>(touch.Y - offset.Y) - Position.Y;
    const float distance = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    return distance <= static_cast<float>(static_cast<double>(Origin.X) + ExtraRadius);
}

// A circle has one radius, so only X is used.
void RoundWidget::GrowHitArea(Point amount) { ExtraRadius += amount.X; }

// OnAlpha starts at its goal, so the first frames show the state without a fade.
RoundToggleWidget::RoundToggleWidget(WidgetCallback callback, float fx, float fy, std::string textureName,
                                     std::string onTextureName, bool initialState)
    : RoundWidget(std::move(callback), fx, fy, std::move(textureName)),
      OnTextureName(std::move(onTextureName)),
      OnAlpha(initialState ? 1.0f : 0.0f),
      IsOn(initialState) {}

std::string RoundToggleWidget::ToString() const { return Widget::ToString() + " " + OnTextureName; }

void RoundToggleWidget::Draw(SpriteBatch& batch, SpriteEffects, float alpha) {
    if (!IsVisible || !Texture) {
        return;
    }
    const Color tint = pressed ? LightGray : White;
    batch.Draw(Texture, Position, std::nullopt, tint, 0.0f, Origin, 1.0f, SpriteEffects::None, 0.0f);
    // The on image lies over the face with a strength set by OnAlpha; the alpha argument only
    // decides whether it is drawn at all.
    if (alpha > 0.05f && OnTexture) {
        batch.Draw(OnTexture, Position, std::nullopt, tint * OnAlpha, 0.0f, OnOrigin, 1.0f, SpriteEffects::None,
                   0.0f);
    }
}

void RoundToggleWidget::HandleInput(const Utilities::GameClock& clock, Input::InputState& input, Point offset) {
    const double goal = IsOn ? 1.0 : 0.0;
    // Closes 15% of the remaining gap per call, whatever time has passed: from 0 toward 1 it goes
    // 0.15, then 0.2775. TurnOn and TurnOff change only the goal, so they fade as well.
    OnAlpha = static_cast<float>(OnAlpha + (goal - OnAlpha) * 0.15);
    Widget::HandleInput(clock, input, offset);
}

// The state flips before the callback runs, so a handler reads the new IsOn.
void RoundToggleWidget::RaiseClick() {
    IsOn = !IsOn;
    Widget::RaiseClick();
}

// The on image gets its own origin, so it stays centred on the face even when their sizes differ.
void RoundToggleWidget::SetTexture(Content::ContentCache& cache) {
    Widget::SetTexture(cache);
    OnTexture = cache.Load<Texture2D>(OnTextureName);
    OnOrigin = HalfSize(*OnTexture);
}

}  // namespace Quenby::UI

/*
 * Loads and draws the game's buttons on top of the engine's widgets. Each SetTexture here loads
 * the class's own extra pictures and then hands over to its base for the rest; in the ButtonWidget
 * kinds those extras stay null until then and drawing skips them. Two independent flags steer
 * behaviour: disabled cuts off presses through TakesClicks, while locked, in ButtonWidgetB, lets
 * taps through and changes what the click does.
 */
#include "game/Display/DeviceScale.h"
#include "game/UI/ButtonWidget.h"

#include <cstdio>

#include "engine/Content/ContentCache.h"
#include "engine/Display/GlyphFont.h"
#include "engine/Platform/DeviceInfo.h"
#include "engine/Utilities/FloatToInt.h"
#include "services/Race/RaceSound.h"
#include "services/Alerts/QBAlert.h"
#include "game/UI/DrawnArea.h"
#include "game/UI/IconSheet.h"

namespace Quenby::UI {

namespace {
using Corbel::Framework::Color;
const Color Pressed(180, 180, 180, 255);

// The origin is halved in floating point, so odd sizes keep their half pixel: a 75 wide texture
// gets 37.5.
std::shared_ptr<Corbel::Framework::Graphics::Texture2D> LoadCentred(Content::ContentCache& cache, const std::string& name,
                                                                   Corbel::Framework::Vector2& origin) {
    auto texture = cache.Load<Corbel::Framework::Graphics::Texture2D>(name, Content::CachePriority::Screen);
    origin = Corbel::Framework::Vector2(float(texture->Width() / 2.0), float(texture->Height() / 2.0));
    return texture;
}
}  // namespace

ButtonWidget::ButtonWidget(Vector2 position, std::string textureName, WidgetCallback callback, std::string overlayName)
    : RectWidget(std::move(callback), position, std::move(textureName)), overlayTextureName(std::move(overlayName)) {}

ButtonWidget::ButtonWidget(float fx, float fy, std::string textureName, WidgetCallback callback, std::string overlayName)
    : RectWidget(std::move(callback), fx, fy, std::move(textureName)), overlayTextureName(std::move(overlayName)) {}

// A button disabled while held stops reading as pressed at once, even if the pressed flag is still
// set.
bool ButtonWidget::IsPressed() const { return TakesClicks() && pressed; }

void ButtonWidget::OnIgnoredTap() { ZellCore::Gameplay::PlayRaceSound(RefusalSound); }

void ButtonWidget::SetTexture(Content::ContentCache& cache) {
    // Without a name the overlay stays null, and DrawOverlay then draws nothing.
    if (!overlayTextureName.empty()) overlayTexture = LoadCentred(cache, overlayTextureName, overlayOrigin);
    RectWidget::SetTexture(cache);
}

Quenby::Utilities::RectangleF ButtonWidget::OverlayBounds() const {
    return ZellCore::UI::DrawnArea(overlayTexture.get(), Position, overlayOrigin);
}

void ButtonWidget::DrawOverlay(SpriteBatch& batch) const {
    if (overlayTexture)
        batch.Draw(overlayTexture, Position - overlayOrigin, pressed ? Pressed : Color::White);
}

}  // namespace Quenby::UI

namespace ZellCore::UI {

using Corbel::Framework::Color;
using Corbel::Framework::Vector2;
using Quenby::Display::GlyphFont;

namespace {
const Color Grey(128, 128, 128, 255);
using ZellCore::Display::DisplayScale;
}  // namespace

ButtonWidgetB::ButtonWidgetB(float fx, float fy, std::string textureName, Quenby::UI::WidgetCallback callback,
                             std::string overlayName, std::string buttonLabel, int stars, int icon)
    : ButtonWidget(fx, fy, std::move(textureName), std::move(callback), std::move(overlayName)),
      label(std::move(buttonLabel)),
      starCount(stars),
      iconIndex(icon) {}

// The offset is to the star's top left corner, and a larger display scale shrinks it. At scale 1,
// stars 0 to 4 start at x -70, -35, 0, 35 and 70, with y 40; at scale 2, star 0 is at (-35, 20).
Vector2 ButtonWidgetB::StarOffset(int i) {
    const float s = DisplayScale();
    return Vector2(float(double(i * 35) / s - 70.0 / s), float(40.0 / s));
}

Quenby::Utilities::RectangleF ButtonWidgetB::StarBounds(int i) const {
    return DrawnArea(starTexture.get(), Position + StarOffset(i), Vector2(0.0f, 0.0f));
}

void ButtonWidgetB::Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) {
    if (!Texture) return;
    const float s = DisplayScale();
    const Vector2 labelAt = Position + Vector2(15.0f / s, 10.0f / s);
    // Locked wins over disabled: only the face and label appear, both grey, without stars, icon or
    // overlay.
    if (locked) {
        batch.Draw(Texture, Position, std::nullopt, Grey, 0.0f, Origin, 1.0f, effects, 0.0f);
        GlyphFont::DrawString(batch, label, labelAt, Grey, 1.0f, 1);
        return;
    }
    ButtonWidget::Draw(batch, effects, alpha);
    if (starTexture)
        for (int i = 0; i < starCount; ++i) batch.Draw(starTexture, Position + StarOffset(i), Color::White);
    // Any index outside 1 to 4, such as 0, means no icon.
    if (iconIndex >= 1 && iconIndex <= 4)
        IconSheet::DrawIcon(iconIndex, batch, Position + Vector2(50.0f / s, -50.0f / s), 0.7f);
    // The overlay takes the label's place on a disabled button, so the two are never drawn
    // together.
    if (disabled)
        DrawOverlay(batch);
    else
        GlyphFont::DrawString(batch, label, labelAt, Color::White, 1.0f, 1);
}

// Locking does not affect TakesClicks, so a tap on a locked button can still arrive here and be
// answered.
void ButtonWidgetB::RaiseClick() {
    if (!locked) {
        ButtonWidget::RaiseClick();
        return;
    }
    // LockedMessage starts with a space so that it can follow the name directly. Calling an empty
    // std::function would throw, hence the test.
    Quenby::UI::Alerts::QBAlert::ShowSimple(nullptr, LockedTitle, (OpponentText ? OpponentText() : "") + LockedMessage,
                                            LockedButton);
}

void ButtonWidgetB::SetTexture(Quenby::Content::ContentCache& cache) {
    starTexture = cache.Load<Texture2D>(StarTexture, Quenby::Content::CachePriority::Screen);
    // The base call loads the overlay and the face; without the face, Draw returns before drawing
    // anything.
    ButtonWidget::SetTexture(cache);
}

ButtonWidgetC::ButtonWidgetC(float fx, float fy, std::string textureName, Quenby::UI::WidgetCallback callback,
                             std::string overlayName)
    : ButtonWidget(fx, fy, std::move(textureName), std::move(callback), std::move(overlayName)) {}

void ButtonWidgetC::Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) {
    // Visibility is tested here because the decoration and overlay are drawn directly by this
    // method, not through the widget's own Draw.
    if (!IsVisible) return;
    Widget::Draw(batch, effects, alpha);
    if (decorationTexture)
        batch.Draw(decorationTexture, Position, std::nullopt, Color::White, 0.0f, decorationOrigin, 1.0f,
                   SpriteEffects::None, 0.0f);
    if (disabled) DrawOverlay(batch);
}

Quenby::Utilities::RectangleF ButtonWidgetC::DecorationBounds() const {
    return DrawnArea(decorationTexture.get(), Position, decorationOrigin);
}

void ButtonWidgetC::SetTexture(Quenby::Content::ContentCache& cache) {
    decorationTexture = cache.Load<Texture2D>(DecorationTexture, Quenby::Content::CachePriority::Screen);
    decorationOrigin = Vector2(float(decorationTexture->Width() / 2.0), float(decorationTexture->Height() / 2.0));
    ButtonWidget::SetTexture(cache);
}

// Pixel positions lose their fraction, so 100.9 becomes 100. The caption can start from Position
// because the base class is constructed before the members.
Caption::Caption(Vector2 position, std::string textureName, Quenby::UI::WidgetCallback callback, std::string captionName)
    : RoundWidget(std::move(callback), Quenby::Utilities::TruncateToInt(position.X),
                  Quenby::Utilities::TruncateToInt(position.Y), std::move(textureName)),
      captionAsset(Position),
      captionTextureName(std::move(captionName)) {}

Caption::Caption(float fx, float fy, std::string textureName, Quenby::UI::WidgetCallback callback, std::string captionName)
    : RoundWidget(std::move(callback), fx, fy, std::move(textureName)),
      captionAsset(Position),
      captionTextureName(std::move(captionName)) {}

void Caption::Draw(SpriteBatch& batch, SpriteEffects effects, float alpha) {
    Widget::Draw(batch, effects, alpha);
    // Position is copied on every draw, so the caption follows the button when it is moved after
    // construction.
    captionAsset.Position = Position;
    // The tint is scaled by alpha, so at 0.5 the caption is drawn with half its colour, pressed or
    // not.
    captionAsset.Color = (pressed ? PressedTint : Color::White) * alpha;
    captionAsset.Draw(batch);
}

void Caption::SetTexture(Quenby::Content::ContentCache& cache) {
    captionAsset.SetTexture(cache, captionTextureName, Quenby::Content::CachePriority::Screen);
    RoundWidget::SetTexture(cache);
}

}  // namespace ZellCore::UI

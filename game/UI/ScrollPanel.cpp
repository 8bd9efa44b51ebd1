/*
 * Scrolls widgets laid out on a large content area past a smaller window, and adds two variants:
 * one that slides between items and one with a fading scroll bar. The shared state is offset, the
 * scroll distance; window is kept at the content's origin plus offset, in content coordinates, and
 * drawing shifts everything back by offset. The base HandleInput feeds the widgets first, then
 * applies zoom, drag and limits, and moves window last. Both variants prepare their own state and
 * then call it, so an offset set by the sliding list passes through the same limits.
 */
#include "game/UI/ScrollPanel.h"

#include <cmath>
#include <cstdlib>

#include "engine/Content/ContentCache.h"
#include "engine/Display/Screen.h"
#include "engine/Input/InputState.h"
#include "engine/Utilities/FloatToInt.h"
#include "engine/Utilities/GameClock.h"
#include "engine/Utilities/MathUtil.h"
#include "framework/graphics/BlendState.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/math/MathHelper.h"
#include "framework/math/Matrix.h"

namespace Quenby::UI {

using Corbel::Framework::MathHelper;
using Corbel::Framework::Point;
using Utilities::TruncateToInt;

ScrollPanel::ScrollPanel(int contentX, int contentY, int contentWidth, int contentHeight, int windowX, int windowY,
                         int windowWidth, int windowHeight, int panelAxes)
    : axes(panelAxes),
      offset(float(windowX - contentX), float(windowY - contentY)),
      contentBounds(contentX, contentY, contentWidth, contentHeight),
      window(windowX, windowY, windowWidth, windowHeight) {}

void ScrollPanel::AddWidget(std::shared_ptr<Widget> widget) {
    // Callers place a widget relative to the content's corner; this turns that into the
    // coordinates window uses, so it must happen just once per widget.
    widget->MoveBy(Vector2(float(contentBounds.X), float(contentBounds.Y)));
    WidgetPanel::Add(std::move(widget));
}

void ScrollPanel::HandleInput(const Utilities::GameClock& clock, Input::InputState& input) {
    const double movedX = double(offset.X) - previousOffset.X, movedY = double(offset.Y) - previousOffset.Y;
    isMoving = std::sqrt(movedX * movedX + movedY * movedY) > 0.1;
    previousOffset = offset;

    const Point scrolled(TruncateToInt(offset.X), TruncateToInt(offset.Y));
    // Brings the touch into content coordinates: with offset.X at 120, a touch at x 50 lies at
    // 170. Outside the window, or while touchOutOfReach is set, the widgets get the OutOfReach
    // offset instead.
    const Point touch(input.PrimaryPoint.X + scrolled.X, input.PrimaryPoint.Y + scrolled.Y);
    const Point widgetOffset =
        window.Contains(touch) && !touchOutOfReach ? Point(-scrolled.X, -scrolled.Y) : Point(OutOfReach, OutOfReach);
    // The index and the copied pointer keep the loop valid if a handler adds or removes widgets:
    // size is read again each time and the current widget stays alive.
    for (size_t i = 0; i < widgets.size(); ++i) {
        const std::shared_ptr<Widget> widget = widgets[i];  // a click may change the panel
        if (widget->IsVisible && (widget->GetBounds().Intersects(window) || widget->AlwaysInView))
            widget->HandleInput(clock, input, widgetOffset);
    }

    // baseZoom stands still during a pinch, so the scale applies to the zoom at its start and does
    // not compound: 1.5 times 1.2 gives 1.8, if within the limits.
    if (input.UpdatePinch())
        Zoom = MathHelper::Clamp(float(double(baseZoom) * input.PinchScale), MinZoom, MaxZoom);
    else
        baseZoom = Zoom;

    if (!locked) {
        const Point at = input.PrimaryPoint;
        if (input.IsTouchDown() && contentBounds.Contains(at) && !exclusionRect.Contains(at)) {
            const double scale = double(DragFactor) / Zoom;
            // Negated because the content follows the finger: dragging left raises offset.X. A
            // larger zoom makes the same drag move less.
            const Vector2 target(float(-double(input.MoveVector.X) * scale),
                                 float(-double(input.MoveVector.Y) / VerticalDragDivisor * scale));
            velocity = Vector2::Lerp(velocity, target, 0.1f);
        } else {
            velocity = Vector2::Lerp(velocity, Vector2(0.0f, 0.0f), Friction);
        }
        // Easing alone only approaches zero, so a slow drift is cut off here.
        if (velocity.Length() < MinSpeed) velocity = Vector2(0.0f, 0.0f);
        if (axes & Horizontal) offset.X = float(double(offset.X) + MathHelper::Clamp(velocity.X, -MaxStep, MaxStep));
        if (axes & Vertical) offset.Y = float(double(offset.Y) + MathHelper::Clamp(velocity.Y, -MaxStep, MaxStep));
    }

    const float maxX = float(contentBounds.Width - window.Width), maxY = float(contentBounds.Height - window.Height);
    offset.X = MathHelper::Clamp(offset.X, 0.0f, maxX);
    offset.Y = MathHelper::Clamp(offset.Y, 0.0f, maxY);
    // Content 1000 wide in a window 400 wide keeps offset.X within 0..600. Speed is dropped at
    // either end so none is left pushing against it; the step was added earlier, so a drag can
    // still leave the edge.
    if (offset.X == 0.0f || offset.X == maxX) velocity.X = 0.0f;
    if (offset.Y == 0.0f || offset.Y == maxY) velocity.Y = 0.0f;
    window = Rectangle(TruncateToInt(double(contentBounds.X) + offset.X), TruncateToInt(double(contentBounds.Y) + offset.Y),
                       window.Width, window.Height);
}

void ScrollPanel::Draw(SpriteBatch& batch) {
    using Corbel::Framework::Graphics::BlendState;
    using Corbel::Framework::Graphics::SpriteSortMode;
    // Begins its own batch to get the translation, so the caller must not have one open.
    batch.Begin(SpriteSortMode::Deferred, &BlendState::AlphaBlend, nullptr, nullptr, nullptr, nullptr,
                Corbel::Framework::Matrix::CreateTranslation(-offset.X, -offset.Y, 0.0f));
    DrawWidgets(batch);
    batch.End();
}

void ScrollPanel::DrawWidgets(SpriteBatch& batch) {
    for (const auto& widget : widgets)
        if (widget->IsVisible && widget->GetBounds().Intersects(window))
            widget->Draw(batch, Corbel::Framework::SpriteEffects::None, 1.0f);
}

}  // namespace Quenby::UI

namespace ZellCore::UI {

using Corbel::Framework::Vector2;
using Quenby::Utilities::MathUtil;

ListScrollPanel::ListScrollPanel(int contentX, int contentY, int contentWidth, int contentHeight, int windowX,
                                 int windowY, int windowWidth, int windowHeight, int panelAxes)
    : ScrollPanel(contentX, contentY, contentWidth, contentHeight, windowX, windowY, windowWidth, windowHeight,
                  panelAxes) {
    // Turns off free dragging in the base class, leaving the slide between stops to set offset.
    locked = true;
}

void ListScrollPanel::AddWidget(std::shared_ptr<Quenby::UI::Widget> widget) {
    Quenby::UI::Widget& added = *widget;
    ScrollPanel::AddWidget(std::move(widget));
    // Needs the position after the base class has shifted it. With the content at x 0, a widget at
    // 600 and a window 400 wide give a stop of 400, which puts the widget's position in the
    // window's middle.
    stops.push_back(Quenby::Utilities::TruncateToInt(double(added.Position.X) + window.Width / -2));
}

void ListScrollPanel::Select(int index) {
    // With no stops the upper bound is -1, so every index is refused.
    if (index < 0 || index > int(stops.size()) - 1) return;
    previousIndex = currentIndex;
    currentIndex = index;
    // The callback sees the new currentIndex, before the slide is restarted.
    if (selectionChanged) selectionChanged();
    settled = false;
    slideTime = 0.0f;
}

void ListScrollPanel::JumpTo(int index) {
    if (index < 0 || index > int(stops.size()) - 1) return;
    previousIndex = currentIndex;
    currentIndex = index;
    offset.X = float(stops[size_t(index)]);
    // Marks the slide as used up, so the next HandleInput does not replay it from the previous
    // stop.
    slideTime = slideDuration;
}

void ListScrollPanel::HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) {
    using Keys = Corbel::Framework::Input::Keys;
    const bool down = input.TouchCount() > 0;
    // A touch that begins during a slide is kept from the widgets until after its release frame,
    // so lifting the finger does not count as a click on a passing item.
    if (down && !touchWasDown)
        pressedWhileSliding = !settled;
    else if (!down && !input.IsTouchReleased())
        pressedWhileSliding = false;
    touchWasDown = down;
    touchOutOfReach = pressedWhileSliding;
    if (input.IsNewKeyPress(Keys::Left)) Select(currentIndex - 1);
    if (input.IsNewKeyPress(Keys::Right)) Select(currentIndex + 1);
    if (input.IsNewKeyPress(Keys::Enter) && currentIndex >= 0 && currentIndex < Count())
        GetWidget(currentIndex).Tap();  // as a tap: a disabled item refuses
    if (input.IsSwipe()) {
        // A swipe to the right goes back one item.
        if (input.SwipeVector.X >= 0.0f) {
            if (currentIndex > 0) Select(currentIndex - 1);
        } else {
            Select(currentIndex + 1);
        }
        settled = false;
    } else if (settled && !stops.empty()) {
        size_t nearest = 0;
        // On a tie the lower index wins. A key press is not undone here, because Select has just
        // cleared settled.
        for (size_t i = 1; i < stops.size(); ++i)
            if (std::fabs(double(stops[i]) - offset.X) < std::fabs(double(stops[nearest]) - offset.X)) nearest = i;
        currentIndex = int(nearest);
    }
    if (!stops.empty() && previousIndex >= 0 && size_t(previousIndex) < stops.size() && currentIndex >= 0 &&
        size_t(currentIndex) < stops.size()) {
        slideTime = float(double(slideTime) + clock.ElapsedSeconds());
        const Vector2 target(float(stops[size_t(currentIndex)]), offset.Y);
        offset = MathUtil::SmootherStep(Vector2(float(stops[size_t(previousIndex)]), offset.Y), target,
                                        float(double(slideTime) / slideDuration));
        // Compared before the base class limits offset, so a stop outside the scroll range can
        // still settle.
        if (offset == target) {
            velocity = Vector2(0.0f, 0.0f);
            settled = true;
        }
    }
    ScrollPanel::HandleInput(clock, input);
}

ScrollPanelB::ScrollPanelB(int contentX, int contentY, int contentWidth, int contentHeight, int windowX, int windowY,
                           int windowWidth, int windowHeight, int panelAxes, std::string thumbName, std::string trackName)
    : ScrollPanel(contentX, contentY, contentWidth, contentHeight, windowX, windowY, windowWidth, windowHeight,
                  panelAxes),
      thumbTextureName(std::move(thumbName)),
      trackTextureName(std::move(trackName)) {}

void ScrollPanelB::HandleInput(const Quenby::Utilities::GameClock& clock, Quenby::Input::InputState& input) {
    // A touch brings the bar back; after ShowSeconds without one its alpha loses a tenth of what
    // is left per call.
    idleTime = input.IsTouchDown() ? 0.0f : float(double(idleTime) + clock.ElapsedSeconds());
    const double target = idleTime < ShowSeconds ? 1.0 : 0.0;
    barAlpha = float(barAlpha + (target - barAlpha) * 0.1);
    ScrollPanel::HandleInput(clock, input);
}

void ScrollPanelB::LoadContent(Quenby::Content::ContentCache& cache) {
    ScrollPanel::LoadContent(cache);
    thumbTexture = cache.Load<Texture2D>(thumbTextureName);
    trackTexture = cache.Load<Texture2D>(trackTextureName);
    // Takes window.Y as a screen position, though scrolling moves window later, so loading belongs
    // before the first scroll.
    thumbPosition = Vector2(float(contentBounds.X + contentBounds.Width - thumbTexture->Width() - 5), float(window.Y));
    trackRectangle = Rectangle(Quenby::Display::Screen::Width - trackTexture->Width(), window.Y, trackTexture->Width(),
                               window.Height);
}

std::optional<Vector2> ScrollPanelB::ThumbDrawPosition() const {
    // A range of 0 or less means nothing to scroll, and returning here also avoids dividing by 0.
    const int range = contentBounds.Height - window.Height;
    if (!thumbTexture || range <= 0) return std::nullopt;
    // Content 1000 high, window 400, thumb 40 and offset 150 give 150 / 600 * 360, so the thumb
    // sits 90 below its top place.
    const double along = double(offset.Y) / range * (window.Height - thumbTexture->Height());
    return Vector2(thumbPosition.X, float(double(thumbPosition.Y) + along));
}

void ScrollPanelB::Draw(SpriteBatch& batch) {
    ScrollPanel::Draw(batch);
    if (!thumbTexture) return;
    const Corbel::Framework::Color tint = Corbel::Framework::Color::White * barAlpha;
    // A second batch without the translation keeps the bar still while the content scrolls.
    batch.Begin();
    if (trackTexture) batch.Draw(trackTexture, trackRectangle, tint);
    if (auto at = ThumbDrawPosition()) batch.Draw(thumbTexture, *at, tint);
    batch.End();
}

}  // namespace ZellCore::UI

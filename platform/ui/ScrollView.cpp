/*
 * Scrolls by moving the origin of the view's bounds, which is the content offset. TouchesBegan
 * records where finger and offset start, TouchesMoved turns the touch into a drag past a
 * threshold, and TouchesEnded closes it, with the delegate told of both ends. Moves go through
 * SetContentOffset, which reports each real change. The indicator shows only for a while after a
 * flash, until a timer hides it.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/GraphicsContext.h"

namespace Platform::UI {

ScrollView::ScrollView(Rect frame) : View(frame) { SetClipsToBounds(true); }

Point ScrollView::MaxContentOffset() const {
    // Content 1000 high in a view of 400 can scroll to 600; content smaller than the view gives 0,
    // which keeps the clamp while dragging valid.
    return {std::max(0.0f, contentSize_.Width - Bounds().Width), std::max(0.0f, contentSize_.Height - Bounds().Height)};
}

void ScrollView::SetContentOffset(Point offset, bool) {
    const Rect b = Bounds();
    // No change means no notification, so a delegate that sets the same offset again from its
    // callback does not recurse. The offset is not clamped here; dragging clamps it beforehand.
    if (offset == b.Origin()) return;
    SetBounds({offset.X, offset.Y, b.Width, b.Height});
    if (indicatorsShown_) SetNeedsDisplay();
    DidScroll();
    if (scrollDelegate_) scrollDelegate_->ScrollViewDidScroll(*this);
}

void ScrollView::SetContentSize(Size size) {
    contentSize_ = size;
    Changed();
}

void ScrollView::FlashScrollIndicators() {
    indicatorsShown_ = true;
    SetNeedsDisplay();
    // Cancels the timer of an earlier flash, which would otherwise hide the indicator too soon.
    if (indicatorTimer_) RunLoop::Main().Invalidate(indicatorTimer_);
    std::weak_ptr<View> weak = weak_from_this();
    indicatorTimer_ = RunLoop::Main().PerformAfter(HostClock::TicksPerSecond, [this, weak] {
        // The view may be gone when the timer fires, so this is not touched before the check.
        if (weak.expired()) return;
        indicatorTimer_ = 0;
        indicatorsShown_ = false;
        SetNeedsDisplay();
    });
}

void ScrollView::TouchesBegan(const std::vector<Touch>& touches, const Event&) {
    if (touches.empty()) return;
    tracking_ = true;
    dragging_ = false;
    touchStart_ = touches.front().WindowLocation;
    offsetStart_ = ContentOffset();
}

void ScrollView::TouchesMoved(const std::vector<Touch>& touches, const Event&) {
    if (!tracking_ || touches.empty() || !scrollEnabled_) return;
    // The content moves under the finger and shifts the bounds, so the finger is followed in window terms.
    const Point windowNow = touches.front().WindowLocation;
    const float wx = windowNow.X - touchStart_.X, wy = windowNow.Y - touchStart_.Y;
    if (!dragging_) {
        if (std::hypot(wx, wy) <= DragThreshold) return;
        dragging_ = true;
        if (scrollDelegate_) scrollDelegate_->ScrollViewWillBeginDragging(*this);
    }
    const Point maxOffset = MaxContentOffset();
    // Finger deltas in this view's axes: the inverse of the view's transform chain, without translation.
    const Point origin = ConvertPointFromView({0, 0}, nullptr), moved = ConvertPointFromView({wx, wy}, nullptr);
    // Subtracting the converted origin cancels the translation, including the shift that scrolling
    // itself causes.
    const float lx = moved.X - origin.X, ly = moved.Y - origin.Y;
    // The offset runs against the finger: from 100, a finger moving up 30 in an unscaled view
    // gives 130. Counting from the drag's start keeps errors from adding up over many moves.
    const Point target{std::clamp(offsetStart_.X - lx, 0.0f, maxOffset.X), std::clamp(offsetStart_.Y - ly, 0.0f, maxOffset.Y)};
    SetContentOffset(target);
}

void ScrollView::TouchesEnded(const std::vector<Touch>&, const Event&) {
    tracking_ = false;
    if (dragging_) {
        dragging_ = false;
        if (scrollDelegate_) scrollDelegate_->ScrollViewDidEndDragging(*this, false);
    }
}

// A cancelled drag ends like any other, so the delegate gets an end for the beginning it was told
// of.
void ScrollView::TouchesCancelled(const std::vector<Touch>& touches, const Event& event) { TouchesEnded(touches, event); }

void ScrollView::DrawScrollIndicators(GraphicsContext& g) {
    const Rect b = Bounds();
    // Also keeps the range below above zero, as it is divided by.
    if (contentSize_.Height <= b.Height || b.Height <= 0) return;
    const float length = std::max(36.0f, b.Height * b.Height / contentSize_.Height);
    const float range = contentSize_.Height - b.Height;
    // Adding b.Y keeps the indicator in place on screen while the bounds move. For a view of 400
    // over content of 1000 the length is 160; at offset 300 of 600 it starts at 300 + 240 * 0.5 =
    // 420.
    const float y = b.Y + (b.Height - length) * std::clamp(b.Y / range, 0.0f, 1.0f);
    const float shade = indicatorStyle_ == ScrollIndicatorStyle::White ? 1.0f : 0.0f;
    g.SaveGState();
    g.SetFillColor(Color::FromWhite(shade, 0.5f));
    g.FillRect({b.MaxX() - 5, y + 2, 3, length - 4});
    g.RestoreGState();
}

void ScrollView::DrawRect(GraphicsContext& g, const Rect&) {
    if (indicatorsShown_) DrawScrollIndicators(g);
    else View::DrawRect(g, Bounds());
}

}  // namespace Platform::UI

/*
 * Draws a ring of fading spokes and moves the bright one round by a repeating run loop timer. The
 * timer id doubles as the animating flag: StartAnimating sets it, StopAnimating clears it, and the
 * hiding rules depend on it. Each tick only advances the step and asks for a redraw; DrawRect
 * works out all spokes from that step.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>

#include "platform/host/HostClock.h"
#include "platform/host/RunLoop.h"
#include "platform/ui/GraphicsContext.h"

namespace Platform::UI {

namespace {
constexpr int Spokes = 12;
constexpr int64_t StepTicks = HostClock::TicksPerSecond / 12;

Size NaturalSize(ActivityIndicatorStyle s) { return s == ActivityIndicatorStyle::WhiteLarge ? Size{37, 37} : Size{20, 20}; }
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : ActivityIndicatorView(Rect{0, 0, NaturalSize(style).Width, NaturalSize(style).Height}, style) {}

ActivityIndicatorView::ActivityIndicatorView(Rect frame, ActivityIndicatorStyle style) : View(frame), style_(style) {
    SetOpaque(false);
    SetUserInteractionEnabled(false);
    SetContentMode(ContentMode::Redraw);
    // Matches the initial state of the fields: no timer and hidesWhenStopped_ true.
    SetHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() {
    // The timer's callback holds a raw this, so it must not outlive the view.
    if (timer_) RunLoop::Main().Invalidate(timer_);
}

void ActivityIndicatorView::SetStyle(ActivityIndicatorStyle style) {
    style_ = style;
    SetNeedsDisplay();
}

void ActivityIndicatorView::StartAnimating() {
    // A second timer would overwrite the first one's id, and the first could then no longer be
    // stopped.
    if (timer_) return;
    SetHidden(false);
    // Expired from the start if no shared_ptr owns the view, in which case the spokes never
    // advance.
    std::weak_ptr<View> weak = weak_from_this();
    timer_ = RunLoop::Main().AddRepeatingTimer(StepTicks, [this, weak] {
        if (weak.expired()) return;
        step_ = (step_ + 1) % Spokes;
        SetNeedsDisplay();
    });
    SetNeedsDisplay();
}

void ActivityIndicatorView::StopAnimating() {
    if (!timer_) return;
    RunLoop::Main().Invalidate(timer_);
    // step_ is kept, so the next start goes on from the same spoke.
    timer_ = 0;
    if (hidesWhenStopped_) SetHidden(true);
    SetNeedsDisplay();
}

void ActivityIndicatorView::SetHidesWhenStopped(bool on) {
    hidesWhenStopped_ = on;
    // While animating, only the flag changes, and StopAnimating applies it later. When stopped,
    // turning it off shows the still spokes at once.
    if (!timer_) SetHidden(on);
}

Size ActivityIndicatorView::SizeThatFits(Size) const { return NaturalSize(style_); }

void ActivityIndicatorView::DrawRect(GraphicsContext& g, const Rect&) {
    const Rect b = Bounds();
    const float radius = std::min(b.Width, b.Height) / 2;
    if (radius <= 0) return;
    const float shade = style_ == ActivityIndicatorStyle::Gray ? 0.5f : 1.0f;
    cairo_t* cr = g.Cairo();
    cairo_save(cr);
    cairo_translate(cr, b.MidX(), b.MidY());
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, radius * 0.2);
    for (int i = 0; i < Spokes; ++i) {
        // The spoke of the current step brightest, the ones behind it fading.
        const int age = (step_ - i + Spokes) % Spokes;
        // Age 0 gives 1.0 and age 11 gives 0.25. At step 2, spoke 11 has age (2 - 11 + 12) % 12 =
        // 3, so its alpha is about 0.8.
        const double alpha = 1.0 - 0.75 * age / (Spokes - 1);
        // The quarter turn taken off points spoke 0 along negative y instead of positive x.
        const double angle = 2 * 3.14159265358979 * i / Spokes - 3.14159265358979 / 2;
        cairo_set_source_rgba(cr, shade, shade, shade, alpha);
        cairo_move_to(cr, std::cos(angle) * radius * 0.5, std::sin(angle) * radius * 0.5);
        // The round cap adds half the line width, 0.1 of the radius, so the tip ends exactly at
        // the edge. In a 20 x 20 view the line runs from 5 to 9 and its cap reaches 10.
        cairo_line_to(cr, std::cos(angle) * radius * 0.9, std::sin(angle) * radius * 0.9);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace Platform::UI

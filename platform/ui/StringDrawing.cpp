/*
 * Measures and draws strings by building a short-lived TextLayout for each call, laying it out as
 * one line or wrapped, and reading the size back from it. Measuring passes no Cairo context, while
 * drawing uses the one behind the GraphicsContext and clips between a save and a restore, so the
 * clip ends with the call. The shrinking variants first pick a font size by measuring, then go
 * through the same single-line code as the others.
 */
#include "platform/ui/StringDrawing.h"

#include <cmath>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/TextLayout.h"

namespace Platform::UI {

using Detail::TextLayout;

float Font::LineHeight() const { return TextLayout(nullptr, "", *this).GetSize().Height; }
float Font::Ascender() const { return TextLayout(nullptr, "", *this).Baseline(); }

namespace {

// NaN and infinity fail as well as zero and negatives, so the division and the loop in FittingSize
// only see real sizes.
bool UsableSize(float v) { return std::isfinite(v) && v > 0; }

// The font size at which the line fits the width, from the font's size down to the minimum.
float FittingSize(const std::string& text, const Font& font, float minSize, float width) {
    float size = font.PointSize;
    if (!UsableSize(size) || !UsableSize(width)) return size;
    const float full = TextLayout(nullptr, text, font).GetSize().Width;
    if (full <= width) return size;
    // A minimum above the font's own size is lowered to it, so text never grows; an unusable
    // minimum turns shrinking off.
    const float floor = UsableSize(minSize) ? std::min(minSize, size) : size;
    // Proportional first guess, then whole points down while it still does not fit.
    float guess = std::max(floor, std::floor(size * width / full));
    // Widths do not scale exactly with the font size, so the guess is measured. For size 20, width
    // 100 and a full width of 150 it starts at 13, then tries 12, 11 and so on. The minimum is
    // returned even if the text is still too wide there; the line break mode then deals with the
    // rest.
    for (int i = 0; i < 200 && guess > floor; ++i) {
        if (TextLayout(nullptr, text, font.WithSize(guess)).GetSize().Width <= width) break;
        guess = std::max(floor, guess - 1);
    }
    return guess;
}

Size ShowSingleLine(GraphicsContext& g, const std::string& text, Point p, float width, const Font& font, LineBreakMode mode) {
    cairo_t* cr = g.Cairo();
    TextLayout layout(cr, text, font);
    layout.SetSingleLine(width, mode);
    Size size = layout.GetSize();
    // The clip below hides what passes the width, so the returned size must not count it. A width
    // of zero or less means no limit and no clip.
    if (width > 0) size.Width = std::min(size.Width, width);
    cairo_save(cr);
    if (width > 0) {
        cairo_rectangle(cr, p.X, p.Y, width, size.Height);
        cairo_clip(cr);
    }
    g.ApplyFill();
    cairo_move_to(cr, p.X, p.Y);
    pango_cairo_show_layout(cr, layout.Get());
    cairo_restore(cr);
    return size;
}

}  // namespace

Size SizeWithFont(const std::string& text, const Font& font) { return TextLayout(nullptr, text, font).GetSize(); }

Size SizeWithFont(const std::string& text, const Font& font, float width, LineBreakMode mode) {
    TextLayout layout(nullptr, text, font);
    layout.SetSingleLine(width, mode);
    Size s = layout.GetSize();
    if (width > 0) s.Width = std::min(s.Width, width);
    return s;
}

Size SizeWithFont(const std::string& text, const Font& font, Size constrained, LineBreakMode mode) {
    TextLayout layout(nullptr, text, font);
    layout.SetWrapped(constrained.Width, constrained.Height, mode);
    Size s = layout.GetSize();
    if (constrained.Width > 0) s.Width = std::min(s.Width, constrained.Width);
    // Zero is a real limit here, while a negative or infinite height leaves the full wrapped
    // height.
    if (std::isfinite(constrained.Height) && constrained.Height >= 0) s.Height = layout.FittingHeight(constrained.Height);
    return s;
}

Size SizeWithFont(const std::string& text, const Font& font, float minFontSize, float* actualFontSize, float width,
                  LineBreakMode mode) {
    const float size = FittingSize(text, font, minFontSize, width);
    if (actualFontSize) *actualFontSize = size;
    return SizeWithFont(text, font.WithSize(size), width, mode);
}

Size DrawAtPoint(GraphicsContext& g, const std::string& text, Point p, const Font& font) {
    return ShowSingleLine(g, text, p, 0, font, LineBreakMode::Clip);
}

Size DrawAtPoint(GraphicsContext& g, const std::string& text, Point p, float width, const Font& font, LineBreakMode mode) {
    return ShowSingleLine(g, text, p, width, font, mode);
}

Size DrawAtPoint(GraphicsContext& g, const std::string& text, Point p, float width, const Font& font, float minFontSize,
                 float* actualFontSize, LineBreakMode mode, BaselineAdjustment adjustment) {
    const float size = FittingSize(text, font, minFontSize, width);
    if (actualFontSize) *actualFontSize = size;
    const Font used = font.WithSize(size);
    float dy = 0;
    // With line heights of 24 and 16 AlignCenters moves the text down by 4; with ascenders of 18
    // and 12 AlignBaselines moves it down by 6, onto the baseline the unshrunk text would have
    // had.
    if (size != font.PointSize) {
        if (adjustment == BaselineAdjustment::AlignCenters) dy = (font.LineHeight() - used.LineHeight()) / 2;
        else if (adjustment == BaselineAdjustment::AlignBaselines) dy = font.Ascender() - used.Ascender();
    }
    return ShowSingleLine(g, text, {p.X, p.Y + dy}, width, used, mode);
}

Size DrawInRect(GraphicsContext& g, const std::string& text, const Rect& r, const Font& font, LineBreakMode mode,
                TextAlignment alignment) {
    cairo_t* cr = g.Cairo();
    TextLayout layout(cr, text, font);
    layout.SetWrapped(r.Width, r.Height, mode);
    layout.SetAlignment(alignment);
    Size s = layout.GetSize();
    s.Width = std::min(s.Width, r.Width);
    // A negative height counts as zero, here and in the clip.
    s.Height = std::min(layout.FittingHeight(r.Height), std::max(r.Height, 0.0f));
    cairo_save(cr);
    cairo_rectangle(cr, r.X, r.Y, r.Width, std::max(r.Height, 0.0f));
    cairo_clip(cr);
    g.ApplyFill();
    cairo_move_to(cr, r.X, r.Y);
    pango_cairo_show_layout(cr, layout.Get());
    cairo_restore(cr);
    return s;
}

}  // namespace Platform::UI

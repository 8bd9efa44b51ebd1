/*
 * Measures and draws a label's text through the string functions, working out font, size and
 * position afresh from the current settings on each call. The setters store a value and ask for a
 * redraw, and none of them changes the frame. Drawing runs from DrawRect to DrawTextInRect, which
 * takes its font from FittedFont and the text's height from TextRectForBounds.
 */
#include "platform/ui/Label.h"

#include <cmath>
#include <limits>

#include "platform/ui/GraphicsContext.h"

namespace Platform::UI {

namespace {
constexpr float Unlimited = std::numeric_limits<float>::max();
// NaN and infinity fail as well as zero and negative values.
bool Usable(float v) { return std::isfinite(v) && v > 0; }
}  // namespace

Label::Label(Rect frame) : View(frame) {
    SetContentMode(ContentMode::Redraw);
    SetUserInteractionEnabled(false);
    SetBackgroundColor(Color::White());
}

void Label::SetText(const std::string& text) {
    // Setting the same text again costs no redraw; the other setters ask for one each time.
    if (text == text_) return;
    text_ = text;
    SetNeedsDisplay();
}
void Label::SetFont(const Font& font) {
    font_ = font;
    SetNeedsDisplay();
}
void Label::SetTextColor(const Color& c) {
    textColor_ = c;
    SetNeedsDisplay();
}
void Label::SetTextAlignment(TextAlignment a) {
    alignment_ = a;
    SetNeedsDisplay();
}
void Label::SetLineBreakMode(LineBreakMode m) {
    lineBreak_ = m;
    SetNeedsDisplay();
}
void Label::SetNumberOfLines(int lines) {
    // A negative count becomes 0, which means no limit.
    lines_ = std::max(lines, 0);
    SetNeedsDisplay();
}
void Label::SetAdjustsFontSizeToFitWidth(bool on) {
    adjusts_ = on;
    SetNeedsDisplay();
}
void Label::SetMinimumFontSize(float size) {
    minimumFontSize_ = std::isfinite(size) ? std::max(size, 0.0f) : 0.0f;
    SetNeedsDisplay();
}
void Label::SetBaselineAdjustment(BaselineAdjustment b) {
    baseline_ = b;
    SetNeedsDisplay();
}
void Label::SetEnabled(bool on) {
    enabled_ = on;
    SetNeedsDisplay();
}

Font Label::FittedFont() const {
    // Only a one-line label shrinks, and only into a real width from a real size.
    if (!adjusts_ || lines_ != 1 || text_.empty() || !Usable(Bounds().Width) || !Usable(font_.PointSize)) return font_;
    float actual = font_.PointSize;
    // Called for the font size it writes into actual; the measured size it returns is not needed
    // here.
    SizeWithFont(text_, font_, minimumFontSize_, &actual, Bounds().Width, lineBreak_);
    return Usable(actual) ? font_.WithSize(actual) : font_;
}

Rect Label::TextRectForBounds(const Rect& bounds, int numberOfLines) const {
    if (text_.empty()) return {bounds.X, bounds.Y, 0, 0};
    const Font f = FittedFont();
    Size s;
    if (numberOfLines == 1) {
        s = SizeWithFont(text_, f, bounds.Width, lineBreak_);
        // One line is measured by width alone, so its height is cut to the bounds afterwards.
        s.Height = std::min(s.Height, std::max(bounds.Height, 0.0f));
    } else {
        float limit = std::max(bounds.Height, 0.0f);
        // With a line height of 20, three lines in bounds 100 high get min(100, 60) = 60.
        if (numberOfLines > 0) limit = std::min(limit, f.LineHeight() * float(numberOfLines));
        s = SizeWithFont(text_, f, Size{std::max(bounds.Width, 0.0f), limit}, lineBreak_);
    }
    return {bounds.X, bounds.Y, s.Width, s.Height};
}

void Label::DrawTextInRect(GraphicsContext& g, const Rect& rect) {
    if (text_.empty() || rect.Width <= 0) return;
    const Font f = FittedFont();
    const Rect used = TextRectForBounds(rect, lines_);
    // Spare height is split evenly: text 20 high in a rectangle of 40 starts 10 down. Text that is
    // too tall starts at the top edge.
    const float y = rect.Y + std::max(0.0f, (rect.Height - used.Height) / 2);
    g.SaveGState();
    g.SetFillColor(enabled_ ? textColor_ : Color::Gray());
    if (lines_ == 1) {
        const Size s = SizeWithFont(text_, f, rect.Width, lineBreak_);
        float dx = 0;
        if (alignment_ == TextAlignment::Center) dx = (rect.Width - s.Width) / 2;
        else if (alignment_ == TextAlignment::Right) dx = rect.Width - s.Width;
        // Text wider than the rectangle would give a negative shift; it starts at the left edge
        // instead.
        dx = std::max(dx, 0.0f);
        // The width offered shrinks by the shift, so it still ends at the rectangle's right edge:
        // a shift of 30 in 100 leaves 70.
        DrawAtPoint(g, text_, {rect.X + dx, y}, rect.Width - dx, f, lineBreak_);
    } else {
        DrawInRect(g, text_, {rect.X, y, rect.Width, used.Height}, f, lineBreak_, alignment_);
    }
    g.RestoreGState();
}

void Label::DrawRect(GraphicsContext& g, const Rect& rect) { DrawTextInRect(g, rect); }

// Measures with the label's own font, not the fitted one, so the answer does not depend on the
// current width. A one-line label ignores the proposed size, and a longer one is wrapped by words
// whatever its line break mode.
Size Label::SizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    if (lines_ == 1) return SizeWithFont(text_, font_);
    const float width = size.Width > 0 ? size.Width : Unlimited;
    const float height = lines_ > 0 ? font_.LineHeight() * float(lines_) : Unlimited;
    return SizeWithFont(text_, font_, Size{width, height}, LineBreakMode::WordWrap);
}

}  // namespace Platform::UI

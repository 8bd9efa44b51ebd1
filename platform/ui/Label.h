#pragma once
// A label: text in a font and colour, aligned, wrapped or cut by its line break mode, on as many lines as
// it may have (0: no limit), optionally shrinking its font down to a minimum size to fit its width.
// A label draws its text vertically centred in its bounds, as the platform's labels do.
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/StringDrawing.h"
#include "platform/ui/View.h"

namespace Platform::UI {

class Label : public View {
public:
    explicit Label(Rect frame = {});

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    const Font& GetFont() const { return font_; }
    void SetFont(const Font& font);
    Color TextColor() const { return textColor_; }
    void SetTextColor(const Color& c);
    TextAlignment GetTextAlignment() const { return alignment_; }
    void SetTextAlignment(TextAlignment a);
    LineBreakMode GetLineBreakMode() const { return lineBreak_; }
    void SetLineBreakMode(LineBreakMode m);
    int NumberOfLines() const { return lines_; }
    void SetNumberOfLines(int lines);
    bool AdjustsFontSizeToFitWidth() const { return adjusts_; }
    void SetAdjustsFontSizeToFitWidth(bool on);
    float MinimumFontSize() const { return minimumFontSize_; }
    void SetMinimumFontSize(float size);
    BaselineAdjustment GetBaselineAdjustment() const { return baseline_; }
    void SetBaselineAdjustment(BaselineAdjustment b);
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool on);

    // The font the text is drawn in at the current width: the label's font, or smaller when it shrinks to
    // fit (never below the minimum size, and never from a zero or negative size).
    Font FittedFont() const;
    // The rectangle the text takes in the bounds, for at most the number of lines (0: the label's own).
    Rect TextRectForBounds(const Rect& bounds, int numberOfLines) const;
    // Draws the text into the rectangle of the current context, centred vertically.
    void DrawTextInRect(GraphicsContext& g, const Rect& rect);

    // The text's size: one line, or wrapped into the proposed width when lines are not limited to one.
    Size SizeThatFits(Size size) const override;
    const char* ClassName() const override { return "UILabel"; }

protected:
    void DrawRect(GraphicsContext& g, const Rect& rect) override;

private:
    std::string text_;
    Font font_ = Font::SystemFont(17);
    Color textColor_ = Color::Black();
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreak_ = LineBreakMode::TailTruncation;
    int lines_ = 1;
    bool adjusts_ = false;
    float minimumFontSize_ = 0;
    BaselineAdjustment baseline_ = BaselineAdjustment::AlignBaselines;
    bool enabled_ = true;
};

}  // namespace Platform::UI

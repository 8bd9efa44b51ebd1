#pragma once
// Pango layouts for the string functions and the views that lay out text (internal to the UI stand-in).
#include <pango/pangocairo.h>

#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/StringDrawing.h"

namespace Platform::UI::Detail {

// An owned layout of the text in the font for the context (a measuring context when cr is null). Metric
// hinting is off, so sizes do not depend on the drawing scale.
class TextLayout {
public:
    TextLayout(cairo_t* cr, const std::string& text, const Font& font);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    PangoLayout* Get() const { return layout_; }
    // One line cut to the width by the mode (a width of 0 or less: no limit).
    void SetSingleLine(float width, LineBreakMode mode);
    // Wrapped to the width by the mode; truncating modes cut the last line that fits the height.
    void SetWrapped(float width, float height, LineBreakMode mode);
    void SetAlignment(TextAlignment a);
    // The logical size in points.
    Size GetSize() const;
    // The height of the lines that fit wholly within the height (at least the first line's).
    float FittingHeight(float height) const;
    float Baseline() const;

private:
    PangoLayout* layout_;
};

}  // namespace Platform::UI::Detail

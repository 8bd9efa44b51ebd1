/*
 * Wraps an owned Pango layout for measuring and placing text. The constructor fixes the context,
 * font options, font and text; SetSingleLine or SetWrapped then sets the limits, and sizes should
 * be read after that because they depend on them. Pango counts in units of 1/PANGO_SCALE, so
 * lengths are multiplied on the way in and divided on the way out.
 */
#include "platform/ui/TextLayout.h"

#include <cmath>

namespace Platform::UI::Detail {

namespace {

// The caller frees the result. A size that is zero, negative or not finite becomes 1, and the
// absolute size keeps the font independent of the context's resolution.
PangoFontDescription* Describe(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.Family.c_str());
    pango_font_description_set_weight(d, font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    const float size = std::isfinite(font.PointSize) && font.PointSize > 0 ? font.PointSize : 1.0f;
    pango_font_description_set_absolute_size(d, double(size) * PANGO_SCALE);
    return d;
}

// With metric hinting off, advances stay fractional instead of being rounded to whole pixels.
// Pango copies the options, so they can be destroyed at once.
void Unhinted(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

PangoEllipsizeMode EllipsizeFor(LineBreakMode mode) {
    if (mode == LineBreakMode::TailTruncation) return PANGO_ELLIPSIZE_END;
    if (mode == LineBreakMode::HeadTruncation) return PANGO_ELLIPSIZE_START;
    if (mode == LineBreakMode::MiddleTruncation) return PANGO_ELLIPSIZE_MIDDLE;
    return PANGO_ELLIPSIZE_NONE;
}

// One context on a 1 x 1 surface serves every measurement made without a drawing context.
cairo_t* MeasuringContext() {
    // Created on first use and kept for the life of the process.
    static cairo_t* const context = [] {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        cairo_surface_destroy(surface);  // the context holds it
        return cr;
    }();
    return context;
}

}  // namespace

TextLayout::TextLayout(cairo_t* cr, const std::string& text, const Font& font) {
    layout_ = pango_cairo_create_layout(cr ? cr : MeasuringContext());
    Unhinted(pango_layout_get_context(layout_));
    // The layout may hold results computed with the old font options; Pango has to be told that
    // its context changed.
    pango_layout_context_changed(layout_);
    PangoFontDescription* d = Describe(font);
    pango_layout_set_font_description(layout_, d);
    pango_font_description_free(d);
    pango_layout_set_text(layout_, text.c_str(), int(text.size()));
}

TextLayout::~TextLayout() { g_object_unref(layout_); }

void TextLayout::SetSingleLine(float width, LineBreakMode mode) {
    // Paragraph separators no longer start a new line, so text with newlines stays on one.
    pango_layout_set_single_paragraph_mode(layout_, TRUE);
    const PangoEllipsizeMode e = EllipsizeFor(mode);
    if (width > 0 && e != PANGO_ELLIPSIZE_NONE) {
        pango_layout_set_width(layout_, int(width * PANGO_SCALE));
        pango_layout_set_ellipsize(layout_, e);
    } else {
        pango_layout_set_width(layout_, -1);  // clipped by the caller
    }
}

void TextLayout::SetWrapped(float width, float height, LineBreakMode mode) {
    pango_layout_set_width(layout_, width > 0 ? int(width * PANGO_SCALE) : -1);
    // PANGO_WRAP_WORD_CHAR breaks between words and splits a word only when it does not fit on a
    // line by itself.
    pango_layout_set_wrap(layout_, mode == LineBreakMode::CharacterWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    const PangoEllipsizeMode e = EllipsizeFor(mode);
    if (e != PANGO_ELLIPSIZE_NONE && height > 0 && std::isfinite(height)) {
        pango_layout_set_ellipsize(layout_, e);
        // Pango reads a negative height as a number of lines, so only positive ones get here. The
        // cap prevents overflow: 1e6 times 1024 is about 1.02e9, which fits in an int.
        pango_layout_set_height(layout_, int(std::min(height, 1e6f) * PANGO_SCALE));
    }
}

void TextLayout::SetAlignment(TextAlignment a) {
    pango_layout_set_alignment(layout_, a == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                        : a == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                    : PANGO_ALIGN_LEFT);
}

Size TextLayout::GetSize() const {
    int w = 0, h = 0;
    pango_layout_get_size(layout_, &w, &h);
    return {float(w) / PANGO_SCALE, float(h) / PANGO_SCALE};
}

float TextLayout::FittingHeight(float height) const {
    PangoLayoutIter* it = pango_layout_get_iter(layout_);
    float fitting = 0;
    bool first = true;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        float bottom = float(logical.y + logical.height) / PANGO_SCALE;
        if (!first && bottom > height + 0.01f) break;
        fitting = bottom;
        first = false;
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return fitting;
}

// Distance from the top of the layout to the baseline of its first line.
float TextLayout::Baseline() const { return float(pango_layout_get_baseline(layout_)) / PANGO_SCALE; }

}  // namespace Platform::UI::Detail

/*
 * Draws the pieces of generated pictures on a cairo context: colours, shaded fills, outlined
 * shapes, text and small symbols, and turns a finished surface into PNG data. Path builders such
 * as RoundedRect, Circle, Star and Polygon add a closed outline to the context's current path, and
 * a fill or stroke call then paints it. FillShaded keeps that path so that a stroke can follow,
 * while FillOutlined uses it up. State passes between the functions through the context, so a path
 * left over from one shape would be painted with the next.
 */
#include "tools/artmaker/Draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ArtMaker {

namespace {
constexpr double Pi = std::numbers::pi;
}

// Moves the colour channels the fraction t of the way to 1 and leaves alpha alone: 0.5 with t =
// 0.28 gives 0.64. Darker goes towards 0 instead, so 0.5 with t = 0.22 gives 0.39.
Colour Colour::Lighter(double t) const { return {R + (1 - R) * t, G + (1 - G) * t, B + (1 - B) * t, A}; }
Colour Colour::Darker(double t) const { return {R * (1 - t), G * (1 - t), B * (1 - t), A}; }

// Gives the same value for the same arguments, with no stored state. The casts to unsigned make
// negative coordinates and overflow wrap in a defined way.
double Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps the low 24 bits and divides by 2^24, so the result is at least 0 and stays below 1.
    return (h & 0xFFFFFF) / double(0x1000000);
}

void SetColour(cairo_t* cr, const Colour& c) { cairo_set_source_rgba(cr, c.R, c.G, c.B, c.A); }

// Shades the current path from lighter at y0 to darker at y1. Past either end cairo carries on
// with the end colour. The path survives the call, so the caller must stroke or clear it.
void FillShaded(cairo_t* cr, const Colour& c, double y0, double y1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    const Colour top = c.Lighter(0.28), bottom = c.Darker(0.22);
    cairo_pattern_add_color_stop_rgba(p, 0, top.R, top.G, top.B, c.A);
    // The plain colour sits a little below the middle: with y0 = 0 and y1 = 100 it is reached at y
    // = 55.
    cairo_pattern_add_color_stop_rgba(p, 0.55, c.R, c.G, c.B, c.A);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.R, bottom.G, bottom.B, c.A);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern, so this gives up just the local one.
    cairo_pattern_destroy(p);
}

// Paints the rectangle from the origin to (w, h). y0 and y1 place the blend separately from that
// rectangle, and the end colours continue beyond them. The stops take no alpha, so the result is
// opaque.
void Gradient(cairo_t* cr, double w, double h, const Colour& top, const Colour& bottom, double y0, double y1) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, top.R, top.G, top.B);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.R, bottom.G, bottom.B);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The stroke comes second and is centred on the path, so half of width falls outside the shape: a
// width of 6 adds 3 all round. The stroke also empties the path.
void FillOutlined(cairo_t* cr, const Colour& c, double y0, double y1, double width) {
    FillShaded(cr, c, y0, y1);
    SetColour(cr, Palette::Outline);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Makes an ellipse from a unit circle under a scaled matrix, so w and h must not be zero. For a
// 100 by 100 box at the origin the centre is (50, 28) and the radii are 42 and 20. The path must
// be empty on entry, or the arc would be joined to it by a line.
void Gloss(cairo_t* cr, double x, double y, double w, double h, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, x + w / 2, y + h * 0.28);
    cairo_scale(cr, w * 0.42, h * 0.2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
    // Restoring brings back the matrix but not the path, which keeps its scaled points.
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A radius over half the shorter side would make the corners overlap: a 100 by 20 box asked
    // for 30 gets 10, which gives round ends.
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path, the first arc would be joined by a line to wherever the previous
    // shape ended. The straight sides come from cairo joining one arc to the next.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -Pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, Pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, Pi / 2, Pi);
    cairo_arc(cr, x + r, y + r, r, Pi, 1.5 * Pi);
    cairo_close_path(cr);
}

void Circle(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * Pi);
    cairo_close_path(cr);
}

void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Starts straight up, as y grows downwards, and steps by half a point: 5 points give 10
        // corners 36 degrees apart, alternately on the outer and inner radius.
        const double a = -Pi / 2 + turn + i * Pi / points;
        const double r = i % 2 == 0 ? outer : inner;
        if (i == 0) cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void Polygon(cairo_t* cr, const std::vector<double>& xy) {
    cairo_new_sub_path(cr);
    // Takes x, y pairs and ignores an odd last value. Writing the test as i + 1 < size keeps an
    // empty list from wrapping below zero.
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        if (i == 0) cairo_move_to(cr, xy[i], xy[i + 1]);
        else cairo_line_to(cr, xy[i], xy[i + 1]);
    }
    cairo_close_path(cr);
}

void Ball(cairo_t* cr, double cx, double cy, double r, const Colour& c) {
    Circle(cr, cx, cy, r);
    FillOutlined(cr, c, cy - r, cy + r, std::max(2.0, r * 0.12));
    Gloss(cr, cx - r, cy - r, 2 * r, 2 * r);
}

void Panel(cairo_t* cr, double x, double y, double w, double h, double r, const Colour& c) {
    RoundedRect(cr, x, y, w, h, r);
    FillOutlined(cr, c, y, y + h, std::max(3.0, std::min(w, h) * 0.03));
    // The inner highlight is inset by 8 on each side, so w and h need to be more than 16.
    RoundedRect(cr, x + 8, y + 8, w - 16, h - 16, std::max(2.0, r - 6));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void StarShape(cairo_t* cr, double cx, double cy, double r, const Colour& c) {
    Star(cr, cx, cy, r, r * 0.48);
    FillOutlined(cr, c, cy - r, cy + r, std::max(2.0, r * 0.12));
    Star(cr, cx - r * 0.05, cy - r * 0.12, r * 0.45, r * 0.22);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
}

void RepeatingBand(cairo_t* cr, double w, double h, const std::function<double(double)>& top, const Colour& c,
                   double shadeTop, double shadeBottom, double outline) {
    // Samples every 2 pixels from an even start, so a neighbour one width away samples the same points.
    const double pad = 2 * std::ceil(outline);
    // Traced twice: first closed into a body for the fill, then open so that the outline follows
    // just the top edge. It runs pad beyond both sides to keep the line's ends out of the picture.
    auto line = [&] {
        for (double x = -pad; x <= w + pad; x += 2) {
            // Wraps x into one width: with w = 100, x = -4 reads top(96) and x = 102 reads top(2).
            // The samples match across the seam when w is even.
            const double y = top(x - w * std::floor(x / w));
            if (x == -pad) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
    };
    line();
    cairo_line_to(cr, w + pad, h + pad);
    cairo_line_to(cr, -pad, h + pad);
    cairo_close_path(cr);
    FillShaded(cr, c, shadeTop, shadeBottom);
    // FillShaded kept the closed body; left in place, its sides and bottom would be stroked too.
    cairo_new_path(cr);
    line();
    SetColour(cr, Palette::Outline);
    cairo_set_line_width(cr, outline);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void Text(cairo_t* cr, const std::string& text, double cx, double cy, double size, const Colour& fill,
          const Colour& outline, double maxWidth) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // Shrinks in proportion, so size 40 with a width of 200 and a limit of 100 becomes 20, then
    // measures again for the centring. Zero means no limit, and the outline is not counted in the
    // width.
    if (maxWidth > 0 && e.width > maxWidth) {
        size *= maxWidth / e.width;
        cairo_set_font_size(cr, size);
        cairo_text_extents(cr, text.c_str(), &e);
    }
    // Centres the inked box, not the advance width; the bearings are the offset from the text
    // origin to that box.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, text.c_str());
    SetColour(cr, outline);
    cairo_set_line_width(cr, std::max(2.0, size * 0.16));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The outline goes first here, so the fill covers its inner half and the letters keep their
    // full thickness.
    cairo_stroke_preserve(cr);
    const double top = cy - e.height / 2, bottom = cy + e.height / 2;
    FillShaded(cr, fill, top, bottom);
    cairo_new_path(cr);
}

// s is the side of the symbol's box, and h, half of it, is the unit for offsets from the centre.
// Save and restore undo the colour, line and font changes, but not the path, so every case ends by
// using its path up.
void DrawGlyph(cairo_t* cr, Glyph glyph, double cx, double cy, double s, const Colour& c) {
    const double h = s / 2;
    cairo_save(cr);
    SetColour(cr, c);
    cairo_set_line_width(cr, s * 0.14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    switch (glyph) {
    case Glyph::Play: Polygon(cr, {cx - h * 0.6, cy - h * 0.8, cx + h * 0.8, cy, cx - h * 0.6, cy + h * 0.8}); cairo_fill(cr); break;
    case Glyph::Pause:
        RoundedRect(cr, cx - h * 0.65, cy - h * 0.75, h * 0.45, h * 1.5, h * 0.1);
        RoundedRect(cr, cx + h * 0.2, cy - h * 0.75, h * 0.45, h * 1.5, h * 0.1);
        cairo_fill(cr);
        break;
    case Glyph::Restart:
        // Sweeps from -54 to 252 degrees, leaving a gap near the top where the arrowhead goes.
        cairo_arc(cr, cx, cy, h * 0.6, -Pi * 0.3, Pi * 1.4);
        cairo_stroke(cr);
        Polygon(cr, {cx + h * 0.2, cy - h * 0.95, cx + h * 0.85, cy - h * 0.55, cx + h * 0.25, cy - h * 0.15});
        cairo_fill(cr);
        break;
    case Glyph::Levels:
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) RoundedRect(cr, cx - h * 0.75 + i * h * 0.55, cy - h * 0.75 + j * h * 0.55, h * 0.4, h * 0.4, h * 0.08);
        cairo_fill(cr);
        break;
    case Glyph::Home:
        Polygon(cr, {cx, cy - h * 0.85, cx + h * 0.85, cy - h * 0.05, cx + h * 0.55, cy - h * 0.05, cx + h * 0.55, cy + h * 0.75,
                     cx - h * 0.55, cy + h * 0.75, cx - h * 0.55, cy - h * 0.05, cx - h * 0.85, cy - h * 0.05});
        cairo_fill(cr);
        break;
    case Glyph::Upgrade:
        Polygon(cr, {cx, cy - h * 0.85, cx + h * 0.75, cy, cx + h * 0.3, cy, cx + h * 0.3, cy + h * 0.8, cx - h * 0.3, cy + h * 0.8,
                     cx - h * 0.3, cy, cx - h * 0.75, cy});
        cairo_fill(cr);
        break;
    case Glyph::Next:
        Polygon(cr, {cx - h * 0.8, cy - h * 0.7, cx, cy, cx - h * 0.8, cy + h * 0.7});
        Polygon(cr, {cx - h * 0.05, cy - h * 0.7, cx + h * 0.75, cy, cx - h * 0.05, cy + h * 0.7});
        cairo_fill(cr);
        break;
    case Glyph::Music:
    case Glyph::MusicOff:
        Circle(cr, cx - h * 0.35, cy + h * 0.5, h * 0.25);
        Circle(cr, cx + h * 0.45, cy + h * 0.35, h * 0.25);
        cairo_fill(cr);
        cairo_set_line_width(cr, s * 0.09);
        cairo_move_to(cr, cx - h * 0.12, cy + h * 0.5);
        cairo_line_to(cr, cx - h * 0.12, cy - h * 0.7);
        cairo_line_to(cr, cx + h * 0.68, cy - h * 0.85);
        cairo_line_to(cr, cx + h * 0.68, cy + h * 0.35);
        cairo_stroke(cr);
        if (glyph == Glyph::MusicOff) {
            SetColour(cr, Palette::Red);
            cairo_set_line_width(cr, s * 0.12);
            cairo_move_to(cr, cx - h * 0.85, cy - h * 0.85);
            cairo_line_to(cr, cx + h * 0.85, cy + h * 0.85);
            cairo_stroke(cr);
        }
        break;
    case Glyph::Help: Text(cr, "?", cx, cy, s * 0.9, c, c.Darker(0.6)); break;
    case Glyph::Info: Text(cr, "i", cx, cy, s * 0.9, c, c.Darker(0.6)); break;
    case Glyph::Close:
        cairo_move_to(cr, cx - h * 0.6, cy - h * 0.6);
        cairo_line_to(cr, cx + h * 0.6, cy + h * 0.6);
        cairo_move_to(cr, cx + h * 0.6, cy - h * 0.6);
        cairo_line_to(cr, cx - h * 0.6, cy + h * 0.6);
        cairo_stroke(cr);
        break;
    case Glyph::Back:
    case Glyph::Left:
        Polygon(cr, {cx + h * 0.5, cy - h * 0.8, cx - h * 0.6, cy, cx + h * 0.5, cy + h * 0.8});
        cairo_fill(cr);
        break;
    case Glyph::Right:
        Polygon(cr, {cx - h * 0.5, cy - h * 0.8, cx + h * 0.6, cy, cx - h * 0.5, cy + h * 0.8});
        cairo_fill(cr);
        break;
    case Glyph::Shop:
    case Glyph::Cart:
        cairo_move_to(cr, cx - h * 0.9, cy - h * 0.6);
        cairo_line_to(cr, cx - h * 0.6, cy - h * 0.6);
        cairo_line_to(cr, cx - h * 0.35, cy + h * 0.3);
        cairo_line_to(cr, cx + h * 0.65, cy + h * 0.3);
        cairo_line_to(cr, cx + h * 0.85, cy - h * 0.35);
        cairo_line_to(cr, cx - h * 0.5, cy - h * 0.35);
        cairo_stroke(cr);
        Circle(cr, cx - h * 0.25, cy + h * 0.65, h * 0.15);
        Circle(cr, cx + h * 0.55, cy + h * 0.65, h * 0.15);
        cairo_fill(cr);
        break;
    case Glyph::Link:
        cairo_set_line_width(cr, s * 0.1);
        RoundedRect(cr, cx - h * 0.85, cy - h * 0.3, h * 1.0, h * 0.6, h * 0.3);
        RoundedRect(cr, cx - h * 0.15, cy - h * 0.3, h * 1.0, h * 0.6, h * 0.3);
        cairo_stroke(cr);
        break;
    case Glyph::TwoPlayer:
        Circle(cr, cx - h * 0.4, cy - h * 0.35, h * 0.3);
        Circle(cr, cx + h * 0.4, cy - h * 0.35, h * 0.3);
        cairo_fill(cr);
        // The two arcs share one path, and the line cairo adds between them lies along their
        // common base, so it does not show.
        cairo_arc(cr, cx - h * 0.4, cy + h * 0.6, h * 0.45, Pi, 2 * Pi);
        cairo_arc(cr, cx + h * 0.4, cy + h * 0.6, h * 0.45, Pi, 2 * Pi);
        cairo_fill(cr);
        break;
    case Glyph::Lock:
        cairo_set_line_width(cr, s * 0.12);
        cairo_arc(cr, cx, cy - h * 0.15, h * 0.38, Pi, 2 * Pi);
        cairo_stroke(cr);
        RoundedRect(cr, cx - h * 0.6, cy - h * 0.15, h * 1.2, h * 0.9, h * 0.12);
        cairo_fill(cr);
        break;
    case Glyph::Tick:
        cairo_move_to(cr, cx - h * 0.65, cy);
        cairo_line_to(cr, cx - h * 0.15, cy + h * 0.5);
        cairo_line_to(cr, cx + h * 0.7, cy - h * 0.55);
        cairo_stroke(cr);
        break;
    case Glyph::Coin:
        Circle(cr, cx, cy, h * 0.8);
        cairo_fill(cr);
        break;
    }
    cairo_restore(cr);
}

void SoftDot(cairo_t* cr, double cx, double cy, double r, const Colour& c) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, c.A);
    cairo_pattern_add_color_stop_rgba(p, 0.25, c.R, c.G, c.B, c.A * 0.9);
    // Alpha reaches zero exactly at r, so the edge of the circle filled below is invisible.
    cairo_pattern_add_color_stop_rgba(p, 1, c.R, c.G, c.B, 0);
    cairo_set_source(cr, p);
    Circle(cr, cx, cy, r);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// On failure the result is empty and why holds cairo's message; on success why is left untouched.
std::optional<std::string> PngBytes(cairo_surface_t* surface, std::string& why) {
    std::string bytes;
    const cairo_status_t status = cairo_surface_write_to_png_stream(
        surface,
        [](void* closure, const unsigned char* data, unsigned int length) {
            // Cairo may deliver the data in several pieces, so they are appended in order, by
            // length because PNG data contains zero bytes.
            static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &bytes);
    if (status == CAIRO_STATUS_SUCCESS) return bytes;
    why = cairo_status_to_string(status);
    return std::nullopt;
}

}  // namespace ArtMaker

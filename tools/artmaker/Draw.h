#pragma once
// The art maker's look, chosen once: one palette, a dark outline round every shape, a top-lit vertical
// shade and a soft gloss. Every picture of the game is drawn from these helpers with Cairo, in the
// tablet's units (the phone picture is the same drawing at half size).
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ArtMaker {

struct Colour {
    double R = 0, G = 0, B = 0, A = 1;
    Colour Lighter(double t) const;  // towards white by t (0 .. 1)
    Colour Darker(double t) const;   // towards black by t
    Colour WithAlpha(double a) const { return {R, G, B, a}; }
};

// The palette.
namespace Palette {
inline constexpr Colour Outline{0.16, 0.11, 0.22};
inline constexpr Colour White{1.0, 0.98, 0.94};
inline constexpr Colour Cream{0.99, 0.93, 0.78};
inline constexpr Colour Gold{1.0, 0.78, 0.16};
inline constexpr Colour Orange{0.98, 0.52, 0.14};
inline constexpr Colour Red{0.88, 0.22, 0.22};
inline constexpr Colour Pink{0.96, 0.45, 0.66};
inline constexpr Colour Purple{0.55, 0.33, 0.78};
inline constexpr Colour Blue{0.22, 0.52, 0.92};
inline constexpr Colour Sky{0.52, 0.80, 0.98};
inline constexpr Colour Teal{0.13, 0.70, 0.68};
inline constexpr Colour Green{0.38, 0.76, 0.25};
inline constexpr Colour Leaf{0.20, 0.55, 0.20};
inline constexpr Colour Brown{0.55, 0.35, 0.20};
inline constexpr Colour Sand{0.93, 0.78, 0.50};
inline constexpr Colour Stone{0.56, 0.58, 0.64};
inline constexpr Colour Slate{0.30, 0.33, 0.42};
inline constexpr Colour Ice{0.78, 0.92, 1.0};
inline constexpr Colour Lava{1.0, 0.36, 0.08};
inline constexpr Colour Night{0.10, 0.10, 0.24};
}  // namespace Palette

inline constexpr double OutlineWidth = 4.0;

// A deterministic value in [0, 1) for integer coordinates and a seed.
double Hash(int x, int y, int seed);

void SetColour(cairo_t* cr, const Colour& c);
// Fills the current path with a top-lit shade of c between y0 and y1 (keeps the path).
void FillShaded(cairo_t* cr, const Colour& c, double y0, double y1);
// Fills the whole w x h picture with a plain shade from top at y0 down to bottom at y1.
void Gradient(cairo_t* cr, double w, double h, const Colour& top, const Colour& bottom, double y0, double y1);
// The look: shaded fill, then the outline (consumes the path).
void FillOutlined(cairo_t* cr, const Colour& c, double y0, double y1, double width = OutlineWidth);
// A soft white gloss over the upper part of a box.
void Gloss(cairo_t* cr, double x, double y, double w, double h, double alpha = 0.35);

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Circle(cairo_t* cr, double cx, double cy, double r);
void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5, double turn = 0);
void Polygon(cairo_t* cr, const std::vector<double>& xy);

// Outlined shaded shapes.
void Ball(cairo_t* cr, double cx, double cy, double r, const Colour& c);
void Panel(cairo_t* cr, double x, double y, double w, double h, double r, const Colour& c);
void StarShape(cairo_t* cr, double cx, double cy, double r, const Colour& c);

// A band that repeats every w, so copies side by side join without a seam: filled in c (shaded from shadeTop
// to shadeBottom) from its top line y = top(x) down past the picture's bottom, and outlined along that line
// only. top is read as repeating every w (top(0) must meet top(w)); the line is drawn on past both edges as a
// neighbour's would be, so the outlines of copies side by side meet whole.
void RepeatingBand(cairo_t* cr, double w, double h, const std::function<double(double)>& top, const Colour& c,
                   double shadeTop, double shadeBottom, double outline = OutlineWidth);

// Centred bold text with an outline; a text wider than maxWidth (when positive) is drawn smaller.
void Text(cairo_t* cr, const std::string& text, double cx, double cy, double size, const Colour& fill,
          const Colour& outline = Palette::Outline, double maxWidth = 0);

// Small pictograms centred at (cx, cy) within a square of side s, in a plain colour.
enum class Glyph { Play, Pause, Restart, Levels, Home, Upgrade, Next, Music, MusicOff, Help, Close, Back, Shop,
                   Info, Link, TwoPlayer, Left, Right, Lock, Tick, Coin, Cart };
void DrawGlyph(cairo_t* cr, Glyph glyph, double cx, double cy, double s, const Colour& c);

// A soft round particle.
void SoftDot(cairo_t* cr, double cx, double cy, double r, const Colour& c);

// The surface as a PNG file's bytes, or nothing when Cairo cannot encode it (its reason in why).
std::optional<std::string> PngBytes(cairo_surface_t* surface, std::string& why);

}  // namespace ArtMaker

// The start-up scene's art around its logo, and the information screen's credit plates.
#include <cmath>
#include <numbers>
#include <string>
#include <tuple>

#include "content/FrontendNames.h"
#include "tools/artmaker/Draw.h"
#include "tools/artmaker/Pictures.h"
#include "tools/artmaker/Worlds.h"

namespace ArtMaker {

namespace {

namespace F = ZellCore::FrontendNames;
constexpr double Pi = std::numbers::pi;

// A plate of a credit: its heading over its line.
Painter CreditPlate(std::string heading, std::string line) {
    return [=](cairo_t* cr, double w, double h) {
        RoundedRect(cr, 6, 6, w - 12, h - 12, h * 0.2);
        cairo_set_source_rgba(cr, 0.06, 0.05, 0.14, 0.6);
        cairo_fill(cr);
        Text(cr, heading, w / 2, h * 0.38, h * 0.3, Palette::Gold, Palette::Outline, w * 0.9);
        Text(cr, line, w / 2, h * 0.72, h * 0.16, Palette::White, Palette::Outline, w * 0.9);
    };
}

}  // namespace

void AddScenePictures(std::vector<Picture>& out) {
    const WorldLook look = LookOf(1);
    out.push_back({F::BackdropSun, 320, 320, [](cairo_t* cr, double w, double) {
                       SoftDot(cr, w / 2, w / 2, w / 2, Palette::Gold.Lighter(0.4).WithAlpha(0.8));
                       Ball(cr, w / 2, w / 2, w * 0.3, Palette::Gold);
                       SetColour(cr, Palette::Gold.Darker(0.05));
                       cairo_set_line_width(cr, 8);
                       cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                       for (int i = 0; i < 12; ++i) {
                           const double a = i * Pi / 6;
                           cairo_move_to(cr, w / 2 + std::cos(a) * w * 0.36, w / 2 + std::sin(a) * w * 0.36);
                           cairo_line_to(cr, w / 2 + std::cos(a) * w * 0.46, w / 2 + std::sin(a) * w * 0.46);
                       }
                       cairo_stroke(cr);
                   }});
    out.push_back({F::BackdropCloud, 320, 140, [](cairo_t* cr, double w, double h) {
                       cairo_new_path(cr);
                       for (auto [x, y, r] : {std::tuple{0.25, 0.62, 0.3}, {0.48, 0.45, 0.4}, {0.72, 0.6, 0.3}}) {
                           cairo_new_sub_path(cr);
                           cairo_arc(cr, w * x, h * y, h * r, 0, 2 * Pi);
                       }
                       cairo_rectangle(cr, w * 0.25, h * 0.6, w * 0.47, h * 0.3);
                       // The outline round the whole: stroked wide, then covered inside by the fill.
                       SetColour(cr, Palette::Outline);
                       cairo_set_line_width(cr, 8);
                       cairo_stroke_preserve(cr);
                       FillShaded(cr, Palette::White, h * 0.05, h * 0.92);
                       cairo_new_path(cr);
                   }});
    // Two bands of hills that repeat every picture width, so copies side by side join without a seam. The
    // bands keep to the upper 240 pixels; the rest is the nearer band's ground, below the view's lower edge.
    out.push_back({F::BackdropHills, 1024, 320, [look](cairo_t* cr, double w, double h) {
                       const double bands = 240;
                       for (int layer = 0; layer < 2; ++layer) {
                           auto top = [&](double x) {
                               const double t = x / w * 2 * Pi;
                               return bands * (0.35 + 0.25 * layer) - bands * 0.18 * std::sin(t * (2 + layer) + layer);
                           };
                           RepeatingBand(cr, w, h, top, layer == 0 ? look.Far : look.Surface, 0, h);
                       }
                   }});
    out.push_back({F::BackdropRacer, 256, 256, [](cairo_t* cr, double w, double h) {
                       // A thrust trail behind the racer, rising to the right.
                       for (int i = 0; i < 5; ++i)
                           SoftDot(cr, w * (0.12 + 0.08 * i), h * (0.88 - 0.06 * i), w * (0.05 + 0.015 * i),
                                   Palette::Orange.WithAlpha(0.25 + 0.12 * i));
                       RacerFigure(cr, w * 0.6, h * 0.72, w / 110, 0.3, 1.0);
                   }});
    out.push_back({F::BackdropStar, 64, 64, [](cairo_t* cr, double w, double) { StarShape(cr, w / 2, w / 2, w / 2 - 4, Palette::Gold); }});
    for (int i = 0; i < F::CreditCount; ++i)
        out.push_back({F::Credit(i + 1), F::CreditWidth, F::CreditHeight, CreditPlate(F::Credits[i][0], F::Credits[i][1])});
}

}  // namespace ArtMaker

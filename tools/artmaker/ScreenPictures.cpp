// Pictures of the menu screens: logos, world pictures, information pages, picture sequences, links and
// the step-by-step overlay.
#include <cmath>
#include <numbers>

#include "content/ContentNames.h"
#include "content/FrontendNames.h"
#include "tools/artmaker/Draw.h"
#include "tools/artmaker/Pictures.h"
#include "tools/artmaker/Worlds.h"

namespace ArtMaker {

namespace {

namespace N = ZellCore::ContentNames;
namespace F = ZellCore::FrontendNames;
constexpr double Pi = std::numbers::pi;

void Sky(cairo_t* cr, double w, double h, const WorldLook& look) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    for (auto [t, c] : {std::pair{0.0, look.SkyTop}, {0.55, look.SkyMiddle}, {1.0, look.SkyBottom}})
        cairo_pattern_add_color_stop_rgb(g, t, c.R, c.G, c.B);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// A small landscape of the world: sky, two ridges, the ground line and a racer's silhouette.
void Landscape(cairo_t* cr, double w, double h, const WorldLook& look, int seed) {
    Sky(cr, w, h, look);
    if (look.Glow) SoftDot(cr, w * 0.8, h * 0.2, h * 0.12, Palette::Cream.WithAlpha(0.9));
    else SoftDot(cr, w * 0.8, h * 0.2, h * 0.16, Palette::Gold.Lighter(0.5));
    auto ridge = [&](double base, double amp, const Colour& c, int k) {
        cairo_move_to(cr, 0, h);
        for (int x = 0; x <= int(w); x += 8) {
            const double t = x / w * 2 * Pi;
            cairo_line_to(cr, x, h * base - amp * h * (0.5 + 0.5 * std::sin(t * k + seed) * std::cos(t * 0.7 + k)));
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        FillOutlined(cr, c, h * (base - amp), h, 3);
    };
    ridge(0.62, 0.3, look.Far, 3);
    ridge(0.78, 0.15, look.Mid, 2);
    ridge(0.92, 0.07, look.Surface, 1);
    cairo_rectangle(cr, 0, h * 0.92, w, h * 0.08);
    SetColour(cr, look.Ground);
    cairo_fill(cr);
}

void Frame(cairo_t* cr, double w, double h) {
    RoundedRect(cr, 3, 3, w - 6, h - 6, 24);
    SetColour(cr, Palette::Outline);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    RoundedRect(cr, 9, 9, w - 18, h - 18, 18);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// Clips to a rounded picture, paints, then frames it.
Painter Framed(Painter inner) {
    return [inner](cairo_t* cr, double w, double h) {
        cairo_save(cr);
        RoundedRect(cr, 3, 3, w - 6, h - 6, 24);
        cairo_clip(cr);
        inner(cr, w, h);
        cairo_restore(cr);
        Frame(cr, w, h);
    };
}

// A fingertip pressing the screen, with rings of its touch.
void Fingertip(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 1; i <= 2; ++i) {
        Circle(cr, cx, cy, r * (1.0 + 0.55 * i));
        cairo_set_source_rgba(cr, 1, 1, 1, 0.55 - 0.2 * i);
        cairo_set_line_width(cr, r * 0.18);
        cairo_stroke(cr);
    }
    RoundedRect(cr, cx - r * 0.7, cy - r * 0.4, r * 1.4, r * 3.2, r * 0.7);
    FillOutlined(cr, Palette::Cream.Darker(0.05), cy - r, cy + r * 3, 3);
    RoundedRect(cr, cx - r * 0.4, cy - r * 0.25, r * 0.8, r * 0.7, r * 0.3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
}

// A fuel can as the level's fuel pickup shows it.
void FuelCan(cairo_t* cr, double cx, double cy, double s) {
    RoundedRect(cr, cx - s * 0.4, cy - s * 0.45, s * 0.8, s, s * 0.12);
    FillOutlined(cr, Palette::Red, cy - s * 0.45, cy + s * 0.55, 3);
    RoundedRect(cr, cx - s * 0.15, cy - s * 0.62, s * 0.3, s * 0.2, s * 0.05);
    FillOutlined(cr, Palette::Stone, cy - s * 0.62, cy - s * 0.42, 2.5);
    Text(cr, "F", cx, cy + s * 0.05, s * 0.5, Palette::White);
}

// A clock face at ten to the finish.
void ClockFace(cairo_t* cr, double cx, double cy, double r) {
    Ball(cr, cx, cy, r, Palette::White);
    SetColour(cr, Palette::Outline);
    cairo_set_line_width(cr, r * 0.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 12; ++i) {
        const double a = i * Pi / 6;
        cairo_move_to(cr, cx + std::cos(a) * r * 0.72, cy + std::sin(a) * r * 0.72);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.82, cy + std::sin(a) * r * 0.82);
    }
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + r * 0.45, cy - r * 0.3);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - r * 0.62);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A how-to-play card: the racer on its world's landscape, doing what the caption says.
Painter InfoPage(int page) {
    static const char* captions[6] = {"TOUCH TO THRUST", "LAND ON YOUR WHEEL", "COLLECT STARS",
                                      "GRAB FUEL", "POWERS HELP", "BEAT THE CLOCK"};
    return Framed([page](cairo_t* cr, double w, double h) {
        Landscape(cr, w, h, LookOf(page % 4 + 1), page);
        RoundedRect(cr, w * 0.12, h * 0.05, w * 0.76, h * 0.18, h * 0.06);
        cairo_set_source_rgba(cr, 0.06, 0.05, 0.14, 0.55);
        cairo_fill(cr);
        Text(cr, captions[page - 1], w / 2, h * 0.14, h * 0.09, Palette::White, Palette::Outline, w * 0.72);
        const double racer = h / 320;  // the racer's scale on the card: clear of the caption
        switch (page) {
        case 1:
            RacerFigure(cr, w * 0.55, h * 0.62, racer, 0.1, 1.0);
            Fingertip(cr, w * 0.2, h * 0.62, h * 0.06);
            break;
        case 2:
            // A dotted fall line to the ground, the racer upright on its wheel at its end.
            cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
            for (int i = 0; i < 5; ++i) {
                Circle(cr, w * (0.25 + 0.05 * i), h * (0.35 + 0.09 * i), h * 0.012);
                cairo_fill(cr);
            }
            RacerFigure(cr, w * 0.58, h * 0.8, racer, 0.0, 0.0);
            DrawGlyph(cr, Glyph::Tick, w * 0.78, h * 0.55, h * 0.16, Palette::Green);
            break;
        case 3:
            for (int i = 0; i < 3; ++i) StarShape(cr, w * (0.5 + 0.13 * i), h * (0.45 - 0.05 * i), h * 0.06, Palette::Gold);
            RacerFigure(cr, w * 0.3, h * 0.72, racer, 0.15, 0.7);
            break;
        case 4:
            FuelCan(cr, w * 0.68, h * 0.55, h * 0.18);
            RacerFigure(cr, w * 0.35, h * 0.75, racer, 0.12, 0.4);
            break;
        case 5: {
            const Colour powers[3] = {Palette::Purple, Palette::Red, Palette::Teal};
            const Glyph marks[3] = {Glyph::TwoPlayer, Glyph::Upgrade, Glyph::Right};
            for (int i = 0; i < 3; ++i) {
                Ball(cr, w * (0.55 + 0.12 * i), h * 0.45, h * 0.06, powers[i]);
                DrawGlyph(cr, marks[i], w * (0.55 + 0.12 * i), h * 0.45, h * 0.06, Palette::White);
            }
            RacerFigure(cr, w * 0.3, h * 0.75, racer, 0.1, 0.5);
            break;
        }
        default:
            ClockFace(cr, w * 0.7, h * 0.5, h * 0.13);
            RacerFigure(cr, w * 0.32, h * 0.8, racer, 0.2, 0.8);
            break;
        }
    });
}

}  // namespace

void AddScreenPictures(std::vector<Picture>& out) {
    auto logo = [](std::string title, std::string subtitle) {
        return [title, subtitle](cairo_t* cr, double w, double h) {
            Text(cr, title, w / 2, h * 0.42, h * 0.62, Palette::Gold);
            StarShape(cr, w * 0.12, h * 0.2, h * 0.12, Palette::White);
            StarShape(cr, w * 0.88, h * 0.62, h * 0.09, Palette::White);
            if (!subtitle.empty()) Text(cr, subtitle, w / 2, h * 0.86, h * 0.16, Palette::White);
        };
    };
    out.push_back({N::TitleLogo, 800, 280, logo("ZELL", "THRUST  RACERS")});
    out.push_back({N::StartupLogo, 512, 200, logo("ZELL", "")});
    for (int world = 1; world <= N::WorldCount; ++world) {
        const WorldLook look = LookOf(world);
        // Small enough to sit beside the world selection's buttons and below a notice card's record.
        out.push_back({N::WorldPicturePrefix + std::to_string(world), 180, 118, Framed([look, world](cairo_t* cr, double w, double h) {
                           Landscape(cr, w, h, look, world);
                           Text(cr, look.Title, w / 2, h * 0.16, h * 0.14, Palette::White);
                       })});
        out.push_back({N::SequencePrefix + std::to_string(world), 1024, 768, [look, world](cairo_t* cr, double w, double h) {
                           Landscape(cr, w, h, look, world + 7);
                           for (int i = 0; i < 5; ++i) StarShape(cr, w * (0.2 + 0.15 * i), h * 0.42 - 30 * std::sin(i * Pi / 4), 40, Palette::Gold);
                           Text(cr, world < N::WorldCount ? "WORLD COMPLETE!" : "YOU WIN!", w / 2, h * 0.2, 80, Palette::Gold);
                           Text(cr, world < N::WorldCount ? "A NEW WORLD IS OPEN" : "ALL WORLDS DONE", w / 2, h * 0.62, 44, Palette::White);
                       }});
    }
    // The story's pictures, the size of the screen: the first world's hills with the racer on its wheel on a
    // hill top, the frost world's ice fields, and the racer flying over the hills; the wheel where the
    // names say (the figure's wheel has a radius of 30 of its units).
    const struct {
        int World;
        double Lean, Flame;
    } story[F::StoryPictureCount] = {{1, 0.1, 0.0}, {3, 0.2, 0.3}, {1, 0.5, 1.0}};
    for (int i = 0; i < F::StoryPictureCount; ++i) {
        const auto page = story[i];
        const F::StoryWheel wheel = F::StoryWheels[i];
        out.push_back({F::StoryPicture(i + 1), 1024, 768, [page, wheel, i](cairo_t* cr, double w, double h) {
                           Landscape(cr, w, h, LookOf(page.World), 20 + i);
                           RacerFigure(cr, w * wheel.X, h * wheel.Y, wheel.Radius * h / 30, page.Lean, page.Flame);
                       }});
    }
    // A locked world's shade: a dark disc over the world's round button, inside its frame, and a plate with
    // the lock over the world's number (drawn at 0.47 of the button's height, 0.42 of it tall) that ends
    // above the world's name.
    out.push_back({N::WorldLocked, 300, 300, [](cairo_t* cr, double w, double h) {
                       Circle(cr, w / 2, h / 2, w / 2 - 2);
                       cairo_set_source_rgba(cr, 0.05, 0.05, 0.12, 0.6);
                       cairo_fill(cr);
                       const double top = h * 0.255, bottom = h * 0.675;
                       RoundedRect(cr, w * 0.31, top, w * 0.38, bottom - top, h * 0.09);
                       FillOutlined(cr, Palette::Slate, top, bottom, 3);
                       Gloss(cr, w * 0.31, top, w * 0.38, bottom - top);
                       DrawGlyph(cr, Glyph::Lock, w / 2, (top + bottom) / 2, h * 0.24, Palette::Gold);
                   }});
    out.push_back({N::LevelListHeader, 640, 100, [](cairo_t* cr, double w, double h) { Text(cr, "CHOOSE A LEVEL", w / 2, h / 2, h * 0.5, Palette::Gold); }});
    for (int page = 1; page <= 6; ++page) out.push_back({N::InfoPicturePrefix + std::to_string(page), 640, 400, InfoPage(page)});
    const char* links[3] = {"MORE GAMES", "FOLLOW US", "RATE US"};
    const Glyph glyphs[3] = {Glyph::Play, Glyph::Link, Glyph::Tick};
    for (int i = 0; i < 3; ++i) {
        const std::string label = links[i];
        const Glyph g = glyphs[i];
        // Narrower than the 0.4 of the screen between the two columns, so that the pictures never overlap.
        out.push_back({N::LinksPicturePrefix + std::to_string(i + 1), 360, 120, [label, g](cairo_t* cr, double w, double h) {
                           Panel(cr, 4, 4, w - 8, h - 8, 30, Palette::Teal);
                           Ball(cr, h * 0.55, h / 2, h * 0.32, Palette::Gold);
                           DrawGlyph(cr, g, h * 0.55, h / 2, h * 0.34, Palette::White);
                           Text(cr, label, (h * 0.95 + w - 14) / 2, h / 2, h * 0.3, Palette::White, Palette::Outline, w - h * 0.95 - 20);
                       }});
    }
    // Step-by-step overlay.
    out.push_back({N::StepBackground, 1024, 768, Plain({0.04, 0.04, 0.12, 0.7})});
    out.push_back({N::StepNextButton, 224, 80, [](cairo_t* cr, double w, double h) {
                       RoundedRect(cr, 3, 3, w - 6, h - 10, h * 0.35);
                       FillOutlined(cr, Palette::Green, 3, h - 7, 4);
                       Text(cr, "NEXT", w / 2, h / 2 - 2, h * 0.42, Palette::White);
                   }});
    for (int step = 1; step <= 6; ++step)
        out.push_back({N::StepPicturePrefix + std::string("step_") + std::to_string(step), 640, 400, InfoPage(step)});
}

std::vector<Picture> AllPictures() {
    std::vector<Picture> all;
    AddRacerPictures(all);
    AddObjectPictures(all);
    AddParticlePictures(all);
    AddTerrainPictures(all);
    AddInterfacePictures(all);
    AddScreenPictures(all);
    AddFrontendPictures(all);
    AddScenePictures(all);
    AddShopPictures(all);
    AddVersusPictures(all);
    return all;
}

}  // namespace ArtMaker

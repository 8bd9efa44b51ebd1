// Pictures of the menu screens: logos, world pictures, information pages, picture sequences, links and
// the step-by-step overlay.
#include <cmath>
#include <numbers>

#include "content/ContentNames.h"
#include "tools/artmaker/Draw.h"
#include "tools/artmaker/Pictures.h"
#include "tools/artmaker/Worlds.h"

namespace ArtMaker {

namespace {

namespace N = ZellCore::ContentNames;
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

// A how-to-play page: a picture of a finger and a racer with a caption.
Painter InfoPage(int page) {
    static const char* captions[6] = {"TOUCH TO THRUST", "LAND ON YOUR WHEEL", "COLLECT STARS",
                                      "GRAB FUEL", "POWERS HELP", "BEAT THE CLOCK"};
    return Framed([page](cairo_t* cr, double w, double h) {
        Landscape(cr, w, h, LookOf(page % 4 + 1), page);
        Text(cr, captions[page - 1], w / 2, h * 0.14, h * 0.09, Palette::White);
        switch (page) {
        case 1:
            SoftDot(cr, w * 0.3, h * 0.55, h * 0.12, Palette::White.WithAlpha(0.8));
            Circle(cr, w * 0.3, h * 0.55, h * 0.06);
            FillOutlined(cr, Palette::Pink, h * 0.5, h * 0.6, 3);
            break;
        case 2: Ball(cr, w * 0.6, h * 0.78, h * 0.07, Palette::Outline.Lighter(0.2)); break;
        case 3:
            for (int i = 0; i < 3; ++i) StarShape(cr, w * (0.35 + 0.15 * i), h * 0.5, h * 0.08, Palette::Gold);
            break;
        case 4: {
            RoundedRect(cr, w * 0.45, h * 0.4, w * 0.1, h * 0.2, 8);
            FillOutlined(cr, Palette::Red, h * 0.4, h * 0.6, 3);
            break;
        }
        case 5: Ball(cr, w * 0.5, h * 0.5, h * 0.12, Palette::Purple); break;
        default: Ball(cr, w * 0.5, h * 0.52, h * 0.14, Palette::White); break;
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
        out.push_back({N::WorldPicturePrefix + std::to_string(world), 480, 320, Framed([look, world](cairo_t* cr, double w, double h) {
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
    out.push_back({N::WorldLocked, 480, 320, [](cairo_t* cr, double w, double h) {
                       RoundedRect(cr, 3, 3, w - 6, h - 6, 24);
                       cairo_set_source_rgba(cr, 0.05, 0.05, 0.12, 0.6);
                       cairo_fill(cr);
                       Ball(cr, w / 2, h / 2, h * 0.2, Palette::Slate);
                       DrawGlyph(cr, Glyph::Lock, w / 2, h / 2, h * 0.22, Palette::Gold);
                   }});
    out.push_back({N::LevelListHeader, 640, 100, [](cairo_t* cr, double w, double h) { Text(cr, "CHOOSE A LEVEL", w / 2, h / 2, h * 0.5, Palette::Gold); }});
    for (int page = 1; page <= 6; ++page) out.push_back({N::InfoPicturePrefix + std::to_string(page), 640, 400, InfoPage(page)});
    const char* links[3] = {"MORE GAMES", "FOLLOW US", "RATE US"};
    const Glyph glyphs[3] = {Glyph::Play, Glyph::Link, Glyph::Tick};
    for (int i = 0; i < 3; ++i) {
        const std::string label = links[i];
        const Glyph g = glyphs[i];
        out.push_back({N::LinksPicturePrefix + std::to_string(i + 1), 480, 120, [label, g](cairo_t* cr, double w, double h) {
                           Panel(cr, 4, 4, w - 8, h - 8, 30, Palette::Teal);
                           Ball(cr, h * 0.55, h / 2, h * 0.32, Palette::Gold);
                           DrawGlyph(cr, g, h * 0.55, h / 2, h * 0.34, Palette::White);
                           Text(cr, label, w * 0.58, h / 2, h * 0.3, Palette::White);
                       }});
    }
    // Step-by-step overlay.
    out.push_back({N::StepBackground, 1024, 768, [](cairo_t* cr, double w, double h) {
                       cairo_rectangle(cr, 0, 0, w, h);
                       cairo_set_source_rgba(cr, 0.04, 0.04, 0.12, 0.7);
                       cairo_fill(cr);
                   }});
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
    AddShopPictures(all);
    AddVersusPictures(all);
    return all;
}

}  // namespace ArtMaker

// The front-end screens' own pictures: the splash, the story pages, the start-up scene's burst, the world
// selection's pieces and the links screen's pictures.
#include <cmath>
#include <numbers>
#include <string>

#include "content/ContentNames.h"
#include "content/FrontendNames.h"
#include "tools/artmaker/Draw.h"
#include "tools/artmaker/Pictures.h"
#include "tools/artmaker/Worlds.h"

namespace ArtMaker {

namespace {

namespace F = ZellCore::FrontendNames;

// A night sky with scattered stars.
void NightSky(cairo_t* cr, double w, double h, int seed) {
    // The gradient covers the whole picture, so it has to be painted before the stars.
    Gradient(cr, w, h, Palette::Night, Palette::Purple.Darker(0.3), 0, h);
    // Hash returns the same value for the same numbers, so one seed gives the same sky on every
    // run. The 1, 2 and 3 take a star's x, y and radius from separate values. The 0.8 keeps the
    // centres above 614 on a 768 high picture, and the radii run from 2 to just under 7.
    for (int i = 0; i < 60; ++i)
        SoftDot(cr, Hash(i, 1, seed) * w, Hash(i, 2, seed) * h * 0.8, 2 + Hash(i, 3, seed) * 5, Palette::Cream.WithAlpha(0.8));
}

// The painter runs after this function has returned, so it holds the texts and the colour by copy.
// Places and sizes are shares of the picture: at 1024 x 768 the title has size 107.5 and is drawn
// smaller if it would be wider than 819.
Painter Splash(std::string title, std::string subtitle, Colour back) {
    return [=](cairo_t* cr, double w, double h) {
        Gradient(cr, w, h, back.Lighter(0.3), back.Darker(0.2), 0, h);
        Text(cr, title, w / 2, h * 0.45, h * 0.14, Palette::White, Palette::Outline, w * 0.8);
        Text(cr, subtitle, w / 2, h * 0.62, h * 0.05, Palette::Cream, Palette::Outline, w * 0.8);
    };
}

Painter Caption(std::string text) {
    return [=](cairo_t* cr, double w, double h) {
        RoundedRect(cr, 4, 4, w - 8, h - 8, h * 0.3);
        cairo_set_source_rgba(cr, 0.06, 0.05, 0.14, 0.65);
        cairo_fill(cr);
        Text(cr, text, w / 2, h / 2, h * 0.42, Palette::White, Palette::Outline, w * 0.9);
    };
}

// Only the number is captured; the world's look is fetched when the picture is painted. The radii
// come from w alone while the centres use w and h, so the picture has to be square.
Painter WorldBadge(int world) {
    return [=](cairo_t* cr, double w, double h) {
        const WorldLook look = LookOf(world);
        Ball(cr, w / 2, h / 2, w / 2 - 6, look.Accent);
        // This disc covers the middle of the ball: at 300 units its radius is 108 inside 144,
        // which leaves a rim of the accent colour 36 wide.
        Circle(cr, w / 2, h / 2, w * 0.36);
        SetColour(cr, look.SkyMiddle);
        cairo_fill(cr);
        Text(cr, std::to_string(world), w / 2, h * 0.47, h * 0.42, Palette::White);
        Text(cr, look.Title, w / 2, h * 0.74, h * 0.09, Palette::White, Palette::Outline, w * 0.62);
    };
}

}  // namespace

// Appends to the list and leaves what it already holds. Nothing is painted here: each entry pairs
// a name and a size with a painter to be called later, so a painter must not refer to locals of
// this function.
void AddFrontendPictures(std::vector<Picture>& out) {
    out.push_back({F::SplashStudio, 1024, 768, Splash("ZELL GAMES", "A LITTLE STUDIO", Palette::Teal)});
    out.push_back({F::SplashPresents, 1024, 768, Splash("PRESENTS", "A ROCKET WHEEL ADVENTURE", Palette::Blue)});
    out.push_back({F::StoryBackground, 1024, 768, [](cairo_t* cr, double w, double h) { NightSky(cr, w, h, 7); }});
    // The picture names count captions from one, the caption array from zero.
    for (int i = 0; i < F::StoryCaptionCount; ++i)
        out.push_back({F::StoryCaption(i + 1), 900, 120, Caption(F::StoryCaptions[i])});
    const Colour bursts[5] = {Palette::Gold, Palette::Orange, Palette::Pink, Palette::Sky, Palette::Green};
    for (int i = 0; i < 5; ++i) {
        // A copy for the painter to keep, since the array is gone once this function returns. The
        // loop's bound and the array's length must change together.
        const Colour c = bursts[i];
        out.push_back({F::BackdropBurstPrefix + std::to_string(i + 1), 32, 32, [c](cairo_t* cr, double w, double h) {
                           SoftDot(cr, w / 2, h / 2, w / 2, c);
                       }});
    }
    for (int world = 1; world <= ZellCore::ContentNames::WorldCount; ++world)
        out.push_back({F::WorldButtonPrefix + std::to_string(world), 300, 300, WorldBadge(world)});
    out.push_back({F::WorldFrame, 320, 320, [](cairo_t* cr, double w, double h) {
                       // The radius is 154 at 320 units and the line is 8 wide, so the ring spans
                       // 150 to 158 and stays inside the picture's edge at 160.
                       Circle(cr, w / 2, h / 2, w / 2 - 6);
                       SetColour(cr, Palette::White.WithAlpha(0.9));
                       cairo_set_line_width(cr, 8);
                       cairo_stroke(cr);
                   }});
    out.push_back({F::WorldInfoBox, 200, 64, [](cairo_t* cr, double w, double h) {
                       RoundedRect(cr, 3, 3, w - 6, h - 6, h * 0.4);
                       cairo_set_source_rgba(cr, 0.06, 0.05, 0.14, 0.6);
                       cairo_fill(cr);
                   }});
    out.push_back({F::PanelScreenBackground, 1024, 768, [](cairo_t* cr, double w, double h) {
                       Gradient(cr, w, h, Palette::Sky.Lighter(0.4), Palette::Sky.Darker(0.25), 0, h);
                       // Seven large faint dots with radii from 0.06 to just under 0.14 of the
                       // height, about 46 to 107 at 768. The columns 4, 5 and 6 separate x, y and
                       // radius.
                       for (int i = 0; i < 7; ++i)
                           SoftDot(cr, Hash(i, 4, 3) * w, Hash(i, 5, 3) * h, h * (0.06 + 0.08 * Hash(i, 6, 3)),
                                   Palette::White.WithAlpha(0.35));
                   }});
    out.push_back({F::UnlockWorldsButton, 240, 80, [](cairo_t* cr, double w, double h) {
                       // The box runs from 3 to h - 5, the same range the shade is given below. At
                       // 240 x 80 the lock spans x 20 to 60 and the text at most 70 to 218, so the
                       // two cannot meet.
                       RoundedRect(cr, 3, 3, w - 6, h - 8, h * 0.35);
                       FillOutlined(cr, Palette::Gold, 3, h - 5, 4);
                       DrawGlyph(cr, Glyph::Lock, h * 0.5, h / 2 - 2, h * 0.5, Palette::White);
                       Text(cr, "UNLOCK ALL", w * 0.6, h / 2 - 2, h * 0.32, Palette::White, Palette::Outline, w * 0.62);
                   }});
    out.push_back({F::LeaderboardButton, 96, 96, [](cairo_t* cr, double w, double h) {
                       Ball(cr, w / 2, h / 2, w / 2 - 5, Palette::Purple);
                       for (int i = 0; i < 3; ++i) {
                           // The remainder gives 1, 2, 0, so the bars are 0.28, 0.38 and 0.18 of
                           // the height, like a podium with its tallest step in the middle.
                           // Subtracting the bar from 0.68 h stands all three on one line, and the
                           // single fill after the loop paints them together.
                           const double bar = h * (0.18 + 0.1 * ((i + 1) % 3));
                           cairo_rectangle(cr, w * (0.28 + 0.16 * i), h * 0.68 - bar, w * 0.13, bar);
                       }
                       SetColour(cr, Palette::White);
                       cairo_fill(cr);
                   }});
    out.push_back({F::AchievementsButton, 96, 96, [](cairo_t* cr, double w, double h) {
                       Ball(cr, w / 2, h / 2, w / 2 - 5, Palette::Orange);
                       StarShape(cr, w / 2, h / 2, w * 0.26, Palette::Gold);
                   }});
    out.push_back({F::LinksTop, 640, 100, [](cairo_t* cr, double w, double h) {
                       Text(cr, "MORE FROM ZELL GAMES", w / 2, h / 2, h * 0.45, Palette::Gold, Palette::Outline, w * 0.95);
                   }});
    out.push_back({F::LinksBottom, 640, 60, [](cairo_t* cr, double w, double h) {
                       Text(cr, "THANK YOU FOR PLAYING", w / 2, h / 2, h * 0.5, Palette::White, Palette::Outline, w * 0.9);
                   }});
    out.push_back({F::LinksCentre, 900, 420, [](cairo_t* cr, double w, double h) {
                       RoundedRect(cr, 4, 4, w - 8, h - 8, 40);
                       cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
                       cairo_fill(cr);
                   }});
}

}  // namespace ArtMaker

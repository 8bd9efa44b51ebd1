// The two-player screens' pictures: the players' cards and their icons, round rows and result labels, the
// titles and badges of the match screens, the menu's buttons and its searching and waiting boxes.
#include <cmath>
#include <numbers>
#include <string>

#include "content/ContentNames.h"
#include "content/VersusNames.h"
#include "tools/artmaker/Draw.h"
#include "tools/artmaker/Pictures.h"
#include "tools/artmaker/Worlds.h"

namespace ArtMaker {

namespace {

namespace V = ZellCore::VersusNames;
constexpr double Pi = std::numbers::pi;

// A title word in gold over a soft dark ribbon.
Painter Banner(std::string text, Colour fill) {
    return [=](cairo_t* cr, double w, double h) {
        RoundedRect(cr, 8, h * 0.12, w - 16, h * 0.76, h * 0.38);
        cairo_set_source_rgba(cr, 0.10, 0.06, 0.20, 0.55);
        cairo_fill(cr);
        Text(cr, text, w / 2, h / 2, h * 0.56, fill, Palette::Outline, w * 0.9);
    };
}

// A pill button with a pictogram in a white disc on its left and its word beside it.
Painter PillButton(Colour c, Glyph glyph, std::string word) {
    return [=](cairo_t* cr, double w, double h) {
        RoundedRect(cr, 4, 8, w - 8, h - 10, h * 0.45);
        SetColour(cr, Palette::Outline.WithAlpha(0.45));
        cairo_fill(cr);
        RoundedRect(cr, 4, 4, w - 8, h - 12, h * 0.45);
        FillOutlined(cr, c, 4, h - 8, 4);
        Gloss(cr, 12, 6, w - 24, h * 0.4, 0.3);
        const double r = (h - 12) * 0.34;
        Circle(cr, h * 0.5, h / 2 - 2, r);
        SetColour(cr, Palette::White);
        cairo_fill(cr);
        DrawGlyph(cr, glyph, h * 0.5, h / 2 - 2, r * 1.3, c.Darker(0.2));
        Text(cr, word, (w + h * 0.8) / 2, h / 2 - 2, h * 0.36, Palette::White, Palette::Outline, w - h * 1.2);
    };
}

// A round button with a letter as its mark.
Painter LetterButton(Colour c, std::string letter) {
    return [=](cairo_t* cr, double w, double) {
        Circle(cr, w / 2, w / 2 + 3, w / 2 - 4);
        SetColour(cr, Palette::Outline.WithAlpha(0.45));
        cairo_fill(cr);
        Ball(cr, w / 2, w / 2 - 1, w / 2 - 5, c);
        Text(cr, letter, w / 2, w / 2 - 2, w * 0.5, Palette::White, Palette::Outline);
    };
}

// A round mark: a coloured ball with a pictogram.
Painter Mark(Colour c, Glyph glyph) {
    return [=](cairo_t* cr, double w, double) {
        Ball(cr, w / 2, w / 2, w / 2 - 3, c);
        DrawGlyph(cr, glyph, w / 2, w / 2, w * 0.55, Palette::White);
    };
}

// A dark rounded box with a heading, a line under it and a drawing in its lower half.
Painter Box(std::string heading, std::string line, std::function<void(cairo_t*, double, double)> drawing) {
    return [=](cairo_t* cr, double w, double h) {
        Panel(cr, 6, 6, w - 12, h - 12, 32, Palette::Night.Lighter(0.15));
        Text(cr, heading, w / 2, h * 0.22, h * 0.15, Palette::Gold, Palette::Outline, w * 0.86);
        Text(cr, line, w / 2, h * 0.4, h * 0.075, Palette::Cream, Palette::Outline, w * 0.86);
        drawing(cr, w, h);
    };
}

void Radar(cairo_t* cr, double w, double h) {
    const double cx = w / 2, cy = h * 0.62, r = h * 0.15;
    for (int ring = 1; ring <= 3; ++ring) {
        Circle(cr, cx, cy, r * ring / 3.0);
        SetColour(cr, Palette::Teal.Lighter(0.3).WithAlpha(0.9));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, r, -Pi / 2, -Pi / 6);
    cairo_close_path(cr);
    SetColour(cr, Palette::Teal.Lighter(0.5).WithAlpha(0.6));
    cairo_fill(cr);
    SoftDot(cr, cx + r * 0.55, cy - r * 0.5, 9, Palette::Gold);
}

void TwoRacers(cairo_t* cr, double w, double h) {
    Ball(cr, w * 0.36, h * 0.7, h * 0.11, Palette::Blue);
    Ball(cr, w * 0.64, h * 0.7, h * 0.11, Palette::Red);
    Text(cr, "VS", w / 2, h * 0.7, h * 0.1, Palette::Gold);
}

void AnyWorld(cairo_t* cr, double w, double h) {
    for (int world = 1; world <= ZellCore::ContentNames::WorldCount; ++world) {
        const WorldLook look = LookOf(world);
        const double x0 = w * (world - 1) / 4.0;
        cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgb(sky, 0, look.SkyTop.R, look.SkyTop.G, look.SkyTop.B);
        cairo_pattern_add_color_stop_rgb(sky, 1, look.SkyBottom.R, look.SkyBottom.G, look.SkyBottom.B);
        cairo_rectangle(cr, x0, 0, w / 4.0 + 1, h);
        cairo_set_source(cr, sky);
        cairo_fill(cr);
        cairo_pattern_destroy(sky);
        cairo_move_to(cr, x0, h * 0.72);
        cairo_curve_to(cr, x0 + w * 0.08, h * 0.6, x0 + w * 0.16, h * 0.8, x0 + w / 4.0 + 1, h * 0.68);
        cairo_line_to(cr, x0 + w / 4.0 + 1, h);
        cairo_line_to(cr, x0, h);
        cairo_close_path(cr);
        FillShaded(cr, look.Surface, h * 0.6, h);
        cairo_new_path(cr);
    }
    Ball(cr, w / 2, h * 0.42, h * 0.2, Palette::Purple);
    Text(cr, "?", w / 2, h * 0.42, h * 0.26, Palette::White);
    Text(cr, "ANY WORLD", w / 2, h * 0.85, h * 0.11, Palette::White);
    RoundedRect(cr, 4, 4, w - 8, h - 8, 18);
    SetColour(cr, Palette::Outline);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
}

}  // namespace

void AddVersusPictures(std::vector<Picture>& out) {
    // The players' cards.
    // The card holds the name, the record and the world's picture; the screens' titles and buttons stay
    // clear of it above and between the two cards. The record's dark box reaches from just below the name's
    // divider (its foot 110 down) to the second divider, round the rows the cards draw from 126 down (the
    // rating's figures) to 270 (the losses' icon).
    out.push_back({V::PanelFrame, 380, 440, [](cairo_t* cr, double w, double h) {
                       Panel(cr, 6, 6, w - 12, h - 12, 36, Palette::Cream);
                       RoundedRect(cr, 22, 26, w - 44, 64, 26);
                       SetColour(cr, Palette::White.WithAlpha(0.8));
                       cairo_fill(cr);
                       RoundedRect(cr, 22, 114, w - 44, 186, 22);
                       cairo_set_source_rgba(cr, 0.16, 0.11, 0.22, 0.7);
                       cairo_fill(cr);
                   }});
    out.push_back({V::Divider, 300, 10, [](cairo_t* cr, double w, double h) {
                       cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
                       cairo_pattern_add_color_stop_rgba(g, 0, 0.16, 0.11, 0.22, 0);
                       cairo_pattern_add_color_stop_rgba(g, 0.5, 0.16, 0.11, 0.22, 0.8);
                       cairo_pattern_add_color_stop_rgba(g, 1, 0.16, 0.11, 0.22, 0);
                       RoundedRect(cr, 0, 1, w, h - 2, (h - 2) / 2);
                       cairo_set_source(cr, g);
                       cairo_fill(cr);
                       cairo_pattern_destroy(g);
                   }});
    out.push_back({V::RatingIcon, 40, 40, [](cairo_t* cr, double w, double) { StarShape(cr, w / 2, w / 2, w / 2 - 3, Palette::Gold); }});
    out.push_back({V::WinsIcon, 40, 40, Mark(Palette::Green, Glyph::Tick)});
    out.push_back({V::LossesIcon, 40, 40, Mark(Palette::Red, Glyph::Close)});
    out.push_back({V::AnyWorldPicture, 180, 118, AnyWorld});  // the size of the world pictures
    out.push_back({V::RoundWinBadge, 260, 80, Banner("ROUND WON!", Palette::Gold)});
    out.push_back({V::RoundLoseBadge, 260, 80, Banner("ROUND LOST", Palette::Stone.Lighter(0.4))});
    for (int round = 1; round <= 3; ++round)
        out.push_back({V::RoundLabelPrefix + std::to_string(round), 160, 36, [round](cairo_t* cr, double w, double h) {
                           Text(cr, "ROUND " + std::to_string(round), w / 2, h / 2, h * 0.7, Palette::White, Palette::Outline, w * 0.95);
                       }});
    out.push_back({V::RoundWonMark, 36, 36, Mark(Palette::Green, Glyph::Tick)});
    out.push_back({V::RoundLostMark, 36, 36, Mark(Palette::Red, Glyph::Close)});
    out.push_back({V::WinnerImage, 300, 80, Banner("WINNER!", Palette::Gold)});
    out.push_back({V::LoserImage, 300, 80, Banner("NEXT TIME!", Palette::Sky)});
    out.push_back({V::DrawImage, 300, 80, Banner("A DRAW!", Palette::Cream)});
    out.push_back({V::LeftImage, 300, 80, Banner("LEFT", Palette::Stone.Lighter(0.4))});
    // Titles and badges of the match screens.
    out.push_back({V::MenuTitle, 640, 90, Banner("TWO-PLAYER RACE", Palette::Gold)});
    // The between-rounds title and the next-race or final plate stand 0.06 of the screen apart on a phone
    // (19 points): each is at most that high.
    out.push_back({V::NextRaceImage, 400, 38, Banner("NEXT RACE", Palette::White)});
    out.push_back({V::ResultTitle, 400, 38, Banner("RESULTS", Palette::Gold)});
    out.push_back({V::FinalImage, 400, 38, Banner("SERIES OVER", Palette::Orange)});
    // Between the two cards (98 points apart on a phone).
    out.push_back({V::DecidingImage, 180, 120, [](cairo_t* cr, double w, double h) {
                       Star(cr, w / 2, h / 2, h * 0.5, h * 0.36, 12);
                       FillOutlined(cr, Palette::Red, 0, h);
                       Text(cr, "DECIDER!", w / 2, h / 2, h * 0.22, Palette::Gold, Palette::Outline, w * 0.8);
                   }});
    out.push_back({V::CentreBadge, 160, 160, [](cairo_t* cr, double w, double h) {
                       Star(cr, w / 2, h / 2, w * 0.48, w * 0.38, 10, 0.1);
                       FillOutlined(cr, Palette::Orange, 0, h);
                       Ball(cr, w / 2, h / 2, w * 0.3, Palette::Red);
                       Text(cr, "VS", w / 2, h / 2, h * 0.28, Palette::White);
                   }});
    // The menu.
    out.push_back({V::QuickMatchButton, 220, 80, PillButton(Palette::Green, Glyph::Play, "QUICK RACE")});
    out.push_back({V::MatchmakerButton, 220, 80, PillButton(Palette::Blue, Glyph::TwoPlayer, "INVITE")});
    out.push_back({V::FacebookButton, 96, 96, LetterButton(Palette::Blue.Darker(0.25), "f")});
    out.push_back({V::TwitterButton, 96, 96, LetterButton(Palette::Sky.Darker(0.1), "t")});
    out.push_back({V::CancelButton, 220, 80, PillButton(Palette::Red, Glyph::Close, "CANCEL")});
    // Between the two cards.
    out.push_back({V::RematchButton, 176, 84, PillButton(Palette::Green, Glyph::Restart, "REMATCH")});
    out.push_back({V::LeaveButton, 176, 84, PillButton(Palette::Orange, Glyph::Back, "LEAVE")});
    out.push_back({V::SearchingBox, 520, 320, Box("SEARCHING...", "LOOKING FOR A RACER", Radar)});
    out.push_back({V::WaitingBox, 520, 320, Box("RACER FOUND!", "GETTING THE RACE READY", TwoRacers)});
    out.push_back({V::ConnectingPicture, 520, 320, Box("CONNECTING...", "HOLD ON A MOMENT", TwoRacers)});
}

}  // namespace ArtMaker

// HUD, rating and cheat icons, panels, buttons, shop rows and badges, glyph-font characters.
#include <cmath>
#include <numbers>

#include "content/ContentNames.h"
#include "tools/artmaker/Draw.h"
#include "tools/artmaker/Pictures.h"

namespace ArtMaker {

// The height is ignored, so the picture has to be square. The shadow disc goes down first and ends
// 1 unit above the bottom edge, the ball 6 above it, so 5 units of shadow show below. At 96 the
// ball spans 4 to 90 and the shadow reaches 95. These offsets are fixed, so a 192 button has a
// shadow of the same depth.
Painter RoundButton(Colour c, Glyph glyph) {
    return [=](cairo_t* cr, double w, double) {
        Circle(cr, w / 2, w / 2 + 3, w / 2 - 4);
        SetColour(cr, Palette::Outline.WithAlpha(0.5));
        cairo_fill(cr);
        Ball(cr, w / 2, w / 2 - 1, w / 2 - 5, c);
        DrawGlyph(cr, glyph, w / 2, w / 2, w * 0.46, Palette::White);
    };
}

// Shadow, face, gloss and label are painted in that order, each over the one before. At a height
// of 80 the shadow spans 7 to 78 and the face 3 to 73, so 5 units of shadow show below the face.
// The label sits 2 above the middle because the face does not reach the bottom.
Painter WideButton(Colour c, std::string label) {
    return [=](cairo_t* cr, double w, double h) {
        RoundedRect(cr, 3, 7, w - 6, h - 9, h * 0.35);
        SetColour(cr, Palette::Outline.WithAlpha(0.5));
        cairo_fill(cr);
        RoundedRect(cr, 3, 3, w - 6, h - 10, h * 0.35);
        FillOutlined(cr, c, 3, h - 7, 4);
        Gloss(cr, 10, 4, w - 20, h * 0.7, 0.3);
        Text(cr, label, w / 2, h / 2 - 2, h * 0.42, Palette::White, Palette::Outline, w * 0.84);
    };
}

// Covers the picture to its edges with no outline or shade, so it can be stretched or tinted
// without a border showing.
Painter Plain(Colour c) {
    return [=](cairo_t* cr, double w, double h) {
        cairo_rectangle(cr, 0, 0, w, h);
        SetColour(cr, c);
        cairo_fill(cr);
    };
}

namespace {

namespace N = ZellCore::ContentNames;
constexpr double Pi = std::numbers::pi;

// A bare text picture with no panel behind it. A long text is drawn smaller to fit 94% of the
// width, so the words can change without a new picture size.
Painter Label(std::string text, Colour c) {
    return [=](cairo_t* cr, double w, double h) { Text(cr, text, w / 2, h / 2, h * 0.62, c, Palette::Outline, w * 0.94); };
}

// Rating medals: 1 bronze, 2 silver, 3 gold, 4 a gold cup with a star.
void Medal(cairo_t* cr, double w, int rating) {
    // The rating indexes this table less one and nothing checks it here, so callers must pass 1 to
    // 4. Ratings 3 and 4 share the gold and differ only in shape.
    static const Colour metal[4] = {{0.80, 0.50, 0.25}, {0.78, 0.80, 0.86}, Palette::Gold, Palette::Gold};
    const Colour c = metal[rating - 1];
    // Two ribbon tails lean towards each other and overlap near their lower ends, the blue one on
    // top. They are drawn before the medal or cup, which then covers those ends: they stop at 0.42
    // w, while the ball starts at 0.29 w and the cup's rim at 0.34 w.
    Polygon(cr, {w * 0.28, 2, w * 0.45, 2, w * 0.55, w * 0.42, w * 0.38, w * 0.42});
    FillOutlined(cr, Palette::Red, 0, w * 0.4, 3);
    Polygon(cr, {w * 0.55, 2, w * 0.72, 2, w * 0.62, w * 0.42, w * 0.45, w * 0.42});
    FillOutlined(cr, Palette::Blue, 0, w * 0.4, 3);
    if (rating == 4) {
        // The cup's outline runs clockwise from the left end of the rim: along the rim, down the
        // right side to the stem and foot, then back up the left as a mirror about w / 2. A point
        // moved on one side needs its partner moved too, such as 0.56 and 0.44.
        cairo_new_path(cr);
        cairo_move_to(cr, w * 0.2, w * 0.34);
        cairo_line_to(cr, w * 0.8, w * 0.34);
        cairo_curve_to(cr, w * 0.8, w * 0.7, w * 0.6, w * 0.74, w * 0.56, w * 0.76);
        cairo_line_to(cr, w * 0.62, w * 0.9);
        cairo_line_to(cr, w * 0.38, w * 0.9);
        cairo_line_to(cr, w * 0.44, w * 0.76);
        cairo_curve_to(cr, w * 0.4, w * 0.74, w * 0.2, w * 0.7, w * 0.2, w * 0.34);
        cairo_close_path(cr);
        // The shade is given the cup's own top and foot, so the whole range from light to dark
        // falls on it.
        FillOutlined(cr, c, w * 0.34, w * 0.9, 3.5);
        StarShape(cr, w / 2, w * 0.52, w * 0.13, Palette::White);
        // Rating 4 ends here, since the ball and its number below belong to the lower three
        // ratings.
        return;
    }
    Ball(cr, w / 2, w * 0.62, w * 0.33, c);
    Text(cr, std::to_string(rating), w / 2, w * 0.63, w * 0.32, c.Lighter(0.3), c.Darker(0.5));
}

// Draws in a square of side w. The cheat must be 1 to 4, because the colour is looked up before
// the switch is reached; the default case is therefore cheat 4.
void CheatIcon(cairo_t* cr, double w, int cheat) {
    static const Colour colours[4] = {Palette::Blue, Palette::Red, Palette::Teal, Palette::Orange};
    Ball(cr, w / 2, w / 2, w / 2 - 4, colours[cheat - 1]);
    switch (cheat) {
    case 1: {  // rainbow
        const Colour bands[4] = {Palette::Red, Palette::Gold, Palette::Green, Palette::Sky};
        for (int i = 0; i < 4; ++i) {
            // Each band's radius is 0.065 w less than the one before, exactly the line width, so
            // the bands touch without a gap: 0.34, 0.275, 0.21 and 0.145. Cairo's y grows
            // downwards, so the angles from Pi to 2 Pi pass over the top. The stroke clears the
            // path, which keeps the next arc from being joined to this one by a line.
            cairo_arc(cr, w / 2, w * 0.68, w * (0.34 - 0.065 * i), Pi, 2 * Pi);
            SetColour(cr, bands[i]);
            cairo_set_line_width(cr, w * 0.065);
            cairo_stroke(cr);
        }
        break;
    }
    case 2:  // afterburner flame
        // The path starts at the tip, swells down the right side, comes up the left to a shoulder
        // at (0.38, 0.36), dips and returns to the tip. The dip is what makes it read as a flame
        // and not a drop.
        cairo_move_to(cr, w / 2, w * 0.18);
        cairo_curve_to(cr, w * 0.82, w * 0.45, w * 0.76, w * 0.82, w / 2, w * 0.82);
        cairo_curve_to(cr, w * 0.24, w * 0.82, w * 0.18, w * 0.5, w * 0.38, w * 0.36);
        cairo_curve_to(cr, w * 0.4, w * 0.5, w * 0.5, w * 0.5, w / 2, w * 0.18);
        cairo_close_path(cr);
        FillOutlined(cr, Palette::Gold, w * 0.18, w * 0.82, 3);
        break;
    case 3:  // glider wings
        // The side multiplies every x offset from the middle, so one set of numbers draws both
        // wings. Each wing is filled and outlined on its own, so a line also shows where they
        // meet.
        for (int side : {-1, 1}) {
            cairo_move_to(cr, w / 2, w * 0.58);
            cairo_curve_to(cr, w / 2 + side * w * 0.1, w * 0.25, w / 2 + side * w * 0.32, w * 0.24, w / 2 + side * w * 0.38, w * 0.3);
            cairo_curve_to(cr, w / 2 + side * w * 0.3, w * 0.52, w / 2 + side * w * 0.15, w * 0.62, w / 2, w * 0.58);
            cairo_close_path(cr);
            FillOutlined(cr, Palette::White, w * 0.24, w * 0.62, 3);
        }
        break;
    default:  // ram shield
        // The shield is symmetrical about w / 2, and the arrow is drawn last so that it lies on
        // top.
        cairo_move_to(cr, w * 0.3, w * 0.28);
        cairo_line_to(cr, w * 0.7, w * 0.28);
        cairo_curve_to(cr, w * 0.72, w * 0.55, w * 0.62, w * 0.7, w / 2, w * 0.8);
        cairo_curve_to(cr, w * 0.38, w * 0.7, w * 0.28, w * 0.55, w * 0.3, w * 0.28);
        cairo_close_path(cr);
        FillOutlined(cr, Palette::Stone.Lighter(0.3), w * 0.28, w * 0.8, 3);
        DrawGlyph(cr, Glyph::Right, w / 2, w * 0.5, w * 0.3, Palette::Red);
        break;
    }
}

// A glyph-font character: white with an outline, so it takes any tint. Digits stand centred; the decimal
// point and the seconds' "s" sit on the digits' baseline.
void GlyphCharacter(cairo_t* cr, double w, double h, const std::string& c) {
    double cy = h / 2;
    if (c == "." || c == "s") {
        // The measurement holds only if this face, weight and size are the ones Text draws with; a
        // change of font there has to be made here too.
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, h * 0.8);
        cairo_text_extents_t digit, own;
        cairo_text_extents(cr, "0", &digit);
        cairo_text_extents(cr, c.c_str(), &own);
        // A digit centred on h / 2 has its foot half its height below that, and raising the sign's
        // centre by half its own height puts its foot on the same line. With h 64, a digit 46 high
        // and a dot 8 high, the centre is 32 + 23 - 4 = 51, and the dot's foot is at 55 like the
        // digit's.
        cy = h / 2 + digit.height / 2 - own.height / 2;
    }
    // No greatest width is given, so characters are not shrunk one by one and all keep the same
    // font size; the picture's width has to leave room for them.
    Text(cr, c, w / 2, cy, h * 0.8, Palette::White, Palette::Outline);
}

}  // namespace

// Appends one entry per picture and paints nothing itself. The painters are called later, so they
// capture loop values by copy; a reference to a loop variable or a local table would be dangling
// by then.
void AddInterfacePictures(std::vector<Picture>& out) {
    // The engine's primitives: plain white, which every tint colours.
    const Painter white = Plain({1, 1, 1, 1});
    out.push_back({"Engine/pixel", 2, 2, white});
    out.push_back({"Engine/line", 2048, 4, white});
    out.push_back({"Engine/marker_small", 10, 10, white});
    out.push_back({"Engine/marker_large", 20, 20, white});
    // HUD.
    out.push_back({N::HudDial, 128, 128, [](cairo_t* cr, double w, double) {
                       Ball(cr, w / 2, w / 2, w / 2 - 4, Palette::Slate);
                       for (int i = 0; i <= 8; ++i) {
                           // Nine ticks over three quarters of a circle. With y downwards, tick 0
                           // at 0.75 Pi is at the lower left, tick 4 at 1.5 Pi is at the top and
                           // tick 8 at 2.25 Pi is at the lower right. The 1.5 comes first so that
                           // the division by 8 is not done in integers.
                           const double a = Pi * (0.75 + 1.5 * i / 8);
                           cairo_move_to(cr, w / 2 + std::cos(a) * w * 0.3, w / 2 + std::sin(a) * w * 0.3);
                           cairo_line_to(cr, w / 2 + std::cos(a) * w * 0.4, w / 2 + std::sin(a) * w * 0.4);
                       }
                       SetColour(cr, Palette::White);
                       cairo_set_line_width(cr, 4);
                       cairo_stroke(cr);
                       // The red arc covers 0.3 Pi of the 1.5 Pi sweep, its first fifth from the
                       // lower left. The ticks have to be stroked before it, or they would be part
                       // of the same path and turn red.
                       cairo_arc(cr, w / 2, w / 2, w * 0.36, Pi * 0.75, Pi * 1.05);
                       SetColour(cr, Palette::Red);
                       cairo_set_line_width(cr, 7);
                       cairo_stroke(cr);
                       Text(cr, "FUEL", w / 2, w * 0.74, w * 0.13, Palette::Gold);
                   }});
    out.push_back({N::HudNeedle, 16, 64, [](cairo_t* cr, double w, double h) {
                       // A kite whose widest point is at 0.45 h, where the hub is drawn too. In
                       // the 64 high picture that is y 28.8, slightly above the middle at 32, and
                       // the part below the hub stays empty. A needle turned about any other point
                       // carries its hub round with it.
                       Polygon(cr, {w / 2, 2, w - 3, h * 0.45, w / 2, h * 0.55, 3, h * 0.45});
                       FillOutlined(cr, Palette::Orange, 0, h, 2);
                       Ball(cr, w / 2, h * 0.45, w * 0.35, Palette::Stone);
                   }});
    out.push_back({N::HudItemFull, 48, 48, [](cairo_t* cr, double w, double) { StarShape(cr, w / 2, w / 2 + 1, w / 2 - 3, Palette::Gold); }});
    out.push_back({N::HudItemEmpty, 48, 48, [](cairo_t* cr, double w, double) {
                       Star(cr, w / 2, w / 2 + 1, w / 2 - 3, (w / 2 - 3) * 0.48);
                       cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
                       // The fill keeps the path so that the stroke below can outline the same
                       // star.
                       cairo_fill_preserve(cr);
                       SetColour(cr, Palette::White.WithAlpha(0.7));
                       cairo_set_line_width(cr, 3);
                       cairo_stroke(cr);
                   }});
    out.push_back({N::HudClockIcon, 48, 48, [](cairo_t* cr, double w, double) {
                       Ball(cr, w / 2, w / 2 + 2, w / 2 - 5, Palette::White);
                       SetColour(cr, Palette::Outline);
                       cairo_set_line_width(cr, 3);
                       // Both hands start at the face's centre, which is 2 below the picture's.
                       // The second move starts a new piece of the path, so one stroke draws both:
                       // the long hand points up and the short one right.
                       cairo_move_to(cr, w / 2, w / 2 + 2);
                       cairo_line_to(cr, w / 2, w * 0.3);
                       cairo_move_to(cr, w / 2, w / 2 + 2);
                       cairo_line_to(cr, w * 0.66, w / 2 + 2);
                       cairo_stroke(cr);
                   }});
    out.push_back({N::HudBannerTitle, 320, 96, Label("LEVEL", Palette::Gold)});
    out.push_back({N::HudLabelBest, 160, 48, Label("BEST", Palette::Cream)});
    out.push_back({N::HudLabelTarget, 160, 48, Label("TARGET", Palette::Cream)});
    out.push_back({N::HudGaugeFrame, 110, 40, [](cairo_t* cr, double w, double h) {
                       // Only the line is drawn and the middle stays transparent, so what is drawn
                       // behind the frame shows through. The inset of 2 is half the line width,
                       // which puts the line's outer side exactly on the picture's edge.
                       RoundedRect(cr, 2, 2, w - 4, h - 4, 10);
                       SetColour(cr, Palette::Outline);
                       cairo_set_line_width(cr, 4);
                       cairo_stroke(cr);
                   }});
    out.push_back({N::HudGaugeFill, 16, 16, Plain(Palette::White)});
    out.push_back({N::HudWaiting, 640, 80, Label("WAITING FOR OPPONENT", Palette::White)});
    out.push_back({N::RacerStarIcon, 96, 96, [](cairo_t* cr, double w, double) { StarShape(cr, w / 2, w / 2 + 2, w / 2 - 4, Palette::Gold); }});
    // Icons.
    for (int rating = 1; rating <= 4; ++rating)
        out.push_back({N::RatingIconPrefix + std::to_string(rating), 96, 96,
                       [rating](cairo_t* cr, double w, double) { Medal(cr, w, rating); }});
    out.push_back({N::RatingShine, 20, 96, [](cairo_t* cr, double w, double h) {
                       // A strip that fades from clear at both sides to 70% white in the middle.
                       // The clear stops are white as well, so only the opacity changes across it.
                       cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
                       cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0);
                       cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0.7);
                       cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0);
                       cairo_rectangle(cr, 0, 0, w, h);
                       cairo_set_source(cr, g);
                       cairo_fill(cr);
                       // The context holds its own reference to the source, so this releases only
                       // the one made here; without it each painting would leak a pattern.
                       cairo_pattern_destroy(g);
                   }});
    // Each icon's picture makes up for the scale it is drawn at, so that all four show one size: the same
    // drawing of a 128-pixel icon, enlarged.
    for (int cheat = 1; cheat <= 4; ++cheat) {
        // The first icon sets the size to match, and it comes out at 128 itself. Were its scale 1
        // and another's 0.7, that one would need 128 / 0.7 = 182.9; halving, rounding and doubling
        // give 182. The side is always even, so the half size phone picture has whole pixels. A
        // scale must not be zero.
        const double shown = 128 * N::CheatIconScales[0];
        const int side = int(std::lround(shown / N::CheatIconScales[cheat - 1] / 2)) * 2;
        out.push_back({N::CheatIconPrefix + std::to_string(cheat), side, side, [cheat](cairo_t* cr, double w, double) {
                           // The drawing uses fixed line widths and margins besides shares of w,
                           // so the context is scaled and the icon is drawn at 128. Passing the
                           // larger w instead would leave the outlines too thin for the icon.
                           cairo_scale(cr, w / 128, w / 128);
                           CheatIcon(cr, 128, cheat);
                       }});
    }
    out.push_back({N::CoinIcon, 48, 48, [](cairo_t* cr, double w, double) {
                       Circle(cr, w / 2, w / 2, w / 2 - 2);
                       FillOutlined(cr, Palette::Gold, 0, w, 3);
                       Text(cr, "$", w / 2, w / 2, w * 0.45, Palette::Gold.Lighter(0.3), Palette::Gold.Darker(0.45));
                   }});
    out.push_back({N::ToastIcon, 64, 64, [](cairo_t* cr, double w, double) {
                       // The coins are drawn from the lowest up, each 8 units higher and over the
                       // one before, so the top coin is whole and carries the sign. At 64 the
                       // lowest circle ends at about 59.5, which leaves room for its outline.
                       for (int i = 2; i >= 0; --i) {
                           Circle(cr, w / 2, w * 0.38 + i * 8, w * 0.3);
                           FillOutlined(cr, Palette::Gold, 0, w, 3);
                       }
                       Text(cr, "$", w / 2, w * 0.38, w * 0.3, Palette::Gold.Lighter(0.3), Palette::Gold.Darker(0.45));
                   }});
    // The toast banner: a dark glossy strip for two white lines, the icon at its left end.
    out.push_back({N::ToastBackground, 640, 96, [](cairo_t* cr, double w, double h) {
                       Panel(cr, 4, 4, w - 8, h - 8, h * 0.32, Palette::Night.Lighter(0.12));
                       Gloss(cr, 14, 8, w - 28, h * 0.4, 0.16);
                   }});
    // Panels.
    out.push_back({N::PanelResults, 640, 480, [](cairo_t* cr, double w, double h) { Panel(cr, 6, 6, w - 12, h - 12, 40, Palette::Blue); }});
    out.push_back({N::PanelPause, 200, 600, [](cairo_t* cr, double w, double h) { Panel(cr, 6, 6, w - 12, h - 12, 36, Palette::Purple); }});
    out.push_back({N::PanelCheats, 720, 440, [](cairo_t* cr, double w, double h) {
                       Panel(cr, 6, 6, w - 12, h - 12, 40, Palette::Teal);
                       // The title is part of the picture at a fixed place and size, so whatever
                       // is laid over the panel has to start below it.
                       Text(cr, "CHEATS", w / 2, 46, 40, Palette::Gold);
                   }});
    out.push_back({N::PanelInfo, 640, 420, [](cairo_t* cr, double w, double h) { Panel(cr, 6, 6, w - 12, h - 12, 40, Palette::Blue); }});
    out.push_back({N::PanelTwoPlayer, 640, 480, [](cairo_t* cr, double w, double h) {
                       Panel(cr, 6, 6, w - 12, h - 12, 40, Palette::Red);
                       Text(cr, "TWO PLAYERS", w / 2, 50, 40, Palette::Gold);
                   }});
    out.push_back({N::PanelFailedTitle, 480, 100, Label("TRY AGAIN!", Palette::Orange)});
    // Despite the name this is a gold star and not a border.
    out.push_back({N::PanelFrame, 64, 64, [](cairo_t* cr, double w, double) { StarShape(cr, w / 2, w / 2, w / 2 - 6, Palette::Gold); }});
    out.push_back({N::PanelTimeLabel, 192, 56, Label("TIME", Palette::White)});
    out.push_back({N::PanelBestLabel, 192, 56, Label("BEST", Palette::Cream)});
    out.push_back({N::PanelNewBestLabel, 256, 56, Label("NEW BEST!", Palette::Gold)});
    // Buttons.
    const struct { const char* Name; Colour C; Glyph G; } rounds[] = {
        {N::ButtonPause, Palette::Purple, Glyph::Pause},     {N::ButtonResume, Palette::Green, Glyph::Play},
        {N::ButtonRestart, Palette::Orange, Glyph::Restart}, {N::ButtonLevels, Palette::Blue, Glyph::Levels},
        {N::ButtonMenu, Palette::Teal, Glyph::Home},         {N::ButtonNext, Palette::Green, Glyph::Next},
        {N::ButtonMusicOn, Palette::Blue, Glyph::Music},     {N::ButtonMusicOff, Palette::Slate, Glyph::MusicOff},
        {N::ButtonHelp, Palette::Gold, Glyph::Help},         {N::ButtonClose, Palette::Red, Glyph::Close},
        {N::ButtonBack, Palette::Orange, Glyph::Back},       {N::ButtonShop, Palette::Gold, Glyph::Cart},
        {N::ButtonInfo, Palette::Blue, Glyph::Info},         {N::ButtonLinks, Palette::Teal, Glyph::Link},
        {N::ButtonTwoPlayer, Palette::Red, Glyph::TwoPlayer}, {N::ButtonArrowLeft, Palette::Orange, Glyph::Left},
        {N::ButtonArrowRight, Palette::Orange, Glyph::Right},
    };
    // The table is local, but RoundButton takes the colour and glyph by value, so the painters do
    // not depend on it.
    for (const auto& b : rounds) out.push_back({b.Name, 96, 96, RoundButton(b.C, b.G)});
    out.push_back({N::ButtonPlay, 192, 192, RoundButton(Palette::Green, Glyph::Play)});
    out.push_back({N::ButtonUpgrade, 224, 80, WideButton(Palette::Gold.Darker(0.1), "UPGRADE")});
    out.push_back({N::ButtonCheats, 192, 72, WideButton(Palette::Purple, "CHEATS")});
    out.push_back({N::ButtonBuy, 176, 72, WideButton(Palette::Green, "BUY")});
    out.push_back({N::ButtonEquip, 176, 72, WideButton(Palette::Blue, "EQUIP")});
    out.push_back({N::ButtonWide, 320, 88, WideButton(Palette::Blue, "")});
    const struct { const char* Name; Colour C; Glyph G; } squares[] = {
        {N::ButtonCheatActive, Palette::Green, Glyph::Tick},
        {N::ButtonCheatUnlocked, Palette::Blue, Glyph::Play},
        {N::ButtonCheatLocked, Palette::Slate, Glyph::Lock},
        {N::ButtonLevel, Palette::Blue, Glyph::Play},
        {N::ButtonLevelLocked, Palette::Slate, Glyph::Lock},
    };
    for (const auto& b : squares) {
        const Glyph g = b.G;
        const Colour c = b.C;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the name begins with ButtonLevel's text. A level button's name must begin so to get the
        // 112 size, and a cheat button's must not.
        const bool level = std::string(b.Name).rfind(N::ButtonLevel, 0) == 0;
        out.push_back({b.Name, level ? 112 : 176, level ? 112 : 176, [c, g, level](cairo_t* cr, double w, double h) {
                           // The shadow ends 2 above the bottom and the face 8 above it, so 6
                           // units show: at 112 the shadow spans 8 to 110 and the face 4 to 104.
                           RoundedRect(cr, 4, 8, w - 8, h - 10, w * 0.2);
                           SetColour(cr, Palette::Outline.WithAlpha(0.5));
                           cairo_fill(cr);
                           RoundedRect(cr, 4, 4, w - 8, h - 12, w * 0.2);
                           FillOutlined(cr, c, 4, h - 8, 4);
                           Gloss(cr, 10, 6, w - 20, h * 0.7, 0.3);
                           // A level button keeps its middle clear for the level number.
                           if (!level || g == Glyph::Lock) DrawGlyph(cr, g, w / 2, level ? h / 2 : h * 0.78, w * (level ? 0.4 : 0.22), Palette::White);
                       }});
    }
    // Small enough that a level button's stars, 35 apart on the tablet, stay apart.
    out.push_back({N::LevelBadgeStar, 30, 30, [](cairo_t* cr, double w, double) { StarShape(cr, w / 2, w / 2 + 1, w / 2 - 2, Palette::Gold); }});
    // The two page dots differ only in colour, so swapping one for the other does not shift or
    // resize it.
    out.push_back({N::PageDot, 24, 24, [](cairo_t* cr, double w, double) { Ball(cr, w / 2, w / 2, w / 2 - 3, Palette::Slate); }});
    out.push_back({N::PageDotOn, 24, 24, [](cairo_t* cr, double w, double) { Ball(cr, w / 2, w / 2, w / 2 - 3, Palette::Gold); }});
    out.push_back({N::ScrollBar, 16, 256, [](cairo_t* cr, double w, double h) {
                       // The radius is half of the box's width, 6 of 12, so the ends are full half
                       // circles. The thumb uses the same inset and radius and so covers the bar's
                       // width exactly.
                       RoundedRect(cr, 2, 2, w - 4, h - 4, w / 2 - 2);
                       cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
                       cairo_fill(cr);
                   }});
    out.push_back({N::ScrollThumb, 16, 64, [](cairo_t* cr, double w, double h) {
                       RoundedRect(cr, 2, 2, w - 4, h - 4, w / 2 - 2);
                       FillOutlined(cr, Palette::Cream, 0, h, 2);
                   }});
    // Shop rows and badges.
    out.push_back({N::ShopRow, 880, 148, [](cairo_t* cr, double w, double h) { Panel(cr, 4, 4, w - 8, h - 8, 28, Palette::Blue.Darker(0.1)); }});
    out.push_back({N::ShopRowSelected, 880, 300, [](cairo_t* cr, double w, double h) { Panel(cr, 4, 4, w - 8, h - 8, 28, Palette::Teal); }});
    // A strip of eight square frames, each as wide as the picture is high. The width given must
    // stay eight times the height, because the painter places the frames by h alone.
    out.push_back({N::ShopOwnedBadge, 8 * 64, 64, [](cairo_t* cr, double, double h) {
                       for (int i = 0; i < 8; ++i) {
                           // Saving and restoring for each frame keeps its shift and scale from
                           // adding to the next one's.
                           cairo_save(cr);
                           cairo_translate(cr, i * h + h / 2, h / 2);
                           // One full sine wave over the eight frames: 0.75 at frame 0, 1.0 at
                           // frame 2, 0.5 at frame 6. A ninth frame would equal frame 0, so the
                           // strip can loop without a jump.
                           const double s = 0.75 + 0.25 * std::sin(i * Pi / 4);
                           cairo_scale(cr, s, s);
                           Ball(cr, 0, 0, h * 0.42, Palette::Green);
                           DrawGlyph(cr, Glyph::Tick, 0, 0, h * 0.5, Palette::White);
                           cairo_restore(cr);
                       }
                   }});
    out.push_back({N::ShopHeader, 1024, 120, [](cairo_t* cr, double w, double h) {
                       // The rectangle touches the top and both sides, where half of its outline
                       // falls outside the picture. Only the bottom line shows whole, from 109 to
                       // 115 at a height of 120.
                       cairo_rectangle(cr, 0, 0, w, h - 8);
                       FillOutlined(cr, Palette::Purple, 0, h, 6);
                       Text(cr, "SHOP", w / 2, h / 2 - 4, h * 0.5, Palette::Gold);
                   }});
    // The first text of each pair ends the picture's name and the second is the label drawn on it,
    // so a label can change without renaming the picture.
    const char* tabs[4][2] = {{"upgrade", "UPGRADES"}, {"coins", "COINS"}, {"cheats", "CHEATS"}, {"offers", "FREE"}};
    for (auto& tab : tabs)
        out.push_back({std::string(N::ShopTabPrefix) + tab[0], 220, 80, WideButton(Palette::Orange, tab[1])});
    for (int pack = 1; pack <= 4; ++pack)
        out.push_back({N::CoinPackIconPrefix + std::to_string(pack), 128, 128, [pack](cairo_t* cr, double w, double) {
                           // A pack shows one coin more than its number, from 2 to 5. Each is 0.1
                           // w higher than the last and drawn over it, while Hash moves it
                           // sideways between 0.3 and 0.7 of the width, the same way on every run.
                           for (int i = 0; i < pack + 1; ++i) {
                               const double x = w * (0.3 + 0.4 * Hash(i, pack, 3)), y = w * (0.75 - 0.1 * i);
                               cairo_save(cr);
                               cairo_translate(cr, x, y);
                               cairo_scale(cr, 1, 0.45);
                               Circle(cr, 0, 0, w * 0.22);
                               // Cairo keeps the path's points as they were when added, so the
                               // flattened coin stays flat after the restore. Restoring before the
                               // outline gives a line of even width, which the 0.45 scale would
                               // have thinned at top and bottom, and puts the shade's y back in
                               // picture units.
                               cairo_restore(cr);
                               FillOutlined(cr, Palette::Gold, y - 12, y + 12, 3);
                           }
                       }});
    // The offers are numbered from one and this array from zero; the loop's bound has to match its
    // length.
    const Glyph offers[3] = {Glyph::Play, Glyph::Link, Glyph::Help};
    for (int offer = 1; offer <= 3; ++offer)
        out.push_back({N::OfferIconPrefix + std::to_string(offer), 128, 128, RoundButton(Palette::Pink, offers[offer - 1])});
    // Glyph font: digits and signs, one picture per character.
    for (int d = 0; d <= 9; ++d)
        out.push_back({std::string(N::GlyphDigitsFolder) + "/digit_" + std::to_string(d), 40, 64,
                       [d](cairo_t* cr, double w, double h) { GlyphCharacter(cr, w, h, std::to_string(d)); }});
    // Narrow signs get narrower pictures, 24 for the dot and colon and 34 for the "s", but all
    // share the digits' height of 64 so that they line up in a row. The name starts from a
    // std::string, so the character is appended as text.
    for (char c : std::string("+-x:.%*!s"))
        out.push_back({std::string(N::GlyphSignsFolder) + "/sign_" + c, c == '.' || c == ':' ? 24 : c == 's' ? 34 : 40, 64,
                       [c](cairo_t* cr, double w, double h) { GlyphCharacter(cr, w, h, std::string(1, c)); }});
    // A file name cannot hold "/": the glyph font knows it by a word.
    out.push_back({std::string(N::GlyphSignsFolder) + "/sign_slash", 32, 64,
                   [](cairo_t* cr, double w, double h) { GlyphCharacter(cr, w, h, "/"); }});
}

}  // namespace ArtMaker

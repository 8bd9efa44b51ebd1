// The shop pages' own pictures: the header's plates and the page titles, the hub's buttons and their
// pictograms, the owned badge and its shine, the offer and product icons.
#include <cmath>
#include <numbers>
#include <string>

#include "content/ContentNames.h"
#include "content/ShopNames.h"
#include "tools/artmaker/Draw.h"
#include "tools/artmaker/Pictures.h"

namespace ArtMaker {

namespace {

namespace S = ZellCore::ShopNames;
constexpr double Pi = std::numbers::pi;

// A page title on a ribbon hanging under the header.
Painter Ribbon(std::string title, Colour c) {
    // The title and colour are captured by value, because the painter is stored and runs after
    // Ribbon has returned.
    return [=](cairo_t* cr, double w, double h) {
        // The notched band goes down first and the front panel covers its middle, so only the
        // tails show. On the 320 wide titles the panel spans x = 40 to 280, leaving tails from 8
        // to 40 and from 280 to 312, each notched 22 deep at half height.
        Polygon(cr, {8, 10, w - 8, 10, w - 30, h / 2, w - 8, h - 10, 8, h - 10, 30, h / 2});
        FillOutlined(cr, c.Darker(0.25), 10, h - 10, 4);
        RoundedRect(cr, 40, 4, w - 80, h - 8, h * 0.3);
        FillOutlined(cr, c, 4, h - 4, 4);
        Gloss(cr, 48, 6, w - 96, h * 0.5, 0.3);
        Text(cr, title, w / 2, h / 2, h * 0.5, Palette::White, Palette::Outline, w - 110);
    };
}

// One gold coin seen at a slant, its top at y.
void FlatCoin(cairo_t* cr, double x, double y, double r) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The squash applies only while the path is built. Cairo keeps the path through the restore,
    // so the outline is stroked unscaled at an even width, and the shading limits below use the
    // picture's own units: 0.45 r above and below the centre y.
    cairo_scale(cr, 1, 0.45);
    Circle(cr, 0, 0, r);
    cairo_restore(cr);
    FillOutlined(cr, Palette::Gold, y - r * 0.45, y + r * 0.45, 3);
}

// The sign is outlined in dark gold instead of the usual outline colour, so it reads as stamped
// into the coin.
void Coin(cairo_t* cr, double x, double y, double r) {
    Circle(cr, x, y, r);
    FillOutlined(cr, Palette::Gold, y - r, y + r, 3);
    Text(cr, "$", x, y, r, Palette::Gold.Lighter(0.3), Palette::Gold.Darker(0.45));
}

// The hub's pictograms.
void WheelPicture(cairo_t* cr, double w) {
    Ball(cr, w / 2, w / 2, w * 0.42, Palette::Slate);
    Circle(cr, w / 2, w / 2, w * 0.28);
    FillOutlined(cr, Palette::Stone.Lighter(0.3), w * 0.22, w * 0.78, 3);
    // Five spokes, 72 degrees apart, gather in one path and are stroked together. They end at 0.26
    // w, just inside the 0.28 w disc, and the gold hub is drawn last to cover the point where they
    // meet.
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * Pi / 5;
        cairo_move_to(cr, w / 2, w / 2);
        cairo_line_to(cr, w / 2 + std::cos(a) * w * 0.26, w / 2 + std::sin(a) * w * 0.26);
    }
    SetColour(cr, Palette::Slate);
    cairo_set_line_width(cr, w * 0.05);
    cairo_stroke(cr);
    Ball(cr, w / 2, w / 2, w * 0.08, Palette::Gold);
}

void FlamePicture(cairo_t* cr, double w) {
    const Colour layers[3] = {Palette::Red, Palette::Orange, Palette::Gold};
    // The layers go from large to small, since each is painted over the one before. With s = 1,
    // 0.75 and 0.5 they share the left end at 0.15 w while the right end draws back from 0.9 w to
    // 0.8 w and 0.7 w. The second curve mirrors the first about the middle line.
    for (int i = 0; i < 3; ++i) {
        const double s = 1.0 - 0.25 * i;
        cairo_move_to(cr, w * 0.15, w / 2);
        cairo_curve_to(cr, w * 0.35, w * (0.5 - 0.3 * s), w * (0.6 + 0.3 * s), w * (0.5 - 0.12 * s), w * (0.5 + 0.4 * s), w / 2);
        cairo_curve_to(cr, w * (0.6 + 0.3 * s), w * (0.5 + 0.12 * s), w * 0.35, w * (0.5 + 0.3 * s), w * 0.15, w / 2);
        cairo_close_path(cr);
        // The outer layer alone gets a real outline; 0.01 leaves the inner ones practically
        // without a line.
        FillOutlined(cr, layers[i], w * 0.2, w * 0.8, i == 0 ? 3 : 0.01);
    }
}

void MagicPicture(cairo_t* cr, double w) {
    cairo_move_to(cr, w * 0.2, w * 0.82);
    cairo_line_to(cr, w * 0.62, w * 0.4);
    SetColour(cr, Palette::Outline);
    cairo_set_line_width(cr, w * 0.1);
    cairo_stroke(cr);
    // Stroking clears the path, so the stick is laid again for its narrower brown pass. Widths of
    // 0.1 w and 0.06 w leave a dark border of 0.02 w on each side, 2.4 pixels at 120.
    cairo_move_to(cr, w * 0.2, w * 0.82);
    cairo_line_to(cr, w * 0.62, w * 0.4);
    SetColour(cr, Palette::Brown.Lighter(0.2));
    cairo_set_line_width(cr, w * 0.06);
    cairo_stroke(cr);
    // Drawn after the stick so that it hides the stick's upper end.
    StarShape(cr, w * 0.66, w * 0.34, w * 0.22, Palette::Gold);
    for (int i = 0; i < 3; ++i) SoftDot(cr, w * (0.3 + 0.2 * i), w * (0.25 + 0.06 * i), w * 0.05, Palette::Cream);
}

void SoonPicture(cairo_t* cr, double w) {
    Ball(cr, w / 2, w / 2, w * 0.4, Palette::Stone);
    Text(cr, "?", w / 2, w / 2, w * 0.5, Palette::White);
}

// Adapts a plain drawing function to a Painter. The height is dropped, so an icon drawn this way
// needs a square picture, as the four 120 x 120 hub icons are.
Painter HubIcon(void (*picture)(cairo_t*, double)) {
    return [picture](cairo_t* cr, double w, double) { picture(cr, w); };
}

// The owned badge: a green ribbon with a tick; its shine is the same shape in white, half seen.
void BadgeShape(cairo_t* cr, double w, double h, bool shine) {
    RoundedRect(cr, 4, 4, w - 8, h - 8, h * 0.4);
    // The shine stops here, before tick and text. Both versions share the rounded shape above, so
    // at equal picture sizes the shine lies exactly over the badge.
    if (shine) {
        SetColour(cr, Palette::White.WithAlpha(0.7));
        cairo_fill(cr);
        return;
    }
    FillOutlined(cr, Palette::Green, 4, h - 4, 3);
    Gloss(cr, 10, 6, w - 20, h * 0.45, 0.3);
    DrawGlyph(cr, Glyph::Tick, h * 0.55, h / 2, h * 0.55, Palette::White);
    Text(cr, "OWNED", w * 0.6, h / 2, h * 0.45, Palette::White, Palette::Outline, w * 0.6);
}

Painter Social(Colour c, std::string letter) {
    return [=](cairo_t* cr, double w, double) {
        Ball(cr, w / 2, w / 2, w / 2 - 6, c);
        Text(cr, letter, w / 2, w / 2, w * 0.55, Palette::White);
        // The coin comes last to overlap the disc's lower right. Its far edge is at 0.78 w + 0.16
        // w = 0.94 w, about 120 of 128, so it stays inside the picture.
        Coin(cr, w * 0.78, w * 0.78, w * 0.16);
    };
}

}  // namespace

// Nothing is drawn during this call: it appends names, sizes and painters to the list. The
// painters outlive it, so they must not hold references to locals.
void AddShopPictures(std::vector<Picture>& out) {
    // The header: a plate behind the back button and one behind the balance; the title hangs between.
    out.push_back({S::TopBar, 1024, 124, [](cairo_t* cr, double w, double h) {
                       // The plate starts 20 left of the picture, which cuts off most of its outer
                       // rounding; the right plate runs 20 past the other side likewise. Between x
                       // = 280 and about 696 a gap of some 416 remains, wider than the 320 of a
                       // title picture.
                       RoundedRect(cr, -20, 8, 300, h - 24, 26);
                       FillOutlined(cr, Palette::Purple, 8, h - 16, 4);
                       RoundedRect(cr, w * 0.68, 8, w * 0.32 + 20, h - 24, 26);
                       FillOutlined(cr, Palette::Purple, 8, h - 16, 4);
                   }});
    out.push_back({S::TitleHub, 320, 96, Ribbon("SHOP", Palette::Orange)});
    out.push_back({S::TitleLooksA, 320, 96, Ribbon("WHEELS", Palette::Blue)});
    out.push_back({S::TitleLooksB, 320, 96, Ribbon("THRUSTERS", Palette::Red)});
    out.push_back({S::TitleCoins, 320, 96, Ribbon("COINS", Palette::Gold.Darker(0.1))});
    out.push_back({S::TitleCheats, 320, 96, Ribbon("CHEATS", Palette::Teal)});

    out.push_back({S::HubButton, 280, 150, [](cairo_t* cr, double w, double h) {
                       // The shadow must precede the panel. It reaches down to h - 2 and the panel
                       // only to h - 10, so an 8 pixel strip shows below the button.
                       RoundedRect(cr, 6, 10, w - 12, h - 12, 26);
                       SetColour(cr, Palette::Outline.WithAlpha(0.5));
                       cairo_fill(cr);
                       Panel(cr, 6, 4, w - 12, h - 14, 26, Palette::Cream);
                   }});
    out.push_back({S::HubIconLooksA, 120, 120, HubIcon(WheelPicture)});
    out.push_back({S::HubIconLooksB, 120, 120, HubIcon(FlamePicture)});
    out.push_back({S::HubIconCheats, 120, 120, HubIcon(MagicPicture)});
    out.push_back({S::HubIconSoon, 120, 120, HubIcon(SoonPicture)});
    out.push_back({S::RestoreButton, 200, 64, WideButton(Palette::Slate, "RESTORE")});
    out.push_back({S::CoinsButton, 160, 160, [](cairo_t* cr, double w, double) {
                       Ball(cr, w / 2, w / 2, w / 2 - 6, Palette::Green);
                       // The pile is built from the bottom up, each coin covering part of the one
                       // under it. The step of 0.08 w is 12.8 pixels at 160, less than a coin's
                       // height of about 32.
                       for (int i = 0; i < 4; ++i) FlatCoin(cr, w / 2, w * (0.62 - 0.08 * i), w * 0.22);
                   }});
    out.push_back({S::CoinsCaption, 200, 60, [](cairo_t* cr, double w, double h) {
                       RoundedRect(cr, 4, 4, w - 8, h - 8, h * 0.4);
                       FillOutlined(cr, Palette::Orange, 4, h - 4, 3);
                       Text(cr, "GET COINS", w / 2, h / 2, h * 0.45, Palette::White, Palette::Outline, w * 0.85);
                   }});

    out.push_back({S::BadgeImage, 200, 60, [](cairo_t* cr, double w, double h) { BadgeShape(cr, w, h, false); }});
    out.push_back({S::BadgeShine, 200, 60, [](cairo_t* cr, double w, double h) { BadgeShape(cr, w, h, true); }});

    out.push_back({S::OfferBuyButton, 176, 72, WideButton(Palette::Orange, "GET")});
    out.push_back({S::OfferIconVideo, 128, 128, [](cairo_t* cr, double w, double) {
                       // RoundButton returns a painter, which is called at once here so that the
                       // coin can be added on top.
                       RoundButton(Palette::Red, Glyph::Play)(cr, w, w);
                       Coin(cr, w * 0.78, w * 0.78, w * 0.16);
                   }});
    out.push_back({S::OfferIconFacebook, 128, 128, Social(Palette::Blue.Darker(0.2), "f")});
    out.push_back({S::OfferIconTweet, 128, 128, Social(Palette::Sky, "t")});
    out.push_back({S::DoubleCoinsIcon, 128, 128, [](cairo_t* cr, double w, double) {
                       Coin(cr, w * 0.38, w * 0.45, w * 0.26);
                       Coin(cr, w * 0.62, w * 0.55, w * 0.26);
                       // The label is painted after both coins, so it stays readable where it
                       // crosses the right one.
                       Text(cr, "x2", w * 0.7, w * 0.85, w * 0.3, Palette::White, Palette::Red.Darker(0.2));
                   }});
    // Packs 1 to 4 are drawn with the shared interface pictures; the largest is a chest.
    out.push_back({S::CoinPackIcon(4), 128, 128, [](cairo_t* cr, double w, double) {
                       RoundedRect(cr, w * 0.12, w * 0.45, w * 0.76, w * 0.42, 10);
                       FillOutlined(cr, Palette::Brown, w * 0.45, w * 0.87, 3);
                       // Centres alternate between 0.45 w, the chest's top edge, and 0.41 w, so
                       // the heap looks uneven and rises out of the chest.
                       for (int i = 0; i < 5; ++i) FlatCoin(cr, w * (0.25 + 0.125 * i), w * (0.45 - 0.04 * (i % 2)), w * 0.14);
                       Coin(cr, w / 2, w * 0.3, w * 0.16);
                       // The clasp starts at 0.55 w, below the lowest coin's edge at about 0.51 w,
                       // and is centred across the chest.
                       RoundedRect(cr, w * 0.44, w * 0.55, w * 0.12, w * 0.14, 3);
                       FillOutlined(cr, Palette::Gold, w * 0.55, w * 0.69, 2);
                   }});
}

}  // namespace ArtMaker

// Level objects, the start carrier and the particles.
#include <cmath>
#include <numbers>

#include "content/ContentNames.h"
#include "tools/artmaker/Draw.h"
#include "tools/artmaker/Pictures.h"

namespace ArtMaker {

namespace {

namespace N = ZellCore::ContentNames;
// cairo measures angles in radians, and with y pointing down they grow clockwise on screen: 0 to
// Pi runs through the bottom of a circle and Pi to 2 * Pi through the top.
constexpr double Pi = std::numbers::pi;

// A round power bubble with a pictogram.
Painter Bubble(Colour c, Glyph glyph) {
    // The colour and glyph are captured by value because the painter is run after Bubble has
    // returned. The height is ignored, so the entry must be square: at 64 the ball is centred on
    // 32 with radius 29, and the glyph has size 32 and sits one pixel lower.
    return [=](cairo_t* cr, double w, double) {
        Ball(cr, w / 2, w / 2, w / 2 - 3, c);
        DrawGlyph(cr, glyph, w / 2, w / 2 + 1, w * 0.5, Palette::White);
    };
}

// Takes only the width, so it suits square pictures. Radii and the mark follow w while line widths
// stay constant: at 48 the face has radius 22, the inner ring 15.84 and the mark size 20.16.
void Coin(cairo_t* cr, double w, const Colour& c, const char* mark) {
    Circle(cr, w / 2, w / 2, w / 2 - 2);
    FillOutlined(cr, c, 0, w, 3);
    Circle(cr, w / 2, w / 2, w * 0.33);
    SetColour(cr, c.Darker(0.18));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    Text(cr, mark, w / 2, w / 2, w * 0.42, c.Lighter(0.3), c.Darker(0.45));
    Gloss(cr, 4, 3, w - 8, w - 8, 0.4);
}

// Layers the face, then the thick frame with one diagonal, then the plank lines, so that the lines
// run over the frame.
void Crate(cairo_t* cr, double w, double h) {
    RoundedRect(cr, 3, 3, w - 6, h - 6, 6);
    FillOutlined(cr, Palette::Brown.Lighter(0.2), 0, h, 4);
    SetColour(cr, Palette::Brown.Darker(0.15));
    cairo_set_line_width(cr, 7);
    cairo_rectangle(cr, 12, 12, w - 24, h - 24);
    // Starts a separate subpath for the diagonal. Without the move the line would start at the
    // rectangle's corner (12, 12). Frame and diagonal are stroked together and so share the width
    // of 7.
    cairo_move_to(cr, 14, 14);
    cairo_line_to(cr, w - 14, h - 14);
    cairo_stroke(cr);
    SetColour(cr, Palette::Outline.WithAlpha(0.5));
    cairo_set_line_width(cr, 2);
    // Three joints split the height into four planks; at h = 96 they lie at 24, 48 and 72. h is a
    // double, so h * i / 4 does not truncate.
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, 8, h * i / 4);
        cairo_line_to(cr, w - 8, h * i / 4);
    }
    cairo_stroke(cr);
}

}  // namespace

// Nothing is drawn here: each entry pairs a content name and a size with a painter that runs later
// and gets its context, width and height as arguments. Entries are appended and those already in
// the list are kept. Painters place their shapes partly by fractions of w and h and partly by
// fixed pixels, so when a size here changes, the fixed offsets in its painter need checking too.
void AddObjectPictures(std::vector<Picture>& out) {
    out.push_back({N::ObjectSpinningPickup, 48, 48, [](cairo_t* cr, double w, double) { Coin(cr, w, Palette::Gold, "$"); }});
    out.push_back({N::ObjectSparklePickup, 48, 48, [](cairo_t* cr, double w, double h) {
                       // A kite whose widest point is above the middle: at 48 x 48 the corners are
                       // (24, 3), (44, 18.24), (24, 45) and (4, 18.24).
                       Polygon(cr, {w / 2, 3, w - 4, h * 0.38, w / 2, h - 3, 4, h * 0.38});
                       FillOutlined(cr, Palette::Pink, 0, h, 3);
                       // The lit facet shares the gem's widest level, h * 0.38, but ends at half
                       // height, so the translucent white brightens only the upper part.
                       Polygon(cr, {w / 2, 8, w * 0.7, h * 0.38, w / 2, h * 0.5, w * 0.3, h * 0.38});
                       cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
                       cairo_fill(cr);
                   }});
    // Powers: A phasing, B colour cycling, C flames, D wings, E ram.
    out.push_back({N::ObjectPickupA, 64, 64, Bubble(Palette::Purple, Glyph::TwoPlayer)});
    out.push_back({N::ObjectPickupB, 64, 64, [](cairo_t* cr, double w, double) {
                       Ball(cr, w / 2, w / 2, w / 2 - 3, Palette::Blue);
                       const Colour bands[4] = {Palette::Red, Palette::Gold, Palette::Green, Palette::Sky};
                       for (int i = 0; i < 4; ++i) {
                           // The radii step by 0.06 of the width, which is also the line width, so
                           // the bands touch without gaps: at 64 they are 20.48, 16.64, 12.8 and
                           // 8.96.
                           cairo_arc(cr, w / 2, w * 0.66, w * (0.32 - 0.06 * i), Pi, 2 * Pi);
                           SetColour(cr, bands[i]);
                           cairo_set_line_width(cr, w * 0.06);
                           // Stroking inside the loop gives each band its own colour and also
                           // empties the path. Otherwise cairo_arc would join the next band to the
                           // end of this one with a straight line.
                           cairo_stroke(cr);
                       }
                   }});
    out.push_back({N::ObjectPickupC, 64, 64, [](cairo_t* cr, double w, double) {
                       Ball(cr, w / 2, w / 2, w / 2 - 3, Palette::Red);
                       // Three curves make the flame: down the right side from the tip to the
                       // base, up the left side to a notch, and back to the tip. At 64 these
                       // points are (32, 12.8), (32, 51.2) and (25.6, 24.32).
                       cairo_move_to(cr, w / 2, w * 0.2);
                       cairo_curve_to(cr, w * 0.8, w * 0.45, w * 0.75, w * 0.8, w / 2, w * 0.8);
                       cairo_curve_to(cr, w * 0.25, w * 0.8, w * 0.2, w * 0.5, w * 0.4, w * 0.38);
                       cairo_curve_to(cr, w * 0.42, w * 0.5, w * 0.5, w * 0.5, w / 2, w * 0.2);
                       cairo_close_path(cr);
                       FillOutlined(cr, Palette::Gold, w * 0.2, w * 0.8, 2.5);
                   }});
    out.push_back({N::ObjectPickupD, 64, 64, [](cairo_t* cr, double w, double) {
                       Ball(cr, w / 2, w / 2, w / 2 - 3, Palette::Teal);
                       // The sign mirrors one wing about the centre line. Both start and end at (w
                       // / 2, w * 0.55), and at 64 the tips land at x = 8.96 and x = 55.04.
                       for (int side : {-1, 1}) {
                           cairo_move_to(cr, w / 2, w * 0.55);
                           cairo_curve_to(cr, w / 2 + side * w * 0.1, w * 0.25, w / 2 + side * w * 0.3, w * 0.25, w / 2 + side * w * 0.36, w * 0.3);
                           cairo_curve_to(cr, w / 2 + side * w * 0.3, w * 0.5, w / 2 + side * w * 0.15, w * 0.6, w / 2, w * 0.55);
                           cairo_close_path(cr);
                           FillOutlined(cr, Palette::White, w * 0.25, w * 0.6, 2.5);
                       }
                   }});
    out.push_back({N::ObjectPickupE, 64, 64, Bubble(Palette::Orange, Glyph::Right)});
    // The mine: a dark spiked ball with a glowing red eye; touching it ends the race.
    out.push_back({N::ObjectPulsingPickup, 64, 64, [](cairo_t* cr, double w, double) {
                       // Painted from back to front, each layer smaller than the one before so
                       // that a rim of it stays visible: at 64 the glow reaches 32, the dark ball
                       // 17.28, the eye's halo 10.24 and the eye itself 5.12.
                       SoftDot(cr, w / 2, w / 2, w / 2, Palette::Red.WithAlpha(0.45));
                       Star(cr, w / 2, w / 2, w / 2 - 2, w * 0.3, 8, 0.2);
                       FillOutlined(cr, Palette::Slate, w * 0.1, w * 0.9, 2.5);
                       Ball(cr, w / 2, w / 2, w * 0.27, Palette::Night);
                       SoftDot(cr, w / 2, w / 2, w * 0.16, Palette::Lava);
                       Ball(cr, w / 2, w / 2, w * 0.08, Palette::Red);
                   }});
    out.push_back({N::ObjectDirectionPickup, 48, 48, [](cairo_t* cr, double w, double) {
                       Ball(cr, w / 2, w / 2, w / 2 - 3, Palette::Blue);
                       DrawGlyph(cr, Glyph::Next, w / 2 + 2, w / 2, w * 0.55, Palette::Gold);
                   }});
    out.push_back({N::ObjectForceFieldBase, 64, 64, [](cairo_t* cr, double w, double) {
                       SoftDot(cr, w / 2, w / 2, w / 2, Palette::Sky);
                       Ball(cr, w / 2, w / 2, w * 0.24, Palette::Blue);
                   }});
    out.push_back({N::ObjectForceFieldRing, 256, 256, [](cairo_t* cr, double w, double) {
                       // Each ring further in is thinner and fainter: radii 122, 104 and 86, alpha
                       // 0.55, 0.4 and 0.25, widths 6, 4.5 and 3. The steps leave room for one
                       // more ring; at i = 4 the width would be 0 and the alpha negative.
                       for (int i = 0; i < 3; ++i) {
                           Circle(cr, w / 2, w / 2, w / 2 - 6 - i * 18);
                           cairo_set_source_rgba(cr, 0.6, 0.9, 1.0, 0.55 - i * 0.15);
                           cairo_set_line_width(cr, 6 - i * 1.5);
                           cairo_stroke(cr);
                       }
                   }});
    out.push_back({N::ObjectSmashBlock, 96, 96, [](cairo_t* cr, double w, double h) { Crate(cr, w, h); }});
    out.push_back({N::ObjectBumper, 128, 64, [](cairo_t* cr, double w, double h) {
                       RoundedRect(cr, 4, h * 0.3, w - 8, h * 0.66, h * 0.3);
                       FillOutlined(cr, Palette::Red, h * 0.3, h, 4);
                       cairo_move_to(cr, 10, h * 0.45);
                       // The control points sit at y = 0, but the curve climbs only three quarters
                       // of the way to them. With h = 64 it starts at 28.8 and peaks at 7.2, so
                       // the dome stays inside the picture. It is painted after the base and
                       // covers its upper edge.
                       cairo_curve_to(cr, w * 0.3, 0, w * 0.7, 0, w - 10, h * 0.45);
                       cairo_close_path(cr);
                       FillOutlined(cr, Palette::Pink, 0, h * 0.45, 4);
                       Gloss(cr, 14, 2, w - 28, h * 0.5, 0.45);
                   }});
    out.push_back({N::ObjectFloatingBlock, 192, 64, [](cairo_t* cr, double w, double h) {
                       RoundedRect(cr, 4, 4, w - 8, h - 8, 14);
                       FillOutlined(cr, Palette::Stone, 0, h, 4);
                       // The green strip goes over the finished slab and shares its left, top and
                       // right edges; at h = 64 it covers 4 to 26.4 of a slab that runs from 4 to
                       // 60.
                       RoundedRect(cr, 4, 4, w - 8, h * 0.35, 12);
                       FillOutlined(cr, Palette::Green, 0, h * 0.35, 3);
                       // The pebbles are collected in one path and filled once. Their spacing is
                       // in fixed pixels: centres run from 24 to 168, which is symmetrical only at
                       // width 192. Radii alternate between 3 and 4.
                       for (int i = 0; i < 5; ++i) Circle(cr, 24 + i * 36, h * 0.7, 3 + (i % 2));
                       SetColour(cr, Palette::Slate);
                       cairo_fill(cr);
                   }});
    out.push_back({N::ObjectAirVent, 128, 48, [](cairo_t* cr, double w, double h) {
                       RoundedRect(cr, 4, h * 0.25, w - 8, h * 0.7, 8);
                       FillOutlined(cr, Palette::Slate, h * 0.25, h, 4);
                       SetColour(cr, Palette::Outline);
                       // Six slots of width 8 start at x = 14, 32 and so on to 104. They begin at
                       // y = 18.24, just under the lid painted afterwards, which ends at 16.4.
                       for (int i = 0; i < 6; ++i) cairo_rectangle(cr, 14 + i * 18, h * 0.38, 8, h * 0.42);
                       cairo_fill(cr);
                       RoundedRect(cr, 0, 2, w, h * 0.3, 6);
                       FillOutlined(cr, Palette::Stone.Lighter(0.2), 0, h * 0.3, 3);
                   }});
    out.push_back({N::ObjectCountedObject, 128, 32, [](cairo_t* cr, double w, double h) {
                       RoundedRect(cr, 3, 3, w - 6, h - 6, h / 2 - 3);
                       FillOutlined(cr, Palette::Purple, 0, h, 3.5);
                       // Four studs with centres at x = 18, 48, 78 and 108, fixed for a width of
                       // 128.
                       for (int i = 0; i < 4; ++i) Circle(cr, 18 + i * 30, h / 2, 4);
                       SetColour(cr, Palette::Gold);
                       cairo_fill(cr);
                   }});
    out.push_back({N::ObjectWallSegment, 96, 256, [](cairo_t* cr, double w, double h) {
                       RoundedRect(cr, 4, 2, w - 8, h - 4, 10);
                       FillOutlined(cr, Palette::Stone, 0, h, 4);
                       SetColour(cr, Palette::Slate);
                       cairo_set_line_width(cr, 3);
                       // Each pass adds the joint below a course and one upright joint within that
                       // course. Odd rows put the upright at w / 2 and even rows at w / 4, so that
                       // uprights of neighbouring courses do not line up: with 96 x 256, row 1 has
                       // it at x = 48 from 0 to 42.67, row 2 at x = 24 from there to 85.33.
                       for (int row = 1; row < 6; ++row) {
                           cairo_move_to(cr, 6, h * row / 6);
                           cairo_line_to(cr, w - 6, h * row / 6);
                           const double x = row % 2 ? w / 2 : w / 4;
                           cairo_move_to(cr, x, h * (row - 1) / 6);
                           cairo_line_to(cr, x, h * row / 6);
                       }
                       cairo_stroke(cr);
                   }});
    out.push_back({N::ObjectGapMiddle, 32, 64, [](cairo_t* cr, double w, double h) {
                       // Both ends have y = 0, so the colour varies only from left to right: clear
                       // at the sides and strongest, alpha 0.6, at x = 16 of 32.
                       cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
                       cairo_pattern_add_color_stop_rgba(g, 0, 0.4, 0.9, 1, 0);
                       cairo_pattern_add_color_stop_rgba(g, 0.5, 0.7, 1, 1, 0.6);
                       cairo_pattern_add_color_stop_rgba(g, 1, 0.4, 0.9, 1, 0);
                       cairo_rectangle(cr, 0, 0, w, h);
                       cairo_set_source(cr, g);
                       cairo_fill(cr);
                       // The context holds its own reference to the source, so this gives up only
                       // the local one. Leaving it out would leak a pattern on each paint.
                       cairo_pattern_destroy(g);
                   }});
    // The carrier that brings the racer in and takes it away: a small airship with a hook.
    out.push_back({N::EffectCarrier, 256, 128, [](cairo_t* cr, double w, double h) {
                       // The hull is a unit circle stretched by the matrix. The path keeps its
                       // shape after the restore, and restoring before the paint keeps the outline
                       // evenly thick instead of stretched. At 256 x 128 the half axes are 107.52
                       // and 38.4, so the hull spans y = 10.24 to 87.04, the same h * 0.08 to h *
                       // 0.68 that is passed to FillOutlined.
                       cairo_save(cr);
                       cairo_translate(cr, w / 2, h * 0.38);
                       cairo_scale(cr, w * 0.42, h * 0.3);
                       cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
                       cairo_restore(cr);
                       FillOutlined(cr, Palette::Red, h * 0.08, h * 0.68, 4);
                       SetColour(cr, Palette::Cream);
                       cairo_rectangle(cr, w * 0.2, h * 0.34, w * 0.6, h * 0.07);
                       cairo_fill(cr);
                       // The two fins mirror each other about h * 0.38, the hull's centre line, so
                       // moving the hull means moving both.
                       Polygon(cr, {w * 0.06, h * 0.38, 2, h * 0.12, w * 0.16, h * 0.3});
                       Polygon(cr, {w * 0.06, h * 0.38, 2, h * 0.64, w * 0.16, h * 0.46});
                       FillOutlined(cr, Palette::Gold, 0, h, 3);
                       RoundedRect(cr, w * 0.38, h * 0.64, w * 0.24, h * 0.16, 6);
                       FillOutlined(cr, Palette::Slate, h * 0.64, h * 0.8, 3);
                       SetColour(cr, Palette::Outline);
                       cairo_set_line_width(cr, 3);
                       cairo_move_to(cr, w / 2, h * 0.8);
                       cairo_line_to(cr, w / 2, h - 10);
                       cairo_stroke(cr);
                       // The centre is shifted right by the radius, so the arc ends exactly on the
                       // cable at (w / 2, h - 10) and curls through the bottom, down to y = 124 of
                       // 128. The cable has to be stroked first, or cairo_arc would add a line
                       // from its end to the far side of the hook.
                       cairo_arc(cr, w / 2 + 6, h - 10, 6, 0, Pi);
                       cairo_stroke(cr);
                       Gloss(cr, w * 0.15, h * 0.08, w * 0.7, h * 0.6, 0.3);
                   }});
}

// Fills the list in the same way as AddObjectPictures. Plain glows come from the dot helper; the
// others have painters of their own.
void AddParticlePictures(std::vector<Picture>& out) {
    // The inner lambda copies the colour because the parameter is gone once dot returns. The
    // radius is half the width, so the glow fills a square picture.
    auto dot = [](Colour c) { return [c](cairo_t* cr, double w, double) { SoftDot(cr, w / 2, w / 2, w / 2, c); }; };
    out.push_back({N::RacerDust, 32, 32, [](cairo_t* cr, double w, double) {
                       SoftDot(cr, w / 2, w / 2, w / 2, Palette::Sand.WithAlpha(0.8));
                   }});
    out.push_back({N::RacerSpark, 16, 16, dot(Palette::Gold)});
    out.push_back({N::RacerTrail, 32, 32, dot(Palette::Sky.WithAlpha(0.7))});
    out.push_back({N::RacerColour, 32, 32, [](cairo_t* cr, double w, double) { StarShape(cr, w / 2, w / 2, w / 2 - 2, Palette::Pink); }});
    out.push_back({N::ObjectCollectMarker, 32, 32, [](cairo_t* cr, double w, double) {
                       SoftDot(cr, w / 2, w / 2, w / 2, Palette::Gold);
                       // The long and short radii, 16 and 4 here, set how slim the rays look. The
                       // other glints in this list use w / 10, w / 12 and w / 14 for thinner ones.
                       Star(cr, w / 2, w / 2, w / 2, w / 8, 4);
                       cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
                       cairo_fill(cr);
                   }});
    out.push_back({N::ObjectSparkleParticle, 24, 24, [](cairo_t* cr, double w, double) {
                       Star(cr, w / 2, w / 2, w / 2, w / 10, 4);
                       cairo_set_source_rgba(cr, 1, 0.85, 0.95, 1);
                       cairo_fill(cr);
                   }});
    out.push_back({N::ObjectSmashDebris, 24, 24, [](cairo_t* cr, double w, double) {
                       // Uneven corners, (2, 8), (21, 3), (18, 18) and (6, 21) at 24 pixels, make
                       // a splinter. The fill is the same brown as the face of Crate, so change
                       // the two together.
                       Polygon(cr, {2, 8, w - 3, 3, w - 6, w - 6, 6, w - 3});
                       FillOutlined(cr, Palette::Brown.Lighter(0.2), 0, w, 2);
                   }});
    out.push_back({N::ObjectAirStream, 48, 48, dot(Palette::White.WithAlpha(0.55))});
    // A strip of four square cells as wide as the picture is high. Cell centres are at x = 16, 48,
    // 80 and 112, and the leaves are turned by 0, 0.6, 1.2 and 1.8 radians. No point of a curve is
    // further than 0.4 * h, or 12.8, from its centre, so a leaf stays in its cell at any angle.
    out.push_back({N::ParticleLeaf, 4 * 32, 32, [](cairo_t* cr, double, double h) {
                       static const Colour leaves[4] = {Palette::Green, Palette::Leaf, Palette::Gold, Palette::Orange};
                       for (int i = 0; i < 4; ++i) {
                           cairo_save(cr);
                           cairo_translate(cr, i * h + h / 2, h / 2);
                           cairo_rotate(cr, i * 0.6);
                           cairo_move_to(cr, -h * 0.4, 0);
                           cairo_curve_to(cr, -h * 0.1, -h * 0.35, h * 0.25, -h * 0.25, h * 0.4, 0);
                           cairo_curve_to(cr, h * 0.25, h * 0.25, -h * 0.1, h * 0.35, -h * 0.4, 0);
                           // The outline path survives the restore. Filling afterwards means that
                           // the range 0 to h is measured in the upright strip and not in the
                           // turned leaf.
                           cairo_restore(cr);
                           FillOutlined(cr, leaves[i], 0, h, 2);
                       }
                   }});
    out.push_back({N::ParticleTwinkle, 32, 32, [](cairo_t* cr, double w, double) {
                       SoftDot(cr, w / 2, w / 2, w / 4, Palette::White);
                       Star(cr, w / 2, w / 2, w / 2, w / 14, 4);
                       cairo_set_source_rgba(cr, 1, 1, 0.9, 0.9);
                       cairo_fill(cr);
                   }});
    out.push_back({N::ParticleHaze, 64, 64, dot(Palette::White.WithAlpha(0.3))});
    out.push_back({N::ParticleSnow, 16, 16, dot(Palette::White)});
    out.push_back({N::ParticleEmber, 16, 16, dot(Palette::Lava)});
    out.push_back({N::Burst, 32, 32, dot(Palette::Gold)});
    // The glow ends at 16 while the rays reach 24, so their tips stand clear of it.
    out.push_back({N::Sparkle, 48, 48, [](cairo_t* cr, double w, double) {
                       SoftDot(cr, w / 2, w / 2, w / 3, Palette::Gold);
                       Star(cr, w / 2, w / 2, w / 2, w / 12, 4);
                       cairo_set_source_rgba(cr, 1, 1, 0.85, 1);
                       cairo_fill(cr);
                   }});
}

}  // namespace ArtMaker

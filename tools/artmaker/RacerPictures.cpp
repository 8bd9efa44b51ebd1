// The racer: its rider sheets at their frame grids, the wheel and thrust looks, its power parts.
#include <cmath>
#include <numbers>

#include "content/ContentNames.h"
#include "tools/artmaker/Draw.h"
#include "tools/artmaker/Pictures.h"

namespace ArtMaker {

namespace {

namespace N = ZellCore::ContentNames;
constexpr double Pi = std::numbers::pi;
// Sheet cells and picture sizes follow these two, but the body in Rider is laid out in fixed
// pixels, so changing them moves the cells without resizing the rider.
constexpr int FW = N::RacerFrameWidth, FH = N::RacerFrameHeight;

// Poses are built by position, as in Pose{lean, 0, ...}, so reordering the fields would silently
// change the animations. The defaults are the idle pose.
struct Pose {
    double Lean = 0;     // radians, forward is positive
    double Bob = 0;      // pixels down
    double ArmUp = 0;    // 0 arms forward on the bars, 1 raised
    double Crouch = 0;   // 0 upright, 1 tucked
    double Flame = 0;    // jet flame length 0 .. 1
};

void Limb(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Colour& c) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, Palette::Outline);
    cairo_set_line_width(cr, width + 3);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    SetColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// One rider frame in a 48 x 72 cell; the seat is at the bottom centre, above the wheel.
void Rider(cairo_t* cr, const Pose& p) {
    const Colour suit = Palette::Orange, helmet = Palette::Blue;
    cairo_save(cr);
    // Puts the origin at the seat, (24, 66) in the cell, with negative y going up. The torso's -46
    // to -18 is therefore 20 to 48 in the cell, and the feet at 6 touch its bottom edge.
    cairo_translate(cr, FW / 2.0, FH - 6);
    // Legs hang to the axle below the frame, so they stay still while the body leans.
    Limb(cr, -3, -16 + p.Crouch * 4, -6, 6, 6, Palette::Slate);
    Limb(cr, 4, -16 + p.Crouch * 4, 7, 6, 6, Palette::Slate);
    // The rotation pivots on the seat. It comes before the shift, so bob and crouch move the body
    // along its leaning axis. At full crouch the body sinks 8 but the hips only 4.
    cairo_rotate(cr, p.Lean);
    cairo_translate(cr, 0, p.Bob + p.Crouch * 8);
    // Jet pack on the back, with its flame.
    if (p.Flame > 0.01) {
        // The gradient is as long as the flame, so it always fades out near the tip: length 1 ends
        // it at y = 4 with the tip at 4, length 0.5 at -9 with the tip at -10. Tiny lengths are
        // skipped above, which avoids a gradient with no extent.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, -22, 0, -22 + 26 * p.Flame);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 0.95, 0.6, 1);
        cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 0.55, 0.1, 0.9);
        cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.3, 0.05, 0);
        Polygon(cr, {-19, -24, -11, -24, -15 + 2 * p.Flame, -24 + 28 * p.Flame});
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
    // Painted after the flame, whose root at -24 is thus hidden behind the pack's lower edge at
    // -22.
    RoundedRect(cr, -21, -46, 11, 24, 4);
    FillOutlined(cr, Palette::Stone, -46, -22, 2.5);
    // Torso.
    RoundedRect(cr, -10, -46, 20, 28, 7);
    FillOutlined(cr, suit, -46, -18, 2.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_rectangle(cr, -10, -36, 20, 3);
    cairo_fill(cr);
    // Arms.
    const double hx = 12 - p.ArmUp * 6, hy = -30 - p.ArmUp * 22;
    // The hand moves from (12, -30) on the bars to (6, -52) when fully raised; the shoulder end
    // stays fixed.
    Limb(cr, 2, -40, hx, hy, 5, suit.Darker(0.1));
    Ball(cr, hx, hy, 3.2, Palette::Slate);
    // Head and helmet.
    Circle(cr, 1, -56, 10.5);
    FillOutlined(cr, helmet, -66, -46, 2.5);
    RoundedRect(cr, 2, -60, 9, 7, 3);
    FillShaded(cr, Palette::Sky.Lighter(0.2), -60, -53);
    // Makes sure that Gloss starts from an empty path, whatever FillShaded leaves behind.
    cairo_new_path(cr);
    Gloss(cr, -9, -66, 20, 20, 0.45);
    cairo_restore(cr);
}

// A sheet of columns x rows frames; frame i gets the pose the function gives for it.
Painter Sheet(int columns, int rows, int frames, std::function<Pose(int, int)> pose) {
    // The pose function is copied into the painter, since it is called only when the sheet is
    // drawn.
    return [=](cairo_t* cr, double, double) {
        for (int i = 0; i < frames; ++i) {
            cairo_save(cr);
            // Cells fill row by row, using integer division: with 5 columns, frame 7 is column 2,
            // row 1, at (96, 72). Cells beyond the frame count stay empty.
            cairo_translate(cr, (i % columns) * FW, (i / columns) * FH);
            cairo_rectangle(cr, 0, 0, FW, FH);
            // Keeps a leaning rider out of the neighbouring frames. A clip can only shrink until
            // it is restored, so without the save and restore for each frame the second cell would
            // already come out empty.
            cairo_clip(cr);
            Rider(cr, pose(i, frames));
            cairo_restore(cr);
        }
    };
}

// The eight wheel looks: tyre, rim colour and spoke pattern.
void Wheel(cairo_t* cr, double s, int look) {
    static const Colour rims[8] = {Palette::Stone, Palette::Gold, Palette::Red, Palette::Teal,
                                   Palette::Purple, Palette::Green, Palette::Pink, Palette::Ice};
    const double c = s / 2, r = s / 2 - 2;
    Circle(cr, c, c, r);
    FillOutlined(cr, Palette::Outline.Lighter(0.15), 0, s, 3);
    // Tread.
    SetColour(cr, Palette::Outline.Lighter(0.35));
    cairo_set_line_width(cr, 3);
    // Sixteen steps of Pi / 8 close the circle. At s = 64 the radius is 30 and the marks run from
    // 24.6 to 29.1, outside the rim at 20.4.
    for (int i = 0; i < 16; ++i) {
        const double a = i * Pi / 8;
        cairo_move_to(cr, c + std::cos(a) * r * 0.82, c + std::sin(a) * r * 0.82);
        cairo_line_to(cr, c + std::cos(a) * r * 0.97, c + std::sin(a) * r * 0.97);
    }
    cairo_stroke(cr);
    Circle(cr, c, c, r * 0.68);
    FillOutlined(cr, rims[look % 8], c - r, c + r, 2.5);
    // The spoke count cycles through 3 to 6, so looks 0 and 4 both have three. They still differ
    // in rim colour, in the turn of 0.3 radians per look and in the hub, which is a star from look
    // 4 on.
    const int spokes = 3 + look % 4;
    SetColour(cr, Palette::Outline);
    cairo_set_line_width(cr, 3.5);
    for (int i = 0; i < spokes; ++i) {
        const double a = i * 2 * Pi / spokes + look * 0.3;
        cairo_move_to(cr, c, c);
        cairo_line_to(cr, c + std::cos(a) * r * 0.62, c + std::sin(a) * r * 0.62);
    }
    cairo_stroke(cr);
    if (look >= 4) StarShape(cr, c, c, r * 0.3, Palette::White);
    else Ball(cr, c, c, r * 0.16, Palette::White);
}

// A thrust puff strip of three frames, growing and fading; one colour per look.
void ThrustStrip(cairo_t* cr, double frame, int look) {
    static const Colour flames[8] = {Palette::Orange, Palette::Sky, Palette::Green, Palette::Pink,
                                     Palette::Purple, Palette::Gold, Palette::Red, Palette::Teal};
    // Each puff is smaller and fainter than the one before: with a frame of 32 the centres are 16,
    // 48 and 80, the radii 13.44, 11.52 and 9.6, and the alphas 1, 0.78 and 0.56.
    for (int i = 0; i < 3; ++i) {
        const double cx = frame * i + frame / 2, r = frame * (0.42 - 0.06 * i);
        SoftDot(cr, cx, frame / 2, r, flames[look % 8].WithAlpha(1.0 - 0.22 * i));
    }
}

}  // namespace

void RacerFigure(cairo_t* cr, double cx, double cy, double scale, double lean, double flame) {
    // The rider's cell stands on the wheel as in the race: the seat at the bottom centre, the axle below.
    cairo_save(cr);
    // Moving to the axle before scaling and turning makes the axle the fixed point of both.
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, scale, scale);
    // The whole figure turns by half the lean and Rider then adds the full lean to the body: 0.2
    // tilts the wheel by 0.1 and the body by 0.3.
    cairo_rotate(cr, lean * 0.5);
    cairo_save(cr);
    // Wheel draws in a 64 x 64 box, so this brings its centre onto the axle. The inner save and
    // restore keep the shift from reaching the rider.
    cairo_translate(cr, -32, -32);
    Wheel(cr, 64, 0);
    cairo_restore(cr);
    // The legs reach down to the hub.
    cairo_translate(cr, -FW / 2.0, -FH - 8);
    // The cell's corner is now at (-24, -80) from the axle, which puts the seat 14 above it. Any
    // flame at all also raises the arms to 0.6.
    Rider(cr, Pose{lean, 0, flame > 0 ? 0.6 : 0.0, 0, flame});
    cairo_restore(cr);
}

void AddRacerPictures(std::vector<Picture>& out) {
    out.push_back({N::RacerIdleSheet, FW, FH, Sheet(1, 1, 1, [](int, int) { return Pose{}; })});
    // Dividing by n makes the frame after the last equal to the first, so the cycle loops without
    // a jump. The body bobs twice per cycle, between 0 and 3 pixels. 24 frames leave the last of
    // the 25 cells empty.
    out.push_back({N::RacerGroundSheet, FW * 5, FH * 5, Sheet(5, 5, 24, [](int i, int n) {
                       const double t = 2 * Pi * i / n;
                       return Pose{0.12 + 0.05 * std::sin(t), 1.5 + 1.5 * std::sin(2 * t), 0.0, 0.0, 0.0};
                   })});
    // A single movement, not a loop: dividing by n - 1 brings t to exactly 1 on the last frame,
    // and n must be above 1. The crouch is complete from frame 15 on, while the lean keeps growing
    // to 0.25.
    out.push_back({N::RacerHoldSheet, FW * 6, FH * 4, Sheet(6, 4, 24, [](int i, int n) {
                       const double t = double(i) / (n - 1);
                       return Pose{0.25 * t, 0, 0.0, std::min(1.0, t * 1.6), 0.0};
                   })});
    // A loop again. The flame pulses three times per cycle between 0.2 and 1 and so never goes
    // out, while the arms swing once between 0.1 and 1.
    out.push_back({N::RacerAirSheet, FW * 6, FH * 4, Sheet(6, 4, 24, [](int i, int n) {
                       const double t = 2 * Pi * i / n;
                       return Pose{-0.05 + 0.08 * std::sin(t), -1, 0.55 + 0.45 * std::sin(t), 0.0,
                                   0.6 + 0.4 * std::sin(3 * t)};
                   })});
    for (int look = 0; look < N::LookCount; ++look) {
        out.push_back({N::RacerWheelPrefix + std::to_string(look), 64, 64,
                       [look](cairo_t* cr, double w, double) { Wheel(cr, w, look); }});
        out.push_back({N::RacerThrustPrefix + std::to_string(look), 96, 32,
                       [look](cairo_t* cr, double, double h) { ThrustStrip(cr, h, look); }});
        // Shifted by three colours, so a look's exhaust differs from its thrust. ThrustStrip wraps
        // the index: look 5 gives 8, which is colour 0.
        out.push_back({N::EffectExhaustPrefix + std::to_string(look), 96, 32,
                       [look](cairo_t* cr, double, double h) { ThrustStrip(cr, h, look + 3); }});
    }
    out.push_back({N::RacerCrashParticle, 24, 24, [](cairo_t* cr, double w, double) {
                       Polygon(cr, {3, 6, w - 4, 2, w - 2, w - 8, 8, w - 3});
                       FillOutlined(cr, Palette::Orange, 0, w, 2);
                   }});
    // Part A: a shield bubble round the rider, with a 5 x 2 shimmer sheet.
    auto bubble = [](cairo_t* cr, double cx, double cy, double r, double phase) {
        cairo_pattern_t* g = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.3, r * 0.1, cx, cy, r);
        cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.35);
        cairo_pattern_add_color_stop_rgba(g, 0.7, 0.5, 0.85, 1, 0.15);
        cairo_pattern_add_color_stop_rgba(g, 1, 0.4, 0.8, 1, 0.7);
        Circle(cr, cx, cy, r);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
        cairo_set_line_width(cr, 3);
        // The glint sits at the upper left for phase 0. A phase step of 0.2 turns it by 36
        // degrees, so ten frames make one full turn and the shimmer loops.
        cairo_arc(cr, cx, cy, r * 0.8, Pi * (1.1 + phase), Pi * (1.4 + phase));
        cairo_stroke(cr);
    };
    out.push_back({N::RacerPartA, 128, 128, [bubble](cairo_t* cr, double w, double) { bubble(cr, w / 2, w / 2, w / 2 - 3, 0); }});
    out.push_back({N::RacerPartASheet, 5 * 64, 2 * 64, [bubble](cairo_t* cr, double, double) {
                       // Frame 7, for example, is centred on (160, 96) with radius 27 and phase
                       // 1.4. The radius pulses through 26, 27 and 28, which stays within the 32
                       // pixels of half a cell.
                       for (int i = 0; i < 10; ++i) bubble(cr, (i % 5) * 64 + 32, (i / 5) * 64 + 32, 26 + (i % 3), i * 0.2);
                   }});
    // Part B: the flames under the racer; part C: a glider wing.
    out.push_back({N::RacerPartB, 64, 96, [](cairo_t* cr, double w, double h) {
                       for (int i = 0; i < 3; ++i) {
                           // Flame centres are at 0.3, 0.5 and 0.7 of the width. The middle one
                           // starts lower, at 21.12 instead of 9.6 for a height of 96. Neighbours
                           // overlap, so the loop order decides which lies in front.
                           const double cx = w * (0.3 + 0.2 * i), top = h * (0.1 + 0.12 * (i % 2));
                           cairo_move_to(cr, cx, top);
                           cairo_curve_to(cr, cx + w * 0.2, h * 0.45, cx + w * 0.15, h * 0.9, cx, h * 0.95);
                           cairo_curve_to(cr, cx - w * 0.15, h * 0.9, cx - w * 0.2, h * 0.45, cx, top);
                           cairo_close_path(cr);
                           FillOutlined(cr, i == 1 ? Palette::Gold : Palette::Orange, top, h, 2.5);
                       }
                   }});
    out.push_back({N::RacerPartC, 192, 64, [](cairo_t* cr, double w, double h) {
                       cairo_move_to(cr, 6, h * 0.75);
                       // The upper and lower edges meet in the same two points, which gives the
                       // wing its pointed tips.
                       cairo_curve_to(cr, w * 0.3, 4, w * 0.7, 4, w - 6, h * 0.75);
                       cairo_curve_to(cr, w * 0.7, h * 0.45, w * 0.3, h * 0.45, 6, h * 0.75);
                       cairo_close_path(cr);
                       FillOutlined(cr, Palette::Teal, 0, h, 3);
                       SetColour(cr, Palette::Cream);
                       cairo_set_line_width(cr, 3);
                       for (int i = 1; i < 5; ++i) {
                           cairo_move_to(cr, w * i / 5, h * 0.25);
                           cairo_line_to(cr, w * i / 5, h * 0.55);
                       }
                       cairo_stroke(cr);
                   }});
    out.push_back({N::PreviewPlatform, 256, 64, [](cairo_t* cr, double w, double h) {
                       // The platform is an ellipse made from a unit circle, with half axes 124
                       // and 28. The matrix is restored before painting so that the outline keeps
                       // an even width.
                       cairo_save(cr);
                       cairo_translate(cr, w / 2, h / 2);
                       cairo_scale(cr, w / 2 - 4, h / 2 - 4);
                       cairo_arc(cr, 0, 0, 1, 0, 2 * Pi);
                       cairo_restore(cr);
                       FillOutlined(cr, Palette::Slate, 0, h, 3);
                       Gloss(cr, 20, 4, w - 40, h - 8, 0.25);
                   }});
}

}  // namespace ArtMaker

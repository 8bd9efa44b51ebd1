// Ground and scenery of the four worlds: fill columns and surface strips for every terrain type,
// mountains, hills, props and clouds, the sprite-set pieces and the template block.
#include <algorithm>
#include <cmath>
#include <string>
#include <numbers>
#include <optional>

#include "content/ContentNames.h"
#include "tools/artmaker/Draw.h"
#include "tools/artmaker/Pictures.h"
#include "tools/artmaker/Worlds.h"

namespace ArtMaker {

namespace {

namespace N = ZellCore::ContentNames;
constexpr double Pi = std::numbers::pi;

// A stone of radius r at (x, y), flattened, in one of the world's stone shades.
void Stone(cairo_t* cr, double x, double y, double r, const WorldLook& look, double shade) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, 1.0, 0.7);
    Circle(cr, 0, 0, r);
    cairo_restore(cr);
    FillOutlined(cr, look.Stone.Darker(shade * 0.3).WithAlpha(0.9), y - r, y + r, 2);
}

// Stones over a w x h picture; a stone near a side is drawn on the far side too, so pictures side by side join.
void Stones(cairo_t* cr, double w, double h, const WorldLook& look, int seed) {
    for (int i = 0; i < 22; ++i) {
        const double x = Hash(i, 1, seed) * w, y = 20 + Hash(i, 2, seed) * (h - 40), r = 4 + Hash(i, 3, seed) * 9;
        for (double dx : {-w, 0.0, w}) Stone(cr, x + dx, y, r, look, Hash(i, 4, seed));
    }
}

// The glowing cracks of a world whose ground glows, away from the picture's edges.
void Cracks(cairo_t* cr, double w, double h, const WorldLook& look, int seed) {
    if (!look.Glow) return;
    for (int i = 0; i < 5; ++i) {
        double x = Hash(i, 7, seed) * w, y = 60 + Hash(i, 8, seed) * (h - 120);
        cairo_move_to(cr, x, y);
        for (int k = 0; k < 4; ++k) {
            x += (Hash(i, 10 + k, seed) - 0.5) * 30;
            y += 14;
            cairo_line_to(cr, x, y);
        }
        SetColour(cr, Palette::Lava.WithAlpha(0.8));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
}

// The shade the ground reaches at the bottom of its shade, and the deep ground's colour.
Colour DeepGround(const WorldLook& look) { return look.Ground.Darker(0.45); }

// A sprite set's fill: the ground's body, with stones and strata that repeat across its width.
void Fill(cairo_t* cr, double w, double h, const WorldLook& look, int seed) {
    Gradient(cr, w, h, look.Ground, DeepGround(look), 0, h);
    // Strata bands.
    for (int band = 1; band < 6; ++band) {
        const double y = h * band / 6.0;
        cairo_move_to(cr, 0, y);
        for (int x = 0; x <= int(w); x += 16) cairo_line_to(cr, x, y + 5 * std::sin((x / w) * 2 * Pi + band));
        SetColour(cr, look.Ground.Darker(0.25).WithAlpha(0.35));
        cairo_set_line_width(cr, 6);
        cairo_stroke(cr);
    }
    Stones(cr, w, h, look, seed);
    Cracks(cr, w, h, look, seed);
}

// The ground under the surface strips, laid in narrow columns that follow the surface: its shade only, with
// nothing across the column that a neighbour set higher or lower could cut. The ground's colour (the colour
// the strips fade into) reaches past the strips' lower edge, then shades to the deep ground's.
void GroundShade(cairo_t* cr, double w, double h, const WorldLook& look) {
    Gradient(cr, w, h, look.Ground, DeepGround(look), h * 0.25, h * 0.875);
}

// A few rocks, a picture of their own laid over the ground: every rock keeps clear of the picture's edges. In
// a world whose ground glows, a crack glows across under them.
void Rocks(cairo_t* cr, double w, double h, const WorldLook& look, int seed) {
    if (look.Glow) {
        cairo_move_to(cr, w * 0.12, h * 0.4);
        for (auto [x, y] : {std::pair{0.32, 0.62}, {0.5, 0.42}, {0.7, 0.64}, {0.88, 0.46}}) cairo_line_to(cr, w * x, h * y);
        SetColour(cr, Palette::Lava.WithAlpha(0.8));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    for (int i = 0; i < 5; ++i) {
        const double r = 5 + Hash(i, 3, seed) * 8;
        Stone(cr, r + 3 + Hash(i, 1, seed) * (w - 2 * r - 6), r + 3 + Hash(i, 2, seed) * (h - 2 * r - 6), r, look, Hash(i, 4, seed));
    }
}

// A surface strip: a wavy cap of the surface material with an outline on top, blending into the fill: fading out,
// or given the ground, shading into it with no part see-through (where strips overlap, a fading part shows twice).
void Edge(cairo_t* cr, double w, double h, const Colour& cap, const Colour& below, double capDepth, int seed,
          const std::optional<Colour>& ground = std::nullopt) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(g, 0, below.R, below.G, below.B, 1);
    if (ground) {
        cairo_pattern_add_color_stop_rgba(g, 0.5, below.R, below.G, below.B, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, ground->R, ground->G, ground->B, 1);
    } else {
        cairo_pattern_add_color_stop_rgba(g, 0.75, below.R, below.G, below.B, 1);
        cairo_pattern_add_color_stop_rgba(g, 1, below.R, below.G, below.B, 0);
    }
    cairo_rectangle(cr, 0, 10, w, h - 10);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // The cap, its lower edge in tufts.
    cairo_move_to(cr, 0, 12);
    cairo_line_to(cr, w, 12);
    const int tufts = 8;
    for (int i = tufts; i >= 0; --i) {
        const double x = w * i / tufts;
        const double d = capDepth * (0.75 + 0.5 * Hash(i % tufts, 5, seed));
        cairo_line_to(cr, x, 12 + d);
        if (i > 0) cairo_line_to(cr, x - w / tufts / 2, 12 + d * 0.6);
    }
    cairo_close_path(cr);
    FillShaded(cr, cap, 12, 12 + capDepth * 1.2);
    cairo_new_path(cr);
    // The outline along the surface.
    SetColour(cr, Palette::Outline);
    cairo_set_line_width(cr, N::SurfaceOutlineWidth);
    cairo_move_to(cr, 0, 12);
    cairo_line_to(cr, w, 12);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, 0, 17);
    cairo_line_to(cr, w, 17);
    cairo_stroke(cr);
}

// Bubbles below top; one near a side is drawn on the far side too, so copies side by side join.
void Bubbles(cairo_t* cr, double w, double h, double top, int seed) {
    for (int i = 0; i < 6; ++i)
        for (double dx : {-w, 0.0, w}) {
            Circle(cr, Hash(i, 1, seed) * w + dx, top + Hash(i, 2, seed) * (h - top - 10), 3 + Hash(i, 3, seed) * 5);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
            cairo_fill(cr);
        }
}

// The deep liquid's colour: the bottom shade of the liquid's surface picture.
Colour DeepLiquid(const Colour& c) { return c.Darker(0.22); }

// Hazard liquid surface with bubbles, its width repeating, shaded down to the deep liquid's colour.
void Liquid(cairo_t* cr, double w, double h, const Colour& c, int seed) {
    cairo_move_to(cr, 0, 14);
    for (int x = 0; x <= int(w); x += 8) cairo_line_to(cr, x, 14 + 4 * std::sin(x / w * 4 * Pi));
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    FillShaded(cr, c, 10, h);
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 14);
    for (int x = 0; x <= int(w); x += 8) cairo_line_to(cr, x, 14 + 4 * std::sin(x / w * 4 * Pi));
    SetColour(cr, Palette::Outline);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    Bubbles(cr, w, h, 30, seed);
}

// A pit's side: the ground shaded darker towards the right edge, where the side's outline is laid over it.
void PitWall(cairo_t* cr, double w, double h) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.35);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The surfaces a segment's strip shows: a world's grass, or ice, metal or mud.
enum class Surface { Grass, Ice, Metal, Mud };

// A surface strip of w x h (the strips' 128 x 112) with its marks.
void Strip(cairo_t* cr, double w, double h, Surface surface, int world) {
    const WorldLook look = LookOf(world);
    switch (surface) {
    case Surface::Grass: Edge(cr, w, h, look.Surface, look.Ground, 26, world); break;
    case Surface::Ice: Edge(cr, w, h, Palette::Ice, Palette::Ice.Darker(0.25), 34, 11, look.Ground); break;
    case Surface::Metal:
        Edge(cr, w, h, Palette::Stone.Lighter(0.35), Palette::Slate, 18, 13, look.Ground);
        SetColour(cr, Palette::Outline);
        for (int i = 0; i < 4; ++i) Circle(cr, w * (16 + i * 32) / 128, 28, 3);
        cairo_fill(cr);
        break;
    case Surface::Mud:
        Edge(cr, w, h, Palette::Brown.Darker(0.2), Palette::Brown.Darker(0.35), 40, 14, look.Ground);
        for (int i = 0; i < 5; ++i) {
            Circle(cr, w * (12 + i * 26) / 128, 30 + (i % 2) * 10, 5);
            SetColour(cr, Palette::Brown.Lighter(0.2));
            cairo_fill(cr);
        }
        break;
    }
}

// A strip of the surface that meets the world's grass at its right end: the grass strip with the surface over
// it, the surface thinning out along a line from low in its left half up to the outline near the right end, its
// edge feathered, so it ends in neither an edge standing up nor a step.
void StripMeetingGrass(cairo_t* cr, double w, double h, Surface surface, int world) {
    Strip(cr, w, h, Surface::Grass, world);
    cairo_push_group(cr);
    Strip(cr, w, h, surface, world);
    cairo_pattern_t* strip = cairo_pop_group(cr);
    // The edge runs from (0.3 w, h) to (0.85 w, the surface line); the mask falls off across it.
    const double x0 = 0.3 * w, y0 = h, x1 = 0.85 * w, y1 = N::SurfaceLine;
    const double len = std::hypot(x1 - x0, y1 - y0), nx = (y0 - y1) / len, ny = (x1 - x0) / len, feather = 8;
    const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    cairo_pattern_t* mask = cairo_pattern_create_linear(mx - nx * feather, my - ny * feather, mx + nx * feather, my + ny * feather);
    cairo_pattern_add_color_stop_rgba(mask, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(mask, 1, 0, 0, 0, 0);
    cairo_set_source(cr, strip);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_pattern_destroy(strip);
}

// A grass strip's last segment before a pit, rising by `rise` over 100 (see SurfaceLip): the segment's strip from
// the segment's start (the strip before it reaches to there), ending at the corner and clipped along the side,
// which stands upright once the picture is turned with the segment; a round dot of the outline closes the corner.
// The side's own outline is laid over the clipped edge.
void Lip(cairo_t* cr, double h, int rise, int world) {
    const double corner = N::SurfaceLipCorner, line = N::SurfaceLine, slope = rise / 100.0;
    const double length = std::hypot(100.0, double(rise)), strip = length + 8;  // past both ends, clipped
    // Upright in the world is (sin a, cos a) in the segment's frame, a the segment's angle: across by slope per down.
    cairo_save(cr);
    // The strip's start on whole pixels, so its first column is solid over the strip before it.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, corner - length, 0, length + 1, h);
    cairo_clip(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    Polygon(cr, {0, 0, corner - line * slope, 0, corner + (h - line) * slope, h, 0, h});
    cairo_clip(cr);
    cairo_translate(cr, corner - length - 1, 0);
    cairo_scale(cr, strip / N::SurfaceStripWidth, 1);
    Strip(cr, N::SurfaceStripWidth, h, Surface::Grass, world);
    cairo_restore(cr);
    Circle(cr, corner, line, N::SurfaceOutlineWidth / 2);
    SetColour(cr, Palette::Outline);
    cairo_fill(cr);
}

// A row of mountains or hills across the picture, repeating side by side: the ridge takes the upper part and
// the rest is solid, so no sky shows under it on low ground.
void Ridge(cairo_t* cr, double w, double full, const Colour& c, int peaks, bool sharp, bool snowCaps, int seed) {
    const double h = full * 0.6, valley = h * 0.72, step = w / peaks;
    std::vector<double> tops;
    for (int i = 0; i < peaks; ++i) tops.push_back(h * (0.08 + 0.45 * Hash(i, 9, seed)));
    // Peak i rises between valleys at step * i and step * (i + 1): straight sides when sharp, else rounded.
    auto top = [&](double x) {
        const int i = std::clamp(int(x / step), 0, peaks - 1);
        const double u = x / step - i;
        const double rise = sharp ? 1 - std::abs(2 * u - 1) : 0.8 * std::sin(Pi * u);
        return valley - (valley - tops[size_t(i)]) * rise;
    };
    RepeatingBand(cr, w, full, top, c, 0, h);
    if (!snowCaps || !sharp) return;
    for (int i = 0; i < peaks; ++i) {
        const double x = step * (i + 0.5), t = tops[size_t(i)], d = (valley - t) * 0.28, hw = step / 2 * 0.28;
        Polygon(cr, {x, t, x + hw, t + d, x + hw * 0.4, t + d * 0.8, x, t + d * 1.05, x - hw * 0.4, t + d * 0.8, x - hw, t + d});
        SetColour(cr, Palette::White);
        cairo_fill(cr);
    }
}

void Tree(cairo_t* cr, double w, double h, const WorldLook& look) {
    RoundedRect(cr, w * 0.44, h * 0.5, w * 0.12, h * 0.48, 4);
    FillOutlined(cr, Palette::Brown, h * 0.5, h, 3);
    switch (look.Prop) {
    case WorldLook::Props::Trees:
        for (auto [x, y, r] : {std::tuple{0.5, 0.3, 0.3}, {0.32, 0.45, 0.22}, {0.68, 0.45, 0.22}, {0.5, 0.5, 0.22}})
            Ball(cr, w * x, h * y, w * r, look.Foliage);
        break;
    case WorldLook::Props::Cacti:
        cairo_new_path(cr);
        RoundedRect(cr, w * 0.38, h * 0.1, w * 0.24, h * 0.88, w * 0.12);
        RoundedRect(cr, w * 0.12, h * 0.3, w * 0.18, h * 0.34, w * 0.09);
        RoundedRect(cr, w * 0.7, h * 0.22, w * 0.18, h * 0.3, w * 0.09);
        FillOutlined(cr, look.Foliage, 0, h, 4);
        RoundedRect(cr, w * 0.2, h * 0.56, w * 0.3, h * 0.08, 4);
        RoundedRect(cr, w * 0.5, h * 0.44, w * 0.3, h * 0.08, 4);
        FillOutlined(cr, look.Foliage, 0, h, 3);
        break;
    case WorldLook::Props::Pines:
        for (int i = 0; i < 3; ++i) {
            const double y = h * (0.05 + 0.2 * i), bw = w * (0.3 + 0.12 * i);
            Polygon(cr, {w / 2, y, w / 2 + bw, y + h * 0.36, w / 2 - bw, y + h * 0.36});
            FillOutlined(cr, look.Foliage, y, y + h * 0.36, 4);
            Polygon(cr, {w / 2, y, w / 2 + bw * 0.5, y + h * 0.14, w / 2 - bw * 0.5, y + h * 0.14});
            SetColour(cr, Palette::White);
            cairo_fill(cr);
        }
        break;
    case WorldLook::Props::Crystals:
        cairo_new_path(cr);
        for (auto [x, lean, tall] : {std::tuple{0.5, 0.0, 0.9}, {0.3, -0.3, 0.55}, {0.72, 0.35, 0.6}}) {
            cairo_save(cr);
            cairo_translate(cr, w * x, h * 0.98);
            cairo_rotate(cr, lean);
            Polygon(cr, {-w * 0.1, 0, -w * 0.1, -h * tall * 0.8, 0, -h * tall, w * 0.1, -h * tall * 0.8, w * 0.1, 0});
            cairo_restore(cr);
            FillOutlined(cr, look.Foliage, 0, h, 3);
        }
        break;
    }
}

void Bush(cairo_t* cr, double w, double h, const WorldLook& look) {
    if (look.Prop == WorldLook::Props::Cacti || look.Prop == WorldLook::Props::Crystals) {
        cairo_move_to(cr, 6, h - 4);
        cairo_curve_to(cr, w * 0.1, h * 0.2, w * 0.6, 4, w - 6, h - 4);
        cairo_close_path(cr);
        FillOutlined(cr, look.Stone, 0, h, 4);
        Gloss(cr, w * 0.2, h * 0.15, w * 0.5, h * 0.6, 0.25);
        return;
    }
    for (auto [x, y, r] : {std::tuple{0.3, 0.62, 0.24}, {0.7, 0.62, 0.24}, {0.5, 0.5, 0.3}})
        Ball(cr, w * x, h * y, h * r * 1.3, look.Foliage.Lighter(0.1));
}

void Cloud(cairo_t* cr, double w, double h, const Colour& c) {
    cairo_new_path(cr);
    for (auto [x, y, r] : {std::tuple{0.25, 0.6, 0.28}, {0.48, 0.45, 0.38}, {0.72, 0.58, 0.3}}) Circle(cr, w * x, h * y, h * r);
    cairo_rectangle(cr, w * 0.25, h * 0.6, w * 0.47, h * 0.28);
    SetColour(cr, c);
    cairo_fill(cr);
}

}  // namespace

void AddTerrainPictures(std::vector<Picture>& out) {
    for (int world = 1; world <= N::WorldCount; ++world) {
        const WorldLook look = LookOf(world);
        auto name = [world](const char* folder, const char* what) { return N::WorldTexture(folder, world, what); };
        out.push_back({N::TerrainGround + std::to_string(world), N::GroundColumnWidth, N::GroundColumnHeight,
                       [look](cairo_t* cr, double w, double h) { GroundShade(cr, w, h, look); }});
        out.push_back({N::TerrainGround + std::to_string(world) + N::TerrainGroundRocks, N::RocksWidth, N::RocksHeight,
                       [look, world](cairo_t* cr, double w, double h) { Rocks(cr, w, h, look, world + 60); }});
        out.push_back({N::TerrainGroundDeep + std::to_string(world), N::PlainTileSize, N::PlainTileSize, Plain(DeepGround(look))});
        for (const std::string& name : {N::TerrainSurface + std::to_string(world), N::SurfaceInHollow(N::TerrainSurface + std::to_string(world))})
            out.push_back({name, N::SurfaceStripWidth, N::SurfaceStripHeight,
                           [world](cairo_t* cr, double w, double h) { Strip(cr, w, h, Surface::Grass, world); }});
        for (int rise = -N::SurfaceLipRise; rise <= N::SurfaceLipRise; rise += N::SurfaceLipStep)
            out.push_back({N::SurfaceLip(world, rise), N::SurfaceLipWidth, N::SurfaceStripHeight,
                           [rise, world](cairo_t* cr, double, double h) { Lip(cr, h, rise, world); }});
        for (const auto& [kind, which] : {std::pair{N::TerrainSurfaceIce, Surface::Ice}, {N::TerrainSurfaceMetal, Surface::Metal},
                                         {N::TerrainSurfaceMud, Surface::Mud}}) {
            const std::string strip = kind + std::to_string(world);
            const Surface surface = which;
            for (const std::string& name : {strip, N::SurfaceInHollow(strip)})
                out.push_back({name, N::SurfaceStripWidth, N::SurfaceStripHeight,
                               [surface, world](cairo_t* cr, double w, double h) { Strip(cr, w, h, surface, world); }});
            out.push_back({N::SurfaceMeetingGrass(strip), N::SurfaceStripWidth, N::SurfaceStripHeight,
                           [surface, world](cairo_t* cr, double w, double h) { StripMeetingGrass(cr, w, h, surface, world); }});
        }
        out.push_back({N::TerrainHazard + std::to_string(world), N::HazardTileWidth, N::HazardTileHeight,
                       [look, world](cairo_t* cr, double w, double h) { Liquid(cr, w, h, look.Hazard, world); }});
        out.push_back({N::TerrainHazardDeep + std::to_string(world), N::PlainTileSize, N::PlainTileSize, Plain(DeepLiquid(look.Hazard))});
        out.push_back({N::TerrainPitWall + std::to_string(world), N::PitWallWidth, N::PitWallHeight,
                       [](cairo_t* cr, double w, double h) { PitWall(cr, w, h); }});
        out.push_back({name("Scenery", "farhills1"), N::RidgeWidth, N::RidgeHeight, [look, world](cairo_t* cr, double w, double h) {
                           Ridge(cr, w, h, look.Far, 5, look.SharpPeaks, look.SnowCaps, world * 3);
                       }});
        out.push_back({name("Scenery", "farhills2"), N::RidgeWidth, N::RidgeHeight, [look, world](cairo_t* cr, double w, double h) {
                           Ridge(cr, w, h, look.Mid, 4, false, false, world * 5);
                       }});
        // Solid ground under each ridge, in the ridge's lowest shade.
        for (auto [base, colour] : {std::pair{"farhills1_base", look.Far}, {"farhills2_base", look.Mid}})
            out.push_back({name("Scenery", base), N::PlainTileSize, N::PlainTileSize, Plain(colour.Darker(0.22))});
        out.push_back({name("Scenery", "prop_a"), 192, 256, [look](cairo_t* cr, double w, double h) { Tree(cr, w, h, look); }});
        out.push_back({name("Scenery", "prop_b"), 160, 96, [look](cairo_t* cr, double w, double h) { Bush(cr, w, h, look); }});
        out.push_back({name("Scenery", "prop_c"), 64, 128, [look](cairo_t* cr, double w, double h) {
                           // A marker post with a flag in the world's colour.
                           RoundedRect(cr, w * 0.42, h * 0.1, w * 0.16, h * 0.88, 3);
                           FillOutlined(cr, Palette::Cream, 0, h, 3);
                           Polygon(cr, {w * 0.56, h * 0.1, w - 4, h * 0.2, w * 0.56, h * 0.32});
                           FillOutlined(cr, look.Accent, 0, h * 0.4, 3);
                       }});
        out.push_back({name("Scenery", "bgcloud1"), 256, 128, [look](cairo_t* cr, double w, double h) { Cloud(cr, w, h, look.Cloud); }});
        out.push_back({name("Scenery", "bgcloud2"), 192, 96, [look](cairo_t* cr, double w, double h) {
                           Cloud(cr, w, h, look.Cloud.WithAlpha(0.8));
                       }});
        // Haze bands and light rays over the far scenery.
        for (const char* haze : {"fogbank", "mistway"}) {
            const bool low = haze[0] == 'f';
            out.push_back({name("Scenery", haze), 512, 128, [look, low](cairo_t* cr, double w, double h) {
                               cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
                               const Colour c = look.SkyBottom;
                               cairo_pattern_add_color_stop_rgba(g, 0, c.R, c.G, c.B, 0);
                               cairo_pattern_add_color_stop_rgba(g, low ? 0.6 : 0.5, c.R, c.G, c.B, low ? 0.75 : 0.45);
                               cairo_pattern_add_color_stop_rgba(g, 1, c.R, c.G, c.B, low ? 0.75 : 0);
                               cairo_rectangle(cr, 0, 0, w, h);
                               cairo_set_source(cr, g);
                               cairo_fill(cr);
                               cairo_pattern_destroy(g);
                           }});
        }
        // The rays fade out before they reach the picture's far sides, so no edge shows wherever it is drawn.
        out.push_back({name("Scenery", "sunrays"), 512, 512, [](cairo_t* cr, double w, double h) {
                           cairo_pattern_t* fade = cairo_pattern_create_radial(0, 0, 0, 0, 0, std::min(w, h) * 0.96);
                           cairo_pattern_add_color_stop_rgba(fade, 0, 1, 0.97, 0.85, 0.12);
                           cairo_pattern_add_color_stop_rgba(fade, 0.45, 1, 0.97, 0.85, 0.12);
                           cairo_pattern_add_color_stop_rgba(fade, 1, 1, 0.97, 0.85, 0);
                           for (int i = 0; i < 7; ++i) {
                               const double a = 0.15 + i * 0.2;
                               Polygon(cr, {0, 0, w * std::cos(a - 0.05) * 1.4, h * std::sin(a - 0.05) * 1.4,
                                            w * std::cos(a + 0.05) * 1.4, h * std::sin(a + 0.05) * 1.4});
                               cairo_set_source(cr, fade);
                               cairo_fill(cr);
                           }
                           cairo_pattern_destroy(fade);
                       }});
    }
    out.push_back({N::TerrainWallLine, N::PlainTileSize, N::PlainTileSize, Plain(Palette::Outline)});
    // The finish line: a chequered arch.
    out.push_back({N::FinishArch, 256, 320, [](cairo_t* cr, double w, double h) {
                       for (double x : {10.0, w - 34}) {
                           RoundedRect(cr, x, 40, 24, h - 44, 6);
                           FillOutlined(cr, Palette::Stone.Lighter(0.3), 40, h, 3);
                       }
                       RoundedRect(cr, 4, 8, w - 8, 64, 10);
                       FillOutlined(cr, Palette::White, 8, 72, 4);
                       SetColour(cr, Palette::Outline);
                       for (int i = 0; i < 15; ++i)
                           for (int j = 0; j < 3; ++j)
                               if ((i + j) % 2 == 0) cairo_rectangle(cr, 12 + i * 15.5, 14 + j * 17, 15.5, 17);
                       cairo_fill(cr);
                   }});
    // Template block and the sprite-set pieces.
    out.push_back({N::TemplateSprite, 128, 128, [](cairo_t* cr, double w, double h) {
                       RoundedRect(cr, 3, 3, w - 6, h - 6, 12);
                       FillOutlined(cr, Palette::Stone, 0, h, 4);
                       Gloss(cr, 8, 6, w - 16, h * 0.5, 0.2);
                   }});
    // The sprite sets, sized to the builder's blocks: an edge or fill sprite spans half a block's width,
    // the corner sprites (stretched a little by the builder) its whole width.
    const double block = std::stoi(N::SpriteSetSizeA);
    const int half = int(block / 2);
    for (int set = 0; set <= N::SpriteSetLast; ++set) {
        const WorldLook look = LookOf(std::max(set, 1));
        const std::string prefix = N::SpriteSetPrefix + std::to_string(set) + N::SpriteSetSuffix;
        out.push_back({prefix + N::SpriteEdge, half, 112, [look, set](cairo_t* cr, double w, double h) {
                           Edge(cr, w, h, look.Surface, look.Ground, 26, set);
                       }});
        out.push_back({prefix + N::SpriteFill, half, 200, [look, set](cairo_t* cr, double w, double h) { Fill(cr, w, h, look, set + 20); }});
        // The slope: high at the left, falling to the right (mirrored for a right slope).
        out.push_back({prefix + N::SpriteSlopeCorner, int(block / 1.13) / 2 * 2, 260, [look, set](cairo_t* cr, double w, double h) {
                           Fill(cr, w, h, look, set + 30);
                           cairo_move_to(cr, 0, 0);
                           cairo_line_to(cr, 0, 12);
                           cairo_line_to(cr, w, h - 70);
                           cairo_line_to(cr, w, 0);
                           cairo_close_path(cr);
                           cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
                           cairo_fill(cr);
                           cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
                           cairo_save(cr);
                           Polygon(cr, {0, 6, w, h - 76, w, h, 0, h});
                           cairo_clip(cr);
                           cairo_rotate(cr, std::atan2(h - 82, w));
                           Edge(cr, std::hypot(w, h - 82), 112, look.Surface, look.Ground, 26, set);
                           cairo_restore(cr);
                       }});
        // The step: a high shelf at the left, a rounded drop to the lower right.
        out.push_back({prefix + N::SpriteStepCorner, int(block / 1.21) / 2 * 2, 300, [look, set](cairo_t* cr, double w, double h) {
                           const double drop = h * 0.45, shelf = w * 0.45;
                           cairo_move_to(cr, 0, 12);
                           cairo_line_to(cr, shelf - 30, 12);
                           cairo_curve_to(cr, shelf + 10, 12, shelf + 20, drop, shelf + 60, drop);
                           cairo_line_to(cr, w, drop);
                           cairo_line_to(cr, w, h);
                           cairo_line_to(cr, 0, h);
                           cairo_close_path(cr);
                           cairo_clip(cr);
                           Fill(cr, w, h, look, set + 40);
                           Edge(cr, shelf - 20, 112, look.Surface, look.Ground, 26, set);
                           cairo_save(cr);
                           cairo_translate(cr, shelf + 40, drop - 12);
                           Edge(cr, w - shelf - 40, 112, look.Surface, look.Ground, 26, set + 1);
                           cairo_restore(cr);
                           cairo_reset_clip(cr);
                           cairo_move_to(cr, shelf - 30, 12);
                           cairo_curve_to(cr, shelf + 10, 12, shelf + 20, drop, shelf + 60, drop);
                           SetColour(cr, Palette::Outline);
                           cairo_set_line_width(cr, 5);
                           cairo_stroke(cr);
                       }});
        out.push_back({prefix + N::SpriteStepCap, 80, 48, [look](cairo_t* cr, double w, double h) {
                           RoundedRect(cr, 2, 2, w - 4, h - 4, 14);
                           FillOutlined(cr, look.Surface, 0, h, 3);
                       }});
    }
}

}  // namespace ArtMaker

/*
 * LookOf turns a world number into one WorldLook, a plain record returned by value, so a caller
 * can change its copy without affecting another. There is no shared state and no order of calls.
 * Each look is a single braced list matched to the fields by position.
 */
#pragma once
// The four worlds' looks: ground, surface, scenery and sky colours. The art maker paints with them and
// the level maker writes each level's sky gradient from them, so pictures and skies match.
#include <string>

#include "tools/artmaker/Draw.h"

namespace ArtMaker {

// The lists in LookOf depend on this field order: title, nine scenery colours, three sky colours
// from top to bottom, the prop, then three flags. A Colour added in the middle would shift the
// later values, so change the lists along with it.
struct WorldLook {
    enum class Props { Trees, Cacti, Pines, Crystals };
    std::string Title;
    Colour Ground, Surface, Stone, Hazard, Far, Mid, Foliage, Cloud, Accent;
    Colour SkyTop, SkyMiddle, SkyBottom;
    Props Prop = Props::Trees;
    bool SharpPeaks = false, SnowCaps = false, Glow = false;
};

inline WorldLook LookOf(int world) {
    using namespace Palette;
    switch (world) {
    case 2:
        return {"Canyon", {0.80, 0.45, 0.24}, Sand, {0.66, 0.38, 0.22}, {0.75, 0.62, 0.35}, {0.86, 0.56, 0.38},
                {0.93, 0.66, 0.38}, {0.35, 0.62, 0.30}, {1.0, 0.92, 0.82}, Red,
                {0.98, 0.62, 0.30}, {1.0, 0.80, 0.50}, {1.0, 0.93, 0.74}, WorldLook::Props::Cacti, false, false, false};
    case 3:
        return {"Frost", {0.36, 0.44, 0.58}, White, {0.55, 0.62, 0.74}, {0.35, 0.62, 0.85}, {0.70, 0.80, 0.92},
                {0.55, 0.70, 0.85}, {0.16, 0.42, 0.36}, White, Blue,
                {0.40, 0.62, 0.90}, {0.70, 0.86, 0.98}, {0.92, 0.97, 1.0}, WorldLook::Props::Pines, true, true, false};
    case 4:
        return {"Ember", {0.25, 0.20, 0.26}, {0.42, 0.30, 0.30}, {0.36, 0.30, 0.36}, Lava, {0.24, 0.14, 0.28},
                {0.18, 0.12, 0.20}, {0.95, 0.45, 0.75}, {0.45, 0.30, 0.45}, Orange,
                {0.08, 0.05, 0.18}, {0.35, 0.10, 0.30}, {0.85, 0.30, 0.18}, WorldLook::Props::Crystals, true, false, true};
    // World 1 has no case of its own and lands here, as does a number outside 2 to 4, such as 0 or
    // 7.
    default:
        return {"Meadow", {0.56, 0.36, 0.21}, Green, {0.62, 0.55, 0.48}, {0.25, 0.55, 0.90}, {0.55, 0.66, 0.85},
                {0.45, 0.75, 0.40}, {0.28, 0.62, 0.24}, White, Gold,
                {0.30, 0.58, 0.95}, {0.58, 0.82, 1.0}, {0.88, 0.96, 1.0}, WorldLook::Props::Trees, false, false, false};
    }
}

}  // namespace ArtMaker

#pragma once
// The race solver's time on every level, world by world: each level's reference time (the best
// rating's limit). Written by tools/racesolver (racesolver BUNDLE --times FILE) from a bundle made with
// the current level maker; the content check fails when the solver's times drift from these.
namespace LevelMaker {
inline constexpr double ReferenceTimes[4][15] = {
    { 16.93, 17.87, 24.82, 19.23, 23.12, 23.23, 27.07, 31.20, 27.72, 27.35, 26.37, 27.07, 28.95, 28.42, 31.07},
    { 18.63, 24.45, 27.03, 27.87, 28.47, 34.57, 31.55, 32.40, 31.97, 36.37, 31.95, 33.85, 29.63, 35.02, 35.35},
    { 19.08, 20.40, 29.08, 27.15, 28.65, 32.13, 29.03, 26.30, 29.85, 33.37, 27.50, 29.52, 33.78, 33.67, 36.70},
    { 20.90, 22.58, 26.88, 28.22, 28.97, 24.62, 28.83, 22.80, 33.33, 25.30, 28.57, 35.75, 29.53, 30.37, 41.77},
};
}  // namespace LevelMaker

#pragma once
// The race solver's time on every level, world by world: each level's reference time (the best
// rating's limit). Written by tools/racesolver (racesolver BUNDLE --times FILE) from a bundle made with
// the current level maker; the content check fails when the solver's times drift from these.
namespace LevelMaker {
inline constexpr double ReferenceTimes[4][15] = {
    { 15.45, 16.80, 25.95, 16.83, 23.75, 22.55, 27.73, 31.20, 27.48, 27.38, 25.63, 27.20, 28.95, 28.42, 31.07},
    { 17.43, 24.43, 27.32, 28.03, 29.07, 32.23, 32.97, 33.23, 31.22, 34.45, 31.37, 26.80, 29.63, 35.02, 35.35},
    { 19.55, 19.95, 29.93, 27.78, 28.23, 32.62, 27.58, 26.55, 30.93, 33.30, 28.40, 28.08, 31.38, 33.90, 32.70},
    { 21.07, 22.50, 26.28, 27.28, 26.33, 24.45, 25.10, 22.33, 28.93, 24.37, 28.90, 35.18, 29.53, 30.37, 41.77},
};
}  // namespace LevelMaker

#pragma once
// The race solver's time on every level, world by world: each level's reference time (the best
// rating's limit). Written by tools/racesolver (racesolver BUNDLE --times FILE) from a bundle made with
// the current level maker; the content check fails when the solver's times drift from these.
namespace LevelMaker {
inline constexpr double ReferenceTimes[4][15] = {
    { 17.65, 18.23, 25.07, 20.10, 24.80, 23.68, 29.37, 32.50, 27.33, 26.93, 25.73, 27.73, 27.95, 28.28, 34.18},
    { 18.53, 23.95, 27.08, 30.07, 28.45, 31.37, 31.63, 32.43, 30.85, 37.48, 30.40, 30.17, 28.98, 34.63, 35.77},
    { 19.57, 20.70, 29.60, 28.55, 29.38, 33.37, 29.40, 27.27, 30.77, 35.32, 30.55, 29.75, 34.17, 35.05, 38.28},
    { 21.38, 22.77, 26.03, 28.00, 26.10, 25.90, 28.42, 21.00, 34.08, 26.08, 27.52, 35.45, 30.03, 33.52, 39.53},
};
}  // namespace LevelMaker

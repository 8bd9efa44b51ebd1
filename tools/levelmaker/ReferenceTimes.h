#pragma once
// The race solver's time on every level, world by world: each level's reference time (the best
// rating's limit). Written by tools/racesolver (racesolver BUNDLE --times FILE) from a bundle made with
// the current level maker; the content check fails when the solver's times drift from these.
namespace LevelMaker {
inline constexpr double ReferenceTimes[4][15] = {
    { 17.35, 18.25, 25.08, 20.23, 24.92, 23.93, 30.38, 30.30, 29.80, 26.93, 26.80, 27.53, 30.27, 29.92, 36.57},
    { 18.60, 24.67, 27.48, 29.15, 28.38, 31.77, 32.05, 31.77, 34.28, 38.77, 30.02, 29.65, 30.08, 34.22, 36.45},
    { 19.27, 21.42, 29.60, 29.70, 28.97, 32.90, 29.90, 27.12, 30.88, 34.65, 30.10, 29.53, 35.60, 35.28, 38.38},
    { 19.77, 23.13, 25.78, 27.73, 27.70, 26.07, 29.58, 20.90, 32.05, 26.02, 29.10, 33.98, 32.75, 30.47, 39.75},
};
}  // namespace LevelMaker

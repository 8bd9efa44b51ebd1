#pragma once
// Makes the game's levels in the level format: terrain from a seeded generator whose difficulty rises
// across each world, the ground and scenery sprites that dress it, level objects placed by rules,
// particle fields, zoom zones, the per-level settings, step lists and sky gradients, and the scenes of
// the menu screens. Everything is a pure function of the world and level numbers, so a build always
// writes the same files.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace LevelMaker {

struct SurfacePoint {
    double X = 0, Y = 0;
    int Type = 0;  // terrain type of the segment that starts here
};

// A run of solid ground between two pits (or the level's ends).
struct GroundRun {
    std::vector<SurfacePoint> Points;  // left to right, 100 units apart
};

struct Pit {
    double Left = 0, Right = 0, LiquidY = 0;
};

struct PlacedObject {
    std::string Kind;
    double X = 0, Y = 0;
    std::vector<std::pair<std::string, double>> Properties;
};

struct LevelPlan {
    int World = 1, Level = 1;  // level 0 is a menu scene
    double Length = 0;         // the finish line's X
    double StartX = 0, StartY = 0;
    double ReferenceTime = 0;  // seconds, the time of the best rating
    std::vector<GroundRun> Runs;
    std::vector<Pit> Pits;
    std::vector<PlacedObject> Objects;
    bool HasSteps = false;
    // Spans of X where no tree stands (it would rise behind the information screen's credit plates).
    std::vector<std::pair<double, double>> TreeFree;
};

inline constexpr double GroundBottom = 1600;  // the terrain pieces reach down to here
inline constexpr double PointSpacing = 100;
inline constexpr int SegmentsPerPiece = 12;

// The plan of a race level (world 1 .. 4, level 1 .. 15) or a menu scene (level 0, world = backdrop world).
LevelPlan PlanLevel(int world, int level);
// A short course in place of a race level, for quick checks of the race screen: the level's ground,
// dressing and pickups without pits, gates or climbs, the finish raceRun units past where the racer is
// when the clock starts; its best rating's time is referenceTime. Bad numbers throw invalid_argument.
// endsInAPit: a pit opens soon after the clock starts and reaches past the finish, so every racer falls out.
LevelPlan PlanShortCourse(int world, int level, double raceRun, double referenceTime, bool endsInAPit = false);
// The surface height at x over the plan's runs; pits give their liquid height.
double SurfaceAt(const LevelPlan& plan, double x);

// File texts.
std::string TerrainFile(const LevelPlan& plan);
std::string AssetFile(const LevelPlan& plan);
std::string ObjectFile(const LevelPlan& plan);
std::string ParticleFile(const LevelPlan& plan);
std::string ZoomFile(const LevelPlan& plan);
std::string SettingsFile(const LevelPlan& plan);
std::string StepsFile(const LevelPlan& plan);
std::string GradientFile(int world);

// Writes a level's files into folder (the level path) and its gradient beside it.
void WriteLevel(const LevelPlan& plan, const std::string& levelPath);
// One file of a level, written as every output is (Platform::OutputFile); std::runtime_error says why it could not.
void WriteFile(const std::string& file, const std::string& text);
// A level file this maker reads back is one it wrote, far smaller than this.
inline constexpr std::uint64_t MostLevelFileBytes = 16u << 20;
// Writes every level and menu scene below bundleRoot; returns the number of levels written.
int WriteAllLevels(const std::string& bundleRoot);

}  // namespace LevelMaker

#pragma once
// Drives the race screen through a generated level the way a careful player would, headless and on the
// virtual clock: the game is launched once without a window, each level is built as the game builds it
// and stepped frame by frame without drawing. The driver knows the level's plan (its pits and objects)
// and holds the thrust key only to clear what lies ahead: pits, blocks and bumpers; it keeps low under
// swinging bars, floating blocks and mines. The level's reference time is taken from its result.
#include <memory>
#include <string>

#include "tools/levelmaker/LevelMaker.h"

namespace RaceSolver {

// How long past a level's reference time a racer left to itself is raced when checking that it cannot
// finish: beyond the slowest rating's limit (1.15 times the reference).
inline constexpr float IdleLimitFactor = 1.5f;

struct Result {
    bool Finished = false;
    bool Crashed = false;
    bool Fell = false;
    float RaceTime = 0.0f;  // the race clock at the finish (or when the run stopped)
    float X = 0.0f, Y = 0.0f;  // where the racer was then, display units
    int Frames = 0;
    int Coins = 0, Items = 0;  // the race's coins and gems
    std::string Describe() const;
};

// The careful player: from the level's plan, whether to hold thrust with the racer at display position
// (x, y) (y grows downwards) moving right at vx metres a second.
class Driver {
public:
    explicit Driver(LevelMaker::LevelPlan plan);
    bool Thrust(double x, double y, double vx) const;

private:
    LevelMaker::LevelPlan plan;
};

class Session {
public:
    // bundleRoot: the generated bundle (levels and content); documents: a scratch Documents folder.
    Session(const std::string& bundleRoot, const std::string& documents);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    struct Options {
        float MaxSeconds = 120.0f;  // of race clock
        // Undrawn, the race screen is built and updated alone; drawn, the game switches to it and runs
        // whole frames, drawing included.
        bool Drawn = false;
        bool Idle = false;  // never thrust: the racer drives itself
    };
    // Races world, level until the finish, a failure or the time limit.
    Result Race(int world, int level, const Options& options);
    Result Race(int world, int level) { return Race(world, level, Options{}); }

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace RaceSolver

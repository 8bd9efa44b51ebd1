#pragma once
// Drives the race screen through a generated level the way a careful player would, headless and on the
// virtual clock: the game is launched once without a window, each race is asked for from the game's
// current screen and reached by the game's own screen change, and the game is stepped as its view steps
// it: the frame timer's fixed updates for a tick of a given frame time, then the draw (with no sprite
// batch it only moves the screen fader on). The driver knows the level's plan (its pits and objects) and
// holds the thrust key only to clear what lies ahead: pits, blocks and bumpers; it keeps low under
// swinging bars, floating blocks and mines. The level's reference time is taken from its result.
#include <memory>
#include <string>
#include <vector>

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
    // Why the level did not load whole (a layer file or its settings): the race is then not run.
    std::string NotLoaded;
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

// The level maker's table of reference times (tools/levelmaker/ReferenceTimes.h) holding times, a row of each
// world's levels in turn. Throws std::invalid_argument for rows that are empty or of different lengths.
std::string ReferenceTimesHeader(const std::vector<std::vector<double>>& times);

class Session {
public:
    // bundleRoot: the generated bundle (levels and content); documents: a scratch Documents folder.
    Session(const std::string& bundleRoot, const std::string& documents);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    struct Options {
        float MaxSeconds = 120.0f;  // of race clock
        // Undrawn, the game view's firings are made here at FrameSeconds, with no sprite batch; drawn, the
        // host runs whole frames of 1/60 s, drawing included.
        bool Drawn = false;
        // The measured length of each tick, taken in turn (a window's frames vary; the host reads them in
        // whole milliseconds).
        std::vector<double> FrameSeconds{1.0 / 60.0};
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

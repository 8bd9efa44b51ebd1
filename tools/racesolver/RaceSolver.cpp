/*
 * Plays race levels with the real game, without a window and on a virtual clock, and reports how
 * each race ended. A Session launches the game once and holds the process-wide settings it changed
 * until it is destroyed; Race can then be called for one level after another. In each race a
 * Driver looks at the level's plan and the racer's position and speed, and decides frame by frame
 * whether the Up key is held. Times gathered this way can be turned into the source text of the
 * reference time table.
 */
#include "tools/racesolver/RaceSolver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <utility>

#include "content/ContentNames.h"
#include "engine/Storage/KeyValueStore.h"
#include "framework/graphics/SpriteBatch.h"
#include "framework/host/FrameTimer.h"
#include "framework/host/GameTime.h"
#include "framework/input/KeyboardState.h"
#include "game/Characters/PlayerCharacter.h"
#include "game/Program.h"
#include "game/ScreenNames.h"
#include "game/Screens/QuenbyScreen.h"
#include "game/Screens/GameplayScreen.h"
#include "game/Gameplay/TimeCounter.h"
#include "game/UI/RaceHudMarker.h"
#include "game/ZellGame.h"
#include "platform/audio/AudioOutput.h"
#include "platform/host/Application.h"
#include "platform/host/DeviceFacts.h"
#include "platform/host/Folders.h"
#include "platform/host/HostClock.h"
#include "platform/host/HostDisplay.h"
#include "platform/host/RunLoop.h"
#include "tools/levelmaker/LevelMaker.h"

namespace RaceSolver {

namespace fs = std::filesystem;
namespace N = ZellCore::ContentNames;
using ZellCore::Screens::GameplayScreen;

// The outcomes are tested in order, so a racer that both crashed and fell reads as crashed. "Ran
// out of time" is what remains when no flag is set; NotLoaded is not part of the text, so a caller
// has to look at it separately.
std::string Result::Describe() const {
    char text[200];
    std::snprintf(text, sizeof text, "%s after %.2f s at (%.0f, %.0f), %d frames, %d coins, %d gems",
                  Finished ? "finished" : Crashed ? "crashed" : Fell ? "fell" : "ran out of time", RaceTime, X, Y, Frames,
                  Coins, Items);
    return text;
}

Driver::Driver(LevelMaker::LevelPlan plan) : plan(std::move(plan)) {}

// y grows downwards; vx in metres a second.
bool Driver::Thrust(double x, double y, double vx) const {
    // Looks ahead as far as the racer travels in 0.8 s at 100 units a metre, but at least 500
    // units: at 10 m/s that is 800, at 5 m/s the 400 is raised to 500.
    const double reach = std::max(500.0, vx * 100.0 * 0.8);
    double target = std::numeric_limits<double>::infinity();  // thrust while lower than this
    // A pit still counts until the racer is 150 units past its right bank, so the thrust is not
    // dropped right at the edge.
    for (const LevelMaker::Pit& pit : plan.Pits)
        if (pit.Right + 150 > x && pit.Left < x + reach) {
            // The smaller y is the higher bank. The surface is sampled one unit outside the pit
            // because inside it SurfaceAt gives the liquid's height. With banks at 600 and 560, a
            // pit 800 wide gives a target of 410 and one 1200 wide gives 260.
            const double banks = std::min(LevelMaker::SurfaceAt(plan, pit.Left - 1), LevelMaker::SurfaceAt(plan, pit.Right + 1));
            // Higher over a wide gap: the thrust runs out before the far bank.
            target = std::min(target, banks - (pit.Right - pit.Left > 1000 ? 300 : 150));
        }
    // Where several things in reach set a ceiling, the largest y wins, so the racer stays below
    // the lowest of them.
    double ceiling = -std::numeric_limits<double>::infinity();  // stay lower than this
    for (const LevelMaker::PlacedObject& o : plan.Objects) {
        if (o.X + 150 < x || o.X - 150 > x + reach) continue;
        // Obstacles pull the target up to 170 units above them, while gates and pickups set a
        // ceiling instead: a gate at y 500 gives 420, a pickup at y 500 gives 680.
        if (o.Kind == N::KindSmashBlock || o.Kind == N::KindBumperA || o.Kind == N::KindBumperB) target = std::min(target, o.Y - 170);
        else if (o.Kind == N::KindGapGate) ceiling = std::max(ceiling, o.Y - 200 + 120);
        else if (o.Kind == N::KindCountedObject || o.Kind == N::KindPulsingPickup) ceiling = std::max(ceiling, o.Y + 60 + 120);
    }
    // Stalled on a climb: thrust up it.
    if (vx < 3.0 && y > ceiling) return true;
    // With nothing to clear, target is infinite and the racer coasts. Where the two limits
    // conflict the ceiling wins: with target 400 and ceiling 500, a racer at 450 gets no thrust.
    return y > target && y > ceiling;
}

struct Session::State {
    ZellCore::Program program;
    // Borrowed: program.Game owns the object, so this pointer is dead once the destructor resets
    // that.
    ZellCore::ZellGame* game = nullptr;
    fs::path previousFolder;
};

// Produces the whole header as text, one braced row per world. A row of 17.35 and 18.25 becomes "{
// 17.35, 18.25}," with two decimals, and the array's dimensions are taken from the table itself.
std::string ReferenceTimesHeader(const std::vector<std::vector<double>>& times) {
    // The emptiness tests must stay first, since the comparison of lengths reads times.front().
    if (times.empty() || times.front().empty() ||
        std::any_of(times.begin(), times.end(), [&](const auto& row) { return row.size() != times.front().size(); }))
        throw std::invalid_argument("a table of reference times needs rows of one length");
    std::string table;
    for (const auto& row : times) {
        table += "    {";
        for (const double time : row) {
            char entry[32];
            std::snprintf(entry, sizeof entry, " %.2f,", time);
            table += entry;
        }
        // Turns the comma after the row's last time into the closing brace. This relies on the row
        // having at least one entry, which the check above guarantees.
        table.back() = '}';
        table += ",\n";
    }
    return "#pragma once\n// The race solver's time on every level, world by world: each level's reference time (the best\n"
           "// rating's limit). Written by tools/racesolver (racesolver BUNDLE --times FILE) from a bundle made with\n"
           "// the current level maker; the content check fails when the solver's times drift from these.\n"
           "namespace LevelMaker {\ninline constexpr double ReferenceTimes[" +
           std::to_string(times.size()) + "][" + std::to_string(times.front().size()) + "] = {\n" + table +
           "};\n}  // namespace LevelMaker\n";
}

// The order matters: folders, device, clock and display are all set before Launch, so the game
// starts up against them. These settings belong to the process, not to the object, so two sessions
// must not be alive together.
Session::Session(const std::string& bundleRoot, const std::string& documents) : state(std::make_unique<State>()) {
    Platform::AudioOutput::SetMode(Platform::AudioOutput::Mode::Manual);
    // Deletes everything in the folder, so that saves from an earlier session cannot influence the
    // races. Pass a folder kept for this purpose alone.
    fs::remove_all(documents);
    fs::create_directories(documents);
    // Every file the game keeps goes there, not only the store's.
    Quenby::Storage::KeyValueStore::DocumentsPath = documents;
    Platform::Folders::SetDocuments(documents);
    state->previousFolder = fs::current_path();
    fs::current_path(bundleRoot);
    Platform::DeviceFacts::SetCurrent(Platform::DeviceFacts::ForDevice("phone", "6.1"));
    Platform::HostClock::SetVirtual(true);
    Platform::HostDisplay::OpenHeadless();
    Platform::RunLoop::Main().Reset();
    Platform::Application::Shared().SetDelegate(&state->program);
    Platform::Application::Shared().Launch();
    // Null if the launched program holds no ZellGame.
    state->game = dynamic_cast<ZellCore::ZellGame*>(state->program.Game.get());
}

Session::~Session() {
    Corbel::Framework::Input::Keyboard::SetKeyState(Corbel::Framework::Input::Keys::Up, false);
    // The game goes first, while the run loop, display and virtual clock it was using are still in
    // place.
    state->program.Game.reset();
    Platform::Application::Shared().Reset();
    Platform::RunLoop::Main().Reset();
    Platform::HostDisplay::Close();
    Platform::HostClock::SetVirtual(false);
    Platform::Folders::SetDocuments("");
    fs::current_path(state->previousFolder);
}

Result Session::Race(int world, int level, const Options& options) {
    using Corbel::Framework::Input::Keyboard;
    using Corbel::Framework::Input::Keys;
    Result result;
    ZellCore::ZellGame& game = *state->game;
    // The driver steers by a freshly computed plan, not by the loaded files, so the bundle has to
    // come from the same level maker or the thrust will not suit the ground.
    const Driver driver(LevelMaker::PlanLevel(world, level));
    // A player who has seen the level's step-by-step help: the race runs straight on from the intro.
    Quenby::Storage::KeyValueStore::Set(N::LevelPath(world, level) + N::StepsSeenSuffix, true);
    const std::string argument = std::to_string(world) + ZellCore::ScreenNames::ArgumentSeparator + std::to_string(level);
    // An empty list of frame times would make the modulo in step divide by zero. The caller gets a
    // default result.
    if (!game.CurrentScreen() || options.FrameSeconds.empty()) return result;
    Corbel::Framework::FrameTimer& timer = game.Timer();
    // Undrawn, the game has no sprite batch: its draw only moves the screen fader on.
    std::unique_ptr<Corbel::Framework::Graphics::SpriteBatch> batch;
    if (!options.Drawn) batch = std::move(game.SpriteBatch);
    Corbel::Framework::GameTime drawTime;
    // Counts firings in order to cycle through FrameSeconds: with three entries, the fourth firing
    // uses the first again.
    size_t tick = 0;
    // Simulated seconds since this call began, advanced by step in both modes. The time limits
    // below are measured with it.
    double ticked = 0.0;
    auto step = [&] {
        if (options.Drawn) {
            Platform::RunLoop::Main().RunOne();
            ticked += 1.0 / 60.0;
            return;
        }
        // One firing of the game view: the frame timer's updates, then the draw.
        const double seconds = options.FrameSeconds[tick++ % options.FrameSeconds.size()];
        const auto elapsed = Corbel::Framework::TimeSpan::FromMilliseconds(seconds * 1000.0);
        timer.Tick(elapsed);
        drawTime.Advance(elapsed);
        game.DrawFrame(drawTime);
        ticked += seconds;
    };
    game.CurrentScreen()->RequestScreen(ZellCore::ScreenNames::Name(ZellCore::ScreenNames::Race), argument);
    // Kept for comparison and never dereferenced, as the old screen may be gone after the change.
    const auto* before = game.CurrentScreen();
    GameplayScreen* race = nullptr;
    // The cast gives null for a screen of another type, so the loop steps on until the race screen
    // appears or ten simulated seconds have passed.
    while (!race && ticked < 10.0) {
        step();
        if (game.CurrentScreen() != before) race = dynamic_cast<GameplayScreen*>(game.CurrentScreen());
    }
    // A level that did not load whole is not the level: its race would say nothing of it.
    if (race && !race->LevelError().empty()) result.NotLoaded = race->LevelError();
    else if (race && !race->CanFinish()) result.NotLoaded = "its settings cannot be read, so its finish is unknown";
    // Clearing the pointer skips the race loop but still reaches the clean-up at the end, which an
    // early return would miss.
    if (!result.NotLoaded.empty()) race = nullptr;
    const float maxSeconds = options.MaxSeconds;
    // The intro, and the steps a player might be shown, come before the race clock starts.
    const double limit = ticked + maxSeconds + 10.0;
    // The result is refreshed before each step, so whichever way the loop ends it holds the last
    // state seen.
    for (int frame = 0; race && ticked < limit; ++frame) {
        ZellCore::Characters::PlayerCharacter& racer = race->Racer();
        const auto at = racer.GetDisplayPosition();
        result.X = at.X;
        result.Y = at.Y;
        result.Frames = frame;
        result.Coins = race->RaceScore().GetPoints();
        result.Items = int(ZellCore::Characters::PlayerCharacter::GetSparklesCollected());
        result.RaceTime = GameplayScreen::RaceClock().GetTime();
        const int s = race->GetState();
        // A firing can hold several updates: a race that ended is told where it ended, not where the racer has
        // gone since.
        if (const auto end = race->EndPosition()) {
            result.X = end->X;
            result.Y = end->Y;
        }
        // Both states count as finished, because one firing may carry the race past Finishing
        // before it is looked at. The score's time then replaces the clock reading taken above.
        if (s == GameplayScreen::Finishing || s == GameplayScreen::Results) {
            result.Finished = true;
            result.RaceTime = race->RaceScore().GetTime();
            break;
        }
        if (s == GameplayScreen::Failed) {
            result.Crashed = racer.GetCrashed();
            result.Fell = racer.GetFell();
            break;
        }
        // This limit is on the race clock; the one in the loop's condition also ends a race whose
        // clock never starts.
        if (s == GameplayScreen::Running && result.RaceTime > maxSeconds) break;
        // The level's step-by-step help is stepped through with Enter, a press every few frames.
        Keyboard::SetKeyState(Keys::Enter, s == GameplayScreen::Steps && frame % 6 < 2);
        // Set on every pass, so Up is released as soon as the driver declines or the race is not
        // running.
        Keyboard::SetKeyState(Keys::Up, !options.Idle && s == GameplayScreen::Running && driver.Thrust(at.X, at.Y, racer.GetLinearVelocity().X));
        step();
    }
    // Key states are shared by the whole process, and a key left down would carry over into the
    // next race.
    Keyboard::SetKeyState(Keys::Up, false);
    Keyboard::SetKeyState(Keys::Enter, false);
    if (batch) game.SpriteBatch = std::move(batch);
    return result;
}

}  // namespace RaceSolver

// Races every level with the solver's driver and prints each result; with --times FILE it also writes
// the reference times as the level maker's table (the solver's time of each level) and checks that a
// racer left to itself finishes none of them within the slowest rating's time. The game's saves go to a folder of
// the run's own, removed at the end, or to the one --documents gives, kept.
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/ContentNames.h"
#include "tools/commandline/CommandLine.h"
#include "tools/levelmaker/LevelMaker.h"
#include "tools/racesolver/RaceSolver.h"

namespace {

// A new folder under the temporary folder, removed with all in it at the end.
struct OwnFolder {
    OwnFolder() {
        std::error_code found;
        const std::filesystem::path temp = std::filesystem::temp_directory_path(found);
        if (found) {
            const char* named = std::getenv("TMPDIR");
            where = named ? named : "the temporary folder";
            error = found.value();
            return;
        }
        where = temp.string();
        std::string name = (temp / "racesolver-XXXXXX").string();
        if (mkdtemp(name.data())) path = name;
        else error = errno;
    }
    ~OwnFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    std::string path, where;  // the folder, and the one it was to be made in
    int error = 0;
};

}  // namespace

int main(int argc, char** argv) {
    namespace N = ZellCore::ContentNames;
    CLI::App app{"Races every level with the solver's driver and prints each result.", "racesolver"};
    std::string bundle, timesFile, documents;
    std::pair<int, int> only{0, 0};
    RaceSolver::Session::Options options;
    app.add_option("BUNDLE", bundle, "the generated bundle (build/content)")->required()->type_name("DIR");
    auto* times = app.add_option("--times", timesFile, "also write the reference times as the level maker's table to FILE")
                      ->type_name("FILE")
                      ->check(CommandLine::OutputPath());
    app.add_option("--documents", documents, "keep the game's saves in DIR, a new or empty folder")
        ->type_name("DIR")
        ->check(CommandLine::OutputPath());
    app.add_option("--level", only, "race this world's level only (the table needs every level: not with --times)")
        ->excludes(times)
        ->type_name("WORLD LEVEL")
        ->check(CommandLine::WholeNumber)
        ->check(CLI::Range(1, N::WorldCount).application_index(0))
        ->check(CLI::Range(1, N::LevelsPerWorld).application_index(1));
    app.add_flag("--drawn", options.Drawn, "run whole frames, drawing included");
    app.add_flag("--idle", options.Idle, "never thrust: the racer drives itself");
    return CommandLine::Run(app, argc, argv, [&] {
        const int onlyWorld = only.first, onlyLevel = only.second;
        using Kind = CommandLine::Place::Kind;
        std::vector<CommandLine::Place> places = {{Kind::ReadsFolder, "BUNDLE", bundle}};
        if (!timesFile.empty()) places.push_back({Kind::WritesFile, "--times", timesFile});
        if (!documents.empty()) places.push_back({Kind::WritesFolder, "--documents", documents});
        CommandLine::RefuseOverlaps(places);
        // The session works from the bundle's folder: the table's path is taken from here first.
        std::error_code error;
        if (!timesFile.empty()) {
            timesFile = std::filesystem::absolute(timesFile).string();
            // Known before the races, which take minutes.
            if (!std::filesystem::is_directory(std::filesystem::path(timesFile).parent_path(), error))
                return CommandLine::CannotWrite(timesFile, "its folder does not exist");
        }
        if (!std::filesystem::is_directory(bundle, error))
            return CommandLine::CannotRead(bundle, std::filesystem::exists(bundle) ? "not a folder" : "no such folder");
        const std::string firstLevel = bundle + "/" + N::LevelPath(1, 1);
        if (!std::filesystem::is_directory(firstLevel, error))
            return CommandLine::CannotRead(bundle, "no levels in it (no " + firstLevel + ")");
        std::optional<OwnFolder> own;
        if (documents.empty()) {
            own.emplace();
            if (own->path.empty())
                return CommandLine::CannotWrite(own->where, CommandLine::Reason(own->error));
            documents = own->path;
        } else {
            // The session works from the bundle's folder.
            documents = std::filesystem::absolute(documents).string();
            if (std::filesystem::exists(documents, error) &&
                !(std::filesystem::is_directory(documents, error) && std::filesystem::is_empty(documents, error)))
                return CommandLine::CannotWrite(documents, "not a new or empty folder");
        }
        RaceSolver::Session session(bundle, documents);
        std::vector<std::vector<double>> times(N::WorldCount, std::vector<double>(N::LevelsPerWorld));
        int failures = 0;
        bool unloaded = false;
        for (int w = 1; w <= N::WorldCount; ++w) {
            for (int l = 1; l <= N::LevelsPerWorld; ++l) {
                if (onlyWorld && (w != onlyWorld || l != onlyLevel)) continue;
                RaceSolver::Result r = session.Race(w, l, options);
                if (!r.NotLoaded.empty()) {
                    // No time stands for it: no table is written.
                    std::printf("w%d-%d: not loaded\n", w, l);
                    CommandLine::CannotRead(bundle + "/" + N::LevelPath(w, l), r.NotLoaded);
                    ++failures;
                    unloaded = true;
                    continue;
                }
                std::printf("w%d-%d: %s\n", w, l, r.Describe().c_str());
                if (!timesFile.empty() && !options.Idle) {
                    // A level must need the player: left to itself the racer earns no rating on it.
                    RaceSolver::Session::Options idle = options;
                    idle.Idle = true;
                    idle.MaxSeconds = r.RaceTime * RaceSolver::IdleLimitFactor;
                    const RaceSolver::Result alone = session.Race(w, l, idle);
                    if (alone.Finished) {
                        std::printf("w%d-%d: finished with no input: %s\n", w, l, alone.Describe().c_str());
                        ++failures;
                    }
                }
                if (!CommandLine::OutputFlushed()) return CommandLine::Failed;
                if (!r.Finished) {
                    ++failures;
                    // What was near, to see why.
                    const LevelMaker::LevelPlan plan = LevelMaker::PlanLevel(w, l);
                    for (const auto& o : plan.Objects)
                        if (std::abs(o.X - r.X) < 500) std::printf("    near: %s at (%.0f, %.0f)\n", o.Kind.c_str(), o.X, o.Y);
                    for (const auto& p : plan.Pits)
                        if (p.Right > r.X - 800 && p.Left < r.X + 800) std::printf("    pit %.0f .. %.0f\n", p.Left, p.Right);
                    std::printf("    surface here %.0f\n", LevelMaker::SurfaceAt(plan, r.X));
                }
                times[w - 1][l - 1] = r.RaceTime;
            }
        }
        if (!timesFile.empty() && !unloaded) {
            if (!CommandLine::WriteOutput(timesFile, RaceSolver::ReferenceTimesHeader(times))) return CommandLine::Failed;
        }
        return failures == 0 ? CommandLine::Succeeded : CommandLine::Failed;
    });
}

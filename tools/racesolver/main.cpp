// Races every level with the solver's driver and prints each result; with --times FILE it also writes
// the reference times as the level maker's table (the solver's time of each level) and checks that a
// racer left to itself finishes none of them within the slowest rating's time.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/ContentNames.h"
#include "tools/levelmaker/LevelMaker.h"
#include "tools/racesolver/RaceSolver.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: racesolver BUNDLE [--times FILE] [--level W L] [--drawn] [--idle]\n");
        return 2;
    }
    std::string timesFile;
    int onlyWorld = 0, onlyLevel = 0;
    RaceSolver::Session::Options options;
    for (int i = 2; i < argc; ++i) {
        // The session works from the bundle's folder: the table's path is taken from here first.
        if (!std::strcmp(argv[i], "--times") && i + 1 < argc) timesFile = std::filesystem::absolute(argv[++i]).string();
        else if (!std::strcmp(argv[i], "--drawn")) options.Drawn = true;
        else if (!std::strcmp(argv[i], "--idle")) options.Idle = true;
        else if (!std::strcmp(argv[i], "--level") && i + 2 < argc) {
            onlyWorld = std::atoi(argv[++i]);
            onlyLevel = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "racesolver: unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    RaceSolver::Session session(argv[1], "/tmp/racesolver-documents");
    namespace N = ZellCore::ContentNames;
    std::string table;
    int failures = 0;
    for (int w = 1; w <= N::WorldCount; ++w) {
        table += "    {";
        for (int l = 1; l <= N::LevelsPerWorld; ++l) {
            if (onlyWorld && (w != onlyWorld || l != onlyLevel)) continue;
            RaceSolver::Result r = session.Race(w, l, options);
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
            std::fflush(stdout);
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
            char entry[16];
            std::snprintf(entry, sizeof entry, " %.2f,", r.RaceTime);
            table += entry;
        }
        table.back() = '}';
        table += ",\n";
    }
    if (!timesFile.empty()) {
        std::ofstream out(timesFile);
        out << "#pragma once\n// The race solver's time on every level, world by world: each level's reference time (the best\n"
               "// rating's limit). Written by tools/racesolver (racesolver BUNDLE --times FILE) from a bundle made with\n"
               "// the current level maker; the content check fails when the solver's times drift from these.\n"
               "namespace LevelMaker {\ninline constexpr double ReferenceTimes[4][15] = {\n"
            << table << "};\n}  // namespace LevelMaker\n";
        if (!out) {
            std::fprintf(stderr, "racesolver: %s could not be written\n", timesFile.c_str());
            return 1;
        }
    }
    return failures == 0 ? 0 : 1;
}

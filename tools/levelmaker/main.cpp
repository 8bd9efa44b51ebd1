// Writes every level and menu scene of the game below the bundle root, then a stamp file; or, with
// --course, one short course in place of a race level (for quick checks of the race screen).
//   levelmaker BUNDLE_ROOT STAMP_FILE
//   levelmaker --course WORLD LEVEL RUN REFERENCE_TIME ROOT [--ends-in-a-pit]
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content/ContentNames.h"
#include "tools/commandline/CommandLine.h"
#include "tools/levelmaker/LevelMaker.h"

namespace {

// A course's length or time from low to high (the longest level runs about 53,000 units in 37 s).
CLI::Validator Within(const std::string& name, double low, double high, const std::string& unit) {
    // The validator hands back an empty string to accept a value and the message to refuse it,
    // which is CLI11's convention. The bounds themselves are allowed.
    return CLI::Validator(
        [=](const std::string& value) {
            // Text that is no number becomes 0 here, which both ranges in use refuse since they
            // begin at 100 and 0.1. A NaN fails both comparisons and is refused too.
            const double x = std::strtod(value.c_str(), nullptr);
            if (x >= low && x <= high) return std::string();
            char range[64];
            std::snprintf(range, sizeof range, "%g to %g", low, high);
            return name + " must be from " + range + unit + ", not " + value;
        },
        "");
}

}  // namespace

int main(int argc, char** argv) {
    namespace N = ZellCore::ContentNames;
    CLI::App app{"Writes every level and menu scene of the game below the bundle root, then a stamp file; or, with "
                 "--course, one short course in place of a race level.",
                 "levelmaker"};
    std::string bundleRoot, stampFile;
    std::vector<std::string> course;
    auto* root = app.add_option("BUNDLE_ROOT", bundleRoot, "the bundle's root folder")->check(CommandLine::OutputPath());
    auto* stamp = app.add_option("STAMP_FILE", stampFile, "written last, with the count of levels and scenes")->check(CommandLine::OutputPath());
    // The option takes exactly five values, and application_index ties a check to one of them,
    // counted from 0: WORLD is 0, ROOT is 4. Reordering the values means renumbering the checks
    // here and the course indexes in the callback. The two excludes keep the forms of the command
    // apart.
    app.add_option("--course", course, "a short course of RUN display units, its reference time in seconds, written below ROOT")
        ->expected(5)
        ->type_name("WORLD LEVEL RUN REFERENCE_TIME ROOT")
        ->check(CommandLine::WholeNumber.application_index(0))
        ->check(CLI::Range(1, N::WorldCount).application_index(0))
        ->check(CommandLine::WholeNumber.application_index(1))
        ->check(CLI::Range(1, N::LevelsPerWorld).application_index(1))
        ->check(CommandLine::RealNumber.application_index(2))
        ->check(Within("RUN", 100, 100000, " display units").application_index(2))
        ->check(CommandLine::RealNumber.application_index(3))
        ->check(Within("REFERENCE_TIME", 0.1, 3600, " s").application_index(3))
        ->check(CommandLine::OutputPath("ROOT").application_index(4))
        ->excludes(root)
        ->excludes(stamp);
    bool endsInAPit = false;
    app.add_flag("--ends-in-a-pit", endsInAPit, "the course's ground gives way to a pit soon after the start: every racer falls out")
        ->needs("--course");
    return CommandLine::Run(app, argc, argv, [&] {
        // An absent option leaves the vector empty, so a filled one holds all five values and
        // indexes 0 to 4 exist. This form returns without writing a stamp.
        if (!course.empty()) {
            const int world = std::stoi(course[0]), level = std::stoi(course[1]);
            const LevelMaker::LevelPlan plan =
                LevelMaker::PlanShortCourse(world, level, std::stod(course[2]), std::stod(course[3]), endsInAPit);
            LevelMaker::WriteLevel(plan, course[4] + "/" + N::LevelPath(world, level));
            return CommandLine::Succeeded;
        }
        // The two positionals cannot be declared required, because --course runs without them, so
        // their absence is caught here. When both are missing, BUNDLE_ROOT is the one named.
        if (bundleRoot.empty() || stampFile.empty())
            throw CLI::RequiredError(bundleRoot.empty() ? "BUNDLE_ROOT" : "STAMP_FILE");
        using Kind = CommandLine::Place::Kind;
        // This comes ahead of the first write, so a refused pair of paths leaves the disk
        // untouched.
        CommandLine::RefuseOverlaps({{Kind::WritesFolder, "BUNDLE_ROOT", bundleRoot}, {Kind::WritesFile, "STAMP_FILE", stampFile}});
        // create_directories returns false for a folder that already exists, which is no failure.
        // The comma discards that result and lets the error code alone decide.
        std::error_code made;
        if (std::filesystem::create_directories(bundleRoot, made), made)
            return CommandLine::CannotWrite(bundleRoot, made.message());
        // The stamp follows the levels, so an exception thrown while they are written leaves no
        // new stamp behind.
        const int count = LevelMaker::WriteAllLevels(bundleRoot);
        return CommandLine::WriteOutput(stampFile, std::to_string(count) + " levels\n") ? CommandLine::Succeeded
                                                                                         : CommandLine::Failed;
    });
}

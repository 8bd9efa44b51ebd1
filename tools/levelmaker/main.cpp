// Writes every level and menu scene of the game below the bundle root, then a stamp file; or, with
// --course, one short course in place of a race level (for quick checks of the race screen).
//   levelmaker BUNDLE_ROOT STAMP_FILE
//   levelmaker --course WORLD LEVEL RUN REFERENCE_TIME ROOT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "content/ContentNames.h"
#include "tools/levelmaker/LevelMaker.h"

namespace {

double Number(const char* text) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0') throw std::invalid_argument(std::string("not a number: ") + text);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    const bool course = argc == 7 && !std::strcmp(argv[1], "--course");
    if (argc != 3 && !course) {
        std::fprintf(stderr, "usage: levelmaker BUNDLE_ROOT STAMP_FILE\n       levelmaker --course WORLD LEVEL RUN REFERENCE_TIME ROOT\n");
        return 2;
    }
    try {
        if (course) {
            const int world = int(Number(argv[2])), level = int(Number(argv[3]));
            const LevelMaker::LevelPlan plan = LevelMaker::PlanShortCourse(world, level, Number(argv[4]), Number(argv[5]));
            LevelMaker::WriteLevel(plan, std::string(argv[6]) + "/" + ZellCore::ContentNames::LevelPath(world, level));
            return 0;
        }
        const int count = LevelMaker::WriteAllLevels(argv[1]);
        std::ofstream(argv[2]) << count << " levels\n";
    } catch (const std::exception& error) {
        std::fprintf(stderr, "levelmaker: %s\n", error.what());
        return 1;
    }
    return 0;
}

// Writes every level and menu scene of the game below the bundle root, then a stamp file.
//   levelmaker BUNDLE_ROOT STAMP_FILE
#include <cstdio>
#include <exception>
#include <fstream>

#include "tools/levelmaker/LevelMaker.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: levelmaker BUNDLE_ROOT STAMP_FILE\n");
        return 2;
    }
    try {
        const int count = LevelMaker::WriteAllLevels(argv[1]);
        std::ofstream(argv[2]) << count << " levels\n";
    } catch (const std::exception& error) {
        std::fprintf(stderr, "levelmaker: %s\n", error.what());
        return 1;
    }
    return 0;
}

// thememaker FOLDER ROOT OUT.vellumintheme: packs a theme folder into the SDK's theme archive, every file under the
// root directory entry ROOT/.
#include <cstdio>

#include "tools/thememaker/ThemeZip.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER ROOT OUT.vellumintheme\n", argv[0]);
        return 2;
    }
    std::string out = std::string(argv[3]) + ".new";
    if (!ThemeZip::Write(out, ThemeZip::FolderEntries(argv[1], argv[2])) || std::rename(out.c_str(), argv[3]) != 0) {
        std::fprintf(stderr, "thememaker: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

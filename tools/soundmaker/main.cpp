// soundmaker click FILE | soundmaker song FILE | soundmaker game SHARED_DIR
#include "tools/soundmaker/GameSounds.h"
#include "tools/soundmaker/SoundMaker.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundmaker click|song FILE | soundmaker game SHARED_DIR\n");
        return 2;
    }
    const std::string kind = argv[1];
    try {
        if (kind == "click")
            SoundMaker::WriteClick(argv[2]);
        else if (kind == "song")
            SoundMaker::WriteSong(argv[2]);
        else if (kind == "game")
            SoundMaker::WriteGameSounds(argv[2]);
        else {
            std::fprintf(stderr, "soundmaker: unknown sound %s\n", argv[1]);
            return 2;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soundmaker: %s\n", error.what());
        return 1;
    }
    return 0;
}

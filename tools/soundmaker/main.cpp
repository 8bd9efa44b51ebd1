// soundmaker click FILE | soundmaker song FILE | soundmaker game SHARED_DIR
#include "tools/commandline/CommandLine.h"
#include "tools/soundmaker/GameSounds.h"
#include "tools/soundmaker/SoundMaker.h"

#include <string>

int main(int argc, char** argv) {
    CLI::App app{"Makes the demo's click or song, or the game's sound effects and songs in SHARED_DIR's Sfx and Music "
                 "folders.",
                 "soundmaker"};
    std::string kind, target;
    // The action below relies on this check: its last branch takes whatever is neither click nor
    // song to be game.
    app.add_option("KIND", kind, "click, song or game")->required()->check(CLI::IsMember({"click", "song", "game"}));
    app.add_option("TARGET", target, "the sound file (click, song) or the shared content folder (game)")
        ->required()
        ->check(CommandLine::OutputPath());
    return CommandLine::Run(app, argc, argv, [&] {
        if (kind == "click")
            SoundMaker::WriteClick(target);
        else if (kind == "song")
            SoundMaker::WriteSong(target);
        else
            SoundMaker::WriteGameSounds(target);
        // Reached only when the chosen writer returned normally, since the writers report failure
        // by throwing. For game, that means every effect and song was written.
        return CommandLine::Succeeded;
    });
}

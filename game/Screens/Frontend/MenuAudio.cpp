/*
 * Plays menu sounds and songs by name; world songs go through the menu song function, so an engine
 * exception from playing either is logged to stderr and the screen carries on.
 */
#include "game/Screens/Frontend/MenuAudio.h"

#include <cstdio>

#include "engine/Audio/AudioManager.h"
#include "framework/core/Exceptions.h"
#include "services/Race/RaceSound.h"
#include "game/Screens/QuenbyScreen.h"

namespace ZellCore::Screens {

void PlayMenuSound(const std::string& name, float volume) { Gameplay::PlayRaceSound(name, volume); }

void PlayMenuSong(const std::string& name) {
    try {
        Quenby::Audio::AudioManager::PlaySong(name);
    } catch (const Corbel::Framework::Exception& e) {
        std::fprintf(stderr, "menu song '%s': %s\n", name.c_str(), e.what());
    }
}

void PlayWorldSong(int index) {
    // An index outside 0 to 3 plays nothing and logs nothing.
    if (index >= 0 && index <= 3) PlayMenuSong(Quenby::Screens::Screen::WorldSongs[index]);
}

}  // namespace ZellCore::Screens

/*
 * Passes the sound to the audio manager and turns a missing key into one log line; other
 * exceptions still reach the caller.
 */
#include "services/Race/RaceSound.h"

#include <iostream>
#include <set>

#include "engine/Audio/AudioManager.h"
#include "framework/core/Exceptions.h"

namespace ZellCore::Gameplay {

void PlayRaceSound(const std::string& name, float volume) {
    try {
        Quenby::Audio::AudioManager::PlaySound(name, volume);
    } catch (const Corbel::Framework::KeyNotFoundException&) {
        // Static, so the names last between calls; insert reports true just the first time a name
        // goes in.
        static std::set<std::string> reported;
        if (reported.insert(name).second) std::cerr << "race sound '" << name << "' is missing\n";
    }
}

}  // namespace ZellCore::Gameplay

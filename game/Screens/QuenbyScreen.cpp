/*
 * Starts the song for a world index, checking the range first because WorldSongs has just four
 * entries.
 */
#include "game/Screens/QuenbyScreen.h"

#include "engine/Audio/AudioManager.h"

namespace Quenby::Screens {

void Screen::PlayWorldMusic(int index) {
    if (index < 0 || index > 3) return;
    Audio::AudioManager::PlaySong(WorldSongs[index]);
}

}  // namespace Quenby::Screens

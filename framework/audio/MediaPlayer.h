#pragma once
// Plays one song at a time. Playing takes the audio session out of mixing (solo ambient);
// stopping puts it back (ambient), so other applications' music is silenced only meanwhile.
#include "framework/audio/Song.h"

#include <memory>

namespace Corbel::Framework::Audio {
class SoundEffectInstance;
}

namespace Corbel::Framework::Media {

class MediaPlayer {
public:
    // Releases the current song's instance (and its queue) first.
    static void Play(const std::shared_ptr<Song>& song);
    static void Stop();
    static void Pause();
    static void Resume();

    static bool IsMuted();
    static void IsMuted(bool muted);
    // Stored unclamped; applied through the instance's 0..1 clamp.
    static float Volume();
    static void Volume(float volume);
    static bool IsRepeating();
    static void IsRepeating(bool repeating);

    // True when no other audio was playing at start-up.
    static bool GameHasControl();
    // On becoming active: plays a repeating song again.
    static void ResumeAfterActivation();
};

}  // namespace Corbel::Framework::Media

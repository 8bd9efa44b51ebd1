#pragma once
// The application's audio session: its category follows whether other audio plays, and
// interruptions pause the game's sound and restart its looping sounds afterwards.
#include <cstdint>

namespace Corbel::Framework::Audio {

class AudioSessionManager {
public:
    // Once per game, on the main thread: initialise, subscribe to interruptions, choose the
    // category from whether other audio plays, activate.
    static void Setup();
    static bool IsSessionActive();
    // Whether other audio was playing when the session was set up.
    static bool OtherAudioWasPlayingAtStart();
    // Whether other audio is playing now.
    static bool IsOtherAudioPlaying();
    // Errors of the change are ignored.
    static void SetCategory(std::uint32_t category);

    static void OnInterruptionBegan();
    static void OnInterruptionEnded();
};

}  // namespace Corbel::Framework::Audio

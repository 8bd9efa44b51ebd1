#pragma once
// The one audio worker thread: commands run one at a time, in the order posted.
// The worker starts on first use and is shut down and joined at process exit.
#include "framework/audio/AudioCommand.h"
#include "framework/audio/SoundState.h"

namespace Corbel::Framework::Audio {

class AudioCommandQueue {
public:
    // Throws ObjectDisposedException once shut down.
    static void Post(AudioCommand command);
    // Asks the worker to end at the top of its loop (commands still waiting are dropped); later posts fail.
    static void Shutdown();
    static bool IsShutDown();
    static SoundState GetState(const InternalSoundEffectInstance& instance);
    // Posts a command that restarts every registered looping instance.
    static void RestartRegistered();
};

}  // namespace Corbel::Framework::Audio

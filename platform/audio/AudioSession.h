#pragma once
// The application's audio session: category, activation, whether other audio plays, interruptions.
// On this machine nothing else interrupts; the host (or a test) begins and ends interruptions.
#include "platform/audio/AudioTypes.h"

#include <cstdint>
#include <functional>

namespace Platform {

class AudioSession {
public:
    using Listener = std::function<void()>;

    static AudioStatus Initialize();
    static void SetInterruptionListeners(Listener began, Listener ended);
    static AudioStatus SetActive(bool active);
    static bool IsActive();
    static bool OtherAudioIsPlaying();
    static AudioStatus SetCategory(std::uint32_t category);
    static std::uint32_t Category();

    // Host and test controls.
    static void SetOtherAudioPlaying(bool playing);
    static void FailCategoryChanges(bool fail);
    // Suspends the running output queues, then tells the began listener.
    static void BeginInterruption();
    static void EndInterruption();
};

}  // namespace Platform

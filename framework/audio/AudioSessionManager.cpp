/*
 * Keeps two atomic flags beside the platform session: whether it is active, which the worker
 * consults before playing a sound, and whether other audio played at set-up. Setup fills both and
 * installs the interruption handlers, which then keep the first one current.
 */
#include "framework/audio/AudioSessionManager.h"

#include "framework/audio/AudioCommandQueue.h"
#include "platform/audio/AudioSession.h"

#include <atomic>

namespace Corbel::Framework::Audio {

namespace {
std::atomic<bool> sessionActive{false};
std::atomic<bool> otherAudioAtStart{false};
}  // namespace

void AudioSessionManager::Setup() {
    Platform::AudioSession::Initialize();
    // The function-local static makes a repeated Setup subscribe only once.
    static const bool subscribed = [] {
        Platform::AudioSession::SetInterruptionListeners(OnInterruptionBegan, OnInterruptionEnded);
        return true;
    }();
    (void)subscribed;
    // Sampled before activation, since a solo session would silence the audio being asked about.
    const bool otherAudio = Platform::AudioSession::OtherAudioIsPlaying();
    otherAudioAtStart.store(otherAudio);
    SetCategory(otherAudio ? Platform::kAudioSessionCategoryAmbientSound
                           : Platform::kAudioSessionCategorySoloAmbientSound);
    Platform::AudioSession::SetActive(true);
    sessionActive.store(true);
}

bool AudioSessionManager::IsSessionActive() { return sessionActive.load(); }

bool AudioSessionManager::OtherAudioWasPlayingAtStart() { return otherAudioAtStart.load(); }

bool AudioSessionManager::IsOtherAudioPlaying() { return Platform::AudioSession::OtherAudioIsPlaying(); }

void AudioSessionManager::SetCategory(std::uint32_t category) { Platform::AudioSession::SetCategory(category); }

void AudioSessionManager::OnInterruptionBegan() {
    // Cleared first, so a Play command running meanwhile already sees the session as inactive.
    sessionActive.store(false);
    Platform::AudioSession::SetActive(false);
}

void AudioSessionManager::OnInterruptionEnded() {
    Platform::AudioSession::SetActive(true);
    sessionActive.store(true);
    // Comes last because the restarted queues need the session active again.
    AudioCommandQueue::RestartRegistered();
}

}  // namespace Corbel::Framework::Audio

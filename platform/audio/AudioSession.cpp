/*
 * Holds the process-wide session settings behind one mutex and passes interruptions on. The
 * other-audio flag and the category failure are set by the host and show up in what the client
 * calls return. SetActive and SetCategory work only after Initialize. Listeners are copied out
 * under the lock and called after its release, so they may use the session themselves.
 */
#include "platform/audio/AudioSession.h"

#include "platform/audio/AudioOutput.h"

#include <mutex>

namespace Platform {

namespace {
struct SessionState {
    std::mutex Mutex;
    bool Initialized = false;
    bool Active = false;
    bool OtherAudio = false;
    bool FailCategory = false;
    std::uint32_t Category = kAudioSessionCategorySoloAmbientSound;
    AudioSession::Listener Began;
    AudioSession::Listener Ended;
};

SessionState& SessionStateOf() {
    static SessionState state;
    return state;
}
}  // namespace

AudioStatus AudioSession::Initialize() {
    std::lock_guard lock(SessionStateOf().Mutex);
    SessionStateOf().Initialized = true;
    return kAudioOk;
}

void AudioSession::SetInterruptionListeners(Listener began, Listener ended) {
    std::lock_guard lock(SessionStateOf().Mutex);
    SessionStateOf().Began = std::move(began);
    SessionStateOf().Ended = std::move(ended);
}

AudioStatus AudioSession::SetActive(bool active) {
    std::lock_guard lock(SessionStateOf().Mutex);
    if (!SessionStateOf().Initialized) return AudioStatus(FourCharCode("!ini"));
    SessionStateOf().Active = active;
    return kAudioOk;
}

bool AudioSession::IsActive() {
    std::lock_guard lock(SessionStateOf().Mutex);
    return SessionStateOf().Active;
}

bool AudioSession::OtherAudioIsPlaying() {
    std::lock_guard lock(SessionStateOf().Mutex);
    return SessionStateOf().OtherAudio;
}

AudioStatus AudioSession::SetCategory(std::uint32_t category) {
    std::lock_guard lock(SessionStateOf().Mutex);
    if (!SessionStateOf().Initialized) return AudioStatus(FourCharCode("!ini"));
    // Checked before the store, so a refused change leaves the earlier category in force.
    if (SessionStateOf().FailCategory) return AudioStatus(FourCharCode("!cat"));
    SessionStateOf().Category = category;
    return kAudioOk;
}

std::uint32_t AudioSession::Category() {
    std::lock_guard lock(SessionStateOf().Mutex);
    return SessionStateOf().Category;
}

void AudioSession::SetOtherAudioPlaying(bool playing) {
    std::lock_guard lock(SessionStateOf().Mutex);
    SessionStateOf().OtherAudio = playing;
}

void AudioSession::FailCategoryChanges(bool fail) {
    std::lock_guard lock(SessionStateOf().Mutex);
    SessionStateOf().FailCategory = fail;
}

void AudioSession::BeginInterruption() {
    // Comes before the session lock is taken: it runs the queues' listeners on this thread, and
    // one that called the session would block on a held mutex. By the time began runs, the queues
    // are suspended.
    AudioOutput::InterruptAll();
    Listener began;
    {
        std::lock_guard lock(SessionStateOf().Mutex);
        began = SessionStateOf().Began;
    }
    if (began) began();
}

void AudioSession::EndInterruption() {
    Listener ended;
    {
        std::lock_guard lock(SessionStateOf().Mutex);
        ended = SessionStateOf().Ended;
    }
    // Nothing here restarts the queues or changes the active flag; that is left to the listener.
    if (ended) ended();
}

}  // namespace Platform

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

SessionState& State() {
    static SessionState state;
    return state;
}
}  // namespace

AudioStatus AudioSession::Initialize() {
    std::lock_guard lock(State().Mutex);
    State().Initialized = true;
    return kAudioOk;
}

void AudioSession::SetInterruptionListeners(Listener began, Listener ended) {
    std::lock_guard lock(State().Mutex);
    State().Began = std::move(began);
    State().Ended = std::move(ended);
}

AudioStatus AudioSession::SetActive(bool active) {
    std::lock_guard lock(State().Mutex);
    if (!State().Initialized) return AudioStatus(FourCharCode("!ini"));
    State().Active = active;
    return kAudioOk;
}

bool AudioSession::IsActive() {
    std::lock_guard lock(State().Mutex);
    return State().Active;
}

bool AudioSession::OtherAudioIsPlaying() {
    std::lock_guard lock(State().Mutex);
    return State().OtherAudio;
}

AudioStatus AudioSession::SetCategory(std::uint32_t category) {
    std::lock_guard lock(State().Mutex);
    if (!State().Initialized) return AudioStatus(FourCharCode("!ini"));
    if (State().FailCategory) return AudioStatus(FourCharCode("!cat"));
    State().Category = category;
    return kAudioOk;
}

std::uint32_t AudioSession::Category() {
    std::lock_guard lock(State().Mutex);
    return State().Category;
}

void AudioSession::SetOtherAudioPlaying(bool playing) {
    std::lock_guard lock(State().Mutex);
    State().OtherAudio = playing;
}

void AudioSession::FailCategoryChanges(bool fail) {
    std::lock_guard lock(State().Mutex);
    State().FailCategory = fail;
}

void AudioSession::BeginInterruption() {
    AudioOutput::InterruptAll();
    Listener began;
    {
        std::lock_guard lock(State().Mutex);
        began = State().Began;
    }
    if (began) began();
}

void AudioSession::EndInterruption() {
    Listener ended;
    {
        std::lock_guard lock(State().Mutex);
        ended = State().Ended;
    }
    if (ended) ended();
}

}  // namespace Platform

/*
 * Drives the live queues from one of two clocks. The SDL callback pulls rendered audio out of them
 * and mixes it, while CompleteBuffers steps them by hand, one buffer at a time. Both copy the
 * queue list under the state's mutex, work on each queue under that queue's own mutex, and deliver
 * the collected notices once those locks are released, so client callbacks may call back into the
 * queues. The first queue added opens the device, so the mode must be set before that.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/audio/AudioQueue.h"
#include "platform/audio/MixLimiter.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace Platform {

namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;

// Set once the state below is destroyed at exit: queues released later just leave.
std::atomic<bool> stateGone{false};

struct OutputState {
    std::mutex Mutex;
    AudioOutput::Mode Mode = AudioOutput::Mode::Device;
    std::vector<std::shared_ptr<AudioQueue>> Queues;
    std::size_t Created = 0;
    int FailStarts = 0;
    AudioStatus FailStatus = kAudioOk;
    // 0 means no device is open; DeviceTried keeps a failed opening from being repeated with each
    // new queue.
    SDL_AudioDeviceID Device = 0;
    bool DeviceTried = false;
    std::atomic<std::int64_t> ManualSleptMs{0};

    ~OutputState() {
        // If SDL's audio was already shut down, the device went with it and must not be closed
        // again.
        if (Device != 0 && SDL_WasInit(SDL_INIT_AUDIO) != 0) {
            SDL_CloseAudioDevice(Device);
            SDL_QuitSubSystem(SDL_INIT_AUDIO);  // releases what the audio driver holds
        }
        stateGone.store(true);
    }
};

OutputState& State() {
    static OutputState state;
    return state;
}

void MixCallback(void*, Uint8* stream, int len);

SDL_AudioDeviceID OpenDevice(bool dummy) {
    // SDL picks its driver while the audio subsystem starts, so the hint has to come first.
    if (dummy) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec want{};
    want.freq = kDeviceRate;
    want.format = AUDIO_S16SYS;
    want.channels = kDeviceChannels;
    // 1024 frames at 44100 Hz is about 23 ms a callback; at 4 bytes a frame Mix is then asked for
    // 4096 bytes.
    want.samples = 1024;
    want.callback = MixCallback;
    SDL_AudioSpec have{};
    // With no changes allowed, SDL converts to whatever the hardware takes, so the callback can
    // rely on the wanted format.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // Undoes the init above, so a second attempt can start the subsystem afresh with the dummy
    // driver.
    if (device == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
}

// Called with the state's mutex held, when the first queue is added.
void EnsureDevice(OutputState& state) {
    // Manual mode returns without marking the attempt, so a device can still be opened after a
    // later mode change.
    if (state.Mode == AudioOutput::Mode::Manual || state.DeviceTried) return;
    state.DeviceTried = true;
    if (state.Mode == AudioOutput::Mode::Device) state.Device = OpenDevice(false);
    if (state.Device == 0) state.Device = OpenDevice(true);
    if (state.Device == 0)
        std::fprintf(stderr, "audio: no output device (%s); sounds are silent\n", SDL_GetError());
    else
        SDL_PauseAudioDevice(state.Device, 0);
}

// Into `out`, reusing its storage.
void SnapshotInto(std::vector<std::shared_ptr<AudioQueue>>& out) {
    out.clear();
    if (stateGone.load()) return;
    OutputState& state = State();
    std::lock_guard lock(state.Mutex);
    // The shared pointers keep a queue alive for the caller even if it is disposed and removed
    // meanwhile.
    out.assign(state.Queues.begin(), state.Queues.end());
}

std::vector<std::shared_ptr<AudioQueue>> Snapshot() {
    std::vector<std::shared_ptr<AudioQueue>> queues;
    SnapshotInto(queues);
    return queues;
}

}  // namespace

// The device callback lives here so it can reach the queues' private rendering.
struct AudioOutputMixer {
    // Runs every few milliseconds: the lists keep their storage between calls. The queues are summed at full
    // range and the limiter brings the sum to 16 bits, so that sounds playing together never clip.
    static void Mix(Uint8* stream, int len) {
        thread_local std::vector<std::shared_ptr<AudioQueue>> queues;
        thread_local std::vector<AudioQueue::Notice> notices;
        thread_local std::vector<std::int32_t> sum;
        thread_local std::vector<std::int16_t> samples;
        // Shared by all calls, since its gain carries over from one block to the next.
        static MixLimiter limiter(kDeviceRate, kDeviceChannels);
        const int count = len / int(sizeof(std::int16_t));
        sum.assign(std::size_t(count), 0);
        samples.resize(std::size_t(count));
        SnapshotInto(queues);
        // The length is in bytes of 16-bit output, although sum holds 32-bit samples: 4096 bytes
        // fill 2048 of them.
        for (const auto& queue : queues) queue->Render(sum.data(), count * int(sizeof(std::int16_t)), notices);
        limiter.Limit(sum.data(), samples.data(), count);
        // Also silences an odd last byte, which the copy of whole samples does not reach.
        std::fill(stream, stream + len, Uint8(0));
        std::memcpy(stream, samples.data(), std::size_t(count) * sizeof(std::int16_t));
        for (const auto& notice : notices) notice.Deliver();
        notices.clear();
        queues.clear();
    }
};

namespace {
void MixCallback(void*, Uint8* stream, int len) { AudioOutputMixer::Mix(stream, len); }
}  // namespace

void AudioOutput::Mix(std::uint8_t* stream, int len) { AudioOutputMixer::Mix(stream, len); }

void AudioOutput::SetMode(Mode mode) {
    OutputState& state = State();
    std::lock_guard lock(state.Mutex);
    state.Mode = mode;
}

AudioOutput::Mode AudioOutput::GetMode() {
    OutputState& state = State();
    std::lock_guard lock(state.Mutex);
    return state.Mode;
}

int AudioOutput::CompleteBuffers() {
    std::vector<AudioQueue::Notice> notices;
    for (const auto& queue : Snapshot()) queue->Step(notices);
    int completed = 0;
    for (const auto& notice : notices) {
        // Notices without a buffer report a running change and are not counted: two finished
        // buffers and one stopped queue return 2.
        if (notice.Completed) ++completed;
        notice.Deliver();
    }
    return completed;
}

std::vector<std::shared_ptr<AudioQueue>> AudioOutput::LiveQueues() { return Snapshot(); }

std::size_t AudioOutput::QueuesCreated() {
    OutputState& state = State();
    std::lock_guard lock(state.Mutex);
    return state.Created;
}

void AudioOutput::FailNextStarts(int count, AudioStatus status) {
    OutputState& state = State();
    std::lock_guard lock(state.Mutex);
    state.FailStarts = count;
    state.FailStatus = status;
}

void AudioOutput::Sleep(std::chrono::milliseconds duration) {
    if (GetMode() == Mode::Manual)
        State().ManualSleptMs += duration.count();
    else
        std::this_thread::sleep_for(duration);
}

std::chrono::milliseconds AudioOutput::ManualTimeSlept() {
    return std::chrono::milliseconds(State().ManualSleptMs.load());
}

void AudioOutput::InterruptAll() {
    std::vector<AudioQueue::Notice> notices;
    for (const auto& queue : Snapshot()) {
        std::lock_guard lock(queue->mutex_);
        queue->InterruptLocked(notices);
    }
    for (const auto& notice : notices) notice.Deliver();
}

void AudioOutput::Add(const std::shared_ptr<AudioQueue>& queue) {
    if (stateGone.load()) return;
    OutputState& state = State();
    std::lock_guard lock(state.Mutex);
    EnsureDevice(state);
    // This reference keeps the queue alive until Dispose removes it, even if the client lets go of
    // its own.
    state.Queues.push_back(queue);
    ++state.Created;
}

void AudioOutput::Remove(const AudioQueue* queue) {
    if (stateGone.load()) return;
    OutputState& state = State();
    std::lock_guard lock(state.Mutex);
    std::erase_if(state.Queues, [queue](const auto& q) { return q.get() == queue; });
}

bool AudioOutput::TakeStartFailure(AudioStatus& status) {
    if (stateGone.load()) return false;
    OutputState& state = State();
    std::lock_guard lock(state.Mutex);
    if (state.FailStarts <= 0) return false;
    --state.FailStarts;
    status = state.FailStatus;
    return true;
}

}  // namespace Platform

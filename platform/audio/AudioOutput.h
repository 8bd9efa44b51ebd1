#pragma once
// Where the output queues play: an SDL2 audio device (or SDL's dummy driver when headless or when
// no device opens), or a manual clock on which the caller decides when buffers finish playing.
#include "platform/audio/AudioTypes.h"

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <memory>
#include <vector>

namespace Platform {

class AudioQueue;

class AudioOutput {
public:
    enum class Mode { Device, Dummy, Manual };

    // Chosen before the first queue is made; Device is the default.
    static void SetMode(Mode mode);
    static Mode GetMode();

    // Manual clock: every running queue finishes its oldest enqueued buffer (a queue asked to stop
    // that has run dry stops instead). Callbacks run on the calling thread. Returns the buffers finished.
    static int CompleteBuffers();

    // Queues made and not yet disposed, oldest first; and how many were ever made.
    static std::vector<std::shared_ptr<AudioQueue>> LiveQueues();
    static std::size_t QueuesCreated();

    // The next `count` queue starts fail with `status` (hardware in use, for instance).
    static void FailNextStarts(int count, AudioStatus status);

    // Waits on the audio clock: real time, or on the manual clock only counted.
    static void Sleep(std::chrono::milliseconds duration);
    static std::chrono::milliseconds ManualTimeSlept();

    // Suspends every running queue, keeping its buffers; Start resumes it.
    static void InterruptAll();

    // The running queues' next len bytes of 44.1 kHz stereo 16-bit, mixed into stream (written over), as the
    // device plays them. The device calls it; with the manual clock, which opens no device, its caller plays.
    static void Mix(std::uint8_t* stream, int len);

private:
    friend class AudioQueue;
    static void Add(const std::shared_ptr<AudioQueue>& queue);
    static void Remove(const AudioQueue* queue);
    static bool TakeStartFailure(AudioStatus& status);
};

}  // namespace Platform

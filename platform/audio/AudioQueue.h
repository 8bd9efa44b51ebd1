#pragma once
// An output audio queue: buffers of PCM are enqueued, played in order through the audio output,
// and handed back through the output callback once played. Callbacks come on the output's thread
// (the SDL audio thread, or the caller of AudioOutput::CompleteBuffers on the manual clock); the
// running listener also comes synchronously from Start, Pause and Stop.
#include "platform/audio/AudioTypes.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform {

struct AudioQueueBuffer {
    std::uint32_t AudioDataBytesCapacity = 0;
    void* AudioData = nullptr;
    std::uint32_t AudioDataByteSize = 0;
};

class AudioQueue : public std::enable_shared_from_this<AudioQueue> {
public:
    using OutputCallback = std::function<void(AudioQueueBuffer* buffer)>;
    using RunningListener = std::function<void(bool isRunning)>;

    // Only packed signed 16-bit linear PCM is accepted; null with status set otherwise.
    static std::shared_ptr<AudioQueue> NewOutput(const AudioStreamFormat& format, OutputCallback callback,
                                                 AudioStatus* status = nullptr);
    ~AudioQueue();
    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    AudioStatus SetRunningListener(RunningListener listener);
    AudioStatus RemoveRunningListener();
    AudioStatus SetCodecPolicy(std::uint32_t policy);
    AudioStatus SetMagicCookie(const std::vector<std::uint8_t>& cookie);
    AudioStatus AllocateBuffer(std::uint32_t capacity, AudioQueueBuffer** buffer);
    AudioStatus EnqueueBuffer(AudioQueueBuffer* buffer, std::uint32_t packetCount,
                              const AudioPacketDescription* descriptions);
    AudioStatus Prime();
    AudioStatus Start();
    AudioStatus Pause();
    // Immediate: drops the enqueued buffers (no callbacks) and stops now.
    // Otherwise: stops once the enqueued buffers have played.
    AudioStatus Stop(bool immediate);
    AudioStatus SetVolume(float volume);
    AudioStatus Dispose();

    bool IsRunning() const;
    bool IsPaused() const;
    bool IsDisposed() const;
    bool IsBufferEnqueued(const AudioQueueBuffer* buffer) const;
    std::size_t EnqueuedCount() const;
    float Volume() const;
    std::uint32_t CodecPolicy() const;
    const AudioStreamFormat& Format() const { return format_; }
    // Bytes handed to the output so far.
    std::uint64_t BytesPlayed() const;

private:
    friend class AudioOutput;
    friend struct AudioOutputMixer;
    struct Storage {
        AudioQueueBuffer Header;
        std::vector<std::uint8_t> Bytes;
    };
    struct Pending {
        AudioQueueBuffer* Buffer;
        std::uint32_t Size;
        std::uint32_t Offset;
    };
    // Something to tell the client once no lock is held.
    struct Notice {
        AudioQueueBuffer* Completed;  // null: running changed
        bool Running;
        OutputCallback Callback;
        RunningListener Listener;
        void Deliver() const;
    };
    Notice Completion(AudioQueueBuffer* buffer) const { return {buffer, running_, callback_, nullptr}; }

    explicit AudioQueue(const AudioStreamFormat& format, OutputCallback callback);
    Storage* Owns(const AudioQueueBuffer* buffer);
    // Running changed under the lock; the notice is delivered by the caller.
    void SetRunningLocked(bool running, std::vector<Notice>& notices);
    void Deliver(std::vector<Notice>& notices);
    // Manual clock: completes the head buffer or ends a stopping queue that ran dry.
    void Step(std::vector<Notice>& notices);
    // Device clock: adds its next len bytes of 44.1 kHz stereo 16-bit, at its volume, to the mix's samples.
    void Render(std::int32_t* mix, int len, std::vector<Notice>& notices);
    void InterruptLocked(std::vector<Notice>& notices);

    const AudioStreamFormat format_;
    OutputCallback callback_;
    mutable std::mutex mutex_;
    RunningListener listener_;
    std::vector<std::unique_ptr<Storage>> buffers_;
    std::deque<Pending> enqueued_;
    std::vector<std::uint8_t> cookie_;
    void* converter_ = nullptr;  // SDL_AudioStream*
    std::vector<std::uint8_t> mixScratch_;  // converted audio of one device callback
    bool running_ = false;
    bool paused_ = false;
    bool stopping_ = false;
    bool primed_ = false;
    bool disposed_ = false;
    float volume_ = 1.0f;
    std::uint32_t codecPolicy_ = 0;
    std::uint64_t bytesPlayed_ = 0;
};

}  // namespace Platform

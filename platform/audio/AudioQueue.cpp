/*
 * Plays client buffers in order and hands each back when its data has been consumed. EnqueueBuffer
 * appends to a pending list; while the queue runs, Render (device clock) feeds the list through an
 * SDL converter into the mix, or Step (manual clock) simply completes the head. One mutex guards
 * the changing state. Callbacks and listener calls are recorded as notices under it and delivered
 * after it is released, because the mutex is not recursive and clients may call the queue again
 * from them.
 */
#include "platform/audio/AudioQueue.h"

#include "platform/audio/AudioOutput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {
// Must match the rate and channels the output opens its device with, since Render adds its samples
// straight into that mix.
constexpr int kQueueDeviceRate = 44100;
constexpr int kQueueDeviceChannels = 2;
constexpr std::uint32_t kFeedChunk = 4096;
}  // namespace

void AudioQueue::Notice::Deliver() const {
    if (Completed) {
        if (Callback) Callback(Completed);
    } else if (Listener) {
        Listener(Running);
    }
}

std::shared_ptr<AudioQueue> AudioQueue::NewOutput(const AudioStreamFormat& format, OutputCallback callback,
                                                  AudioStatus* status) {
    const bool pcm16 = format.FormatId == kAudioFormatLinearPCM && format.BitsPerChannel == 16 &&
                       format.ChannelsPerFrame > 0 && format.FramesPerPacket == 1 &&
                       format.BytesPerFrame == 2 * format.ChannelsPerFrame && format.SampleRate > 0;
    if (!pcm16) {
        if (status) *status = AudioStatus(FourCharCode("fmt?"));
        return nullptr;
    }
    std::shared_ptr<AudioQueue> queue(new AudioQueue(format, std::move(callback)));
    AudioOutput::Add(queue);
    if (status) *status = kAudioOk;
    return queue;
}

AudioQueue::AudioQueue(const AudioStreamFormat& format, OutputCallback callback)
    : format_(format), callback_(std::move(callback)) {}

AudioQueue::~AudioQueue() {
    if (converter_) SDL_FreeAudioStream(static_cast<SDL_AudioStream*>(converter_));
}

AudioStatus AudioQueue::SetRunningListener(RunningListener listener) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueDisposed;
    listener_ = std::move(listener);
    return kAudioOk;
}

AudioStatus AudioQueue::RemoveRunningListener() {
    std::lock_guard lock(mutex_);
    listener_ = nullptr;
    return kAudioOk;
}

AudioStatus AudioQueue::SetCodecPolicy(std::uint32_t policy) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueDisposed;
    codecPolicy_ = policy;
    return kAudioOk;
}

AudioStatus AudioQueue::SetMagicCookie(const std::vector<std::uint8_t>& cookie) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueDisposed;
    cookie_ = cookie;
    return kAudioOk;
}

AudioStatus AudioQueue::AllocateBuffer(std::uint32_t capacity, AudioQueueBuffer** buffer) {
    if (!buffer || capacity == 0) return kAudioParamError;
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueDisposed;
    // Each buffer is its own allocation, so the header address given to the client stays valid
    // while buffers_ grows. It lives as long as the queue.
    auto storage = std::make_unique<Storage>();
    storage->Bytes.resize(capacity);
    storage->Header.AudioDataBytesCapacity = capacity;
    storage->Header.AudioData = storage->Bytes.data();
    *buffer = &storage->Header;
    buffers_.push_back(std::move(storage));
    return kAudioOk;
}

AudioQueue::Storage* AudioQueue::Owns(const AudioQueueBuffer* buffer) {
    for (auto& storage : buffers_)
        if (&storage->Header == buffer) return storage.get();
    return nullptr;
}

AudioStatus AudioQueue::EnqueueBuffer(AudioQueueBuffer* buffer, std::uint32_t packetCount,
                                      const AudioPacketDescription* descriptions) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueDisposed;
    if (!Owns(buffer)) return kAudioQueueInvalidBuffer;
    if (buffer->AudioDataByteSize == 0) return kAudioQueueBufferEmpty;
    if (buffer->AudioDataByteSize > buffer->AudioDataBytesCapacity) return kAudioParamError;
    for (const auto& pending : enqueued_)
        if (pending.Buffer == buffer) return kAudioQueueBufferEnqueuedTwice;
    // The size is fixed here, but the audio is not copied: the client must leave the data alone
    // until the buffer is handed back.
    enqueued_.push_back({buffer, buffer->AudioDataByteSize, 0});
    return kAudioOk;
}

AudioStatus AudioQueue::Prime() {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueDisposed;
    primed_ = true;
    return kAudioOk;
}

void AudioQueue::SetRunningLocked(bool running, std::vector<Notice>& notices) {
    // No change, no notice: a second Start on a running queue does not call the listener again.
    if (running_ == running) return;
    running_ = running;
    notices.push_back({nullptr, running, nullptr, listener_});
}

void AudioQueue::Deliver(std::vector<Notice>& notices) {
    for (const auto& notice : notices) notice.Deliver();
}

AudioStatus AudioQueue::Start() {
    AudioStatus failure = kAudioOk;
    if (AudioOutput::TakeStartFailure(failure)) return failure;
    std::vector<Notice> notices;
    {
        std::lock_guard lock(mutex_);
        if (disposed_) return kAudioQueueDisposed;
        paused_ = false;
        SetRunningLocked(true, notices);
    }
    Deliver(notices);
    return kAudioOk;
}

AudioStatus AudioQueue::Pause() {
    std::vector<Notice> notices;
    {
        std::lock_guard lock(mutex_);
        if (disposed_) return kAudioQueueDisposed;
        paused_ = true;
        SetRunningLocked(false, notices);
    }
    Deliver(notices);
    return kAudioOk;
}

AudioStatus AudioQueue::Stop(bool immediate) {
    std::vector<Notice> notices;
    {
        std::lock_guard lock(mutex_);
        if (disposed_) return kAudioQueueDisposed;
        if (immediate) {
            enqueued_.clear();
            // Audio already converted would otherwise be heard at the next Start.
            if (converter_) SDL_AudioStreamClear(static_cast<SDL_AudioStream*>(converter_));
            paused_ = false;
            stopping_ = false;
            primed_ = false;
            SetRunningLocked(false, notices);
        } else {
            // Only a request: Step or Render ends the run once the buffers are used up, and both
            // skip a queue that is not running.
            stopping_ = true;
        }
    }
    Deliver(notices);
    return kAudioOk;
}

AudioStatus AudioQueue::SetVolume(float volume) {
    std::lock_guard lock(mutex_);
    if (disposed_) return kAudioQueueDisposed;
    // NaN would pass through the clamp in Render, so it becomes silence here. Other values are
    // kept as given: 1.5 is reported by Volume but plays as 1.
    volume_ = std::isnan(volume) ? 0.0f : volume;  // the mix turns it into an integer level
    return kAudioOk;
}

AudioStatus AudioQueue::Dispose() {
    {
        std::lock_guard lock(mutex_);
        if (disposed_) return kAudioQueueDisposed;
        disposed_ = true;
        running_ = false;
        enqueued_.clear();
        listener_ = nullptr;
        callback_ = nullptr;
    }
    // Outside the lock, as Remove takes the output's mutex and drops its reference to this queue.
    AudioOutput::Remove(this);
    return kAudioOk;
}

bool AudioQueue::IsRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool AudioQueue::IsPaused() const {
    std::lock_guard lock(mutex_);
    return paused_;
}

bool AudioQueue::IsDisposed() const {
    std::lock_guard lock(mutex_);
    return disposed_;
}

bool AudioQueue::IsBufferEnqueued(const AudioQueueBuffer* buffer) const {
    std::lock_guard lock(mutex_);
    return std::any_of(enqueued_.begin(), enqueued_.end(), [buffer](const Pending& p) { return p.Buffer == buffer; });
}

std::size_t AudioQueue::EnqueuedCount() const {
    std::lock_guard lock(mutex_);
    return enqueued_.size();
}

float AudioQueue::Volume() const {
    std::lock_guard lock(mutex_);
    return volume_;
}

std::uint32_t AudioQueue::CodecPolicy() const {
    std::lock_guard lock(mutex_);
    return codecPolicy_;
}

std::uint64_t AudioQueue::BytesPlayed() const {
    std::lock_guard lock(mutex_);
    return bytesPlayed_;
}

void AudioQueue::InterruptLocked(std::vector<Notice>& notices) {
    if (!disposed_) SetRunningLocked(false, notices);
}

void AudioQueue::Step(std::vector<Notice>& notices) {
    std::lock_guard lock(mutex_);
    if (disposed_ || !running_) return;
    if (!enqueued_.empty()) {
        const Pending head = enqueued_.front();
        enqueued_.pop_front();
        // Counts only what Render has not already fed: a 10000-byte buffer with 4096 bytes fed
        // adds 5904.
        bytesPlayed_ += head.Size - head.Offset;
        notices.push_back(Completion(head.Buffer));
    } else if (stopping_) {
        // Reached on the step after the last buffer completed, so its callback can still enqueue
        // more before the queue stops.
        stopping_ = false;
        SetRunningLocked(false, notices);
    }
}

void AudioQueue::Render(std::int32_t* mix, int len, std::vector<Notice>& notices) {
    std::lock_guard lock(mutex_);
    if (disposed_ || !running_) return;
    if (!converter_) {
        // Made on the first render and kept between calls, since the resampler carries state from
        // one to the next.
        converter_ = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(format_.ChannelsPerFrame), int(format_.SampleRate),
                                        AUDIO_S16SYS, kQueueDeviceChannels, kQueueDeviceRate);
        if (!converter_) return;
    }
    auto* stream = static_cast<SDL_AudioStream*>(converter_);
    // Whole frames only: the converter refuses a partial one.
    const std::uint32_t feedChunk = std::max(format_.BytesPerFrame, kFeedChunk - kFeedChunk % format_.BytesPerFrame);
    // A chunk is cut to whole frames: 6-byte frames give 4092, and frames larger than 4096 bytes
    // are fed one at a time. Feeding stops once the converter holds len bytes. For 22050 Hz mono,
    // 4096 output bytes need about 1024 input bytes.
    while (SDL_AudioStreamAvailable(stream) < len && !enqueued_.empty()) {
        Pending& head = enqueued_.front();
        const std::uint32_t chunk = std::min(feedChunk, head.Size - head.Offset);
        const void* data = static_cast<std::uint8_t*>(head.Buffer->AudioData) + head.Offset;
        if (SDL_AudioStreamPut(stream, data, int(chunk)) == 0) bytesPlayed_ += chunk;
        // Advances even when the converter refuses the chunk, so a bad one cannot hold the loop
        // forever.
        head.Offset += chunk;
        if (head.Offset >= head.Size) {
            // Has to precede pop_front, which ends the life of head. The buffer counts as played
            // once the converter has it, slightly before it is heard.
            notices.push_back(Completion(head.Buffer));
            enqueued_.pop_front();
        }
    }
    // Brings out the tail the resampler holds back for input that will not come. Done only when
    // stopping, since a flush in mid-stream leaves a gap.
    if (enqueued_.empty() && stopping_) SDL_AudioStreamFlush(stream);
    if (mixScratch_.size() < std::size_t(len)) mixScratch_.resize(std::size_t(len));
    // May be less than len; the rest of the mix is left as it was, so this queue is silent there.
    const int got = SDL_AudioStreamGet(stream, mixScratch_.data(), len);
    if (got > 0) {
        // Summed at full range: the output brings the whole mix to 16 bits.
        const float clamped = std::clamp(volume_, 0.0f, 1.0f);
        const int samples = got / int(sizeof(std::int16_t));
        for (int i = 0; i < samples; ++i) {
            std::int16_t sample;
            std::memcpy(&sample, mixScratch_.data() + std::size_t(i) * sizeof sample, sizeof sample);
            mix[i] += std::int32_t(std::lround(float(sample) * clamped));
        }
    }
    // An empty list alone is not enough: converted audio may remain for later callbacks.
    if (enqueued_.empty() && stopping_ && SDL_AudioStreamAvailable(stream) == 0) {
        stopping_ = false;
        SetRunningLocked(false, notices);
    }
}

}  // namespace Platform

#pragma once
// One output audio queue streaming one sound file. Its operations run on the audio worker; the
// queue's callbacks only post commands, so the instance's state is only ever changed there.
// A lock still guards it against the state reads of the game thread.
#include "framework/audio/SoundEffectSource.h"
#include "framework/audio/SoundState.h"
#include "platform/audio/AudioQueue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Corbel::Framework::Audio {

class InternalSoundEffectInstance : public std::enable_shared_from_this<InternalSoundEffectInstance> {
public:
    static constexpr int kBufferCount = 3;

    InternalSoundEffectInstance(std::shared_ptr<SoundEffectSource> effect, bool preferHardwareCodec);
    ~InternalSoundEffectInstance();
    InternalSoundEffectInstance(const InternalSoundEffectInstance&) = delete;
    InternalSoundEffectInstance& operator=(const InternalSoundEffectInstance&) = delete;

    // Worker operations.
    void Create();
    void Play();
    void Stop();
    void Pause();
    void SetVolume(float value);
    void SetLooping(bool looping);
    void Dispose();
    // Starts the queue after an interruption, retrying every 10 ms while the hardware is in use.
    void TryStart();
    // A buffer came back from the queue.
    void RefillBuffer(Platform::AudioQueueBuffer* buffer);
    // The queue said it stopped running.
    void QueueStopped();

    SoundState GetState() const;
    bool IsFinished() const { return finished_.load(); }
    void ClearFinished() { finished_.store(false); }
    bool IsRegistered() const;
    std::shared_ptr<Platform::AudioQueue> Queue() const;

    // The looping instances to restart after an interruption (worker only).
    static void RestartRegistered();
    static std::size_t RegisteredCount();

private:
    void Prime();
    bool ReadPackets(Platform::AudioQueueBuffer* buffer, std::uint32_t& packets, std::uint32_t& bytes);
    bool FillBuffer(Platform::AudioQueueBuffer* buffer, bool priming);
    void StartAfterInterruption();
    void Register();
    void Unregister();

    const std::shared_ptr<SoundEffectSource> effect_;
    const bool preferHardwareCodec_;
    mutable std::mutex mutex_;
    std::shared_ptr<Platform::AudioQueue> queue_;
    std::array<Platform::AudioQueueBuffer*, kBufferCount> buffers_{};
    std::vector<Platform::AudioPacketDescription> packetDescriptions_;
    bool looping_ = false;
    std::int64_t currentPacket_ = 0;
    bool registered_ = false;
    bool paused_ = false;
    std::atomic<bool> finished_{false};
};

}  // namespace Corbel::Framework::Audio

/*
 * Streams packets from a shared sound file through three reused buffers. Create builds the
 * platform queue and primes it, and Play starts it; a buffer the queue returns is posted back as a
 * command and refilled from the current packet until the file ends, or from packet 0 again when
 * looping. Playing loops also sit in a registry, from which they are restarted after an
 * interruption. Play, Stop and Pause do nothing while there is no queue, as after a failed Create.
 * The private helpers expect the mutex to be held already, as it is not recursive.
 */
#include "framework/audio/InternalSoundEffectInstance.h"

#include "framework/audio/AudioCommandQueue.h"
#include "framework/audio/AudioSessionManager.h"
#include "framework/core/Exceptions.h"
#include "platform/audio/AudioOutput.h"

#include <algorithm>
#include <chrono>

namespace Corbel::Framework::Audio {

namespace {

constexpr auto kHardwareRetryDelay = std::chrono::milliseconds(10);

// Touched on the worker thread only.
std::vector<std::shared_ptr<InternalSoundEffectInstance>>& Registry() {
    static std::vector<std::shared_ptr<InternalSoundEffectInstance>> registry;
    return registry;
}

void PostQuietly(AudioCommand command) {
    try {
        AudioCommandQueue::Post(std::move(command));
    } catch (const ObjectDisposedException&) {
        // The worker has shut down; nothing plays any more.
    }
}

}  // namespace

InternalSoundEffectInstance::InternalSoundEffectInstance(std::shared_ptr<SoundEffectSource> effect,
                                                         bool preferHardwareCodec)
    : effect_(std::move(effect)), preferHardwareCodec_(preferHardwareCodec) {}

InternalSoundEffectInstance::~InternalSoundEffectInstance() {
    if (queue_) queue_->Dispose();
}

void InternalSoundEffectInstance::Create() {
    std::lock_guard lock(mutex_);
    if (!effect_ || effect_->Disposed.load()) throw ObjectDisposedException("SoundEffect");
    if (queue_) return;
    // This instance owns the queue, which keeps the callbacks; a shared pointer in them would form
    // a cycle and neither would be freed.
    std::weak_ptr<InternalSoundEffectInstance> weak = weak_from_this();
    Platform::AudioStatus status = Platform::kAudioOk;
    auto queue = Platform::AudioQueue::NewOutput(
        effect_->DataFormat,
        [weak](Platform::AudioQueueBuffer* buffer) {
            if (auto self = weak.lock())
                PostQuietly({self, [buffer](InternalSoundEffectInstance* i, float) { i->RefillBuffer(buffer); }});
        },
        &status);
    if (!queue) throw InvalidOperationException("Could not create an audio queue (" + std::to_string(status) + ")");
    queue->SetRunningListener([weak](bool running) {
        if (running) return;
        if (auto self = weak.lock())
            PostQuietly({self, [](InternalSoundEffectInstance* i, float) { i->QueueStopped(); }});
    });
    queue->SetCodecPolicy(preferHardwareCodec_ ? Platform::kAudioQueueCodecPolicyPreferHardware
                                               : Platform::kAudioQueueCodecPolicyPreferSoftware);
    // One description per packet of a read. An empty vector marks a constant packet size, which
    // ReadPackets and FillBuffer test for.
    if (effect_->VariablePackets) packetDescriptions_.resize(std::size_t(effect_->PacketsPerRead));
    queue->SetMagicCookie(effect_->File->MagicCookie());
    for (auto& buffer : buffers_) {
        if (queue->AllocateBuffer(std::uint32_t(effect_->BufferSize), &buffer) != Platform::kAudioOk) {
            queue->Dispose();
            buffers_.fill(nullptr);
            throw InvalidOperationException("Could not allocate the audio queue's buffers");
        }
    }
    queue->SetVolume(1.0f);
    // Stored only once every buffer exists, so a throw above leaves the instance without a queue.
    // Prime needs it set.
    queue_ = std::move(queue);
    Prime();
}

void InternalSoundEffectInstance::Prime() {
    currentPacket_ = 0;
    // Stops at the first buffer that gets no data: without looping, a file that fits in one buffer
    // leaves the other two unqueued.
    for (auto* buffer : buffers_)
        if (!FillBuffer(buffer, true)) break;
    queue_->Prime();
}

bool InternalSoundEffectInstance::ReadPackets(Platform::AudioQueueBuffer* buffer, std::uint32_t& packets,
                                              std::uint32_t& bytes) {
    // Goes in as the packets wanted and comes back as the packets read. End of file is success
    // with 0 packets, while an error returns false, so it is not mistaken for the point to loop
    // from.
    packets = std::uint32_t(effect_->PacketsPerRead);
    const Platform::AudioStatus status = effect_->File->ReadPackets(
        currentPacket_, packets, buffer->AudioData, bytes,
        packetDescriptions_.empty() ? nullptr : packetDescriptions_.data());
    if (status == Platform::kAudioOk) return true;
    packets = 0;
    queue_->Stop(false);
    return false;
}

bool InternalSoundEffectInstance::FillBuffer(Platform::AudioQueueBuffer* buffer, bool priming) {
    std::uint32_t packets = 0, bytes = 0;
    if (!ReadPackets(buffer, packets, bytes)) return false;
    // With 50 packets and 21 per read, the reads give 21, 21, 8 and then 0, where a loop restarts
    // at packet 0. A second 0 falls through to the stop, so an empty file cannot spin here.
    if (looping_ && packets == 0) {
        currentPacket_ = 0;
        if (!ReadPackets(buffer, packets, bytes)) return false;
    }
    if (packets == 0) {
        if (!priming) queue_->Stop(false);
        return false;
    }
    buffer->AudioDataByteSize = bytes;
    queue_->EnqueueBuffer(buffer, packetDescriptions_.empty() ? 0 : packets,
                          packetDescriptions_.empty() ? nullptr : packetDescriptions_.data());
    currentPacket_ += packets;
    return true;
}

void InternalSoundEffectInstance::RefillBuffer(Platform::AudioQueueBuffer* buffer) {
    std::lock_guard lock(mutex_);
    // The command may have waited past a Dispose, so the pointer is compared with the current
    // buffers before it is used.
    if (!queue_ || std::find(buffers_.begin(), buffers_.end(), buffer) == buffers_.end()) return;
    // A stop may have refilled this buffer since it came back.
    if (queue_->IsBufferEnqueued(buffer)) return;
    FillBuffer(buffer, false);
}

void InternalSoundEffectInstance::QueueStopped() {
    std::lock_guard lock(mutex_);
    // Started again since the queue reported the stop: still playing.
    if (queue_ && queue_->IsRunning()) return;
    finished_.store(true);
}

void InternalSoundEffectInstance::Play() {
    std::lock_guard lock(mutex_);
    if (!queue_) return;
    // Done even when the session is inactive, so a loop requested during an interruption starts
    // when it ends.
    if (looping_) Register();
    if (!AudioSessionManager::IsSessionActive()) {
        // A one-shot is dropped instead; marking it finished lets the sound's pool reuse it.
        if (!looping_) finished_.store(true);
        return;
    }
    if (queue_->Start() == Platform::kAudioOk) paused_ = false;
}

void InternalSoundEffectInstance::TryStart() {
    std::lock_guard lock(mutex_);
    StartAfterInterruption();
}

void InternalSoundEffectInstance::StartAfterInterruption() {
    if (!queue_) return;
    if (queue_->Start() != Platform::kAudioHardwareInUse) return;
    // Retries through the command queue instead of looping here, so a Stop, Pause or Dispose
    // already posted runs in between and ends the retries by unregistering. The sleep holds no
    // lock, so state reads from the game thread are not blocked for its 10 ms.
    PostQuietly({shared_from_this(), [](InternalSoundEffectInstance* i, float) {
                     if (!i->IsRegistered()) return;
                     Platform::AudioOutput::Sleep(kHardwareRetryDelay);
                     std::lock_guard lock(i->mutex_);
                     if (i->registered_) i->StartAfterInterruption();
                 }});
}

void InternalSoundEffectInstance::Stop() {
    std::lock_guard lock(mutex_);
    if (!queue_) return;
    Unregister();
    paused_ = false;
    queue_->Stop(true);
    currentPacket_ = 0;
    // Play only starts the queue, so the data for a replay from packet 0 is put back here.
    if (AudioSessionManager::IsSessionActive()) Prime();
}

void InternalSoundEffectInstance::Pause() {
    std::lock_guard lock(mutex_);
    if (!queue_) return;
    // Keeps the end of an interruption from restarting a paused loop; Play registers it again.
    Unregister();
    paused_ = true;
    queue_->Pause();
}

void InternalSoundEffectInstance::SetVolume(float value) {
    std::lock_guard lock(mutex_);
    if (queue_) queue_->SetVolume(value);
}

void InternalSoundEffectInstance::SetLooping(bool looping) {
    std::lock_guard lock(mutex_);
    // Registration happens in Play, so looping has to be set before it for the instance to be
    // registered.
    looping_ = looping;
}

void InternalSoundEffectInstance::Dispose() {
    std::lock_guard lock(mutex_);
    Unregister();
    if (!queue_) return;
    // Removed first, so tearing the queue down does not report a stop.
    queue_->RemoveRunningListener();
    queue_->Dispose();
    queue_.reset();
    buffers_.fill(nullptr);
    packetDescriptions_.clear();
    packetDescriptions_.shrink_to_fit();
}

SoundState InternalSoundEffectInstance::GetState() const {
    std::lock_guard lock(mutex_);
    if (!queue_) return SoundState::Stopped;
    if (queue_->IsRunning()) return SoundState::Playing;
    return paused_ ? SoundState::Paused : SoundState::Stopped;
}

bool InternalSoundEffectInstance::IsRegistered() const {
    std::lock_guard lock(mutex_);
    return registered_;
}

std::shared_ptr<Platform::AudioQueue> InternalSoundEffectInstance::Queue() const {
    std::lock_guard lock(mutex_);
    return queue_;
}

void InternalSoundEffectInstance::Register() {
    if (registered_) return;
    Registry().push_back(shared_from_this());
    registered_ = true;
}

void InternalSoundEffectInstance::Unregister() {
    if (!registered_) return;
    // The running command still holds a reference, so dropping the registry's does not destroy
    // this object under its own lock.
    std::erase_if(Registry(), [this](const auto& entry) { return entry.get() == this; });
    registered_ = false;
}

void InternalSoundEffectInstance::RestartRegistered() {
    // The copy keeps the iteration valid if the registry changes, and keeps the instances alive.
    const auto registered = Registry();
    for (const auto& instance : registered) instance->TryStart();
}

std::size_t InternalSoundEffectInstance::RegisteredCount() { return Registry().size(); }

}  // namespace Corbel::Framework::Audio

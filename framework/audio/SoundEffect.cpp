/*
 * Opens a sound file, sizes its streaming buffers and hands the result to instances as a shared
 * source. Play takes the oldest pooled instance if it has finished, else the one prepared at load,
 * else a new one, and puts it at the back of the pool. A null source marks the sound as disposed,
 * and the source's own flag tells the worker the same.
 */
#include "framework/audio/SoundEffect.h"

#include "framework/audio/SoundEffectInstance.h"
#include "framework/core/Exceptions.h"
#include "platform/foundation/RegularFile.h"

#include <limits>

namespace Corbel::Framework::Audio {

namespace {
constexpr std::int32_t kMaxBufferSize = 0x50000;
constexpr std::int32_t kMinBufferSize = 0x4000;
constexpr double kBufferSeconds = 0.5;
}  // namespace

SoundEffect::BufferSizes SoundEffect::CalculateBufferSize(const Platform::AudioStreamFormat& format,
                                                          std::uint32_t maxPacket, double seconds) {
    const double maxPacketBytes = double(maxPacket);
    std::int32_t size;
    if (format.FramesPerPacket != 0) {
        // Half a second at 44100 Hz with 1024 frames and at most 768 bytes per packet: 43.07 * 0.5
        // * 768 gives 16537 bytes, hence 21 packets per read.
        const double bytes = format.SampleRate / double(format.FramesPerPacket) * seconds * maxPacketBytes;
        // Written as a negation so that NaN also becomes 0, which the minimum below raises to
        // 16384.
        if (!(bytes >= 0))
            size = 0;
        else if (bytes >= double(std::numeric_limits<std::int32_t>::max()))
            size = std::numeric_limits<std::int32_t>::max();
        else
            size = std::int32_t(bytes);
    } else {
        // Without a fixed frame count there is no duration to work from: a 1000-byte maximum
        // packet gives 327680 bytes and 327 packets, a 400000-byte one gives 400000 bytes and 1
        // packet.
        size = maxPacket < std::uint32_t(kMaxBufferSize) ? kMaxBufferSize
               : maxPacket > std::uint32_t(std::numeric_limits<std::int32_t>::max())
                   ? std::numeric_limits<std::int32_t>::max()
                   : std::int32_t(maxPacket);
    }
    if (size > kMaxBufferSize && std::int64_t(size) > std::int64_t(maxPacket))
        size = kMaxBufferSize;
    else if (size < kMinBufferSize)
        size = kMinBufferSize;
    return {size, std::int32_t(std::int64_t(size) / std::int64_t(maxPacket))};
}

SoundEffect::SoundEffect(const std::string& path, bool isMusic) : path_(path) {
    auto file = Platform::AudioFile::OpenForReading(path);
    if (!file) throw Content::ContentLoadException("Could not open the sound file " + Platform::RegularFile::Quoted(path));
    const std::uint32_t maxPacket = file->MaximumPacketSize();
    // Also keeps the division by maxPacket in CalculateBufferSize valid.
    if (maxPacket == 0) throw Content::ContentLoadException("The sound file holds no audio: " + Platform::RegularFile::Quoted(path));

    auto source = std::make_shared<SoundEffectSource>();
    source->DataFormat = file->DataFormat();
    const BufferSizes sizes = CalculateBufferSize(source->DataFormat, maxPacket, kBufferSeconds);
    source->BufferSize = sizes.BufferSize;
    source->PacketsPerRead = sizes.PacketsPerRead;
    source->VariablePackets = source->DataFormat.BytesPerPacket == 0 || source->DataFormat.FramesPerPacket == 0;
    source->File = std::move(file);
    // Must be set before the first instance is made, whose constructor throws while the source is
    // null.
    source_ = std::move(source);
    if (!isMusic) firstInstance_ = std::make_unique<SoundEffectInstance>(*this, false);
}

SoundEffect::~SoundEffect() { Dispose(); }

bool SoundEffect::Play() { return Play(1.0f, 0.0f, 0.0f); }

bool SoundEffect::Play(float volume, float pitch, float pan) {
    if (IsDisposed()) throw ObjectDisposedException("SoundEffect");
    std::unique_ptr<SoundEffectInstance> instance;
    // Only the front is looked at: behind a sound still playing, a finished one stays unused and a
    // new instance is made.
    if (!pool_.empty() && pool_.front()->IsFinished()) {
        instance = std::move(pool_.front());
        pool_.pop_front();
        // Rewinds the finished instance to packet 0 before it plays again.
        instance->Stop();
    } else if (firstInstance_) {
        instance = std::move(firstInstance_);
    } else {
        instance = std::make_unique<SoundEffectInstance>(*this, false);
    }
    instance->Volume(volume);
    instance->Play();
    pool_.push_back(std::move(instance));
    return true;
}

void SoundEffect::Dispose() {
    if (IsDisposed()) return;
    for (auto& instance : pool_) instance->Dispose();
    pool_.clear();
    firstInstance_.reset();
    // Makes a Create still waiting on the worker throw instead of building a queue. Internal
    // instances share the source, so it lives until the last of them lets go.
    source_->Disposed.store(true);
    source_.reset();
}

}  // namespace Corbel::Framework::Audio

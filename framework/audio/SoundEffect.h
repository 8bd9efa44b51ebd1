#pragma once
// A loaded sound with a first-in first-out pool of reusable playing instances.
#include "framework/audio/SoundEffectSource.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace Corbel::Framework::Audio {

class SoundEffectInstance;

class SoundEffect {
public:
    // Opens and measures the file; a sound effect (not music) also prepares one instance.
    // Throws Content::ContentLoadException for a missing or undecodable file.
    SoundEffect(const std::string& path, bool isMusic);
    ~SoundEffect();
    SoundEffect(const SoundEffect&) = delete;
    SoundEffect& operator=(const SoundEffect&) = delete;

    bool Play();
    // Pitch and pan are ignored; always true.
    bool Play(float volume, float pitch, float pan);
    void Dispose();
    bool IsDisposed() const { return source_ == nullptr; }

    struct BufferSizes {
        std::int32_t BufferSize;
        std::int32_t PacketsPerRead;
    };
    // Bytes per queue buffer for about `seconds` of audio, and the packets read into one.
    // maxPacket must be above 0.
    static BufferSizes CalculateBufferSize(const Platform::AudioStreamFormat& format, std::uint32_t maxPacket,
                                           double seconds);

    // Null once disposed.
    const std::shared_ptr<SoundEffectSource>& Source() const { return source_; }
    const std::string& Path() const { return path_; }
    // Instances started by Play, oldest first.
    std::size_t PoolSize() const { return pool_.size(); }

private:
    std::string path_;
    std::shared_ptr<SoundEffectSource> source_;
    std::unique_ptr<SoundEffectInstance> firstInstance_;
    std::deque<std::unique_ptr<SoundEffectInstance>> pool_;
};

}  // namespace Corbel::Framework::Audio

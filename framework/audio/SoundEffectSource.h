#pragma once
// What a sound effect shares with its playing instances: the open file and its measured sizes.
// Instances keep it alive, so a disposed effect never pulls the file from under a queue.
#include "platform/audio/AudioFile.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Corbel::Framework::Audio {

struct SoundEffectSource {
    std::unique_ptr<Platform::AudioFile> File;  // read only on the audio worker
    Platform::AudioStreamFormat DataFormat;
    std::int32_t BufferSize = 0;
    std::int32_t PacketsPerRead = 0;
    bool VariablePackets = false;
    std::atomic<bool> Disposed{false};
};

}  // namespace Corbel::Framework::Audio

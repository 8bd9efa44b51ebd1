// Sound files through libsndfile as the audio file stand-in reads them: opened or refused, then read
// packet by packet to the end.
#include <vector>

#include "platform/audio/AudioFile.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = ZellFuzz::Scratch() + "/sound.wav";
    ZellFuzz::WriteFile(path, data, size);
    auto file = Platform::AudioFile::OpenForReading(path);
    if (!file) return 0;
    const std::uint32_t packetSize = file->MaximumPacketSize();
    if (packetSize == 0 || packetSize > 64) return 0;
    std::vector<std::uint8_t> buffer(size_t(packetSize) * 256);
    std::int64_t at = 0;
    for (int reads = 0; reads < 64; ++reads) {
        std::uint32_t packets = 256, bytes = std::uint32_t(buffer.size());
        file->ReadPackets(at, packets, buffer.data(), bytes, nullptr);
        if (packets == 0) break;
        at += packets;
    }
    return 0;
}

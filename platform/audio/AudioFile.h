#pragma once
// A sound file opened for reading, decoded by libsndfile (WAV, AIFF, CAF, Ogg and the rest it knows).
// Files are presented as packed signed 16-bit linear PCM, one frame per packet.
#include "platform/audio/AudioTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

class AudioFile {
public:
    // Null when the file is missing or cannot be decoded; status gets the reason.
    static std::unique_ptr<AudioFile> OpenForReading(const std::string& path, AudioStatus* status = nullptr);
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    const AudioStreamFormat& DataFormat() const { return format_; }
    // Bytes of the largest packet in the file; 0 when the file holds no audio.
    std::uint32_t MaximumPacketSize() const;
    std::int64_t PacketCount() const { return frames_; }
    // Decoder set-up data to hand to a queue; PCM has none.
    std::vector<std::uint8_t> MagicCookie() const { return {}; }

    // Reads up to ioPackets packets starting at startPacket into out (room for ioPackets packets).
    // On return ioPackets and outBytes hold what was read (0 at the end of the file).
    // descriptions, when given, gets one entry per packet read.
    AudioStatus ReadPackets(std::int64_t startPacket, std::uint32_t& ioPackets, void* out, std::uint32_t& outBytes,
                            AudioPacketDescription* descriptions);

    // Makes every read from the given packet on fail (for exercising the streaming error path).
    void FailReadsFrom(std::int64_t packet) { failFrom_ = packet; }

private:
    AudioFile() = default;
    void* file_ = nullptr;  // SNDFILE*
    AudioStreamFormat format_;
    std::int64_t frames_ = 0;
    std::int64_t position_ = 0;
    std::int64_t failFrom_ = -1;
};

}  // namespace Platform

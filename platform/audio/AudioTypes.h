#pragma once
// Shared value types of the audio stand-in: status codes, stream formats and packet descriptions.
#include <cstdint>

namespace Platform {

// 0 is success; other values are four-character codes or small negative numbers.
using AudioStatus = std::int32_t;

constexpr std::uint32_t FourCharCode(const char (&text)[5]) {
    return (std::uint32_t(std::uint8_t(text[0])) << 24) | (std::uint32_t(std::uint8_t(text[1])) << 16) |
           (std::uint32_t(std::uint8_t(text[2])) << 8) | std::uint32_t(std::uint8_t(text[3]));
}

constexpr AudioStatus kAudioOk = 0;
constexpr AudioStatus kAudioFileNotOpened = -38;
constexpr AudioStatus kAudioParamError = -50;
constexpr AudioStatus kAudioQueueInvalidBuffer = -66687;
constexpr AudioStatus kAudioQueueBufferEmpty = -66686;
constexpr AudioStatus kAudioQueueDisposed = -66671;
constexpr AudioStatus kAudioQueueBufferEnqueuedTwice = -66666;
constexpr AudioStatus kAudioFileEndOfFile = -39;
constexpr AudioStatus kAudioHardwareInUse = AudioStatus(FourCharCode("hwiu"));

constexpr std::uint32_t kAudioFormatLinearPCM = FourCharCode("lpcm");
constexpr std::uint32_t kLinearPCMFormatFlagIsSignedInteger = 1u << 2;
constexpr std::uint32_t kLinearPCMFormatFlagIsPacked = 1u << 3;

// Session categories.
constexpr std::uint32_t kAudioSessionCategoryAmbientSound = FourCharCode("ambi");
constexpr std::uint32_t kAudioSessionCategorySoloAmbientSound = FourCharCode("solo");

// Queue codec policies.
constexpr std::uint32_t kAudioQueueCodecPolicyPreferSoftware = 3;
constexpr std::uint32_t kAudioQueueCodecPolicyPreferHardware = 4;

// The stream description of a file or queue (40 bytes).
struct AudioStreamFormat {
    double SampleRate = 0;
    std::uint32_t FormatId = 0;
    std::uint32_t FormatFlags = 0;
    std::uint32_t BytesPerPacket = 0;
    std::uint32_t FramesPerPacket = 0;
    std::uint32_t BytesPerFrame = 0;
    std::uint32_t ChannelsPerFrame = 0;
    std::uint32_t BitsPerChannel = 0;
    std::uint32_t Reserved = 0;
};
static_assert(sizeof(AudioStreamFormat) == 40);

struct AudioPacketDescription {
    std::int64_t StartOffset = 0;
    std::uint32_t VariableFramesInPacket = 0;
    std::uint32_t DataByteSize = 0;
};

}  // namespace Platform

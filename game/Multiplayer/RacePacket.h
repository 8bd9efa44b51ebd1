#pragma once
// The race messages two devices exchange: one fixed record of 36 bytes, little-endian (IEEE-754 single
// floats, two's-complement 32-bit integers), built from all zeros; a type uses only its own fields.
// Decoding takes exactly 36 bytes and a known type; anything else is dropped. Numbers carried in floats
// (world, level, look) become integers only when they are finite and in range.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "framework/math/Vector2.h"

namespace ZellCore::Multiplayer {

enum class RaceMessageType : int32_t {
    Hello = 0,
    LevelOverride = 1,
    Setup = 2,
    Ready = 3,
    Ping = 4,
    Latency = 5,
    LatencyAck = 6,
    Sample = 7,
    Failed = 8,
    Finished = 9,
    NextRound = 10,
    Rematch = 11,
};

struct RacePacket {
    static constexpr size_t Size = 36;
    static constexpr int32_t TypeCount = 12;
    static constexpr int32_t ProtocolVersion = 2;

    int32_t Type = 0;
    float Float1 = 0, Float2 = 0, Float3 = 0, Float4 = 0, Float5 = 0;
    int32_t Int1 = 0, Int2 = 0, Int3 = 0;

    static RacePacket Of(RaceMessageType type) {
        RacePacket p;
        p.Type = int32_t(type);
        return p;
    }
    RaceMessageType MessageType() const { return RaceMessageType(Type); }

    std::array<uint8_t, Size> Encode() const;
    // Nothing for a length other than 36 bytes or a type outside 0..11.
    static std::optional<RacePacket> Decode(const uint8_t* data, size_t size);

    friend bool operator==(const RacePacket&, const RacePacket&) = default;
};

// One received type-7 message.
struct RemoteSample {
    float Time = 0;
    Corbel::Framework::Vector2 Position{0, 0};
    Corbel::Framework::Vector2 Velocity{0, 0};
    int32_t StateBits = 0;
};

// A whole number carried in a float: truncated toward zero when finite and within [low, high].
std::optional<int32_t> CheckedWhole(float value, int32_t low, int32_t high);

}  // namespace ZellCore::Multiplayer

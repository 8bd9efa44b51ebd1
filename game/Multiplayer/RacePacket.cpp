/*
 * Converts a race message to and from its fixed byte record: the type at offset 0, five floats
 * from 4, three integers from 24. Encode and Decode must agree on these offsets.
 */
#include "game/Multiplayer/RacePacket.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace ZellCore::Multiplayer {
namespace {

// Shifts put the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void PutWord(uint8_t* out, uint32_t v) {
    out[0] = uint8_t(v);
    out[1] = uint8_t(v >> 8);
    out[2] = uint8_t(v >> 16);
    out[3] = uint8_t(v >> 24);
}

uint32_t Word(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

}  // namespace

std::array<uint8_t, RacePacket::Size> RacePacket::Encode() const {
    std::array<uint8_t, Size> out{};
    const float floats[5] = {Float1, Float2, Float3, Float4, Float5};
    PutWord(out.data(), uint32_t(Type));
    for (int i = 0; i < 5; ++i) PutWord(out.data() + 4 + 4 * i, std::bit_cast<uint32_t>(floats[i]));
    PutWord(out.data() + 24, uint32_t(Int1));
    PutWord(out.data() + 28, uint32_t(Int2));
    PutWord(out.data() + 32, uint32_t(Int3));
    return out;
}

std::optional<RacePacket> RacePacket::Decode(const uint8_t* data, size_t size) {
    if (!data || size != Size) return std::nullopt;
    RacePacket p;
    p.Type = int32_t(Word(data));
    // Keeps MessageType within the named enumerators. The floats are not checked here, so NaN and
    // infinity reach the caller.
    if (p.Type < 0 || p.Type >= TypeCount) return std::nullopt;
    float* floats[5] = {&p.Float1, &p.Float2, &p.Float3, &p.Float4, &p.Float5};
    for (int i = 0; i < 5; ++i) *floats[i] = std::bit_cast<float>(Word(data + 4 + 4 * i));
    p.Int1 = int32_t(Word(data + 24));
    p.Int2 = int32_t(Word(data + 28));
    p.Int3 = int32_t(Word(data + 32));
    return p;
}

std::optional<int32_t> CheckedWhole(float value, int32_t low, int32_t high) {
    if (!std::isfinite(value)) return std::nullopt;
    // Cutting comes before the range test, so 12.9 passes a high of 12. A double holds every
    // 32-bit integer exactly, which keeps the bounds and the final cast exact.
    const double whole = std::trunc(double(value));
    if (whole < double(low) || whole > double(high)) return std::nullopt;
    return int32_t(whole);
}

}  // namespace ZellCore::Multiplayer

/*
 * Checks the 36-byte form of a race message, which messages Decode refuses, and the range check
 * for whole numbers sent as floats. Bytes are compared at fixed offsets because a round trip alone
 * would not notice Encode and Decode changing their layout together.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "game/Multiplayer/RacePacket.h"

namespace ZellCore::Multiplayer {
namespace {

// Builds the value by shifts, lowest byte first, so the result does not depend on the machine's
// byte order. The offset may be at most 32.
float FloatAt(const std::array<uint8_t, 36>& bytes, size_t offset) {
    const uint32_t bits = uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
                          uint32_t(bytes[offset + 3]) << 24;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(RacePacketTest, ASampleIsLaidOutLittleEndianAndReadsBack) {
    RacePacket p = RacePacket::Of(RaceMessageType::Sample);
    p.Float1 = 3.5f;
    p.Float2 = 1.5f;
    p.Float3 = -2.25f;
    p.Int1 = 0x81;
    p.Int3 = -2;
    const auto bytes = p.Encode();
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(FloatAt(bytes, 8), 1.5f);
    EXPECT_EQ(FloatAt(bytes, 12), -2.25f);
    EXPECT_EQ(bytes[8 + 3], 0x3F);  // 1.5f = 0x3FC00000, high byte last
    EXPECT_EQ(bytes[24], 0x81);
    EXPECT_EQ(bytes[25], 0);
    // -2 is 0xFFFFFFFE, so its lowest byte, 0xFE, comes first.
    EXPECT_EQ(bytes[32], 0xFE);
    EXPECT_EQ(bytes[35], 0xFF);
    EXPECT_EQ(RacePacket::Decode(bytes.data(), bytes.size()), p);
}

TEST(RacePacketTest, OnlyThirtySixBytesOfAKnownTypeDecode) {
    auto bytes = RacePacket::Of(RaceMessageType::Rematch).Encode();
    EXPECT_TRUE(RacePacket::Decode(bytes.data(), 36));
    EXPECT_FALSE(RacePacket::Decode(bytes.data(), 35));
    EXPECT_FALSE(RacePacket::Decode(nullptr, 36));
    std::vector<uint8_t> longer(bytes.begin(), bytes.end());
    longer.push_back(0);
    EXPECT_FALSE(RacePacket::Decode(longer.data(), longer.size()));
    // Encode writes an unknown type as it is; the refusal is Decode's.
    for (int32_t type : {12, -1, 0x7FFFFFFF}) {
        RacePacket p;
        p.Type = type;
        const auto b = p.Encode();
        EXPECT_FALSE(RacePacket::Decode(b.data(), b.size())) << type;
    }
}

TEST(RacePacketTest, WholeNumbersFromFloatsAreCheckedBeforeTheyBecomeIntegers) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The fraction is cut and both bounds count: 4.99 gives 4, while 0.99 would give 0 and is
    // refused. NaN, the infinities and 3e9 do not fit an int32_t, and converting them would be
    // undefined.
    const std::pair<float, std::optional<int32_t>> cases[] = {
        {1.0f, 1}, {4.99f, 4}, {0.99f, std::nullopt}, {5.0f, std::nullopt}, {-0.5f, std::nullopt},
        {nan, std::nullopt}, {inf, std::nullopt}, {-inf, std::nullopt}, {3e9f, std::nullopt}};
    for (auto [value, expected] : cases) EXPECT_EQ(CheckedWhole(value, 1, 4), expected) << value;
}

}  // namespace
}  // namespace ZellCore::Multiplayer

#pragma once
// Random UUIDs (version 4, from OpenSSL's generator) and MD5 digests (OpenSSL), as the phone platform offers them.
#include <array>
#include <cstdint>
#include <string>

namespace Platform {

struct Uuid {
    // The standard 36-character form, upper-case hexadecimal in groups 8-4-4-4-12.
    static std::string NewString();
};

struct Md5 {
    static std::array<uint8_t, 16> Digest(const std::string& bytes);
    // 32 hexadecimal digits, two per byte in byte order.
    static std::string HexUpper(const std::string& bytes);
};

}  // namespace Platform

/*
 * Makes random identifiers and MD5 digests with OpenSSL, keeping no state between calls; the
 * hexadecimal digest is built from the raw one.
 */
#include "platform/foundation/Identifiers.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <random>
#include <stdexcept>

namespace Platform {

std::string Uuid::NewString() {
    uint8_t b[16];
    // Unless OpenSSL reports success, all sixteen bytes are drawn again from the system's random
    // device.
    if (RAND_bytes(b, sizeof b) != 1) {
        std::random_device rd;
        for (auto& x : b) x = static_cast<uint8_t>(rd());
    }
    // Only the high four bits change: 0xB7 becomes 0x47, so the third group starts with 4.
    b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
    b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // variant 1
    // 32 digits, 4 hyphens and the terminating NUL.
    char out[37];
    std::snprintf(out, sizeof out, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

std::array<uint8_t, 16> Md5::Digest(const std::string& bytes) {
    std::array<uint8_t, 16> out{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, EVP_md5(), nullptr) != 1 || length != 16)
        throw std::runtime_error("MD5 digest failed");
    return out;
}

std::string Md5::HexUpper(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (uint8_t b : Digest(bytes)) {
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

}  // namespace Platform

#pragma once
// The store stand-in's signing key: an Ed25519 key pair kept in one file readable only by the user (mode
// 0600, written crash-safely; "StoreSigningKey" in the Documents folder unless a path is set), made on
// first use. The store signs every transaction with it; the game checks a transaction against the public
// key (PEM text) before it credits anything, as it would check a store receipt against the store's
// certificate. Nothing here is a literal key: a new machine makes its own.
#include <cstdint>
#include <string>

namespace Platform {

class StoreSignature {
public:
    static constexpr const char* FileName = "StoreSigningKey";
    // One key in PEM text is a hundred-odd bytes: a file past this holds no key of this game's.
    static constexpr std::uint64_t MaxFileBytes = 64 << 10;

    // Whether text is a key file the reader takes (one it does not set aside as holding no key).
    static bool Takes(const std::string& text);
    // The signature (Base64) of a message; empty when the key cannot be made or read.
    static std::string Sign(const std::string& message);
    // The public half, as PEM text; empty when the key cannot be made or read.
    static std::string PublicKey();
    // True when signature (Base64) is the key's signature of message.
    static bool Verify(const std::string& publicKeyPem, const std::string& message, const std::string& signature);

    static std::string Path();
    // An empty path returns to the default; the key is read again on next use.
    static void SetPath(const std::string& path);
};

}  // namespace Platform

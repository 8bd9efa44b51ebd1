#pragma once
// Base64 text of bytes (standard alphabet, padded) and back.
#include <optional>
#include <string>

namespace Platform {

struct Base64 {
    static std::string Encode(const std::string& bytes);
    // Nothing for text that is not padded standard Base64.
    static std::optional<std::string> Decode(const std::string& text);
};

}  // namespace Platform

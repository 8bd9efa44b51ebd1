#pragma once
// Where match searches meet: the well-known loopback port by default, or --match-address HOST:PORT.
#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

struct MatchAddress {
    static constexpr const char* DefaultHost = "127.0.0.1";
    static constexpr uint16_t DefaultPort = 41917;
    std::string Host = DefaultHost;
    uint16_t Port = DefaultPort;

    // "HOST:PORT" with a port of 1..65535; nothing for anything else.
    static std::optional<MatchAddress> Parse(const std::string& text) {
        const size_t colon = text.rfind(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() || text.size() - colon > 6)
            return std::nullopt;
        long port = 0;
        for (size_t i = colon + 1; i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            port = port * 10 + (text[i] - '0');
        }
        if (port < 1 || port > 65535) return std::nullopt;
        MatchAddress address;
        address.Host = text.substr(0, colon);
        address.Port = uint16_t(port);
        return address;
    }
    // The address searches use (--match-address; the default without it).
    static MatchAddress& Configured() {
        static MatchAddress configured;
        return configured;
    }
};

}  // namespace Platform

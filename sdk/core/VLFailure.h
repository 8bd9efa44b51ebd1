#pragma once
// An internal-consistency failure: a caller error or a broken invariant of the SDK, raised with a fixed text.
// Conditions that ordinary use or stored and server data can reach are logged instead and change nothing.
#include <stdexcept>
#include <string>

class VLInternalInconsistency : public std::logic_error {
public:
    explicit VLInternalInconsistency(const std::string& text) : std::logic_error(text) {}
};

[[noreturn]] inline void VLRaise(const std::string& text) { throw VLInternalInconsistency(text); }

#pragma once
// The kinds of force controller, and the mask by which a body ignores whole kinds of them.
#include <cstdint>

namespace GirderPhysics::Controllers {

enum class ControllerKind : int32_t { PointGravity = 1, SpeedLimit = 2, ForceController = 4, FluidBuoyancy = 8 };

struct ControllerIgnoreMask {
    int32_t Mask = 0;
    void Ignore(ControllerKind kind) { Mask |= int32_t(kind); }
    void Restore(ControllerKind kind) { Mask &= ~int32_t(kind); }
    bool IsIgnored(ControllerKind kind) const { return (Mask & int32_t(kind)) == int32_t(kind); }
};

}  // namespace GirderPhysics::Controllers

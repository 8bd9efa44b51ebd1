#pragma once
// The kinds of one-shot physics logic, and the mask by which a body opts out of whole kinds of it.
#include <cstdint>

namespace GirderPhysics::Common::PhysicsLogic {

enum class PhysicsLogicKind : int32_t { Explosion = 1 };

struct PhysicsLogicIgnoreMask {
    int32_t Mask = 0;
    void Ignore(PhysicsLogicKind kind) { Mask |= int32_t(kind); }
    void Restore(PhysicsLogicKind kind) { Mask &= ~int32_t(kind); }
    bool IsIgnored(PhysicsLogicKind kind) const { return (Mask & int32_t(kind)) == int32_t(kind); }
};

}  // namespace GirderPhysics::Common::PhysicsLogic

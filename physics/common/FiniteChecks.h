#pragma once
// Checks at the layer's boundary that keep non-finite numbers out of the engine: Box2D asserts on them or
// spreads them through the world at the next step. Each failure is a bad-argument error naming the parameter.
#include <cmath>

#include "framework/core/Exceptions.h"
#include "framework/math/Vector2.h"
#include "physics/common/Domain.h"

namespace GirderPhysics::Common {

inline bool IsFinite(Corbel::Framework::Vector2 v) { return std::isfinite(v.X) && std::isfinite(v.Y); }

inline void RequireFinite(float value, const char* name) {
    if (!std::isfinite(value)) throw Corbel::Framework::ArgumentException("The value must be a finite number.", name);
}

inline void RequireFinite(Corbel::Framework::Vector2 value, const char* name) {
    if (!IsFinite(value)) throw Corbel::Framework::ArgumentException("The vector must have finite components.", name);
}

// A size or radius: finite and more than 0.
inline void RequirePositive(float value, const char* name,
                            const char* message = "The value must be a finite number more than 0.") {
    if (!(value > 0) || !std::isfinite(value)) throw Corbel::Framework::ArgumentOutOfRangeException(name, message);
}

}  // namespace GirderPhysics::Common

/*
 * Stores a quaternion as a vector part X, Y, Z and a scalar part W.
 */
#pragma once
// Four floats with constructors and an identity; no operations.
#include "framework/math/Vector3.h"

namespace Corbel::Framework {

struct Quaternion {
    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 0.0f;

    // Gives all zeros, which differs from Identity.
    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : X(x), Y(y), Z(z), W(w) {}
    constexpr Quaternion(Vector3 vectorPart, float scalarPart)
        : X(vectorPart.X), Y(vectorPart.Y), Z(vectorPart.Z), W(scalarPart) {}

    static const Quaternion Identity;
};

// A zero vector part with scalar 1 stands for no rotation.
inline constexpr Quaternion Quaternion::Identity{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace Corbel::Framework

#pragma once
// The step, checks and bodies the physics tests share.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "framework/math/Vector2.h"
#include "physics/common/BodyBuilder.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace PhysicsTest {

constexpr float Dt = 1.0f / 60.0f;

inline bool Finite(Corbel::Framework::Vector2 v) { return std::isfinite(v.X) && std::isfinite(v.Y); }

// Draws from one seed the same way on every library.
struct Draw {
    explicit Draw(uint32_t seed) : engine(seed) {}
    std::mt19937 engine;
    float Unit() { return float(engine() >> 8) * 0x1p-24f; }
    float Between(float low, float high) { return low + (high - low) * Unit(); }
    int Below(int n) { return int(engine() % uint32_t(n)); }
    bool Chance(float p) { return Unit() < p; }
};

// A dynamic circle of density 1.
inline GirderPhysics::Dynamics::Body* DynamicCircle(GirderPhysics::Dynamics::PhysicsWorld& world,
                                                    Corbel::Framework::Vector2 position, float radius = 0.5f) {
    auto* body = GirderPhysics::Common::BodyBuilder::CreateCircleAt(world, radius, 1, position);
    body->SetBodyType(GirderPhysics::Dynamics::BodyType::Dynamic);
    return body;
}

// A case's words run together as a test name: "a queued joint" is AQueuedJoint.
inline std::string CaseName(const std::string& words) {
    std::string out;
    bool upper = true;
    for (char c : words) {
        if (c == ' ' || c == '-') {
            upper = true;
        } else {
            out += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
            upper = false;
        }
    }
    return out;
}

}  // namespace PhysicsTest

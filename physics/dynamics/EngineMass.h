#pragma once
// What the world's checks around the step need of an engine body's mass.
#include <box2d/box2d.h>

#include <cstdint>
#include <limits>

namespace GirderPhysics::Dynamics {

// An engine body's mass as the world's checks around the step weigh it, noted whenever the layer changes it.
struct EngineMass {
    // Of a dynamic body; 0 for the others (and the inertia's for fixed rotation).
    float inverseMass = 0;
    float inverseInertia = 0;
    b2Vec2 localCenter{0, 0};
    // Half the impulse and the angular impulse that would change the body's speed or spin by the most a body
    // may have; infinite for a body nothing moves.
    float halfOverturningImpulse = std::numeric_limits<float>::infinity();
    float halfOverturningAngularImpulse = std::numeric_limits<float>::infinity();
    // Different for every noting, so that a joint can tell whether what it worked out still holds.
    uint64_t version = 0;
};

}  // namespace GirderPhysics::Dynamics

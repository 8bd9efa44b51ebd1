#pragma once
// What a broad phase keeps for one child shape of a fixture: its box, the child, the fixture and the id the
// broad phase gave it.
#include <box2d/box2d.h>

namespace GirderPhysics::Dynamics {

class Fixture;

struct FixtureProxy {
    b2AABB AABB{};
    int ChildIndex = 0;
    Dynamics::Fixture* Fixture = nullptr;
    int ProxyId = -1;
};

}  // namespace GirderPhysics::Dynamics

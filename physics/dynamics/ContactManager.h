#pragma once
// The world-level contact callbacks and the pair rule of the layer's filter data.
#include <box2d/box2d.h>

#include <functional>

#include "framework/core/Event.h"

namespace GirderPhysics::Dynamics {

class Fixture;
namespace Contacts {
class Contact;
}

class ContactManager {
public:
    std::function<bool(Fixture*, Fixture*)> PairFilter;
    std::function<bool(Contacts::Contact*)> ContactBegan;
    std::function<void(Contacts::Contact*)> ContactEnded;
    std::function<void(Contacts::Contact*, const b2Manifold* oldManifold)> PreSolve;
    // Raised for every contact the solver has solved, with its impulses.
    Corbel::Framework::Event<void(Contacts::Contact*, const b2ContactImpulse*)> PostSolve;

    // Groups, then categories against masks, then the ignore tables.
    static bool ShouldCollide(const Fixture* fixtureA, const Fixture* fixtureB);
};

}  // namespace GirderPhysics::Dynamics

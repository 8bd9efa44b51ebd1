/*
 * Tells whether two fixtures may collide, from their groups, their categories and masks, and each
 * one's ignore table.
 */
#include "physics/dynamics/ContactManager.h"

#include "physics/Settings.h"
#include "physics/dynamics/Fixture.h"

namespace GirderPhysics::Dynamics {

bool ContactManager::ShouldCollide(const Fixture* a, const Fixture* b) {
    if (Settings::AlternateCategoryRule) {
        if (a->GroupIndex() == b->GroupIndex() && a->GroupIndex() != 0) return false;
        // Here one matching direction is enough; the other rule needs both.
        if ((a->Categories() & b->CollisionMask()) == 0 && (b->Categories() & a->CollisionMask()) == 0)
            return false;
    } else {
        // A shared positive group accepts the pair at once, skipping masks and ignore tables.
        if (a->GroupIndex() == b->GroupIndex() && a->GroupIndex() != 0) return a->GroupIndex() > 0;
        if ((a->Categories() & b->CollisionMask()) == 0 || (b->Categories() & a->CollisionMask()) == 0)
            return false;
    }
    return !a->IgnoresFixture(b) && !b->IgnoresFixture(a);
}

}  // namespace GirderPhysics::Dynamics

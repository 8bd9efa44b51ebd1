/*
 * Walks the body's fixtures in list order and stops at the first that settles the answer,
 * disabling tests before enabling ones; a null, disabled, static or fixtureless body is not acted
 * on.
 */
#include "physics/controllers/BodyEffectFilter.h"

#include "physics/dynamics/Body.h"

namespace GirderPhysics::Controllers {

bool BodyEffectFilter::IsActiveOn(const Dynamics::Body* body) const {
    if (!body || !body->Enabled() || body->GetBodyType() == Dynamics::BodyType::Static) return false;
    for (const Dynamics::Fixture* f : body->FixtureList()) {
        int32_t group = f->GroupIndex();
        int32_t categories = f->Categories();
        if (group == DisabledGroup && group != 0 && DisabledGroup != 0) return false;
        if ((categories & DisabledCategories) != 0) return false;
        // With the enabling fields at their defaults, the first fixture that is not disabled
        // settles it.
        if (EnabledGroup == 0 && EnabledCategories == AllCategories) return true;
        if (group == EnabledGroup && group != 0 && EnabledGroup != 0) return true;
        if ((categories & EnabledCategories) != 0 && EnabledCategories != AllCategories) return true;
    }
    return false;
}

}  // namespace GirderPhysics::Controllers

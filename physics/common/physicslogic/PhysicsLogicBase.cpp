/*
 * Decides whether an effect may touch a body: the body's own mask for this kind is asked first,
 * then the general body filter.
 */
#include "physics/common/physicslogic/PhysicsLogicBase.h"

#include "framework/core/Exceptions.h"
#include "physics/dynamics/Body.h"

namespace GirderPhysics::Common::PhysicsLogic {

bool PhysicsLogicBase::IsActiveOn(const Dynamics::Body* body) const {
    if (!body) throw Corbel::Framework::ArgumentNullException("body");
    if (body->PhysicsLogicFilter.IsIgnored(kind_)) return false;
    return BodyEffectFilter::IsActiveOn(body);
}

}  // namespace GirderPhysics::Common::PhysicsLogic

#include "physics/controllers/Controller.h"

#include "framework/core/Exceptions.h"
#include "physics/dynamics/Body.h"

namespace GirderPhysics::Controllers {

bool Controller::IsActiveOn(const Dynamics::Body* body) const {
    if (!body) throw Corbel::Framework::ArgumentNullException("body");
    if (body->ControllerFilter.IsIgnored(kind_)) return false;
    return BodyEffectFilter::IsActiveOn(body);
}

}  // namespace GirderPhysics::Controllers

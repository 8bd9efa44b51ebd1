/*
 * Passes pushes and torques on to the body and catches the ArgumentException a refused one throws,
 * so that the step goes on; leftOut_ remembers the serials so that each body is reported once.
 */
#include "physics/controllers/Controller.h"

#include <iostream>

#include "framework/core/Exceptions.h"
#include "physics/dynamics/Body.h"

namespace GirderPhysics::Controllers {

template <typename F>
void Controller::Apply(Dynamics::Body* body, F&& push) {
    try {
        push();
    } catch (const Corbel::Framework::ArgumentException& refusal) {
        // The insertion reports true only for a serial not seen before.
        if (leftOut_.insert(body->Serial()).second)
            std::cerr << "A controller of kind " << int(kind_) << " leaves body " << body->Serial()
                      << " unpushed: " << refusal.what() << "\n";
    }
}

void Controller::Push(Dynamics::Body* body, Corbel::Framework::Vector2 force) {
    Apply(body, [&] { body->ApplyForce(force); });
}

void Controller::Push(Dynamics::Body* body, Corbel::Framework::Vector2 force, Corbel::Framework::Vector2 point) {
    Apply(body, [&] { body->ApplyForce(force, point); });
}

void Controller::Turn(Dynamics::Body* body, float torque) {
    Apply(body, [&] { body->ApplyTorque(torque); });
}

bool Controller::IsActiveOn(const Dynamics::Body* body) const {
    // A null body is an error here, although the base filter would answer false for it.
    if (!body) throw Corbel::Framework::ArgumentNullException("body");
    if (body->ControllerFilter.IsIgnored(kind_)) return false;
    return BodyEffectFilter::IsActiveOn(body);
}

}  // namespace GirderPhysics::Controllers

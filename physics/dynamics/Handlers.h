#pragma once
// The per-fixture callback types. The first fixture is always the one holding the handler.
#include <functional>

namespace GirderPhysics::Dynamics {

class Fixture;
namespace Contacts {
class Contact;
}

// False vetoes the contact before it is created.
using PairFilterHandler = std::function<bool(Fixture* self, Fixture* other)>;
// False disables the contact; it is asked again at every step while the fixtures overlap.
using CollisionBeginHandler = std::function<bool(Fixture* self, Fixture* other, Contacts::Contact* contact)>;
using SeparationHandler = std::function<void(Fixture* self, Fixture* other)>;

enum class BodyType { Static = 0, Kinematic = 1, Dynamic = 2 };

}  // namespace GirderPhysics::Dynamics

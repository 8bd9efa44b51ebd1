/*
 * Presents one engine contact in the layer's own terms: fixtures come back through the engine
 * fixtures' user data, new friction and restitution are range-checked before they reach the
 * engine, and touching also heeds the world's refusals.
 */
#include "physics/dynamics/contacts/Contact.h"

#include "physics/common/Domain.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Dynamics::Contacts {

Fixture* Contact::FixtureA() const {
    return reinterpret_cast<Fixture*>(contact_->GetFixtureA()->GetUserData().pointer);
}

Fixture* Contact::FixtureB() const {
    return reinterpret_cast<Fixture*>(contact_->GetFixtureB()->GetUserData().pointer);
}

void Contact::SetFriction(float value) {
    Common::Domain::Require(value, Common::Domain::Friction, "value");
    contact_->SetFriction(value);
}

void Contact::SetRestitution(float value) {
    Common::Domain::Require(value, Common::Domain::Restitution, "value");
    contact_->SetRestitution(value);
}

// Without a world there are no refusals to consult, so the engine's answer stands alone.
bool Contact::IsTouching() const { return contact_->IsTouching() && !(world_ && world_->IsRefused(contact_)); }

void Contact::GetWorldManifold(Vector2& normal, Vector2 points[2]) const {
    b2WorldManifold m;
    contact_->GetWorldManifold(&m);
    normal = Vector2(m.normal.x, m.normal.y);
    for (int i = 0; i < 2; ++i) points[i] = Vector2(m.points[i].x, m.points[i].y);
}

// A touching, enabled contact gives 2 + 4 = 6; a refused one that is still enabled gives 4.
int Contact::Flags() const {
    int flags = 0;
    if (IsTouching()) flags |= int(ContactFlags::Touching);
    if (Enabled()) flags |= int(ContactFlags::Enabled);
    return flags;
}

}  // namespace GirderPhysics::Dynamics::Contacts

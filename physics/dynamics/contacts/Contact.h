#pragma once
// A view of one engine contact handed to the collision callbacks; valid during the call.
#include <box2d/box2d.h>

#include "framework/math/Vector2.h"

namespace GirderPhysics::Dynamics {
class Fixture;
class PhysicsWorld;
}  // namespace GirderPhysics::Dynamics

namespace GirderPhysics::Dynamics::Contacts {

using Corbel::Framework::Vector2;

enum class ContactFlags { None = 0, Touching = 2, Enabled = 4, Filter = 8 };

class Contact {
public:
    Contact(b2Contact* contact, const PhysicsWorld* world) : contact_(contact), world_(world) {}

    Fixture* FixtureA() const;
    Fixture* FixtureB() const;
    int ChildIndexA() const { return contact_->GetChildIndexA(); }
    int ChildIndexB() const { return contact_->GetChildIndexB(); }
    // A contact refused by a collision handler does not count as touching.
    bool IsTouching() const;
    bool Enabled() const { return contact_->IsEnabled(); }
    // Lasts for the rest of the current step.
    void SetEnabled(bool flag) { contact_->SetEnabled(flag); }
    // In the ranges a fixture takes.
    float Friction() const { return contact_->GetFriction(); }
    void SetFriction(float value);
    float Restitution() const { return contact_->GetRestitution(); }
    void SetRestitution(float value);
    const b2Manifold& Manifold() const { return *contact_->GetManifold(); }
    // The world normal (from A to B) and the world points of the manifold.
    void GetWorldManifold(Vector2& normal, Vector2 points[2]) const;
    int Flags() const;

    b2Contact* Engine() const { return contact_; }

private:
    b2Contact* contact_;
    const PhysicsWorld* world_;
};

}  // namespace GirderPhysics::Dynamics::Contacts

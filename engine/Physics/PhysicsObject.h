#pragma once

#include <cstdint>
#include <memory>

#include "framework/math/Vector2.h"

namespace GirderPhysics::Dynamics {
class Body;
class Fixture;
class PhysicsWorld;
namespace Contacts {
class Contact;
}
}  // namespace GirderPhysics::Dynamics

namespace Quenby::Physics {

// Base of everything that owns one physics body: reports the body's state in metres and display
// units and routes the body's collision-begin event to OnCollision.
class PhysicsObject {
public:
    using Vector2 = Corbel::Framework::Vector2;
    using Body = GirderPhysics::Dynamics::Body;
    using Fixture = GirderPhysics::Dynamics::Fixture;
    using Contact = GirderPhysics::Dynamics::Contacts::Contact;
    using PhysicsWorld = GirderPhysics::Dynamics::PhysicsWorld;

    PhysicsObject(PhysicsWorld* world, Vector2 position);
    virtual ~PhysicsObject();
    PhysicsObject(const PhysicsObject&) = delete;
    PhysicsObject& operator=(const PhysicsObject&) = delete;

    // True enables the contact.
    virtual bool OnCollision(Fixture* self, Fixture* other, Contact* contact) = 0;
    // Hooks the fixtures the body has now; fixtures added later are not hooked.
    virtual void RegisterCollisionHandler();
    // Queues the body's removal for the world's next step; the body stays referenced.
    virtual void RemoveBody();

    // Body queries need a body; without one they raise an invalid-operation error.
    Vector2 GetSimPosition() const;
    void SetPosition(Vector2 simPosition);
    Vector2 GetDisplayPosition() const;
    Vector2 GetLinearVelocity() const;
    float GetSpeed() const;
    float GetMass() const;

    Body* GetBody() const { return body; }
    int32_t GetUserValue() const { return userValue; }
    void SetUserValue(int32_t value) { userValue = value; }

    PhysicsWorld* World;
    Vector2 StartPosition;

protected:
    const Body& RequireBody() const;

    Body* body = nullptr;  // owned by the world
    int32_t userValue = 0;

private:
    // Shared with the collision handlers; cleared when this object goes, so a body that outlives it
    // no longer calls into it.
    std::shared_ptr<PhysicsObject*> handlerTarget = std::make_shared<PhysicsObject*>(this);
};

}  // namespace Quenby::Physics

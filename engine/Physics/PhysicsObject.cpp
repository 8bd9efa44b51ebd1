/*
 * Answers queries about one physics body by reading the body directly, so nothing is cached here.
 * The body pointer starts null, and the queries and SetPosition go through RequireBody, which
 * throws until one is set. RegisterCollisionHandler and RemoveBody do nothing without a body
 * instead.
 */
#include "engine/Physics/PhysicsObject.h"

#include "engine/Physics/UnitConverter.h"
#include "framework/core/Exceptions.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace Quenby::Physics {

PhysicsObject::PhysicsObject(PhysicsWorld* world, Vector2 position) : World(world), StartPosition(position) {}

PhysicsObject::~PhysicsObject() { *handlerTarget = nullptr; }

void PhysicsObject::RegisterCollisionHandler() {
    if (body == nullptr) {
        return;
    }
    // The handler captures the shared slot, not this object, so the slot lives as long as the
    // handler does. Once the destructor has nulled it, the handler returns true and the contact
    // stays enabled.
    body->AddCollisionBegan([target = handlerTarget](Fixture* self, Fixture* other, Contact* contact) {
        return *target != nullptr ? (*target)->OnCollision(self, other, contact) : true;
    });
}

void PhysicsObject::RemoveBody() {
    if (body != nullptr && World != nullptr) {
        World->RemoveBody(body);
    }
}

const GirderPhysics::Dynamics::Body& PhysicsObject::RequireBody() const {
    if (body == nullptr) {
        throw Corbel::Framework::InvalidOperationException("The physics object has no body yet.");
    }
    return *body;
}

Corbel::Framework::Vector2 PhysicsObject::GetSimPosition() const { return RequireBody().Position(); }

void PhysicsObject::SetPosition(Vector2 simPosition) {
    // Called only for its check: it returns a const body, so the write goes through the pointer.
    RequireBody();
    body->SetPosition(simPosition);
}

Corbel::Framework::Vector2 PhysicsObject::GetDisplayPosition() const {
    return UnitConverter::ToDisplayUnits(RequireBody().Position());
}

Corbel::Framework::Vector2 PhysicsObject::GetLinearVelocity() const { return RequireBody().LinearVelocity(); }

float PhysicsObject::GetSpeed() const { return RequireBody().LinearVelocity().Length(); }

float PhysicsObject::GetMass() const { return RequireBody().Mass(); }

}  // namespace Quenby::Physics

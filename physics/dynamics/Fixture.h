#pragma once
// One shape on one body, with the layer's 32-bit filter data, ignore table and collision events.
#include <box2d/box2d.h>

#include <any>
#include <memory>
#include <unordered_map>

#include "framework/core/Event.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/dynamics/BodyMass.h"
#include "physics/dynamics/Handlers.h"

namespace GirderPhysics::Dynamics {

class Body;
using Corbel::Framework::Vector2;

class Fixture {
public:
    ~Fixture();
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    Body* GetBody() const { return body_; }
    const Collision::Shapes::Shape& Shape() const { return *shape_; }
    Collision::Shapes::ShapeType ShapeType() const { return shape_->Type(); }
    int Serial() const { return serial_; }

    int Categories() const { return categories_; }
    void SetCategories(int value);
    int CollisionMask() const { return collisionMask_; }
    void SetCollisionMask(int value);
    short GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(short value);

    bool IsSensor() const { return isSensor_; }
    // Within a step the engine fixture takes the flag at the step's end.
    void SetIsSensor(bool value);
    float Friction() const { return friction_; }
    void SetFriction(float value);
    float Restitution() const { return restitution_; }
    void SetRestitution(float value);
    float Density() const { return shape_->Density; }

    void IgnoreFixture(const Fixture* other);
    void UnignoreFixture(const Fixture* other);
    bool IgnoresFixture(const Fixture* other) const;
    // Has the contacts of this fixture filtered again and the broad phase report its pairs again.
    void Refilter();

    bool TestPoint(Vector2 point) const;

    Corbel::Framework::Event<bool(Fixture*, Fixture*)> PairFilter;
    Corbel::Framework::Event<bool(Fixture*, Fixture*, Contacts::Contact*)> CollisionBegan;
    Corbel::Framework::Event<void(Fixture*, Fixture*)> Separated;
    std::any UserData;

    // The engine fixture while the body is in the world.
    b2Fixture* Engine() const { return engine_; }

private:
    friend class Body;
    friend class PhysicsWorld;
    Fixture(Body* body, const Collision::Shapes::Shape& shape, ShapeMass mass, std::any userData);
    // The engine fixture takes the given density, which may differ from the shape's while the body is made.
    void Realise(b2Body* body, float density);
    void Release();
    // Gives the engine fixture the flag the fixture has.
    void MatchSensor();

    Body* body_;
    std::unique_ptr<Collision::Shapes::Shape> shape_;
    ShapeMass mass_;
    // Destroyed during a step: it goes when the step is over, and counts for nothing meanwhile.
    bool leaving_ = false;
    int serial_;
    int categories_ = 1;
    int collisionMask_ = 0x7FFFFFFF;
    short groupIndex_ = 0;
    bool isSensor_ = false;
    float friction_ = 0.2f;
    float restitution_ = 0.0f;
    std::unique_ptr<std::unordered_map<int, bool>> ignored_;
    b2Fixture* engine_ = nullptr;
};

}  // namespace GirderPhysics::Dynamics

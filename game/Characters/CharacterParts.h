#pragma once
// The three parts a power puts on a racer. A sensor part can put one sensor fixture, sized from its
// picture, on the body it rides on; switching it off takes the fixture away again. Parts that are off
// keep fading (A, C) or flying away (B) until they are no longer drawn.
#include <memory>

#include "engine/Components/Activatable.h"
#include "engine/Display/QBAsset.h"
#include "engine/Display/SpriteAnimation.h"
#include "physics/dynamics/Handlers.h"

namespace GirderPhysics::Dynamics {
class Body;
class Fixture;
class PhysicsWorld;
}  // namespace GirderPhysics::Dynamics

namespace ZellCore::Objects {

class CollisionSensor : public Quenby::Components::Activatable {
public:
    using Body = GirderPhysics::Dynamics::Body;
    using Fixture = GirderPhysics::Dynamics::Fixture;
    using PhysicsWorld = GirderPhysics::Dynamics::PhysicsWorld;

    explicit CollisionSensor(PhysicsWorld* world);

    void Deactivate() override;
    virtual void Attach(Body* body, GirderPhysics::Dynamics::CollisionBeginHandler handler);
    // With makeSensor and no sensor yet, adds one (on a body in a stepping world it is made after the step).
    virtual void Enable(bool makeSensor);

    Body* GetAttachedBody() const { return AttachedBody; }
    Fixture* GetSensorFixture() const { return SensorFixture; }

    Body* AttachedBody = nullptr;
    GirderPhysics::Dynamics::CollisionBeginHandler Handler;
    Fixture* SensorFixture = nullptr;
    PhysicsWorld* World;
    Quenby::Display::QBAsset Sprite;
};

}  // namespace ZellCore::Objects

namespace ZellCore::Characters {

class CharacterPartA : public Objects::CollisionSensor {
public:
    explicit CharacterPartA(PhysicsWorld* world);

    void LoadContent(Quenby::Content::ContentCache& cache);
    void Enable(bool makeSensor) override;
    void Update(const Quenby::Utilities::GameClock& clock);
    void Draw(Quenby::Display::QBAsset::SpriteBatch& batch, Corbel::Framework::Vector2 position,
              Corbel::Framework::Vector2 heading, Corbel::Framework::Color colour);

    std::unique_ptr<Quenby::Display::SpriteAnimation> Animation;
    Quenby::Display::AnimationPlayer Animator;
    float Grow = 0.0f;
};

class CharacterPartB : public Quenby::Components::Activatable {
public:
    CharacterPartB();

    void LoadContent(Quenby::Content::ContentCache& cache);
    void Activate() override;
    // Lets the part fly off with a velocity in display units per second.
    void Detach(Corbel::Framework::Vector2 velocity);
    void Update(const Quenby::Utilities::GameClock& clock);
    void Draw(Quenby::Display::QBAsset::SpriteBatch& batch, Corbel::Framework::Vector2 position, float rotation,
              Corbel::Framework::Color colour);
    bool IsAttached() const { return enabled; }

    Quenby::Display::QBAsset Sprite;
    Corbel::Framework::Vector2 FlyVelocity{0.0f, 0.0f};
};

class CharacterPartC : public Objects::CollisionSensor {
public:
    explicit CharacterPartC(PhysicsWorld* world);

    void LoadContent(Quenby::Content::ContentCache& cache);
    void Enable(bool makeSensor) override;
    void Update();
    void Draw(Quenby::Display::QBAsset::SpriteBatch& batch, Corbel::Framework::Vector2 position,
              Corbel::Framework::Vector2 heading, Corbel::Framework::Color colour);
};

// x moved toward t by the fraction k, in double precision.
inline float Ease(float x, float t, double k) { return static_cast<float>(x + (static_cast<double>(t) - x) * k); }

}  // namespace ZellCore::Characters

#pragma once
// A rigid body of the layer. Until the world adds it at its next step the body keeps its state itself;
// from then on it drives its engine body.
#include <box2d/box2d.h>

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "framework/core/Event.h"
#include "framework/math/Vector2.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/physicslogic/PhysicsLogicIgnoreMask.h"
#include "physics/controllers/ControllerIgnoreMask.h"
#include "physics/dynamics/Fixture.h"
#include "physics/dynamics/EngineMass.h"
#include "physics/dynamics/Handlers.h"

namespace GirderPhysics::Dynamics {

class PhysicsWorld;
namespace Joints {
class Joint;
}

using Corbel::Framework::EventToken;
using Corbel::Framework::Vector2;

class Body {
public:
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    PhysicsWorld* World() const { return world_; }
    int Serial() const { return serial_; }
    // True from the step that adds the body until the step that removes it.
    bool InWorld() const { return engine_ != nullptr; }
    const std::vector<Fixture*>& FixtureList() const { return fixtureList_; }
    const std::vector<Joints::Joint*>& JointList() const { return jointList_; }
    std::any UserData;
    // The kinds of controller and of physics logic that leave this body alone.
    Controllers::ControllerIgnoreMask ControllerFilter;
    Common::PhysicsLogic::PhysicsLogicIgnoreMask PhysicsLogicFilter;

    // The shape is copied. A body in a stepping world gets its engine fixture after the step, and loses one it
    // destroys then after the step too.
    //
    // A dynamic body keeps to a mass the engine can hold (BodyMassProblem), judged over all its shapes as they
    // will be once the step's waiting changes are made: adding or destroying a fixture, making the body dynamic
    // or letting it turn again is a bad-argument error, and changes nothing, when the body's inertia would be
    // lost or badly wrong, its mass out of range, or a density negative.
    Fixture* CreateFixture(const Collision::Shapes::Shape& shape, std::any userData = {});
    void DestroyFixture(Fixture* fixture);

    BodyType GetBodyType() const;
    void SetBodyType(BodyType type);
    Vector2 Position() const;
    void SetPosition(Vector2 position);
    float Rotation() const;
    void SetRotation(float angle);
    void SetTransform(Vector2 position, float angle);
    Vector2 LinearVelocity() const;
    void SetLinearVelocity(Vector2 velocity);
    float AngularVelocity() const;
    void SetAngularVelocity(float velocity);
    // The mass centre moving at the given velocity and the body turning at the given rate, with the fixtures
    // it has now. A body not yet in the world holds its origin's velocity, to which the engine adds the turn
    // about the centre when the body joins; this takes that off beforehand.
    void SetCentreMotion(Vector2 centreVelocity, float angularVelocity);
    float LinearDamping() const;
    void SetLinearDamping(float damping);
    float AngularDamping() const;
    void SetAngularDamping(float damping);
    float GravityScale() const;
    void SetGravityScale(float scale);
    bool Awake() const;
    // Within a step the change waits for the step's end, but a sleep stops the body at once, as outside a step: a
    // call that wakes it after the sleep keeps it awake, with the motion that call gives.
    void SetAwake(bool flag);
    bool SleepingAllowed() const;
    void SetSleepingAllowed(bool flag);
    bool Enabled() const;
    void SetEnabled(bool flag);
    bool FixedRotation() const;
    // Within a step the change waits for the step's end.
    void SetFixedRotation(bool flag);
    bool IsBullet() const;
    void SetIsBullet(bool flag);

    float Mass() const;
    float InverseMass() const;
    // About the body origin.
    float GetInertia() const;
    // About the mass centre; 0 with fixed rotation.
    float InverseInertia() const;
    Vector2 WorldCenter() const;
    Vector2 LocalCenter() const;

    void ApplyForce(Vector2 force);
    void ApplyForce(Vector2 force, Vector2 point);
    void ApplyForceAtPoint(Vector2 force, Vector2 point) { ApplyForce(force, point); }
    void ApplyTorque(float torque);
    void ApplyLinearImpulse(Vector2 impulse);
    void ApplyLinearImpulse(Vector2 impulse, Vector2 point);
    void ApplyAngularImpulse(float impulse);

    Vector2 GetWorldPoint(Vector2 localPoint) const;
    Vector2 GetLocalPoint(Vector2 worldPoint) const;
    Vector2 GetWorldVector(Vector2 localVector) const;
    Vector2 GetLocalVector(Vector2 worldVector) const;
    Vector2 GetLinearVelocityFromWorldPoint(Vector2 worldPoint) const;
    Vector2 GetLinearVelocityFromLocalPoint(Vector2 localPoint) const;

    // Handlers go to the fixtures the body has now; the token removes them again.
    EventToken AddCollisionBegan(const CollisionBeginHandler& handler);
    void RemoveCollisionBegan(EventToken token);
    EventToken AddSeparated(const SeparationHandler& handler);
    void RemoveSeparated(EventToken token);

    // The mean over the fixtures (NaN without fixtures); setting writes every fixture.
    float Friction() const;
    void SetFriction(float value);
    float Restitution() const;
    void SetRestitution(float value);
    void SetCategories(int value);
    void SetCollisionMask(int value);
    void SetGroupIndex(short value);
    void SetIsSensor(bool value);
    void IgnoreBody(const Body* other);
    void UnignoreBody(const Body* other);
    void IgnoreCollisionWith(const Body* other) { IgnoreBody(other); }

    // At least one body dynamic, and no joint between them that keeps them apart.
    bool ShouldCollideWith(const Body* other) const;

    b2Body* Engine() const { return engine_; }

private:
    friend class PhysicsWorld;
    friend class Fixture;
    friend class BodyHold;
    friend class Joints::Joint;
    struct Token {};

public:
    Body(Token, PhysicsWorld* world, std::any userData);

private:
    b2MassData PendingMass() const;
    // The fixtures' masses in the order the engine sums them, with a shape added or a fixture taken away.
    std::vector<const ShapeMass*> MassesAfter(const ShapeMass* added, const Fixture* removed) const;
    void RequireHoldable(const ShapeMass* added, const Fixture* removed, bool fixedRotation, const char* name) const;
    void RetireFixture(Fixture* fixture);
    bool Locked() const;
    void SetEngineType(b2BodyType type);
    // After a change of the engine body's mass, type or fixed rotation.
    void NoteEngineMass();
    EngineMass WeighEngine() const;
    // Whether the mass noted is the engine body's now.
    bool EngineMassNoted() const;
    // After a call of the engine body's that may wake it: one that wakes it within an engine call undoes a sleep
    // asked for before it there.
    void Stir(bool wakes = true);
    // Drops the velocities the body would join the world with.
    void StopPending();
    void Realise(b2World& world);
    void Release(b2World& world);
    void RecordForce(Vector2 force, Vector2 point);
    void RecordTorque(float torque);
    void RemoveHandlers(std::map<EventToken, std::vector<std::pair<Fixture*, EventToken>>>& table, EventToken token,
                        bool separation);

    PhysicsWorld* world_;
    int serial_;
    // Until the body joins the world, its state; from then on the type and the fixed-rotation flag it will have
    // once the step's waiting changes are made.
    b2BodyDef def_;
    b2Body* engine_ = nullptr;
    std::vector<std::unique_ptr<Fixture>> fixtures_;
    std::vector<Fixture*> fixtureList_;
    // Destroyed or dropped fixtures stay alive with the body so that handles held elsewhere stay valid.
    std::vector<std::unique_ptr<Fixture>> retired_;
    std::vector<Joints::Joint*> jointList_;
    std::map<EventToken, std::vector<std::pair<Fixture*, EventToken>>> beganTokens_;
    std::map<EventToken, std::vector<std::pair<Fixture*, EventToken>>> separatedTokens_;
    // The forces accumulated for the next step, which the engine does not expose.
    b2Vec2 force_{0, 0};
    float torque_ = 0;
    bool forced_ = false;
    // The mass centre's velocity given by SetCentreMotion before the body joins, which the engine then takes as
    // it is (working it out again from the origin's would round it).
    bool centreVelocityGiven_ = false;
    b2Vec2 centreVelocity_{0, 0};
    // Where the body last was with all of its state finite, and whether it has been put back there before.
    b2Vec2 lastPosition_{0, 0};
    float lastAngle_ = 0;
    // A kinematic body's motion at the start of the step: the solver never changes it, but a push beyond float
    // leaves it not finite.
    b2Vec2 lastVelocity_{0, 0};
    float lastSpin_ = 0;
    bool restored_ = false;
    // Dropped by the world before it joined; freed once the world's changes are made.
    bool discarded_ = false;
    // The holds that name the body (BodyHold).
    int holds_ = 0;
    // The body's place in the world's layer-solved pass of the step numbered layerStep_.
    long layerStep_ = -1;
    int layerIndex_ = -1;
    // The body's place in the world's list of bodies that are not static (-1: none).
    int moverIndex_ = -1;
    // The sleep or wake last asked for within an engine call, which the last of the calls put off for them makes
    // (the one whose number is awakeAsks_).
    enum class AwakeAsk : uint8_t { None, Sleep, Wake };
    AwakeAsk awakeAsk_ = AwakeAsk::None;
    uint32_t awakeAsks_ = 0;
    EngineMass engineMass_;
    // Counted among the world's kinematic bodies.
    bool kinematicNoted_ = false;
    // The body's places in the world's queues of bodies to add and to remove (-1: not queued; ChangeQueue).
    int addSlot_ = -1;
    int removeSlot_ = -1;
};

// Names a body for as long as it lives, so that the world's Discard refuses the body meanwhile: held by a call
// that hands a body it is making to handlers, or keeps using the bodies it made (a reader until its joints are
// read).
class BodyHold {
public:
    explicit BodyHold(Body* body) : body_(body) { ++body_->holds_; }
    ~BodyHold() { Release(); }
    BodyHold(BodyHold&& other) noexcept : body_(std::exchange(other.body_, nullptr)) {}
    BodyHold(const BodyHold&) = delete;
    BodyHold& operator=(const BodyHold&) = delete;
    BodyHold& operator=(BodyHold&&) = delete;
    // Ends the hold before the end of its life.
    void Release() {
        if (body_) --std::exchange(body_, nullptr)->holds_;
    }

private:
    Body* body_;
};

}  // namespace GirderPhysics::Dynamics

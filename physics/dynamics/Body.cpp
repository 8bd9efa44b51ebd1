/*
 * Keeps a body's state in def_ until Realise makes the engine's body from it, and in engine_ from
 * then until Release copies it back; the getters read whichever is current. Arguments are checked
 * before anything changes. A change the engine cannot take in the middle of a step is handed to
 * the world's Defer and done later, while def_.type and def_.fixedRotation already hold what was
 * asked. Changes of mass end in NoteEngineMass, which weighs the body anew and voids the world's
 * verdicts on it.
 */
#include "physics/dynamics/Body.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "framework/core/Exceptions.h"
#include "physics/common/FiniteChecks.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/joints/Joint.h"

namespace GirderPhysics::Dynamics {

using Common::RequireFinite;

namespace {

// Shared by all bodies and only counted up, so a serial is not handed on to another body when its
// owner goes; the controllers tell bodies apart by it.
int nextBodySerial = 0;

// Counted from 1 across all bodies, so a token given by one body finds no entry in another's
// tables.
EventToken NextHandlerToken() {
    static std::atomic<EventToken> next{1};
    return next.fetch_add(1);
}

b2Vec2 ToB2(Vector2 v) { return b2Vec2(v.X, v.Y); }
Vector2 FromB2(b2Vec2 v) { return Vector2(v.x, v.y); }

namespace Domain = Common::Domain;

// The engine asserts on a negative damping when the body joins the world.
void RequireDamping(float damping) { Domain::Require(damping, Domain::Damping, "damping"); }

// What a body's velocities would be after an impulse, held to the domain before the impulse is given.
void RequireMotion(b2Vec2 v, float w) {
    Domain::Require(Vector2(v.x, v.y), Domain::Speed, "impulse");
    Domain::Require(w, Domain::Spin, "impulse");
}

// What to add to a float so that the sum is the target to the last bit: the difference, or a neighbour of it when
// the sum's rounding misses; the difference when none hits.
float AddendFor(float target, float added) {
    const float first = target - added;
    float up = first, down = first;
    // The first pass tries the difference itself, the other three its first, second and third
    // neighbour on either side, so the nearest addend that hits is taken.
    for (int i = 0; i < 4; ++i) {
        for (float v : {up, down}) {
            const float sum = v + added;
            // Compared by bits, because == would take -0 for +0.
            if (std::bit_cast<uint32_t>(sum) == std::bit_cast<uint32_t>(target)) return v;
        }
        up = std::nextafter(up, std::numeric_limits<float>::infinity());
        down = std::nextafter(down, -std::numeric_limits<float>::infinity());
    }
    return first;
}

}  // namespace

Body::Body(Token, PhysicsWorld* world, std::any userData)
    : UserData(std::move(userData)), world_(world), serial_(nextBodySerial++) {
    // A body starts static, and the setters below store a velocity only for a body that is not:
    // the type has to be chosen before the velocity.
    def_.type = b2_staticBody;
    def_.awake = true;
    def_.allowSleep = true;
    def_.enabled = true;
}

Body::~Body() = default;

// A body that has not joined the engine is never locked, so its def_ can be changed at once even
// during a step.
bool Body::Locked() const { return engine_ && world_->InEngine(); }

Fixture* Body::CreateFixture(const Collision::Shapes::Shape& shape, std::any userData) {
    Domain::Require(shape.Density, Domain::Density, "density");
    ShapeMass mass(shape);
    // Asked of def_.type, not the engine's type, so that a change to dynamic that is still waiting
    // already counts. The check comes before the fixture is stored, so a refusal leaves the body
    // as it was.
    if (def_.type == b2_dynamicBody) RequireHoldable(&mass, nullptr, def_.fixedRotation, "shape");
    fixtures_.push_back(std::unique_ptr<Fixture>(new Fixture(this, shape, mass, std::move(userData))));
    Fixture* fixture = fixtures_.back().get();
    fixtureList_.push_back(fixture);
    if (engine_) {
        if (Locked())
            world_->Defer(this, [this, fixture] {
                // Until this runs the body may have left the engine, or the fixture the body, or
                // the fixture may have been realised already; in each case there is nothing left
                // to do.
                if (engine_ && !fixture->engine_ &&
                    std::find(fixtureList_.begin(), fixtureList_.end(), fixture) != fixtureList_.end()) {
                    fixture->Realise(engine_, fixture->Density());
                    NoteEngineMass();
                }
            });
        else {
            fixture->Realise(engine_, fixture->Density());
            NoteEngineMass();
        }
    }
    // The handlers may not discard the body of the fixture returned here.
    BodyHold hold(this);
    world_->FixtureAdded.Raise(fixture);
    return fixture;
}

// A fixture that is not this body's, or is already on its way out, is ignored, so a repeated call
// does nothing.
void Body::DestroyFixture(Fixture* fixture) {
    if (std::find(fixtureList_.begin(), fixtureList_.end(), fixture) == fixtureList_.end() || fixture->leaving_) return;
    if (def_.type == b2_dynamicBody) RequireHoldable(nullptr, fixture, def_.fixedRotation, "fixture");
    if (Locked()) {
        // Marked at once although it goes later: MassesAfter stops counting it, so checks made in
        // the meantime judge the mass the body is going to have.
        fixture->leaving_ = true;
        world_->Defer(this, [this, fixture] { RetireFixture(fixture); });
        return;
    }
    RetireFixture(fixture);
}

void Body::RetireFixture(Fixture* fixture) {
    auto it = std::find_if(fixtures_.begin(), fixtures_.end(), [&](auto& f) { return f.get() == fixture; });
    if (it == fixtures_.end()) return;
    // The fixture leaves the body first: the handlers of the contacts the engine ends with it see it gone.
    b2Fixture* engineFixture = fixture->engine_;
    fixture->Release();
    // The object is kept in retired_ instead of being freed here, so a handler still running with
    // its pointer has a fixture to look at.
    retired_.push_back(std::move(*it));
    fixtures_.erase(it);
    fixtureList_.erase(std::find(fixtureList_.begin(), fixtureList_.end(), fixture));
    // A fixture created during a step and destroyed before its turn came has no engine counterpart
    // to destroy.
    if (engine_ && engineFixture) {
        engine_->DestroyFixture(engineFixture);
        NoteEngineMass();
        world_->Settle();
    }
}

// The order matters: velocities go into the definition, the body is made, its fixtures give it
// mass, and only then are the centre's velocity and the waiting forces applied, since both depend
// on where the centre of mass ends up.
void Body::Realise(b2World& world) {
    def_.userData.pointer = reinterpret_cast<uintptr_t>(this);
    lastPosition_ = def_.position;
    lastAngle_ = def_.angle;
    // The engine would move a static body made with a velocity.
    if (def_.type == b2_staticBody) StopPending();
    // Giving a body a velocity wakes it, so one that joins asleep has the velocity it is made with: the origin's,
    // which the engine turns into the centre's by adding the spin times the centre's move from the origin. The
    // centre's velocity given beforehand is reached by making the body with the one that lands on it.
    const bool asleep = !def_.awake && def_.type != b2_staticBody;
    // With a spin of 2 and the centre 1 to the right of the origin the engine adds (0, 2), so a
    // wanted centre velocity of (3, 2) needs the body made with (3, 0). A kinematic body's centre
    // stays at its origin, so nothing is added for it.
    if (centreVelocityGiven_ && asleep) {
        b2Vec2 added(0, 0);
        if (def_.type == b2_dynamicBody) {
            const b2Vec2 centre = b2Mul(b2Transform(def_.position, b2Rot(def_.angle)), PendingMass().center);
            added = b2Cross(def_.angularVelocity, centre - def_.position);
        }
        def_.linearVelocity.Set(AddendFor(centreVelocity_.x, added.x), AddendFor(centreVelocity_.y, added.y));
    }
    engine_ = world.CreateBody(&def_);
    world_->NoteType(this);
    // A dynamic body's fixtures join without density and get it afterwards, so that the engine works the mass
    // out once, over all of them, as it was judged (and not once for each fixture on the way).
    const bool dynamic = def_.type == b2_dynamicBody;
    for (Fixture* f : fixtureList_) f->Realise(engine_, dynamic ? 0.0f : f->Density());
    if (dynamic) {
        for (Fixture* f : fixtureList_) f->engine_->SetDensity(f->Density());
        engine_->ResetMassData();
    }
    // The mass is final by now, so the velocity can be set directly and replaces the one the
    // engine derived from the origin's.
    if (centreVelocityGiven_ && !asleep) engine_->SetLinearVelocity(centreVelocity_);
    centreVelocityGiven_ = false;
    // The engine moves the origin's velocity to the centre with the spin; a centre far out turns it into a speed
    // beyond the domain, which is held at its edge, as a step holds it.
    const Vector2 v = FromB2(engine_->GetLinearVelocity());
    if (!Domain::Within(v, Domain::Speed)) engine_->SetLinearVelocity(ToB2(Domain::Clamped(v, Domain::Speed)));
    // Forces recorded before the body joined are handed over as one sum. torque_ already holds
    // their moments about the centre, hence the push at the centre. Both calls wake a sleeping
    // body.
    if (forced_) {
        engine_->ApplyForceToCenter(force_, true);
        engine_->ApplyTorque(torque_, true);
    }
    NoteEngineMass();
}

// Has to follow every change of the engine's mass data, or engineMass_ goes stale and
// EngineMassNoted answers false. The version comes from a counter of the world, so each weighing
// gets a new number, even one with equal values.
void Body::NoteEngineMass() {
    engineMass_ = WeighEngine();
    engineMass_.version = ++world_->massVersions_;
    world_->VoidVerdicts(this, PhysicsWorld::Change::Mass);
    Stir();
}

bool Body::EngineMassNoted() const {
    const EngineMass now = WeighEngine();
    // Compared bit by bit, since the question is whether the numbers are the very ones noted, not
    // whether they are close.
    return std::bit_cast<uint32_t>(now.inverseMass) == std::bit_cast<uint32_t>(engineMass_.inverseMass) &&
           std::bit_cast<uint32_t>(now.inverseInertia) == std::bit_cast<uint32_t>(engineMass_.inverseInertia) &&
           now.localCenter == engineMass_.localCenter &&
           std::bit_cast<uint32_t>(now.halfOverturningImpulse) ==
               std::bit_cast<uint32_t>(engineMass_.halfOverturningImpulse) &&
           std::bit_cast<uint32_t>(now.halfOverturningAngularImpulse) ==
               std::bit_cast<uint32_t>(engineMass_.halfOverturningAngularImpulse);
}

EngineMass Body::WeighEngine() const {
    EngineMass m;
    m.localCenter = engine_->GetLocalCenter();
    if (engine_->GetType() == b2_dynamicBody) {
        // Weighed as the judges of the joints and of their impulses weigh the engine's numbers.
        const float mass = engine_->GetMass();
        // Box2D gives the inertia about the body's origin; taking off mass times the squared
        // distance moves it to the centre. Mass 2, inertia 10 and a centre 2 away leave 10 - 8 =
        // 2, an inverse of 0.5.
        const float inertia = engine_->GetInertia() - mass * b2Dot(m.localCenter, m.localCenter);
        if (mass > 0) {
            m.inverseMass = 1.0f / mass;
            // Mass times the highest speed is the impulse that takes a resting body to the edge of
            // the domain; half of it is kept.
            m.halfOverturningImpulse = 0.5f * Domain::Speed.High * mass;
            if (inertia > 0) m.halfOverturningAngularImpulse = 0.5f * Domain::Spin.High * inertia;
        }
        // With the rotation fixed the difference above should be zero, but rounding can leave a
        // small rest, so the flag is asked as well.
        if (!engine_->IsFixedRotation() && inertia > 0) m.inverseInertia = 1.0f / inertia;
    }
    return m;
}

// A sleep asked for during the step is dropped when something wakes the body afterwards, such as a
// force or a velocity other than zero. The deferred call in SetAwake then finds no request and
// does nothing.
void Body::Stir(bool wakes) {
    if (!engine_) return;
    if (wakes && awakeAsk_ == AwakeAsk::Sleep && world_->InEngine()) awakeAsk_ = AwakeAsk::None;
}

// Everything is read back before DestroyBody, which frees the engine's body, so the getters go on
// answering from def_ afterwards. Fixtures, joints and recorded forces are not carried over: the
// body is left with none.
void Body::Release(b2World& world) {
    def_.type = engine_->GetType();
    def_.position = engine_->GetPosition();
    def_.angle = engine_->GetAngle();
    def_.linearVelocity = engine_->GetLinearVelocity();
    def_.angularVelocity = engine_->GetAngularVelocity();
    def_.linearDamping = engine_->GetLinearDamping();
    def_.angularDamping = engine_->GetAngularDamping();
    def_.gravityScale = engine_->GetGravityScale();
    def_.awake = engine_->IsAwake();
    def_.allowSleep = engine_->IsSleepingAllowed();
    def_.enabled = engine_->IsEnabled();
    def_.fixedRotation = engine_->IsFixedRotation();
    def_.bullet = engine_->IsBullet();
    // The fixtures let go first, because the engine frees its own fixtures together with the body.
    for (Fixture* f : fixtureList_) f->Release();
    world.DestroyBody(engine_);
    engine_ = nullptr;
    world_->NoteType(this);
    for (auto& f : fixtures_) retired_.push_back(std::move(f));
    fixtures_.clear();
    fixtureList_.clear();
    jointList_.clear();
    force_.SetZero();
    torque_ = 0;
    forced_ = false;
}

// During a step this still gives the old type after SetBodyType, until the deferred change is
// done.
BodyType Body::GetBodyType() const { return BodyType(engine_ ? engine_->GetType() : def_.type); }

// Lists the masses the body would have with one fixture added, one removed, or, with two nulls, as
// it stands. Fixtures marked as leaving are not counted.
std::vector<const ShapeMass*> Body::MassesAfter(const ShapeMass* added, const Fixture* removed) const {
    // The engine puts a new fixture first.
    std::vector<const ShapeMass*> masses;
    masses.reserve(fixtureList_.size() + 1);
    if (added) masses.push_back(added);
    // Walked from newest to oldest because float sums depend on their order, and these are to
    // round as the engine's do.
    for (auto it = fixtureList_.rbegin(); it != fixtureList_.rend(); ++it)
        if (*it != removed && !(*it)->leaving_) masses.push_back(&(*it)->mass_);
    return masses;
}

// Throws if the body could not carry the masses it would have after a change, and changes nothing
// itself, so callers ask it before they act. The rotation flag is a parameter so that
// SetFixedRotation can try a value it has not stored yet.
void Body::RequireHoldable(const ShapeMass* added, const Fixture* removed, bool fixedRotation, const char* name) const {
    const std::vector<const ShapeMass*> masses = MassesAfter(added, removed);
    if (const char* problem = BodyMassProblem(masses, fixedRotation))
        throw Corbel::Framework::ArgumentException(problem, name);
    // The engine keeps the body's motion as its centre moves to the new mass: the centre's velocity gains the
    // spin times the move, which must leave a speed a body may have.
    if (!engine_) return;
    // With a spin of 1000 and a centre that moves 2 units, the velocity changes by 2000. Without
    // mass the centre falls back to the origin.
    const b2MassData sums = EngineMassSums(masses);
    const b2Vec2 centre = b2Mul(engine_->GetTransform(), sums.mass > 0 ? sums.center : b2Vec2(0, 0));
    const b2Vec2 v = engine_->GetLinearVelocity() + b2Cross(engine_->GetAngularVelocity(), centre - engine_->GetWorldCenter());
    if (!Domain::Within(FromB2(v), Domain::Speed))
        throw Corbel::Framework::ArgumentException(
            "The body's centre would move so far that its spin gives it a speed beyond 2^20 units per second.", name);
}

void Body::SetBodyType(BodyType type) {
    if (type == BodyType::Dynamic) RequireHoldable(nullptr, nullptr, def_.fixedRotation, "type");
    // Stored at once even if the engine's change has to wait, because the checks for fixtures and
    // rotation go by the type the body is to have.
    def_.type = b2BodyType(type);
    // A static body has no velocity, as the engine's does not once it is made static.
    if (type == BodyType::Static) StopPending();
    if (!engine_) return;
    if (Locked())
        world_->Defer(this, [this, type] {
            // The body may have left the engine by then; def_.type already holds the type for that
            // case.
            if (engine_) SetEngineType(b2BodyType(type));
        });
    else
        SetEngineType(b2BodyType(type));
}

void Body::StopPending() {
    def_.linearVelocity.SetZero();
    def_.angularVelocity = 0;
    centreVelocityGiven_ = false;
}

// Only for a body in the engine and outside its step. The engine works the mass out anew for the
// new type, so the weighing has to come after SetType.
void Body::SetEngineType(b2BodyType type) {
    engine_->SetType(type);
    NoteEngineMass();
    world_->VoidVerdicts(this, PhysicsWorld::Change::Kind);
    world_->NoteType(this);
    // The contacts it ended may have had handlers.
    world_->Settle();
}

Vector2 Body::Position() const { return FromB2(engine_ ? engine_->GetPosition() : def_.position); }
void Body::SetPosition(Vector2 position) { SetTransform(position, Rotation()); }
float Body::Rotation() const { return engine_ ? engine_->GetAngle() : def_.angle; }
void Body::SetRotation(float angle) { SetTransform(Position(), angle); }

void Body::SetTransform(Vector2 position, float angle) {
    // Checked before the call is deferred, so a bad value is reported to the caller and not later,
    // when the deferred calls run.
    Domain::Require(position, Domain::Coordinate, "position");
    Domain::Require(angle, Domain::Angle, "angle");
    if (Locked()) {
        world_->Defer(this, [this, position, angle] { SetTransform(position, angle); });
        return;
    }
    if (engine_) {
        engine_->SetTransform(ToB2(position), angle);
        // The last place moves along, so a body that is set somewhere shows no difference between
        // its last and its current place.
        lastPosition_ = ToB2(position);
        lastAngle_ = angle;
        world_->VoidVerdicts(this, PhysicsWorld::Change::Place);
    } else {
        def_.position = ToB2(position);
        def_.angle = angle;
    }
}

// In the engine this is the velocity of the centre of mass; before that it is the origin's, which
// is what Box2D's definition takes.
Vector2 Body::LinearVelocity() const { return FromB2(engine_ ? engine_->GetLinearVelocity() : def_.linearVelocity); }

void Body::SetLinearVelocity(Vector2 velocity) {
    Domain::Require(velocity, Domain::Speed, "velocity");
    if (engine_) {
        engine_->SetLinearVelocity(ToB2(velocity));
        // Box2D wakes a body only when the squared speed is above zero, so the same square is
        // tested here: setting a zero velocity leaves a request to sleep standing.
        Stir(b2Dot(ToB2(velocity), ToB2(velocity)) > 0);
    } else if (def_.type != b2_staticBody) {
        def_.linearVelocity = ToB2(velocity);
        if (b2Dot(def_.linearVelocity, def_.linearVelocity) > 0) def_.awake = true;
        // The origin's velocity given now replaces a centre velocity given earlier, which Realise
        // would otherwise still apply.
        centreVelocityGiven_ = false;
    }
}

float Body::AngularVelocity() const { return engine_ ? engine_->GetAngularVelocity() : def_.angularVelocity; }

void Body::SetAngularVelocity(float velocity) {
    Domain::Require(velocity, Domain::Spin, "velocity");
    if (engine_) {
        engine_->SetAngularVelocity(velocity);
        Stir(velocity * velocity > 0);
    } else if (def_.type != b2_staticBody) {
        def_.angularVelocity = velocity;
        if (velocity * velocity > 0) def_.awake = true;
    }
}

// Sets the velocity of the centre whether or not the body has joined the engine. Beforehand def_
// can hold only the origin's, so that is worked out here and the wanted centre velocity is kept
// beside it for Realise.
void Body::SetCentreMotion(Vector2 centreVelocity, float angularVelocity) {
    Domain::Require(centreVelocity, Domain::Speed, "centreVelocity");
    Domain::Require(angularVelocity, Domain::Spin, "angularVelocity");
    if (engine_) {
        SetAngularVelocity(angularVelocity);
        SetLinearVelocity(centreVelocity);
        return;
    }
    // A static body keeps no spin. The origin may move faster than the centre (a spin of 2^16 about a centre 2^21
    // away), but stays finite; it is checked before anything changes.
    const float w = def_.type != b2_staticBody ? angularVelocity : def_.angularVelocity;
    Vector2 origin = centreVelocity;
    if (w != 0) {
        Vector2 r = WorldCenter() - Position();
        // The spin's share at the centre is taken off: with a spin of 3 and the centre 2 to the
        // right it is (0, 6), so a centre velocity of (1, 6) gives the origin (1, 0).
        origin -= Vector2(-w * r.Y, w * r.X);
    }
    if (!Common::IsFinite(origin))
        throw Corbel::Framework::ArgumentException("The body's origin would move at a speed beyond float's range.",
                                                   "angularVelocity");
    SetAngularVelocity(angularVelocity);
    if (def_.type == b2_staticBody) return;
    // Written directly, because SetLinearVelocity would refuse an origin faster than the domain
    // allows and would clear centreVelocityGiven_.
    def_.linearVelocity = ToB2(origin);
    if (b2Dot(def_.linearVelocity, def_.linearVelocity) > 0) def_.awake = true;
    // Fixtures added later can move the centre, and the sum can round; with this set, Realise aims
    // at the centre's velocity and not at the origin's stored above.
    centreVelocityGiven_ = true;
    centreVelocity_ = ToB2(centreVelocity);
}

float Body::LinearDamping() const { return engine_ ? engine_->GetLinearDamping() : def_.linearDamping; }
void Body::SetLinearDamping(float damping) {
    RequireDamping(damping);
    if (engine_)
        engine_->SetLinearDamping(damping);
    else
        def_.linearDamping = damping;
}
float Body::AngularDamping() const { return engine_ ? engine_->GetAngularDamping() : def_.angularDamping; }
void Body::SetAngularDamping(float damping) {
    RequireDamping(damping);
    if (engine_)
        engine_->SetAngularDamping(damping);
    else
        def_.angularDamping = damping;
}
float Body::GravityScale() const { return engine_ ? engine_->GetGravityScale() : def_.gravityScale; }
void Body::SetGravityScale(float scale) {
    Domain::Require(scale, Domain::GravityScale, "scale");
    if (engine_)
        engine_->SetGravityScale(scale);
    else
        def_.gravityScale = scale;
}
bool Body::Awake() const { return engine_ ? engine_->IsAwake() : def_.awake; }
void Body::SetAwake(bool flag) {
    // The guard after the step looks at the bodies the engine may have moved: one put to sleep inside the step
    // would seem never to have woken.
    if (Locked()) {
        if (!flag) {
            // At rest, its forces gone, as the engine's sleep leaves it, and still as awake as it was.
            const bool awake = engine_->IsAwake();
            engine_->SetAwake(false);
            if (awake) engine_->SetAwake(true);
        }
        awakeAsk_ = flag ? AwakeAsk::Wake : AwakeAsk::Sleep;
        // Only the newest request counts. After a sleep (1) and a wake (2) the first deferred call
        // sees that 1 is not 2 and returns, and the second wakes the body.
        world_->Defer(this, [this, ask = ++awakeAsks_] {
            if (ask != awakeAsks_) return;
            const AwakeAsk asked = std::exchange(awakeAsk_, AwakeAsk::None);
            if (asked != AwakeAsk::None) SetAwake(asked == AwakeAsk::Wake);
        });
        return;
    }
    if (engine_) {
        engine_->SetAwake(flag);
        Stir();
    } else {
        def_.awake = flag;
    }
}
bool Body::SleepingAllowed() const { return engine_ ? engine_->IsSleepingAllowed() : def_.allowSleep; }
void Body::SetSleepingAllowed(bool flag) {
    if (engine_) {
        engine_->SetSleepingAllowed(flag);
        // Forbidding sleep wakes the body in the engine, so it also cancels a sleep asked for
        // earlier in the step; allowing it does not.
        Stir(!flag);
    } else {
        def_.allowSleep = flag;
    }
}
bool Body::Enabled() const { return engine_ ? engine_->IsEnabled() : def_.enabled; }
void Body::SetEnabled(bool flag) {
    // Enabling and disabling make or remove the engine's proxies and contacts, which Box2D does
    // not permit while it steps.
    if (Locked()) {
        world_->Defer(this, [this, flag] { SetEnabled(flag); });
        return;
    }
    if (engine_) {
        engine_->SetEnabled(flag);
        world_->VoidVerdicts(this, PhysicsWorld::Change::Kind);
        Stir();
        world_->Settle();
    } else {
        def_.enabled = flag;
    }
}
bool Body::FixedRotation() const { return engine_ ? engine_->IsFixedRotation() : def_.fixedRotation; }
void Body::SetFixedRotation(bool flag) {
    // Only freeing the rotation is checked, since the inertia then starts to count.
    if (!flag && def_.type == b2_dynamicBody) RequireHoldable(nullptr, nullptr, false, "flag");
    def_.fixedRotation = flag;
    if (!engine_) return;
    if (Locked())
        world_->Defer(this, [this, flag] {
            if (!engine_) return;
            engine_->SetFixedRotation(flag);
            NoteEngineMass();
        });
    else {
        engine_->SetFixedRotation(flag);
        NoteEngineMass();
    }
}
bool Body::IsBullet() const { return engine_ ? engine_->IsBullet() : def_.bullet; }
void Body::SetIsBullet(bool flag) {
    if (engine_)
        engine_->SetBullet(flag);
    else
        def_.bullet = flag;
}

b2MassData Body::PendingMass() const {
    if (def_.type != b2_dynamicBody) return b2MassData{0.0f, b2Vec2(0, 0), 0.0f};
    b2MassData total = EngineMassSums(MassesAfter(nullptr, nullptr));
    // The inertia is about the origin, so a body that cannot turn keeps just the share of its
    // offset centre: mass 2 with the centre 3 away gives 18. Taking that share off again leaves
    // none about the centre.
    if (def_.fixedRotation) total.I = total.mass * b2Dot(total.center, total.center);
    return total;
}

float Body::Mass() const { return engine_ ? engine_->GetMass() : PendingMass().mass; }

// Zero for a body that is not dynamic or has no mass, so products with it show no effect of a
// force instead of dividing by zero.
float Body::InverseMass() const {
    float mass = Mass();
    return GetBodyType() == BodyType::Dynamic && mass > 0 ? 1.0f / mass : 0.0f;
}

float Body::GetInertia() const { return engine_ ? engine_->GetInertia() : PendingMass().I; }

float Body::InverseInertia() const {
    if (GetBodyType() != BodyType::Dynamic || FixedRotation()) return 0.0f;
    b2Vec2 c = ToB2(LocalCenter());
    // Moved from the origin to the centre of mass, about which the engine turns the body.
    float inertia = GetInertia() - Mass() * b2Dot(c, c);
    return inertia > 0 ? 1.0f / inertia : 0.0f;
}

Vector2 Body::LocalCenter() const { return FromB2(engine_ ? engine_->GetLocalCenter() : PendingMass().center); }

Vector2 Body::WorldCenter() const {
    if (engine_) return FromB2(engine_->GetWorldCenter());
    return GetWorldPoint(LocalCenter());
}

// Adds to the step's sums, the force as it is and its moment about the centre: an upward force of
// 3 acting 2 to the right of the centre adds a torque of 6.
void Body::RecordForce(Vector2 force, Vector2 point) {
    b2Vec2 f = ToB2(force);
    force_ += f;
    torque_ += b2Cross(ToB2(point) - ToB2(WorldCenter()), f);
    // The world is told once, at the first push; further pushes only add to the sums until forced_
    // is cleared.
    if (!forced_) {
        forced_ = true;
        world_->NoteForce(this);
    }
}

void Body::RecordTorque(float torque) {
    torque_ += torque;
    if (!forced_) {
        forced_ = true;
        world_->NoteForce(this);
    }
}

void Body::ApplyForce(Vector2 force) { ApplyForce(force, WorldCenter()); }

void Body::ApplyForce(Vector2 force, Vector2 point) {
    RequireFinite(force, "force");
    Domain::Require(point, Domain::Coordinate, "point");
    // The arguments are checked first, so a bad force or point is an error even on a body that no
    // force moves.
    if (GetBodyType() != BodyType::Dynamic) return;
    // Judged by what the step's whole force and torque would do to the body.
    const b2Vec2 f = ToB2(force);
    const b2Vec2 total = force_ + f;
    const float torque = torque_ + b2Cross(ToB2(point) - ToB2(WorldCenter()), f);
    // Earlier pushes count: with mass 2, a recorded force of 6 and a new one of 4 the same way, an
    // acceleration of 5 is judged. A refused push leaves the sums as they were.
    Domain::Require(Vector2(total.x, total.y) * InverseMass(), Domain::Acceleration, "force");
    Domain::Require(torque * InverseInertia(), Domain::Acceleration, "force");
    RecordForce(force, point);
    // A body not yet in the engine keeps the force in its sums, and Realise hands it over.
    if (!engine_) return;
    engine_->ApplyForce(ToB2(force), ToB2(point), true);
    Stir();
}

void Body::ApplyTorque(float torque) {
    RequireFinite(torque, "torque");
    if (GetBodyType() != BodyType::Dynamic) return;
    // Judged together with the torque already recorded, including the moments of forces applied
    // off the centre.
    Domain::Require((torque_ + torque) * InverseInertia(), Domain::Acceleration, "torque");
    RecordTorque(torque);
    if (!engine_) return;
    engine_->ApplyTorque(torque, true);
    Stir();
}

void Body::ApplyLinearImpulse(Vector2 impulse) { ApplyLinearImpulse(impulse, WorldCenter()); }

void Body::ApplyLinearImpulse(Vector2 impulse, Vector2 point) {
    RequireFinite(impulse, "impulse");
    Domain::Require(point, Domain::Coordinate, "point");
    if (GetBodyType() != BodyType::Dynamic) return;
    const b2Vec2 j = ToB2(impulse);
    const b2Vec2 centreVelocity = engine_ ? engine_->GetLinearVelocity() : ToB2(LinearVelocity());
    // Both velocities are worked out as the impulse would leave them and checked before either is
    // changed.
    RequireMotion(centreVelocity + InverseMass() * j,
                  AngularVelocity() + InverseInertia() * b2Cross(ToB2(point) - ToB2(WorldCenter()), j));
    if (engine_) {
        engine_->ApplyLinearImpulse(ToB2(impulse), ToB2(point), true);
        Stir();
        return;
    }
    def_.awake = true;
    def_.linearVelocity += InverseMass() * j;
    // Keeps a centre velocity given by SetCentreMotion in step with the impulse. Realise reads
    // this sum only while centreVelocityGiven_ is set, and SetCentreMotion overwrites it.
    centreVelocity_ += InverseMass() * j;
    def_.angularVelocity += InverseInertia() * b2Cross(ToB2(point) - ToB2(WorldCenter()), j);
}

void Body::ApplyAngularImpulse(float impulse) {
    RequireFinite(impulse, "impulse");
    if (GetBodyType() != BodyType::Dynamic) return;
    // An angular impulse leaves the centre's velocity alone, so zero stands in for it and only the
    // spin is judged.
    RequireMotion(b2Vec2(0, 0), AngularVelocity() + InverseInertia() * impulse);
    if (engine_) {
        engine_->ApplyAngularImpulse(impulse, true);
        Stir();
        return;
    }
    def_.awake = true;
    def_.angularVelocity += InverseInertia() * impulse;
}

// Turns first, then moves: at position (10, 0) and a quarter turn, the local point (1, 0) lands on
// (10, 1). GetLocalPoint undoes the two in reverse.
Vector2 Body::GetWorldPoint(Vector2 localPoint) const {
    b2Transform xf(ToB2(Position()), b2Rot(Rotation()));
    return FromB2(b2Mul(xf, ToB2(localPoint)));
}

Vector2 Body::GetLocalPoint(Vector2 worldPoint) const {
    b2Transform xf(ToB2(Position()), b2Rot(Rotation()));
    return FromB2(b2MulT(xf, ToB2(worldPoint)));
}

// A vector is only turned; the body's position plays no part, unlike with a point.
Vector2 Body::GetWorldVector(Vector2 localVector) const { return FromB2(b2Mul(b2Rot(Rotation()), ToB2(localVector))); }

Vector2 Body::GetLocalVector(Vector2 worldVector) const {
    return FromB2(b2MulT(b2Rot(Rotation()), ToB2(worldVector)));
}

// Adds the spin's share to the body's velocity: with (1, 0), a spin of 2 and a point 1 above the
// centre, the share is (-2, 0) and the result (-1, 0).
Vector2 Body::GetLinearVelocityFromWorldPoint(Vector2 worldPoint) const {
    b2Vec2 r = ToB2(worldPoint) - ToB2(WorldCenter());
    return FromB2(ToB2(LinearVelocity()) + b2Cross(AngularVelocity(), r));
}

Vector2 Body::GetLinearVelocityFromLocalPoint(Vector2 localPoint) const {
    return GetLinearVelocityFromWorldPoint(GetWorldPoint(localPoint));
}

// Hands the handler to each fixture the body has now and keeps their tokens under one token for
// the body. Fixtures created later do not get it; a body without fixtures still returns a token,
// with an empty entry.
EventToken Body::AddCollisionBegan(const CollisionBeginHandler& handler) {
    EventToken token = NextHandlerToken();
    auto& added = beganTokens_[token];
    for (Fixture* f : fixtureList_) added.emplace_back(f, f->CollisionBegan.Add(handler));
    return token;
}

EventToken Body::AddSeparated(const SeparationHandler& handler) {
    EventToken token = NextHandlerToken();
    auto& added = separatedTokens_[token];
    for (Fixture* f : fixtureList_) added.emplace_back(f, f->Separated.Add(handler));
    return token;
}

// Takes the handler off every fixture noted under the token, then forgets the token. An unknown or
// already removed token does nothing.
void Body::RemoveHandlers(std::map<EventToken, std::vector<std::pair<Fixture*, EventToken>>>& table,
                          EventToken token, bool separation) {
    auto it = table.find(token);
    if (it == table.end()) return;
    for (auto& [fixture, t] : it->second) {
        if (separation)
            fixture->Separated.Remove(t);
        else
            fixture->CollisionBegan.Remove(t);
    }
    table.erase(it);
}

void Body::RemoveCollisionBegan(EventToken token) { RemoveHandlers(beganTokens_, token, false); }
void Body::RemoveSeparated(EventToken token) { RemoveHandlers(separatedTokens_, token, true); }

float Body::Friction() const {
    float sum = 0;
    for (Fixture* f : fixtureList_) sum += f->Friction();
    return sum / float(fixtureList_.size());
}

void Body::SetFriction(float value) {
    // Checked once up front, so a refused value changes no fixture. The value is not kept in the
    // body, so fixtures created later have their own.
    Domain::Require(value, Domain::Friction, "value");
    for (Fixture* f : fixtureList_) f->SetFriction(value);
}

float Body::Restitution() const {
    float sum = 0;
    for (Fixture* f : fixtureList_) sum += f->Restitution();
    return sum / float(fixtureList_.size());
}

void Body::SetRestitution(float value) {
    Domain::Require(value, Domain::Restitution, "value");
    for (Fixture* f : fixtureList_) f->SetRestitution(value);
}

// This and the setters below reach only the fixtures present now.
void Body::SetCategories(int value) {
    for (Fixture* f : fixtureList_) f->SetCategories(value);
}

void Body::SetCollisionMask(int value) {
    for (Fixture* f : fixtureList_) f->SetCollisionMask(value);
}

void Body::SetGroupIndex(short value) {
    for (Fixture* f : fixtureList_) f->SetGroupIndex(value);
}

void Body::SetIsSensor(bool value) {
    for (Fixture* f : fixtureList_) f->SetIsSensor(value);
}

// Works on pairs of fixtures: two here and three there make six calls. A fixture added to either
// body later is not covered.
void Body::IgnoreBody(const Body* other) {
    for (Fixture* f : fixtureList_)
        for (Fixture* g : other->fixtureList_) f->IgnoreFixture(g);
}

void Body::UnignoreBody(const Body* other) {
    for (Fixture* f : fixtureList_)
        for (Fixture* g : other->fixtureList_) f->UnignoreFixture(g);
}

// At least one of the two has to be dynamic. After that a single joint between them that does not
// let its bodies collide is enough to refuse.
bool Body::ShouldCollideWith(const Body* other) const {
    if (GetBodyType() != BodyType::Dynamic && other->GetBodyType() != BodyType::Dynamic) return false;
    for (const Joints::Joint* j : jointList_) {
        if (j->IsWorldAnchored() || j->CollideConnected()) continue;
        // Both orders are tried, since either body may be the joint's first.
        if ((j->BodyA() == this && j->BodyB() == other) || (j->BodyA() == other && j->BodyB() == this)) return false;
    }
    return true;
}

}  // namespace GirderPhysics::Dynamics

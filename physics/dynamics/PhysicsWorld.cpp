#include "physics/dynamics/PhysicsWorld.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <typeinfo>
#include <utility>

#include "framework/core/Exceptions.h"
#include "physics/common/Domain.h"
#include "physics/common/FiniteChecks.h"
#include "physics/common/WorkCount.h"
#include "physics/controllers/Controller.h"
#include "physics/dynamics/ShatterableBody.h"
#include "physics/dynamics/StepCheckSwitch.h"

namespace GirderPhysics::Dynamics {

using Joints::Joint;

namespace {

template <typename T>
void EraseItem(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

bool SameFixtures(const b2Contact* c, const b2Fixture* a, const b2Fixture* b) {
    return (c->GetFixtureA() == a && c->GetFixtureB() == b) || (c->GetFixtureA() == b && c->GetFixtureB() == a);
}

#ifdef GIRDER_TEST_SWITCHES
// The worlds whose checks take no shortcut (StepCheckSwitch.h).
std::vector<const PhysicsWorld*>& WorldsInFull() {
    static std::vector<const PhysicsWorld*> worlds;
    return worlds;
}

bool Shortcuts(const PhysicsWorld* world) {
    const auto& full = WorldsInFull();
    return full.empty() || std::find(full.begin(), full.end(), world) == full.end();
}
#else
// Whether the checks around the step take their shortcuts: always, but in the test build.
constexpr bool Shortcuts(const PhysicsWorld*) { return true; }
#endif

}  // namespace

#ifdef GIRDER_TEST_SWITCHES
void TakeShortcuts(PhysicsWorld& world, bool flag) {
    auto& full = WorldsInFull();
    full.erase(std::remove(full.begin(), full.end(), &world), full.end());
    if (!flag) full.push_back(&world);
}
#endif

// The engine's filter, contact listener and destruction listener, answering with the layer's rules.
struct PhysicsWorld::Callbacks : b2ContactFilter, b2ContactListener, b2DestructionListener {
    explicit Callbacks(PhysicsWorld* world) : world(world) {}
    PhysicsWorld* world;

    // A handler that throws must not leave the engine world locked: the error is kept and thrown again
    // once the engine's step is over. What the handler changes waits for the step's end.
    template <typename F>
    auto Guard(F&& call, decltype(call()) fallback) -> decltype(call()) {
        EngineCall inside(*world);
        try {
            return call();
        } catch (...) {
            if (!world->handlerError_) world->handlerError_ = std::current_exception();
            return fallback;
        }
    }

    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        return Guard([&] { return Filter(fa, fb); }, false);
    }

    bool Filter(b2Fixture* fa, b2Fixture* fb) {
        Fixture* a = Layer(fa);
        Fixture* b = Layer(fb);
        if (!a->GetBody()->ShouldCollideWith(b->GetBody())) return false;
        if (!ContactManager::ShouldCollide(a, b)) return false;
        if (world->contactManager_.PairFilter && !world->contactManager_.PairFilter(a, b)) return false;
        // The fixtures' own vetoes are asked only when a pair is new, not when a contact is filtered again. Only
        // then is the body's contact list looked along: a body overlapping thousands of others makes it long.
        if (!a->PairFilter.HasHandlers() && !b->PairFilter.HasHandlers()) return true;
        for (b2ContactEdge* e = fa->GetBody()->GetContactList(); e; e = e->next)
            if (SameFixtures(e->contact, fa, fb)) return true;
        if (a->PairFilter.HasHandlers() && !a->PairFilter.Raise(a, b)) return false;
        if (b->PairFilter.HasHandlers() && !b->PairFilter.Raise(b, a)) return false;
        return true;
    }

    void BeginContact(b2Contact* contact) override {
        if (Guard([&] { return world->BeginContact(contact); }, false))
            world->refused_.erase(contact);
        else
            world->refused_[contact] = Refusal{world->stepCount_, contact->GetFixtureA()->IsSensor() ||
                                                                      contact->GetFixtureB()->IsSensor()};
    }

    void EndContact(b2Contact* contact) override {
        if (!world->pointless_.empty()) EraseItem(world->pointless_, contact);
        auto it = world->refused_.empty() ? world->refused_.end() : world->refused_.find(contact);
        if (it != world->refused_.end()) {
            // A refused contact already counts as not touching.
            world->refused_.erase(it);
            return;
        }
        Guard([&] { Ended(contact); return 0; }, 0);
    }

    void Ended(b2Contact* contact) {
        Contacts::Contact view(contact, world);
        if (!contact->IsTouching()) {
            // The shapes stopped touching; a contact that is destroyed while touching raises no separation.
            Fixture* a = Layer(contact->GetFixtureA());
            Fixture* b = Layer(contact->GetFixtureB());
            if (a->Separated.HasHandlers()) a->Separated.Raise(a, b);
            if (b->Separated.HasHandlers()) b->Separated.Raise(b, a);
        }
        if (world->contactManager_.ContactEnded) world->contactManager_.ContactEnded(&view);
    }

    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override {
        if (world->refused_.empty() && !world->contactManager_.PreSolve) return;
        Guard([&] { Presolve(contact, oldManifold); return 0; }, 0);
    }

    void Presolve(b2Contact* contact, const b2Manifold* oldManifold) {
        if (!world->refused_.empty()) {
            auto it = world->refused_.find(contact);
            if (it != world->refused_.end()) {
                if (it->second.step == world->stepCount_) {
                    contact->SetEnabled(false);
                } else {
                    it->second.step = world->stepCount_;
                    if (world->BeginContact(contact))
                        world->refused_.erase(contact);
                }
            }
        }
        if (world->contactManager_.PreSolve) {
            Contacts::Contact view(contact, world);
            world->contactManager_.PreSolve(&view, oldManifold);
        }
    }

    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {
        const Body* a = BodyOf(contact->GetFixtureA());
        const Body* b = BodyOf(contact->GetFixtureB());
        if (PushesBeyondSpeedBound(contact, impulse, a, b, !Shortcuts(world))) {
            // Not kept for the next step's warm start, and a push beyond float is handed to no handler.
            b2Manifold* manifold = contact->GetManifold();
            for (int i = 0; i < manifold->pointCount; ++i) {
                manifold->points[i].normalImpulse = 0;
                manifold->points[i].tangentImpulse = 0;
            }
            if (!FiniteImpulse(impulse)) return;
        }
        if (!world->contactManager_.PostSolve.HasHandlers()) return;
        Guard([&] {
            Contacts::Contact view(contact, world);
            world->contactManager_.PostSolve.Raise(&view, impulse);
            return 0;
        }, 0);
    }

    // The layer's body of an engine fixture; null for the world's ground.
    static const Body* BodyOf(const b2Fixture* fixture) {
        return reinterpret_cast<const Body*>(const_cast<b2Fixture*>(fixture)->GetBody()->GetUserData().pointer);
    }

    // Whether the contact's impulse lies beyond the speed bound: an impulse over a dynamic body's mass beyond any
    // speed a body may have, or an impulse that is not finite. The solver warm starts from the impulse it kept, and
    // one beyond the bound grows step by step until float runs out, so it is not kept. Full: with no shortcut.
    static bool PushesBeyondSpeedBound(const b2Contact* contact, const b2ContactImpulse* impulse, const Body* a,
                                       const Body* b, bool full) {
        // Surely not when the impulses' sum, finite, lies within what the test below allows: twice the half of it
        // the layer notes of a dynamic body that weighs something (to the bit: powers of two), and no bound on the
        // others (infinite).
        float sum = 0;
        for (int i = 0; i < impulse->count; ++i)
            sum += std::fabs(impulse->normalImpulses[i]) + std::fabs(impulse->tangentImpulses[i]);
        auto holds = [sum](const Body* body) { return !body || sum <= 2 * body->engineMass_.halfOverturningImpulse; };
        if (!full && sum <= Settings::MaxFloat && holds(a) && holds(b)) return false;
        if (!FiniteImpulse(impulse)) return true;
        float most = 0;
        for (int i = 0; i < impulse->count; ++i)
            most = std::max({most, std::fabs(impulse->normalImpulses[i]), std::fabs(impulse->tangentImpulses[i])});
        // A dynamic body that weighs nothing is moved by nothing.
        auto overturns = [most](const b2Body* body) {
            return body->GetType() == b2_dynamicBody && body->GetMass() > 0 &&
                   most > Common::Domain::Speed.High * body->GetMass();
        };
        return overturns(contact->GetFixtureA()->GetBody()) || overturns(contact->GetFixtureB()->GetBody());
    }

    static bool FiniteImpulse(const b2ContactImpulse* impulse) {
        for (int i = 0; i < impulse->count; ++i)
            if (!std::isfinite(impulse->normalImpulses[i]) || !std::isfinite(impulse->tangentImpulses[i])) return false;
        return true;
    }

    void SayGoodbye(b2Joint* joint) override {
        if (auto* layer = reinterpret_cast<Joint*>(joint->GetUserData().pointer)) layer->engine_ = nullptr;
    }

    void SayGoodbye(b2Fixture* fixture) override {
        if (auto* layer = Layer(fixture)) layer->engine_ = nullptr;
    }
};

Fixture* PhysicsWorld::Layer(const b2Fixture* fixture) {
    return reinterpret_cast<Fixture*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

PhysicsWorld::PhysicsWorld(Vector2 gravity)
    : engine_(std::make_unique<b2World>(b2Vec2(gravity.X, gravity.Y))), callbacks_(std::make_unique<Callbacks>(this)) {
    Common::Domain::Require(gravity, Common::Domain::Gravity, "gravity");
    engine_->SetContactFilter(callbacks_.get());
    engine_->SetContactListener(callbacks_.get());
    engine_->SetDestructionListener(callbacks_.get());
    b2BodyDef groundDef;
    ground_ = engine_->CreateBody(&groundDef);
}

PhysicsWorld::~PhysicsWorld() {
#ifdef GIRDER_TEST_SWITCHES
    TakeShortcuts(*this, true);
#endif
    // The engine world frees its bodies, fixtures and joints itself; no callbacks run past this point.
    engine_->SetContactListener(nullptr);
    engine_->SetDestructionListener(nullptr);
    engine_->SetContactFilter(nullptr);
    engine_.reset();
}

Body* PhysicsWorld::CreateBody(std::any userData) {
    ownedBodies_.push_back(std::make_unique<Body>(Body::Token{}, this, std::move(userData)));
    Body* body = ownedBodies_.back().get();
    AddBody(body);
    return body;
}

const char* PhysicsWorld::NamerOf(const Body* body) const {
    if (body->InWorld()) return "it is in the world";
    if (body->holds_ > 0) return "it is being made or read";
    for (const auto& joint : ownedJoints_)
        if (joint->bodyA_ == body || joint->bodyB_ == body) return "a joint names it";
    for (const ShatterableBody* shatterable : shatterables_)
        if (shatterable->MainBody == body) return "a shatterable body is made of it";
    for (const Controllers::Controller* controller : controllers_)
        if (controller->Names(body)) return "a controller acts on it";
    return nullptr;
}

void PhysicsWorld::Discard(Body* body) {
    if (!body) return;
    if (body->world_ != this) throw Corbel::Framework::ArgumentException("The body belongs to another world.", "body");
    if (const char* namer = NamerOf(body))
        throw Corbel::Framework::InvalidOperationException(std::string("The body cannot be discarded: ") + namer + ".");
    bodiesToAdd_.Erase(body);
    bodiesToRemove_.Erase(body);
    std::erase(forcedBodies_, body);
    // Looked for from the newest: a discarded body is most often the one just made (a builder's that failed).
    auto newest = std::find_if(ownedBodies_.rbegin(), ownedBodies_.rend(), [&](auto& b) { return b.get() == body; });
    if (newest == ownedBodies_.rend()) return;
    const auto it = std::next(newest).base();
    // The changes being made may still list the body: it goes once they are made.
    body->discarded_ = true;
    discarded_.push_back(std::move(*it));
    ownedBodies_.erase(it);
    FreeDiscarded();
}

void PhysicsWorld::Withdraw(Body* body) {
    if (!body) return;
    if (NamerOf(body))
        RemoveBody(body);
    else
        Discard(body);
}

void PhysicsWorld::AddBody(Body* body) {
    if (!body) throw Corbel::Framework::ArgumentNullException("body");
    if (body->world_ != this) throw Corbel::Framework::ArgumentException("The body belongs to another world.", "body");
    bodiesToAdd_.Add(body);
}

void PhysicsWorld::RemoveBody(Body* body) {
    if (!body) return;
    if (body->world_ != this) throw Corbel::Framework::ArgumentException("The body belongs to another world.", "body");
    bodiesToRemove_.Add(body);
}

Joint* PhysicsWorld::AddJoint(std::unique_ptr<Joint> joint) {
    if (!joint) throw Corbel::Framework::ArgumentNullException("joint");
    Joint* raw = joint.get();
    ownedJoints_.push_back(std::move(joint));
    raw->owner_ = this;
    jointsToAdd_.Add(raw);
    return raw;
}

void PhysicsWorld::AddJoint(Joint* joint) {
    if (!joint || joint->owner_ != this)
        throw Corbel::Framework::ArgumentException("The joint is not owned by this world.", "joint");
    jointsToAdd_.Add(joint);
}

void PhysicsWorld::RemoveJoint(Joint* joint) {
    if (!joint) return;
    if (joint->owner_ != this) throw Corbel::Framework::ArgumentException("The joint is not owned by this world.", "joint");
    jointsToRemove_.Add(joint);
}

void PhysicsWorld::DropLeftBodies() const {
    Common::CountWork(Common::Work::ListPlaces, static_cast<long long>(bodyList_.size()));
    std::erase_if(bodyList_, [](const Body* body) { return !body->InWorld(); });
    bodiesLeft_ = false;
}

void PhysicsWorld::DropLeftJoints() const {
    Common::CountWork(Common::Work::ListPlaces, static_cast<long long>(jointList_.size()));
    std::erase_if(jointList_, [](const Joint* joint) { return !joint->inWorld_; });
    jointsLeft_ = false;
}

bool PhysicsWorld::IsRefused(const b2Contact* contact) const {
    return !refused_.empty() && refused_.count(contact) != 0;
}

void PhysicsWorld::ProcessChanges() {
    // Nothing is made or ended while the world steps, also in the handlers that run after the engine's own step;
    // a handler's changes wait in the queues instead.
    if (Busy())
        throw Corbel::Framework::InvalidOperationException(
            "The world cannot take its changes while it steps or answers a query.");
    {
        // The handlers of the changes, and of the contacts that end with a body, see a world that is busy.
        EngineCall inside(*this);
        ApplyChanges();
    }
    Settle();
    if (changeError_) std::rethrow_exception(std::exchange(changeError_, nullptr));
}

void PhysicsWorld::ApplyChanges() {
    // A handler's error waits until every change is made.
    auto raise = [this](auto& event, auto* item) {
        try {
            event.Raise(item);
        } catch (...) {
            if (!changeError_) changeError_ = std::current_exception();
        }
    };
    // Each queue is taken as it is when its turn comes: what a handler queues meanwhile waits for the next call.
    std::vector<Body*> added = bodiesToAdd_.Take();
    for (Body* body : added) {
        if (body->InWorld() || body->discarded_) continue;
        body->Realise(*engine_);
        bodyList_.push_back(body);
        raise(BodyAdded, body);
    }

    std::vector<Joint*> joints = jointsToAdd_.Take();
    for (Joint* joint : joints) {
        if (joint->inWorld_) continue;
        // A joint joins only bodies in the world; it may be added again once they are back.
        if (!BodiesInWorld(joint)) {
            std::cerr << "A joint whose bodies are not in the world does not join it\n";
            continue;
        }
        jointList_.push_back(joint);
        joint->inWorld_ = true;
        // A joint out of the world is on no body's list.
        joint->bodyA_->jointList_.push_back(joint);
        if (joint->bodyB_ && joint->bodyB_ != joint->bodyA_ && !joint->IsWorldAnchored())
            joint->bodyB_->jointList_.push_back(joint);
        if (joint->enabled_) RealiseEngineJoint(joint);
        if (joint->SolvedByLayer()) {
            layerJoints_.push_back(joint);
            if (!joint->collideConnected_ && joint->bodyA_ && joint->bodyB_)
                for (Fixture* f : joint->bodyA_->FixtureList()) f->Refilter();
        }
        raise(JointAdded, joint);
    }

    std::vector<Body*> removed = bodiesToRemove_.Take();
    bool forcedLeft = false;
    for (Body* body : removed) {
        if (!body->InWorld()) continue;
        for (Joint* joint : body->jointList_) jointsToRemove_.Add(joint);
        forcedLeft = forcedLeft || body->forced_;
        // Destroying the engine body ends its contacts; a refused one leaves the refusal list there, unreported.
        // Its forces go with it.
        body->Release(*engine_);
        bodiesLeft_ = true;
        raise(BodyRemoved, body);
    }
    if (bodiesLeft_) DropLeftBodies();
    // A body is in the list of forced bodies while its forces wait, and only then.
    if (forcedLeft) std::erase_if(forcedBodies_, [](const Body* body) { return !body->forced_; });

    // The engine's gear keeps pointers to the joints it couples and their bodies, so it goes with them. Only a gear
    // is built on other joints.
    if (jointsToRemove_.Places() > 0) {
        std::vector<Joint*> gears;
        for (Joint* joint : jointList_)
            if (joint->type_ == Joints::JointType::Gear) gears.push_back(joint);
        for (size_t k = 0; k < jointsToRemove_.Places() && !gears.empty(); ++k)
            for (Joint* gear : gears)
                if (jointsToRemove_[k] && gear->DependsOn(jointsToRemove_[k])) jointsToRemove_.Add(gear);
    }
    std::vector<Joint*> unjoined = jointsToRemove_.Take();
    bool layerJointsLeft = false;
    for (Joint* joint : unjoined) {
        if (!joint->inWorld_) continue;
        if (joint->bodyA_) EraseItem(joint->bodyA_->jointList_, joint);
        if (joint->bodyB_) EraseItem(joint->bodyB_->jointList_, joint);
        if (joint->engine_) {
            engine_->DestroyJoint(joint->engine_);
            joint->engine_ = nullptr;
        }
        joint->inWorld_ = false;
        joint->leftOut_ = false;
        jointsLeft_ = true;
        layerJointsLeft = layerJointsLeft || joint->SolvedByLayer();
        if (joint->bodyA_ && joint->bodyA_->InWorld()) joint->bodyA_->SetAwake(true);
        if (joint->bodyB_ && !joint->IsWorldAnchored() && joint->bodyB_->InWorld()) joint->bodyB_->SetAwake(true);
        raise(JointRemoved, joint);
    }
    if (jointsLeft_) DropLeftJoints();
    if (layerJointsLeft) std::erase_if(layerJoints_, [](const Joint* joint) { return !joint->inWorld_; });
}

void PhysicsWorld::Step(float dt) {
    if (Busy())
        throw Corbel::Framework::InvalidOperationException("The world cannot step inside its own step or a query.");
    // A negative or non-finite step is no step; a positive one is held to the domain before anything changes.
    if (dt > 0.0f && std::isfinite(dt)) Common::Domain::Require(dt, Common::Domain::TimeStep, "dt");
    ProcessChanges();
    if (!(dt > 0.0f) || !std::isfinite(dt) || !Enabled) return;
    ++stepCount_;
    struct Stepping {
        bool& flag;
        explicit Stepping(bool& f) : flag(f) { flag = true; }
        ~Stepping() { flag = false; }
    } stepping(stepping_);
    try {
        Advance(dt);
    } catch (...) {
        // Nothing put off during the step waits once it is over, also when an error ends it.
        RunDeferred();
        throw;
    }
    RunDeferred();
}

void PhysicsWorld::Advance(float dt) {
    engine_->SetWarmStarting(Settings::EnableWarmstarting);
    engine_->SetContinuousPhysics(Settings::ContinuousPhysics);
    Joints::SolverStep step{dt, 1.0f / dt, invDt0_ * dt, Settings::EnableWarmstarting};
    for (size_t i = 0; i < controllers_.size(); ++i) controllers_[i]->Update(dt);
    activeLayerJoints_.clear();
    if (!layerJoints_.empty()) SolveLayerVelocities(step);
    JudgeEngineJoints();
    NoteKinematicMotion();
    NoteJointsToSolve();
    if (!pointless_.empty()) KeepPointlessOut();
    engine_->Step(dt, Settings::VelocityIterations, Settings::PositionIterations);
    for (Joint* joint : solvingJoints_) joint->engineSolved_ = joint->engine_ != nullptr;
    if (handlerError_) std::rethrow_exception(std::exchange(handlerError_, nullptr));
    if (!activeLayerJoints_.empty()) SolveLayerPositions();
    LeaveOutRunawayJoints(step.invDt);
    RestoreNonFiniteBodies(dt);
    invDt0_ = step.invDt;
    BreakEngineJoints(step.invDt);
    if (!refused_.empty()) AskRefusedSensors();
    RunDeferred();
    // The engine has cleared its own forces already.
    if (engine_->GetAutoClearForces()) ForgetForces();
    // A breaking body leaves the list during its own update. What its handlers' queries put off waits for the
    // step's end.
    std::vector<ShatterableBody*> shatterables = shatterables_;
    for (ShatterableBody* body : shatterables) body->Update();
    if (handlerError_) std::rethrow_exception(std::exchange(handlerError_, nullptr));
}

Controllers::Controller* PhysicsWorld::AddController(std::unique_ptr<Controllers::Controller> controller) {
    if (!controller) throw Corbel::Framework::ArgumentNullException("controller");
    Controllers::Controller* raw = controller.get();
    raw->World = this;
    ownedControllers_.push_back(std::move(controller));
    controllers_.push_back(raw);
    return raw;
}

void PhysicsWorld::RemoveController(Controllers::Controller* controller) { EraseItem(controllers_, controller); }

ShatterableBody* PhysicsWorld::AddShatterableBody(std::unique_ptr<ShatterableBody> body) {
    if (!body) throw Corbel::Framework::ArgumentNullException("body");
    ShatterableBody* raw = body.get();
    ownedShatterables_.push_back(std::move(body));
    shatterables_.push_back(raw);
    return raw;
}

void PhysicsWorld::RemoveShatterableBody(ShatterableBody* body) { EraseItem(shatterables_, body); }

void PhysicsWorld::Clear() {
    if (Busy())
        throw Corbel::Framework::InvalidOperationException(
            "The world cannot be cleared while it steps or answers a query.");
    // Pending additions join first so that they leave with the rest; a change handler's error waits for the end.
    std::exception_ptr error;
    auto process = [&] {
        try {
            ProcessChanges();
        } catch (...) {
            if (!error) error = std::current_exception();
        }
    };
    process();
    for (Joint* joint : jointList_) RemoveJoint(joint);
    for (Body* body : bodyList_) RemoveBody(body);
    process();
    controllers_.clear();
    shatterables_.clear();
    if (error) std::rethrow_exception(error);
}

void PhysicsWorld::ClearForces() {
    engine_->ClearForces();
    ForgetForces();
}

void PhysicsWorld::ForgetForces() {
    for (Body* body : forcedBodies_) {
        body->force_.SetZero();
        body->torque_ = 0;
        body->forced_ = false;
    }
    forcedBodies_.clear();
}

bool PhysicsWorld::BeginContact(b2Contact* contact) {
    Fixture* a = Layer(contact->GetFixtureA());
    Fixture* b = Layer(contact->GetFixtureB());
    Contacts::Contact view(contact, this);
    bool acceptA = a->CollisionBegan.HasHandlers() ? a->CollisionBegan.Raise(a, b, &view) : true;
    bool acceptB = b->CollisionBegan.HasHandlers() ? b->CollisionBegan.Raise(b, a, &view) : true;
    bool enabled = acceptA && acceptB;
    if (enabled && contactManager_.ContactBegan) enabled = contactManager_.ContactBegan(&view);
    contact->SetEnabled(enabled);
    if (!enabled) {
        if (acceptA && a->Separated.HasHandlers()) a->Separated.Raise(a, b);
        if (acceptB && b->Separated.HasHandlers()) b->Separated.Raise(b, a);
    }
    return enabled;
}

void PhysicsWorld::AskRefusedSensors() {
    std::vector<b2Contact*>& due = dueSensors_;
    due.clear();
    for (auto& [contact, refusal] : refused_) {
        if (!refusal.sensor || refusal.step == stepCount_) continue;
        const b2Body* ba = contact->GetFixtureA()->GetBody();
        const b2Body* bb = contact->GetFixtureB()->GetBody();
        bool activeA = ba->IsAwake() && ba->GetType() != b2_staticBody;
        bool activeB = bb->IsAwake() && bb->GetType() != b2_staticBody;
        if (activeA || activeB) due.push_back(const_cast<b2Contact*>(contact));
    }
    for (b2Contact* contact : due) {
        // An earlier handler may have destroyed this contact, its refusal going with it, or one of its fixtures,
        // which then counts for nothing until it goes at the step's end.
        auto it = refused_.find(contact);
        if (it == refused_.end() || Layer(contact->GetFixtureA())->leaving_ || Layer(contact->GetFixtureB())->leaving_)
            continue;
        it->second.step = stepCount_;
        if (callbacks_->Guard([&] { return BeginContact(contact); }, false)) refused_.erase(contact);
    }
}

namespace {

// A contact the engine would solve with no points: touching, between solid fixtures.
bool Pointless(const b2Contact* c) {
    return c->IsTouching() && !c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor() &&
           c->GetManifold()->pointCount == 0;
}

}  // namespace

void PhysicsWorld::HoldPointless(b2Fixture* fixture) {
    for (b2ContactEdge* edge = fixture->GetBody()->GetContactList(); edge; edge = edge->next) {
        b2Contact* c = edge->contact;
        if ((c->GetFixtureA() != fixture && c->GetFixtureB() != fixture) || !Pointless(c)) continue;
        // The engine enables a contact again whenever it works it out.
        c->SetEnabled(false);
        if (std::find(pointless_.begin(), pointless_.end(), c) == pointless_.end()) pointless_.push_back(c);
    }
}

void PhysicsWorld::KeepPointlessOut() {
    std::erase_if(pointless_, [](b2Contact* c) {
        if (!Pointless(c)) return true;
        c->SetEnabled(false);
        return false;
    });
}

void PhysicsWorld::BreakEngineJoints(float invDt) {
    if (!breakable_) return;
    for (Joint* joint : jointList_) {
        if (!joint->SolvedEngine() || !joint->enabled_ || !(joint->BreakForce < Settings::MaxFloat)) continue;
        b2Vec2 f = joint->engine_->GetReactionForce(invDt);
        Validate(joint, Vector2(f.x, f.y));
        if (!joint->enabled_ && joint->engine_) {
            // The engine's gear keeps coupling the bodies of a joint it was made on after that joint goes: the gears
            // built on it leave the step with it, and wait until it can be stepped again (never, once broken).
            for (Joint* other : jointList_)
                if (other->engine_ && other->DependsOn(joint)) LeaveOut(other);
            // Destroying the engine joint wakes its bodies.
            joint->Stir();
            engine_->DestroyJoint(joint->engine_);
            joint->engine_ = nullptr;
        }
    }
}

void PhysicsWorld::Validate(Joint* joint, Vector2 reactionForce) {
    // A break handler's error is kept and thrown again once the step is over, as a contact handler's is, and
    // what it changes waits for the step's end.
    EngineCall inside(*this);
    try {
        joint->Validate(reactionForce);
    } catch (...) {
        if (!handlerError_) handlerError_ = std::current_exception();
    }
}

namespace {

// The most a joint needs to hold is about the largest mass at the largest speed in the shortest step, 2^76.
constexpr float MostReaction = 0x1p90f;

}  // namespace

bool PhysicsWorld::ReactionBeyondBounds(const b2Body* a, const b2Body* b, b2Vec2 f, float t, float invDt) {
    // The speed bound: a step's impulse over a dynamic body's mass, and its angular impulse over the inertia,
    // within the speed and spin a body may have. Joints that fight each other (a pin and a rod to different
    // points) pile up impulse step after step beyond it.
    const float impulse = f.Length() / invDt, angularImpulse = std::fabs(t) / invDt;
    auto overturns = [&](const b2Body* body) {
        const float mass = body->GetMass();
        if (body->GetType() != b2_dynamicBody || !(mass > 0)) return false;
        const float inertia = body->GetInertia() - mass * b2Dot(body->GetLocalCenter(), body->GetLocalCenter());
        return !(impulse / mass <= Common::Domain::Speed.High) ||
               (inertia > 0 && !(angularImpulse / inertia <= Common::Domain::Spin.High));
    };
    return !(std::fabs(f.x) <= MostReaction && std::fabs(f.y) <= MostReaction && std::fabs(t) <= MostReaction) ||
           overturns(a) || overturns(b);
}

void PhysicsWorld::LeaveOutRunawayJoints(float invDt) {
    constexpr float Most = MostReaction;
    // Float squares what lies below this, as a reaction's length does, without running out.
    constexpr float Squarable = 0x1p63f;
    const bool full = !Shortcuts(this);
    bool breakable = false, judging = judging_;
    for (Joint* joint : jointList_) {
        b2Joint* engine = joint->engine_;
        if (!engine) continue;
        breakable |= joint->BreakForce < Settings::MaxFloat;
        const b2Body* ba = engine->GetBodyA();
        const b2Body* bb = engine->GetBodyB();
        if (full) {
            if (!joint->engineSolved_ ||
                !ReactionBeyondBounds(ba, bb, engine->GetReactionForce(invDt), engine->GetReactionTorque(invDt), invDt))
                continue;
            LeaveOut(joint);
            continue;
        }
        // A joint whose bodies sleep after the step was not solved since it was last looked at (or was solved into
        // rest): unless their masses or the step changed meanwhile, the test finds what it found then. (Bounds
        // worked out again for new masses are for no step yet.)
        Joint::Bounds& k = joint->BoundsOf(ba, bb, massVersions_);
        if (!ba->IsAwake() && !bb->IsAwake() && k.invDt == invDt) continue;
        if (k.invDt != invDt) {
            k.invDt = invDt;
            k.calmForce = std::min(Squarable, invDt * k.halfOverturningImpulse);
            k.calmTorque = std::min(Most, invDt * k.halfOverturningAngularImpulse);
        }
        // One the engine has not solved yet has no reaction. Well within what the test allows, or not beyond it.
        if (joint->engineSolved_) {
            const b2Vec2 f = engine->GetReactionForce(invDt);
            const float t = joint->withoutTorque_ ? 0.0f : engine->GetReactionTorque(invDt);
            if (!(std::fabs(f.x) + std::fabs(f.y) <= k.calmForce && std::fabs(t) <= k.calmTorque) &&
                ReactionBeyondBounds(ba, bb, f, t, invDt)) {
                // Made again before the next step, with no impulse stored.
                LeaveOut(joint);
                judging = true;
                continue;
            }
        }
        // A joint the engine moved that keeps its engine joint is judged for the next step on the places it leaves;
        // one the quick judgement cannot pass is judged in full before the step. The engine's motion keeps a
        // judgement that rests on no place.
        joint->judged_ = Joint::SurelySteps(k, ba, bb) || (k.quick == Joint::Quick::Placeless && joint->judged_);
        judging |= !joint->judged_;
    }
    breakable_ = breakable;
    judging_ = judging;
    // The layer's own joints start afresh instead.
    for (Joint* joint : activeLayerJoints_) {
        const Vector2 f = joint->GetReactionForce(invDt);
        if (!(std::fabs(f.X) <= Most && std::fabs(f.Y) <= Most && std::fabs(joint->GetReactionTorque(invDt)) <= Most))
            joint->ForgetImpulse();
    }
}

void PhysicsWorld::NoteJointsToSolve() {
    solvingJoints_.clear();
    if (unsolvedJoints_.empty()) return;
    // The engine's islands start from every body awake, enabled and not static, and take in each joint of one
    // whose other body is enabled.
    auto starts = [](const b2Body* body, const b2Body* other) {
        return body->IsAwake() && body->GetType() != b2_staticBody && body->IsEnabled() && other->IsEnabled();
    };
    size_t kept = 0;
    for (Joint* joint : unsolvedJoints_) {
        b2Joint* engine = joint->engine_;
        if (engine && !joint->engineSolved_) {
            const b2Body* a = engine->GetBodyA();
            const b2Body* b = engine->GetBodyB();
            if (!starts(a, b) && !starts(b, a)) {
                unsolvedJoints_[kept++] = joint;
                continue;
            }
            solvingJoints_.push_back(joint);
        }
        joint->listedUnsolved_ = false;
    }
    unsolvedJoints_.resize(kept);
}

bool PhysicsWorld::BodiesInWorld(const Joint* joint) {
    return joint->bodyA_ && joint->bodyA_->InWorld() &&
           (joint->IsWorldAnchored() || (joint->bodyB_ && joint->bodyB_->InWorld()));
}

namespace {

bool FiniteState(const b2Body* e) {
    return e->GetPosition().IsValid() && e->GetLinearVelocity().IsValid() && std::isfinite(e->GetAngle()) &&
           std::isfinite(e->GetAngularVelocity());
}

}  // namespace

bool PhysicsWorld::Holds(const b2Body* e) {
    const b2Vec2 p = e->GetPosition();
    return FiniteState(e) && Common::Domain::Within(Vector2(p.x, p.y), Common::Domain::Coordinate) &&
           Common::Domain::Within(e->GetAngle(), Common::Domain::Angle);
}

void PhysicsWorld::NoteType(Body* body) {
    const bool kinematic = body->engine_ && body->engine_->GetType() == b2_kinematicBody;
    if (kinematic != body->kinematicNoted_) {
        kinematicBodies_ += kinematic ? 1 : -1;
        body->kinematicNoted_ = kinematic;
    }
    const bool moving = body->engine_ && body->engine_->GetType() != b2_staticBody;
    if (moving == (body->moverIndex_ >= 0)) return;
    if (moving) {
        // Asleep at the last look, as far as the guard knows: awake at the next, it counts as woken.
        body->moverIndex_ = int(movers_.size());
        movers_.push_back(Mover{body, body->engine_});
        return;
    }
    // Out of its part first, then out of the list.
    size_t i = size_t(body->moverIndex_);
    if (i < awakeMovers_) {
        SwapMovers(i, --awakeMovers_);
        i = awakeMovers_;
    }
    SwapMovers(i, movers_.size() - 1);
    movers_.pop_back();
    body->moverIndex_ = -1;
}

void PhysicsWorld::SwapMovers(size_t i, size_t j) {
    std::swap(movers_[i], movers_[j]);
    movers_[i].body->moverIndex_ = int(i);
    movers_[j].body->moverIndex_ = int(j);
}

void PhysicsWorld::VoidVerdicts(Body* body, Change change) {
    if (body->jointList_.empty()) return;
    for (Joint* joint : body->jointList_) {
        joint->judged_ = false;
        if (change != Change::Kind) continue;
        // A gear lies in the joint lists of the bodies its joints drive.
        Body* driven = joint->IsWorldAnchored() ? joint->bodyA_ : joint->bodyB_;
        if (!driven) continue;
        for (Joint* gear : driven->jointList_)
            if (gear->DependsOn(joint)) gear->judged_ = false;
    }
    judging_ = true;
}

void PhysicsWorld::NoteKinematicMotion() {
    if (kinematicBodies_ == 0) return;
    for (const Mover& mover : movers_) {
        const b2Body* e = mover.engine;
        if (e->GetType() != b2_kinematicBody) continue;
        Body* body = mover.body;
        body->lastVelocity_ = e->GetLinearVelocity();
        body->lastSpin_ = e->GetAngularVelocity();
    }
}

namespace {

// Each part of a body's state as a share of its bound (a power of two: exactly), summed: at most 1 when all lie
// inside the domain; NaN and infinity stay in the sum.
[[gnu::always_inline]] inline float ShareOfDomain(const b2Body* e) {
    namespace Domain = Common::Domain;
    static_assert(Domain::Coordinate.Low == -Domain::Coordinate.High && Domain::Angle.Low == -Domain::Angle.High &&
                  Domain::Speed.Low == -Domain::Speed.High && Domain::Spin.Low == -Domain::Spin.High);
    const b2Vec2& p = e->GetPosition();
    const b2Vec2& v = e->GetLinearVelocity();
    return (std::fabs(p.x) + std::fabs(p.y)) * (1 / Domain::Coordinate.High) +
           std::fabs(e->GetAngle()) * (1 / Domain::Angle.High) +
           (std::fabs(v.x) + std::fabs(v.y)) * (1 / Domain::Speed.High) +
           std::fabs(e->GetAngularVelocity()) * (1 / Domain::Spin.High);
}

}  // namespace

inline bool PhysicsWorld::Look(const Mover& mover, bool awakeBefore, bool full) {
    const b2Body* e = mover.engine;
    const bool awake = e->IsAwake();
    // It moved in this step and rests from now on, and the step's end passed its joints over.
    if (awakeBefore && !awake) VoidVerdicts(mover.body, Change::Place);
    if (full || !(ShareOfDomain(e) <= 1)) {
        LookInFull(mover);
        return awake;
    }
    mover.body->lastPosition_ = e->GetPosition();
    mover.body->lastAngle_ = e->GetAngle();
    return awake;
}

void PhysicsWorld::LookInFull(const Mover& mover) {
    namespace Domain = Common::Domain;
    b2Body* e = mover.engine;
    Body* body = mover.body;
    if (!Holds(e)) {
        restoring_.push_back(body);
        // The solver hands the static bodies a push with no inverse mass: 0 unless the push is not finite, which
        // leaves the moving body not finite too.
        JudgeStaticNeighbours(body);
        return;
    }
    body->lastPosition_ = e->GetPosition();
    body->lastAngle_ = e->GetAngle();
    // The engine turns a body up to a quarter turn a step, faster than the domain's spin at small steps; such a
    // spin, and a speed, is held at the domain's edge. Sleeping bodies do not move.
    if (!e->IsAwake()) return;
    const b2Vec2 v = e->GetLinearVelocity();
    const float w = e->GetAngularVelocity();
    const Vector2 speed(v.x, v.y);
    if (!Domain::Within(speed, Domain::Speed)) {
        const Vector2 held = Domain::Clamped(speed, Domain::Speed);
        e->SetLinearVelocity(b2Vec2(held.X, held.Y));
    }
    if (!Domain::Within(w, Domain::Spin)) e->SetAngularVelocity(Domain::Clamped(w, Domain::Spin));
}

void PhysicsWorld::RestoreNonFiniteBodies(float dt) {
    restoring_.clear();
    groundToRestore_ = false;
    const bool full = !Shortcuts(this);
    // A body can fall asleep in the step that woke it only in a step as long as the engine's time to sleep: then,
    // and with no shortcuts, every moving body is looked at.
    const bool all = full || dt >= b2_timeToSleep;
    // The ones awake at the last look: the most of them stay awake with their state inside the domain, which is
    // kept as their last good one; one that fell asleep goes to the others, giving its place to the last of these,
    // which is looked at next.
    for (size_t i = 0; i < awakeMovers_;) {
        const Mover& mover = movers_[i];
        const b2Body* e = mover.engine;
        const bool awake = e->IsAwake();
        if (awake && !full && ShareOfDomain(e) <= 1) {
            mover.body->lastPosition_ = e->GetPosition();
            mover.body->lastAngle_ = e->GetAngle();
            ++i;
        } else if (Look(mover, true, full)) {
            ++i;
        } else {
            SwapMovers(i, --awakeMovers_);
        }
    }
    // The others, which were asleep: one the engine woke comes to the awake ones, taking the place of the first of
    // these others, which was looked at before it.
    const size_t count = movers_.size();
    if (all) {
        for (size_t i = awakeMovers_; i < count; ++i)
            if (Look(movers_[i], false, full)) SwapMovers(i, awakeMovers_++);
    } else {
        // Most sleep on; they are passed over four at a time.
        const Mover* list = movers_.data();
        for (size_t i = awakeMovers_; i < count; ++i) {
            while (i + 4 <= count && !list[i].engine->IsAwake() && !list[i + 1].engine->IsAwake() &&
                   !list[i + 2].engine->IsAwake() && !list[i + 3].engine->IsAwake())
                i += 4;
            if (i == count) break;
            if (!list[i].engine->IsAwake()) continue;
            Look(list[i], false, false);
            SwapMovers(i, awakeMovers_++);
        }
    }
    if (full) {
        for (Body* body : bodyList_)
            if (body->engine_->GetType() == b2_staticBody && !Holds(body->engine_)) restoring_.push_back(body);
        groundToRestore_ = groundToRestore_ || !Holds(ground_);
    }
    // Putting a static body back ends its contacts and putting any back moves its proxies, so it waits until every
    // body has been looked at, and they go in the order they were made, however they were found.
    std::sort(restoring_.begin(), restoring_.end(), [](const Body* a, const Body* b) { return a->serial_ < b->serial_; });
    restoring_.erase(std::unique(restoring_.begin(), restoring_.end()), restoring_.end());
    for (Body* body : restoring_) {
        if (Holds(body->engine_)) continue;
        Restore(body, dt);
        // The impulses of the layer's joints on it come from the step it is put back from.
        for (Joint* joint : body->jointList_)
            if (joint->SolvedByLayer()) joint->ForgetImpulse();
    }
    if (groundToRestore_) {
        ground_->SetTransform(b2Vec2(0, 0), 0);
        ground_->SetType(b2_kinematicBody);
        ground_->SetType(b2_staticBody);
        // The ground is no body of the layer's: the world-anchored joints' verdicts are void as a body's would be.
        for (Joint* joint : jointList_)
            if (joint->IsWorldAnchored()) joint->judged_ = false;
        judging_ = true;
    }
}

void PhysicsWorld::JudgeStaticNeighbours(Body* body) {
    auto judge = [&](b2Body* other) {
        if (other->GetType() != b2_staticBody || Holds(other)) return;
        if (other == ground_)
            groundToRestore_ = true;
        else
            restoring_.push_back(reinterpret_cast<Body*>(other->GetUserData().pointer));
    };
    for (b2ContactEdge* c = body->engine_->GetContactList(); c; c = c->next) judge(c->other);
    // Every joint, also one the engine no longer holds (left out after this step's push) and the layer's own; a
    // world-anchored one holds on to the ground.
    for (Joint* joint : body->jointList_) {
        if (joint->IsWorldAnchored()) {
            judge(ground_);
            continue;
        }
        Body* other = joint->bodyA_ == body ? joint->bodyB_ : joint->bodyA_;
        if (other && other->engine_) judge(other->engine_);
    }
}

void PhysicsWorld::Restore(Body* body, float dt) {
    b2Body* e = body->engine_;
    VoidVerdicts(body, Change::Place);
    // The solver moves no kinematic body; one it pushed beyond float goes on with its own motion.
    const bool ownMotion = e->GetType() == b2_kinematicBody && !FiniteState(e);
    if (!std::exchange(body->restored_, true))
        std::cerr << "Body " << body->Serial()
                  << (body->UserData.type() == typeid(std::string)
                          ? " '" + std::any_cast<const std::string&>(body->UserData) + "'"
                          : std::string())
                  << (FiniteState(e) ? " left the layer's domain" : " stepped beyond float's range")
                  << (ownMotion ? "; it goes on with its own motion\n"
                                : "; it is put back where it last was, at rest\n");
    if (ownMotion) {
        e->SetTransform(body->lastPosition_ + dt * body->lastVelocity_, body->lastAngle_ + dt * body->lastSpin_);
        e->SetLinearVelocity(body->lastVelocity_);
        e->SetAngularVelocity(body->lastSpin_);
        return;
    }
    e->SetTransform(body->lastPosition_, body->lastAngle_);
    if (e->GetType() == b2_staticBody) {
        // The engine sets no velocity of a static body, but zeroes it when a body becomes static.
        e->SetType(b2_kinematicBody);
        e->SetType(b2_staticBody);
    }
    e->SetLinearVelocity(b2Vec2(0, 0));
    e->SetAngularVelocity(0);
}

void PhysicsWorld::JudgeEngineJoints() {
    // Only joints whose verdicts are void (VoidVerdicts) are judged; left-out ones are tried again before every
    // step. With no shortcuts every joint is judged in full before every step.
    const bool full = !Shortcuts(this);
    if (!judging_ && !full) return;
    bool waiting = false;
    for (Joint* joint : jointList_) {
        if (!joint->enabled_) continue;
        b2Joint* engine = joint->engine_;
        if (!engine) {
            waiting = waiting || joint->leftOut_;
            continue;
        }
        if (full)
            joint->judged_ = joint->EngineCanStep(ground_);
        else if (!joint->judged_)
            joint->judged_ =
                Joint::SurelySteps(joint->BoundsOf(engine->GetBodyA(), engine->GetBodyB(), massVersions_),
                                   engine->GetBodyA(), engine->GetBodyB()) ||
                joint->EngineCanStep(ground_);
        if (joint->judged_) continue;
        LeaveOut(joint);
        waiting = true;
    }
    // A joint comes back once it fits; one built on another (a gear on its pins) may come back in the same pass
    // as the joint it is built on, whatever their order in the list.
    for (bool again = waiting; again;) {
        again = false;
        for (Joint* joint : jointList_) {
            if (!joint->enabled_ || !joint->leftOut_ || !BodiesInWorld(joint) || !joint->EngineCanStep(ground_)) continue;
            RealiseEngineJoint(joint);
            joint->judged_ = joint->engine_ != nullptr;
            again = again || joint->engine_;
        }
    }
    judging_ = false;
    for (const Joint* joint : jointList_) judging_ = judging_ || (waiting && joint->enabled_ && joint->leftOut_);
}

void PhysicsWorld::RealiseEngineJoint(Joint* joint) {
    // Its definition may have changed while it was out of the world.
    joint->judged_ = false;
    judging_ = true;
    joint->bounds_.known = false;
    joint->engine_ = joint->CreateEngineJoint(*engine_, ground_);
    joint->engineSolved_ = false;
    if (joint->engine_) {
        joint->engine_->GetUserData().pointer = reinterpret_cast<uintptr_t>(joint);
        if (!std::exchange(joint->listedUnsolved_, true)) unsolvedJoints_.push_back(joint);
    }
    joint->Stir();
    // An engine kind the engine could not take now is tried again before each step.
    joint->leftOut_ = !joint->engine_ && !joint->SolvedByLayer();
}

void PhysicsWorld::LeaveOut(Joint* joint) {
    judging_ = true;
    for (Joint* other : jointList_)
        if (other->engine_ && other->DependsOn(joint)) LeaveOut(other);
    // Destroying the engine joint wakes its bodies.
    joint->Stir();
    engine_->DestroyJoint(joint->engine_);
    joint->engine_ = nullptr;
    joint->leftOut_ = true;
}

void PhysicsWorld::Settle() {
    if (!Busy()) RunDeferred();
}

void PhysicsWorld::RunDeferred() {
    struct Running {
        int& count;
        explicit Running(int& c) : count(c) { ++count; }
        ~Running() { --count; }
    };
    {
        Running running(runningDeferred_);
        while (!deferred_.empty()) {
            std::vector<PutOff> calls = std::move(deferred_);
            deferred_.clear();
            for (PutOff& call : calls)
                if (!call.body->discarded_) call.action();
        }
    }
    FreeDiscarded();
}

void PhysicsWorld::FreeDiscarded() {
    if (!Busy() && deferred_.empty() && runningDeferred_ == 0) discarded_.clear();
}

Vector2 PhysicsWorld::Gravity() const {
    b2Vec2 g = engine_->GetGravity();
    return Vector2(g.x, g.y);
}

void PhysicsWorld::SetGravity(Vector2 gravity) {
    Common::Domain::Require(gravity, Common::Domain::Gravity, "gravity");
    engine_->SetGravity(b2Vec2(gravity.X, gravity.Y));
}

void PhysicsWorld::Query(const std::function<bool(Fixture*)>& callback, const Common::AABB& box) const {
    struct Query : b2QueryCallback {
        const std::function<bool(Fixture*)>* callback;
        bool ReportFixture(b2Fixture* fixture) override { return (*callback)(Layer(fixture)); }
    } query;
    query.callback = &callback;
    b2AABB aabb;
    aabb.lowerBound.Set(box.LowerBound.X, box.LowerBound.Y);
    aabb.upperBound.Set(box.UpperBound.X, box.UpperBound.Y);
    engine_->QueryAABB(&query, aabb);
}

template <typename F>
void PhysicsWorld::Answer(F&& query) {
    try {
        EngineCall inside(*this);
        query();
    } catch (...) {
        Settle();
        throw;
    }
    Settle();
}

void PhysicsWorld::QueryAABB(const std::function<bool(Fixture*)>& callback, const Common::AABB& box) {
    Answer([&] { Query(callback, box); });
}

void PhysicsWorld::RayCast(const std::function<float(Fixture*, Vector2, Vector2, float)>& callback, Vector2 point1,
                           Vector2 point2) {
    struct Ray : b2RayCastCallback {
        const std::function<float(Fixture*, Vector2, Vector2, float)>* callback;
        float ReportFixture(b2Fixture* fixture, const b2Vec2& p, const b2Vec2& n, float fraction) override {
            return (*callback)(Layer(fixture), Vector2(p.x, p.y), Vector2(n.x, n.y), fraction);
        }
    } ray;
    ray.callback = &callback;
    Common::RequireFinite(point1, "point1");
    Common::RequireFinite(point2, "point2");
    // The engine asserts on a ray whose squared length is 0 in float, which ends a shade apart also give.
    if (!((b2Vec2(point2.X, point2.Y) - b2Vec2(point1.X, point1.Y)).LengthSquared() > 0.0f)) return;
    Answer([&] { engine_->RayCast(&ray, b2Vec2(point1.X, point1.Y), b2Vec2(point2.X, point2.Y)); });
}

Fixture* PhysicsWorld::TestPoint(Vector2 point) const {
    Fixture* found = nullptr;
    Common::AABB box{point - Vector2(Settings::Epsilon), point + Vector2(Settings::Epsilon)};
    Query(
        [&](Fixture* f) {
            if (!f->TestPoint(point)) return true;
            found = f;
            return false;
        },
        box);
    return found;
}

}  // namespace GirderPhysics::Dynamics

#pragma once
// The physics world over a Box2D world: queued additions and removals, the layer's contact rules,
// and the joints Box2D lacks, solved in exact passes around the engine's step. The engine takes no change of its
// bodies, fixtures or broad phase while it steps or answers a query, so what a handler changes then waits for the
// end of the step or query.
#include <box2d/box2d.h>

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/core/Event.h"
#include "framework/math/Vector2.h"
#include "physics/common/LineMath.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/ChangeQueue.h"
#include "physics/dynamics/ContactManager.h"
#include "physics/dynamics/Fixture.h"
#include "physics/dynamics/contacts/Contact.h"
#include "physics/dynamics/joints/Joint.h"

namespace GirderPhysics::Controllers {
class Controller;
}

namespace GirderPhysics::Dynamics {

class ShatterableBody;
using Corbel::Framework::Vector2;

class PhysicsWorld {
public:
    explicit PhysicsWorld(Vector2 gravity);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // A new static body, queued for the next step. The world owns it, also after it is removed.
    Body* CreateBody(std::any userData = {});

    // Drops a body made by CreateBody that has not joined the world yet, as if it had never been made. A body
    // that anything of the world still names is an invalid-operation error, and nothing changes: one in the
    // world, one a joint names (queued, joined or removed: a removed joint may be added back), the main body of
    // a listed shatterable body, one a listed controller acts on, one held (BodyHold) by a call that hands its
    // new fixture to the handlers or by a reader filling it. Discarded while the world steps or takes its
    // changes, the body goes once they are made; a call put off for it that has not run by then never runs.
    void Discard(Body* body);
    // Takes back a body made by a call that fails: discarded when nothing names it, else removed at the next
    // step, with what named it (a joint a handler made to it joins and leaves with it).
    void Withdraw(Body* body);

    // Queue an object for the next step; queuing it twice queues it once.
    void AddBody(Body* body);
    void RemoveBody(Body* body);
    void RemoveBody(Body* body, bool) { RemoveBody(body); }
    // Takes the joint and queues it.
    Joints::Joint* AddJoint(std::unique_ptr<Joints::Joint> joint);
    template <typename J>
    J* AddJoint(std::unique_ptr<J> joint) {
        return static_cast<J*>(AddJoint(std::unique_ptr<Joints::Joint>(std::move(joint))));
    }
    // Queues a joint the world already owns (one removed earlier).
    void AddJoint(Joints::Joint* joint);
    void RemoveJoint(Joints::Joint* joint);
    void RemoveJoint(Joints::Joint* joint, bool) { RemoveJoint(joint); }

    // Takes the controller and registers it at once; controllers run in registration order once per step that
    // advances time, before the engine's step. A removed controller stays alive with the world.
    Controllers::Controller* AddController(std::unique_ptr<Controllers::Controller> controller);
    template <typename C>
    C* AddController(std::unique_ptr<C> controller) {
        return static_cast<C*>(AddController(std::unique_ptr<Controllers::Controller>(std::move(controller))));
    }
    void RemoveController(Controllers::Controller* controller);
    const std::vector<Controllers::Controller*>& ControllerList() const { return controllers_; }
    // Takes the shatterable body and lists it at once; listed ones are updated after every step. A body that
    // leaves the list stays alive with the world.
    ShatterableBody* AddShatterableBody(std::unique_ptr<ShatterableBody> body);
    void RemoveShatterableBody(ShatterableBody* body);
    const std::vector<ShatterableBody*>& ShatterableBodyList() const { return shatterables_; }
    // Removes every body, joint, controller and shatterable body; not while the world steps or answers a query
    // (an invalid-operation error, also from the handlers that run after the engine's own step).
    void Clear();

    // Added bodies, added joints, removed bodies, removed joints, in that order; not while the world steps or
    // answers a query (an invalid-operation error, as is a step from inside a step or a query). A change
    // handler's error is thrown once every change is made.
    void ProcessChanges();
    // A handler's exception ends the step once the engine's own step is over; a break handler's is thrown once
    // the step is over. The world stays usable.
    void Step(float dt);
    void ClearForces();

    Vector2 Gravity() const;
    void SetGravity(Vector2 gravity);
    bool Enabled = true;
    bool AutoClearForces() const { return engine_->GetAutoClearForces(); }
    void SetAutoClearForces(bool flag) { engine_->SetAutoClearForces(flag); }
    bool IsLocked() const { return engine_->IsLocked(); }

    // In the order the bodies joined the world.
    const std::vector<Body*>& BodyList() const {
        if (bodiesLeft_) DropLeftBodies();
        return bodyList_;
    }
    // In the order the joints joined the world.
    const std::vector<Joints::Joint*>& JointList() const {
        if (jointsLeft_) DropLeftJoints();
        return jointList_;
    }
    ContactManager& GetContactManager() { return contactManager_; }
    int ContactCount() const { return engine_->GetContactCount(); }

    // Stops when the callback returns false. What the callback changes of bodies and fixtures waits for the
    // query's end (or the step's, inside a step).
    void QueryAABB(const std::function<bool(Fixture*)>& callback, const Common::AABB& box);
    // The callback returns -1 to skip a fixture, 0 to stop, a fraction to clip, 1 to go on. Non-finite points
    // are bad-argument errors; points no distance apart in float cast nothing. Changes wait as in a query.
    void RayCast(const std::function<float(Fixture*, Vector2 point, Vector2 normal, float fraction)>& callback,
                 Vector2 point1, Vector2 point2);
    Fixture* TestPoint(Vector2 point) const;

    Corbel::Framework::Event<void(Body*)> BodyAdded;
    Corbel::Framework::Event<void(Body*)> BodyRemoved;
    Corbel::Framework::Event<void(Joints::Joint*)> JointAdded;
    Corbel::Framework::Event<void(Joints::Joint*)> JointRemoved;
    Corbel::Framework::Event<void(Fixture*)> FixtureAdded;

    // True while a collision handler has refused the contact and it still overlaps.
    bool IsRefused(const b2Contact* contact) const;

    b2World& Engine() { return *engine_; }
    // The static body that world-anchored joints hold on to.
    b2Body* Ground() const { return ground_; }

private:
    friend class Body;
    friend class Fixture;
    struct Callbacks;
    // Marks the span of an engine call that runs the layer's handlers.
    struct EngineCall {
        PhysicsWorld& world;
        explicit EngineCall(PhysicsWorld& w) : world(w) { ++world.inEngine_; }
        ~EngineCall() { --world.inEngine_; }
        EngineCall(const EngineCall&) = delete;
        EngineCall& operator=(const EngineCall&) = delete;
    };
    // Inside the engine's own calls (its step, its queries, the contacts it ends) and the handlers they run: a
    // change of bodies and fixtures waits for the call's end.
    bool InEngine() const { return inEngine_ > 0 || engine_->IsLocked(); }
    // While the world steps, takes its changes or answers a query, it does not step, clear or take its changes.
    bool Busy() const { return stepping_ || inEngine_ > 0; }
    struct Refusal {
        long step;
        bool sensor;
    };

    // Runs the begin rules on a contact that starts to touch; false when it ends up disabled.
    bool BeginContact(b2Contact* contact);
    void AskRefusedSensors();
    // Keeps out of the solver (disabled) the fixture's touching contacts between solid fixtures that have no points,
    // as a sensor's contact has, until the engine works them out again: it does so only while one of a contact's
    // bodies is awake and not static, and solves as it stands one whose sleeping body it pulls into an island.
    void HoldPointless(b2Fixture* fixture);
    // Before the engine's step: the held contacts it has not worked out since stay out (a handler may enable one).
    void KeepPointlessOut();
    void SolveLayerVelocities(const Joints::SolverStep& step);
    void SolveLayerPositions();
    void BreakEngineJoints(float invDt);
    // After the step: a body whose state is not finite, or that left the domain's positions, goes back to where
    // it last was with a finite state inside the domain, at rest (a kinematic one pushed beyond float goes on
    // with its own motion), and is logged the first time, its layer-solved joints starting afresh; every other
    // body's state is kept as its last good one. The engine moves only bodies that are not static, and of those
    // only the ones it solves in the step, each of which is awake at the step's end unless it fell asleep in it; a
    // static body changes only when the solver pushes it with one it touches or is joined to, and then with a push
    // that leaves that body non-finite too, so only those are looked at. The moving bodies looked at are taken from
    // the engine's own flags: every one awake at the step's end, and every one awake at the last look. A body that
    // wakes sleeps no sooner than the engine's time to sleep after, and a handler's sleep waits for the step's end
    // (Body::SetAwake), so in a shorter step no body the step moved sleeps at its end unless it was awake at the
    // last look; in a step as long, every moving body is looked at.
    void RestoreNonFiniteBodies(float dt);
    struct Mover;
    // The guard's look at one moving body, which was awake at the last look or not (awakeBefore): its state kept,
    // clamped or put back (restoring_); whether it is awake. Full: with no shortcut.
    bool Look(const Mover& mover, bool awakeBefore, bool full);
    // The same, once its state does not surely lie inside the domain.
    [[gnu::noinline]] void LookInFull(const Mover& mover);
    // Swaps two movers' places in the list.
    void SwapMovers(size_t i, size_t j);
    // Keeps the kinematic bodies' motion for the guard.
    void NoteKinematicMotion();
    // Whether the engine body's state is finite and inside the domain's positions and angles.
    static bool Holds(const b2Body* body);
    // Looks at the static bodies that share a contact or a joint with the moving body.
    void JudgeStaticNeighbours(Body* body);
    // A kinematic body the solver's push left not finite goes on with its own motion of the step (dt).
    void Restore(Body* body, float dt);
    // Keeps the list of bodies that are not static in step with the body's engine type.
    void NoteType(Body* body);
    // Whether an engine joint's reaction f, t at the inverse step lies beyond its bounds: its impulse over a body's
    // mass (its angular impulse over the inertia) beyond the speed (spin) a body may have, or the reaction beyond
    // what any joint needs.
    [[gnu::noinline]] static bool ReactionBeyondBounds(const b2Body* a, const b2Body* b, b2Vec2 f, float t,
                                                       float invDt);
    // Leaves out, until the next step, the engine joints whose reaction lies beyond its bounds; the layer's own such
    // joints start the next step afresh. Joints whose bodies sleep and whose masses and step are those they were
    // last looked at with are passed over. The joints kept are judged for the next step on the places the engine
    // left (Joint::SurelySteps).
    void LeaveOutRunawayJoints(float invDt);
    // The engine sets some of an engine joint's numbers only when it first solves the joint, and its reaction is 0
    // times whatever the memory held until then; so a joint reports no reaction, and is not judged on one, until
    // the engine has solved it (Joint::engineSolved_). The engine solves, in a step, every joint with a body that
    // is awake, enabled and not static at the step's start and another that is enabled: before the engine's step,
    // the joints not solved yet that it will solve are noted, and after it they count as solved. (A body the step
    // wakes before it solves may solve a joint that still counts as unsolved; its next step solves it again.)
    void NoteJointsToSolve();
    // Breaks the joint when the force is beyond it; the handler's error waits for the step's end.
    void Validate(Joints::Joint* joint, Vector2 reactionForce);
    // Makes the joint's engine joint, when its kind has one and the engine can take it.
    void RealiseEngineJoint(Joints::Joint* joint);
    static bool BodiesInWorld(const Joints::Joint* joint);
    // A removed body stays in the body list, out of the world, until the list is next looked at or the removals
    // are over; then every such body leaves it in one pass that keeps the others' order, so that removing k of n
    // bodies passes over the list once, not k times. The same for removed joints and the joint list.
    void DropLeftBodies() const;
    void DropLeftJoints() const;
    // What still names a body, or null.
    const char* NamerOf(const Body* body) const;
    // Leaves out of the coming step the engine joints the engine cannot step and brings back those it can. A joint
    // is judged again only once its verdict is void (VoidVerdicts): quickly where a bound shows the full judgement
    // would pass, else in full.
    void JudgeEngineJoints();
    // What a joint's verdict rests on besides its bodies' places (and the masses the bounds note): a gear's on the
    // kinds and enabled flags of the bodies of the joints it couples.
    enum class Change { Place, Mass, Kind };
    // The rule the quick checks keep: a joint judged able to step (Joint::judged_) is one the full judgement
    // (Joint::EngineCanStep) passes on its bodies as they are now. The engine's own motion of the bodies is judged
    // at the step's end (LeaveOutRunawayJoints); every other change of a body's place, mass, type or enabled flag,
    // and a body's falling asleep in a step whose end did not judge its joints, voids the verdicts of the joints on
    // it, and a change of its type or enabled flag those of the gears built on them too; JudgeEngineJoints then
    // judges them before the next step.
    void VoidVerdicts(Body* body, Change change);
    // Takes the joint's engine joint out of the engine, and first those of the joints built on it.
    void LeaveOut(Joints::Joint* joint);
    // Runs after the step, the query or the change what could not be done to the body while the engine was in its
    // call; dropped when the body is discarded before then.
    void Defer(Body* body, std::function<void()> action) { deferred_.push_back({body, std::move(action)}); }
    void RunDeferred();
    // Runs what waits, unless the world is still busy.
    void Settle();
    // Frees the discarded bodies once the world is not busy and no call put off for one of them waits or runs.
    void FreeDiscarded();
    // The step's work once the changes are made, between its start and the last of what it puts off.
    void Advance(float dt);
    void ApplyChanges();
    // The engine's query, with no handler of the user's.
    void Query(const std::function<bool(Fixture*)>& callback, const Common::AABB& box) const;
    template <typename F>
    void Answer(F&& query);
    void NoteForce(Body* body) { forcedBodies_.push_back(body); }
    void ForgetForces();
    static Fixture* Layer(const b2Fixture* fixture);

    std::unique_ptr<b2World> engine_;
    std::unique_ptr<Callbacks> callbacks_;
    b2Body* ground_ = nullptr;
    ContactManager contactManager_;
    std::vector<std::unique_ptr<Body>> ownedBodies_;
    std::vector<std::unique_ptr<Joints::Joint>> ownedJoints_;
    mutable std::vector<Body*> bodyList_;
    mutable bool bodiesLeft_ = false;
    std::vector<std::unique_ptr<Controllers::Controller>> ownedControllers_;
    std::vector<Controllers::Controller*> controllers_;
    std::vector<std::unique_ptr<ShatterableBody>> ownedShatterables_;
    std::vector<ShatterableBody*> shatterables_;
    mutable std::vector<Joints::Joint*> jointList_;
    mutable bool jointsLeft_ = false;
    // The engine joints the engine has not solved yet (NoteJointsToSolve), and the ones it solves in this step.
    std::vector<Joints::Joint*> unsolvedJoints_;
    std::vector<Joints::Joint*> solvingJoints_;
    ChangeQueue<Body, &Body::addSlot_> bodiesToAdd_;
    ChangeQueue<Body, &Body::removeSlot_> bodiesToRemove_;
    ChangeQueue<Joints::Joint, &Joints::Joint::addSlot_> jointsToAdd_;
    ChangeQueue<Joints::Joint, &Joints::Joint::removeSlot_> jointsToRemove_;
    std::vector<Joints::Joint*> layerJoints_;
    std::vector<Joints::Joint*> activeLayerJoints_;
    // The bodies of the active layer-solved joints and, per joint, the indices of its two bodies (-1: none).
    std::vector<std::pair<Body*, Joints::SolverBody>> layerBodies_;
    std::vector<std::pair<int, int>> layerPairs_;
    // Scratch lists kept between steps so that a step allocates nothing once they have grown.
    std::vector<std::pair<b2Vec2, float>> layerPlacesBefore_;
    std::vector<b2Contact*> dueSensors_;
    // The contacts HoldPointless keeps out of the solver; one leaves once it ends or has points.
    std::vector<b2Contact*> pointless_;
    std::vector<Body*> forcedBodies_;
    // The bodies in the world that are not static, each with its engine body: first the awakeMovers_ ones that were
    // awake at the guard's last look, then the others, in no order within either part; and the ones the guard puts
    // back.
    struct Mover {
        Body* body;
        b2Body* engine;
    };
    std::vector<Mover> movers_;
    size_t awakeMovers_ = 0;
    std::vector<Body*> restoring_;
    // How many of them are kinematic.
    int kinematicBodies_ = 0;
    // Whether a joint with an engine joint had a break force when the runaway joints were looked at.
    bool breakable_ = false;
    // Whether a joint may wait for a judgement before the next step (JudgeEngineJoints).
    bool judging_ = true;
    bool groundToRestore_ = false;
    struct PutOff {
        Body* body;
        std::function<void()> action;
    };
    std::vector<PutOff> deferred_;
    // How many runs of what waits are under way (one may start another).
    int runningDeferred_ = 0;
    std::unordered_map<const b2Contact*, Refusal> refused_;
    std::exception_ptr handlerError_;
    std::exception_ptr changeError_;
    // Bodies discarded while the world was busy, freed once it is not and nothing put off for them is left.
    std::vector<std::unique_ptr<Body>> discarded_;
    int inEngine_ = 0;
    // The last version of a body's engine mass the world has handed out (Body::NoteEngineMass).
    uint64_t massVersions_ = 0;
    long stepCount_ = 0;
    // From the start of a step that advances time to its end, handlers and controllers included.
    bool stepping_ = false;
    float invDt0_ = 0;
};

}  // namespace GirderPhysics::Dynamics

// Every change a user may make, from every handler the layer runs: inside the engine's step or query the engine
// takes no change of its bodies, fixtures or broad phase (it asserts, or crashes), so such a change waits for the
// end of the step or query, and stepping, clearing, taking the changes and reading a world file are refused. The
// world is whole afterwards: the layer's bodies, fixtures and joints are the engine's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldXmlWriter.h"
#include "physics/controllers/WindForceController.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/ShatterableBody.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/physics/dynamics/WorldState.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Common::FixtureBuilder;
using Common::JointBuilder;
using Common::VertexList;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::InvalidOperationException;
using Corbel::Framework::Vector2;

namespace HandlerTableTest {
namespace {

using PhysicsTest::Dt;

// Writes a world of one circle to text. The body is only queued until ProcessChanges, which must
// therefore come before the writer runs.
std::string SmallWorldFile() {
    PhysicsWorld world(Vector2(0, 10));
    BodyBuilder::CreateCircleAt(world, 1, 1, Vector2(3, 3));
    world.ProcessChanges();
    std::ostringstream out;
    Common::WorldXmlWriter::Serialize(world, out);
    return out.str();
}

// A box of two fixtures falling onto static ground; a ball on a pin and one on a range joint, both of which break
// in the first step.
struct Scene {
    // The members are initialised in the order they are declared, and the ones below build into
    // this world, so it has to stay first.
    PhysicsWorld world{Vector2(0, 10)};
    // The ground's top is at 1 - 0.5 = 0.5 and the box's underside starts at -1 + 0.5 = -0.5, so
    // the box falls a distance of 1 before they touch.
    Body* ground = BodyBuilder::CreateRectangleAt(world, 20, 1, 1, Vector2(0, 1));
    Body* box = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, Vector2(0, -1));
    // Taken before the circle is attached, while the rectangle is the box's only fixture.
    Fixture* main = box->FixtureList()[0];
    // It reaches as low as the box, so that both meet the ground in the same step.
    Fixture* extra = FixtureBuilder::AttachCircle(0.25f, 1, box, Vector2(0.25f, 0.25f));
    Fixture* groundFixture = ground->FixtureList()[0];
    // This joint and the next have no break force here; the handlers that need a break set it to 1
    // first. The ball weighs about 7.85, so the pin cannot hold it with that limit.
    Body* pinned = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(10, -4));
    Joints::Joint* pin = JointBuilder::CreateRevoluteJoint(world, BodyBuilder::CreateBodyAt(world, Vector2(10, -5)),
                                                           pinned, Vector2::Zero);
    // Starts 2 below its frame body while the range joint allows a distance of 0 to 1, so the
    // joint has to pull from the first step.
    Body* hung = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(20, -3));
    Joints::Joint* range = JointBuilder::CreateRangeJoint(world, BodyBuilder::CreateBodyAt(world, Vector2(20, -5)),
                                                          hung, Vector2::Zero, Vector2::Zero, 0, 1);
    // The number of bodies once the scene is built, six, against which the added body is counted.
    size_t bodies = 0;
    // Set by Firing when the handler first runs. It stops StepUntilFired and keeps the action from
    // running again.
    bool fired = false;
    bool touched = false;

    // Takes all queued changes before a handler is installed, so that a handler sees only the
    // change under test. The ground is left static.
    Scene() {
        for (Body* b : {box, pinned, hung}) b->SetBodyType(BodyType::Dynamic);
        world.ProcessChanges();
        bodies = world.BodyList().size();
    }
    void Step() { world.Step(Dt); }
    // Steps until the handler has fired.
    void StepUntilFired() {
        // The limit ends the loop for a handler that never fires; the test then fails on its check
        // of fired.
        for (int i = 0; i < 200 && !fired; ++i) Step();
    }
    // Steps until the box rests on the ground.
    void Settle() {
        // The assignment yields true, which is also the handler's answer, so the contact goes on
        // as usual.
        main->CollisionBegan.Add([this](Fixture*, Fixture*, Contacts::Contact*) { return touched = true; });
        for (int i = 0; i < 120 && !touched; ++i) Step();
        // A few more steps after the first touch, so that the box has come to rest before a
        // handler is installed.
        for (int i = 0; i < 10; ++i) Step();
    }
};

// How the call ended as seen from inside the handler. Takes means it returned normally, whether
// the change was made at once or put off; Refused stands for an InvalidOperationException and
// BadArgument for an ArgumentException.
enum class Outcome { Takes, Refused, BadArgument };

// One row of the table: a change to try, the outcome expected under each handler, and a check of
// its effect. A null done means there is no effect to check.
struct Action {
    const char* name;
    std::function<void(Scene&)> call;
    Outcome outcome;
    // Holds once the call that ran the handler has returned and the queued changes are made.
    std::function<bool(Scene&)> done;
};

// Compares pointers only and reads nothing of the fixture, so it can be asked about one that was
// destroyed.
bool Has(const std::vector<Fixture*>& list, const Fixture* f) { return std::find(list.begin(), list.end(), f) != list.end(); }

// The same rows run under each handler, so a check must hold in each situation. One handler fires
// while the ground is being removed: checks on the ground therefore also accept that it is out of
// the world, the added body is not counted then, and the joint to the ground is expected 0 times
// instead of once. Rows whose result the simulation goes on to change, such as a velocity or an
// impulse, have no check.
const std::vector<Action>& Actions() {
    // Built on first use and kept, so that the indices in Case and the references the tests hold
    // stay valid.
    static const std::vector<Action> actions = {
        {"destroy the touching fixture", [](Scene& s) { s.box->DestroyFixture(s.main); }, Outcome::Takes,
         [](Scene& s) { return !Has(s.box->FixtureList(), s.main); }},
        {"destroy the other fixture", [](Scene& s) { s.box->DestroyFixture(s.extra); }, Outcome::Takes,
         [](Scene& s) { return !Has(s.box->FixtureList(), s.extra); }},
        {"destroy the ground fixture", [](Scene& s) { s.ground->DestroyFixture(s.groundFixture); }, Outcome::Takes,
         [](Scene& s) { return !Has(s.ground->FixtureList(), s.groundFixture); }},
        {"add a fixture", [](Scene& s) { FixtureBuilder::AttachCircle(0.2f, 1, s.box, Vector2(-0.3f, 0)); },
         Outcome::Takes, [](Scene& s) { return s.box->FixtureList().size() == 3; }},
        {"make it static", [](Scene& s) { s.box->SetBodyType(BodyType::Static); }, Outcome::Takes,
         [](Scene& s) { return s.box->Engine()->GetType() == b2_staticBody; }},
        {"make it kinematic", [](Scene& s) { s.box->SetBodyType(BodyType::Kinematic); }, Outcome::Takes,
         [](Scene& s) { return s.box->Engine()->GetType() == b2_kinematicBody; }},
        {"make the ground dynamic", [](Scene& s) { s.ground->SetBodyType(BodyType::Dynamic); }, Outcome::Takes,
         [](Scene& s) { return !s.ground->InWorld() || s.ground->Engine()->GetType() == b2_dynamicBody; }},
        {"disable it", [](Scene& s) { s.box->SetEnabled(false); }, Outcome::Takes,
         [](Scene& s) { return !s.box->Engine()->IsEnabled(); }},
        {"disable the ground", [](Scene& s) { s.ground->SetEnabled(false); }, Outcome::Takes,
         [](Scene& s) { return !s.ground->InWorld() || !s.ground->Engine()->IsEnabled(); }},
        {"move it", [](Scene& s) { s.box->SetTransform(Vector2(5, -10), 1); }, Outcome::Takes,
         [](Scene& s) { return s.box->Position() == Vector2(5, -10); }},
        {"fix its rotation", [](Scene& s) { s.box->SetFixedRotation(true); }, Outcome::Takes,
         [](Scene& s) { return s.box->Engine()->IsFixedRotation(); }},
        {"put it to sleep", [](Scene& s) { s.box->SetAwake(false); }, Outcome::Takes,
         [](Scene& s) { return !s.box->InWorld() || !s.box->Awake(); }},
        {"set its velocity", [](Scene& s) { s.box->SetLinearVelocity(Vector2(1, -3)); }, Outcome::Takes, nullptr},
        {"push it", [](Scene& s) { s.box->ApplyLinearImpulse(Vector2(0, -2)); }, Outcome::Takes, nullptr},
        {"filter it out", [](Scene& s) { s.box->SetCollisionMask(0); }, Outcome::Takes,
         [](Scene& s) { return s.main->CollisionMask() == 0; }},
        {"ignore the ground", [](Scene& s) { s.box->IgnoreBody(s.ground); }, Outcome::Takes,
         [](Scene& s) {
             // The box ignores a body by ignoring its fixtures, so each of the ground's fixtures
             // is asked for. With no fixtures left the answer is true.
             return std::all_of(s.ground->FixtureList().begin(), s.ground->FixtureList().end(),
                                [&](Fixture* g) { return s.main->IgnoresFixture(g); });
         }},
        {"make it a sensor", [](Scene& s) { s.box->SetIsSensor(true); }, Outcome::Takes,
         [](Scene& s) { return s.main->Engine() == nullptr || s.main->Engine()->IsSensor(); }},
        {"change its friction", [](Scene& s) { s.main->SetFriction(0.7f); }, Outcome::Takes,
         [](Scene& s) { return s.main->Friction() == 0.7f; }},
        {"remove it", [](Scene& s) { s.world.RemoveBody(s.box); }, Outcome::Takes,
         [](Scene& s) { return !s.box->InWorld(); }},
        {"add a body", [](Scene& s) { BodyBuilder::CreateCircleAt(s.world, 1, 1, Vector2(-5, -5)); }, Outcome::Takes,
         [](Scene& s) { return s.world.BodyList().size() == s.bodies + 1 || !s.ground->InWorld(); }},
        {"make and discard a body", [](Scene& s) { s.world.Discard(s.world.CreateBody()); }, Outcome::Takes, nullptr},
        {"build a body that fails", [](Scene& s) { BodyBuilder::CreatePolygon(s.world, VertexList{{0, 0}}, 1); },
         Outcome::BadArgument, nullptr},
        {"join it to the ground", [](Scene& s) { JointBuilder::CreateRevoluteJoint(s.world, s.ground, s.box, Vector2::Zero); },
         // A joint joins only bodies in the world: not the ground a handler of its removal sees.
         Outcome::Takes, [](Scene& s) { return s.box->JointList().size() == (s.ground->InWorld() ? 1u : 0u); }},
        {"remove a joint", [](Scene& s) { s.world.RemoveJoint(s.pin); }, Outcome::Takes,
         [](Scene& s) { return !s.pin->InWorld(); }},
        {"add a controller", [](Scene& s) { s.world.AddController(std::make_unique<Controllers::WindForceController>()); },
         Outcome::Takes, [](Scene& s) { return s.world.ControllerList().size() == 1; }},
        {"set gravity", [](Scene& s) { s.world.SetGravity(Vector2(0, 5)); }, Outcome::Takes,
         [](Scene& s) { return s.world.Gravity() == Vector2(0, 5); }},
        {"step", [](Scene& s) { s.world.Step(Dt); }, Outcome::Refused, nullptr},
        {"take the changes", [](Scene& s) { s.world.ProcessChanges(); }, Outcome::Refused, nullptr},
        {"clear", [](Scene& s) { s.world.Clear(); }, Outcome::Refused,
         [](Scene& s) { return s.box->InWorld(); }},
        {"read a world file", [](Scene& s) {
             // The text is one the writer has just produced, in a world of its own that is not
             // being stepped, so the refusal comes from the moment of reading and not from bad
             // input.
             std::istringstream in(SmallWorldFile());
             Common::WorldXmlReader::Deserialize(s.world, in);
         },
         Outcome::Refused, [](Scene& s) { return s.box->InWorld(); }},
    };
    return actions;
}

// Runs the action once, from the handler, and says how it ended.
struct Firing {
    // Held by reference, as the installed handlers hold this object: the scene and the action have
    // to outlive the steps in which it is called.
    Scene& scene;
    const Action& action;
    Outcome seen = Outcome::Takes;
    void operator()() {
        // Marks the scene as fired before the action runs. An action may set off the same handler
        // again, and that nested call, like the later ones in the same scene, returns at once.
        if (std::exchange(scene.fired, true)) return;
        try {
            action.call(scene);
        } catch (const InvalidOperationException&) {
            // Caught here, inside the handler, so that the expected errors do not travel through
            // the engine's step. An error of another kind is not caught and fails the test.
            seen = Outcome::Refused;
        } catch (const ArgumentException&) {
            seen = Outcome::BadArgument;
        }
    }
};

// One row of the other table: a place from which user code is called, and the way to bring that
// call about in a fresh scene.
struct Handler {
    const char* name;
    // Installs the handler and makes it fire.
    std::function<void(Scene&, Firing&)> fire;
};

// A square reaching 2 to each side, so (0, 0) gives (-2, -2) to (2, 2). That covers the whole box
// around its own position.
Common::AABB Around(Vector2 p) { return Common::AABB{p - Vector2(2, 2), p + Vector2(2, 2)}; }

// Each entry prepares the scene, installs a callback that calls f, and then steps, queries or
// removes something until it has run. Callbacks that must answer do so with a comma expression:
// f() runs first, then true lets the engine carry on as if nothing had been asked. The callbacks
// stay installed for the steps that follow, where the fired flag makes f do nothing.
const std::vector<Handler>& Handlers() {
    static const std::vector<Handler> handlers = {
        {"fixture pair filter", [](Scene& s, Firing& f) {
             // The filter is asked when the falling box comes near the ground, which is in the
             // midst of a step.
             s.main->PairFilter.Add([&](Fixture*, Fixture*) { return f(), true; });
             s.StepUntilFired();
         }},
        {"world pair filter", [](Scene& s, Firing& f) {
             s.world.GetContactManager().PairFilter = [&](Fixture* a, Fixture* b) {
                 // The world's filter is asked about other pairs too, so the action is kept for
                 // those with the box's main fixture.
                 if (a == s.main || b == s.main) f();
                 return true;
             };
             s.StepUntilFired();
         }},
        // The engine asks its filter before it locks itself when fixtures were added since the last step.
        {"fixture pair filter of a new fixture", [](Scene& s, Firing& f) {
             // Puts the underside of the box at -0.02 + 0.5 = 0.48, just above the ground's top at
             // 0.5. The pair is then found at the start of the first step, as the fixtures are
             // still new to the engine.
             s.box->SetPosition(Vector2(0, -0.02f));
             s.main->PairFilter.Add([&](Fixture*, Fixture*) { return f(), true; });
             s.StepUntilFired();
         }},
        {"world pair filter of a new fixture", [](Scene& s, Firing& f) {
             // Placed close to the ground as in the entry above, for the same early question.
             s.box->SetPosition(Vector2(0, -0.02f));
             s.world.GetContactManager().PairFilter = [&](Fixture* a, Fixture* b) {
                 if (a == s.main || b == s.main) f();
                 return true;
             };
             s.StepUntilFired();
         }},
        {"fixture collision began", [](Scene& s, Firing& f) {
             s.main->CollisionBegan.Add([&](Fixture*, Fixture*, Contacts::Contact*) { return f(), true; });
             s.StepUntilFired();
         }},
        {"world contact began", [](Scene& s, Firing& f) {
             // A single callback that is assigned, where the fixture's event is a list that is
             // added to.
             s.world.GetContactManager().ContactBegan = [&](Contacts::Contact*) { return f(), true; };
             s.StepUntilFired();
         }},
        {"fixture separated", [](Scene& s, Firing& f) {
             // The handler goes in only after settling, so that a bounce on landing cannot fire it
             // early. The speed of -20 then lifts the box, as up is negative Y.
             s.Settle();
             s.main->Separated.Add([&](Fixture*, Fixture*) { f(); });
             s.box->SetLinearVelocity(Vector2(0, -20));
             s.StepUntilFired();
         }},
        {"world contact ended", [](Scene& s, Firing& f) {
             s.Settle();
             s.world.GetContactManager().ContactEnded = [&](Contacts::Contact*) { f(); };
             s.box->SetLinearVelocity(Vector2(0, -20));
             s.StepUntilFired();
         }},
        {"contact ended with its body", [](Scene& s, Firing& f) {
             // The contact ends here because the ground leaves the world, not in a step. The
             // action runs inside ProcessChanges, in the middle of the removal.
             s.Settle();
             s.world.GetContactManager().ContactEnded = [&](Contacts::Contact*) { f(); };
             s.world.RemoveBody(s.ground);
             s.world.ProcessChanges();
         }},
        {"contact ended with its fixture", [](Scene& s, Firing& f) {
             s.Settle();
             s.world.GetContactManager().ContactEnded = [&](Contacts::Contact*) { f(); };
             // No step and no ProcessChanges follow: outside a step the fixture is destroyed at
             // once, and the contact ends within this call.
             s.ground->DestroyFixture(s.groundFixture);
         }},
        {"pre-solve", [](Scene& s, Firing& f) {
             // Called for a touching contact before it is solved, so it first fires when the box
             // or its circle lands.
             s.world.GetContactManager().PreSolve = [&](Contacts::Contact*, const b2Manifold*) { f(); };
             s.StepUntilFired();
         }},
        {"post-solve", [](Scene& s, Firing& f) {
             s.world.GetContactManager().PostSolve.Add([&](Contacts::Contact*, const b2ContactImpulse*) { f(); });
             s.StepUntilFired();
         }},
        {"engine joint broken", [](Scene& s, Firing& f) {
             // The limit is set before the first step, so the joint gives way in it and the event
             // comes from the layer's check of the joint.
             s.pin->BreakForce = 1;
             s.pin->JointBroken.Add([&](Joints::Joint*, float) { f(); });
             s.StepUntilFired();
         }},
        {"layer joint broken", [](Scene& s, Firing& f) {
             // The joint starts overstretched, at 2 with a maximum of 1, so its pull passes the
             // limit in the first step.
             s.range->BreakForce = 1;
             s.range->JointBroken.Add([&](Joints::Joint*, float) { f(); });
             s.StepUntilFired();
         }},
        {"query", [](Scene& s, Firing& f) {
             // No step is running: the callback is called directly from the query, and the changes
             // it asks for wait for the query's end.
             s.Settle();
             s.world.QueryAABB([&](Fixture*) { return f(), true; }, Around(s.box->Position()));
         }},
        {"ray cast", [](Scene& s, Firing& f) {
             // The settled box has its centre near (0, 0), so the ray down the line x = 0 meets
             // both the box and the ground.
             s.Settle();
             s.world.RayCast([&](Fixture*, Vector2, Vector2, float) { return f(), 1.0f; }, Vector2(0, -5),
                             Vector2(0, 5));
         }},
        {"query inside a step", [](Scene& s, Firing& f) {
             // The query ends while the step around it is still running, so its end must not be
             // taken as the time to make the waiting changes; they wait for the step.
             s.world.GetContactManager().PreSolve = [&](Contacts::Contact*, const b2Manifold*) {
                 s.world.QueryAABB([&](Fixture*) { return f(), true; }, Around(s.box->Position()));
             };
             s.StepUntilFired();
         }},
    };
    return handlers;
}

// The layer's bodies, fixtures and joints are the engine's, and every number is finite.
void ExpectWhole(PhysicsWorld& world) {
    // The engine holds one body more than the layer lists, hence the 1.
    EXPECT_EQ(world.Engine().GetBodyCount(), int(world.BodyList().size()) + 1);
    for (Body* body : world.BodyList()) {
        // A failed ASSERT leaves only this function, before the null engine pointer would be read;
        // the calling test goes on.
        ASSERT_TRUE(body->InWorld());
        // The engine body's user data must lead back to the layer's body, as the layer finds its
        // objects again through it.
        EXPECT_EQ(reinterpret_cast<Body*>(body->Engine()->GetUserData().pointer), body);
        int engineFixtures = 0;
        // The engine keeps fixtures in a linked list, so they are counted by walking it.
        for (b2Fixture* f = body->Engine()->GetFixtureList(); f; f = f->GetNext()) ++engineFixtures;
        EXPECT_EQ(size_t(engineFixtures), body->FixtureList().size());
        for (Fixture* f : body->FixtureList()) {
            ASSERT_NE(f->Engine(), nullptr);
            EXPECT_EQ(f->Engine()->GetBody(), body->Engine());
        }
    }
    // Every contact joins two of the layer's fixtures as they are now.
    for (b2Contact* c = world.Engine().GetContactList(); c; c = c->GetNext())
        for (b2Fixture* f : {c->GetFixtureA(), c->GetFixtureB()}) {
            // Checks the link in both directions: from the engine's fixture to the layer's and
            // back. A contact left over from a destroyed fixture would fail one of these checks.
            auto* layer = reinterpret_cast<Fixture*>(f->GetUserData().pointer);
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->Engine(), f);
            EXPECT_TRUE(Has(layer->GetBody()->FixtureList(), layer));
        }
    // A joint may be in the world's list without an engine joint, so only those that have one are
    // compared with the engine's count.
    int realised = 0;
    for (Joints::Joint* j : world.JointList()) realised += j->Engine() != nullptr;
    EXPECT_EQ(world.Engine().GetJointCount(), realised);
    EXPECT_TRUE(PhysicsTest::AllFinite(world));
}

}  // namespace

// One case for each handler and action, named after both.
struct Case {
    // Indices into Handlers() and Actions(), which keeps a case small and cheap to copy.
    size_t handler, action;
};

// Pairs each of the 17 handlers with each of the 30 actions, 510 cases in all. The action varies
// fastest, so the cases of one handler stand together.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (size_t h = 0; h < Handlers().size(); ++h)
        for (size_t a = 0; a < Actions().size(); ++a) cases.push_back({h, a});
    return cases;
}

// The test framework wants each case name to be unique, so no two rows of one table may share a
// name.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return PhysicsTest::CaseName(std::string(Handlers()[info.param.handler].name) + " " +
                                 Actions()[info.param.action].name);
}

class HandlerTable : public testing::TestWithParam<Case> {};

// Each case gets a fresh scene. The handler's row makes it fire and the action runs inside it;
// then the outcome, the effect and the whole world are checked.
TEST_P(HandlerTable, ChangeWaitsOrIsRefused) {
    const Handler& handler = Handlers()[GetParam().handler];
    const Action& action = Actions()[GetParam().action];
    Scene scene;
    Firing firing{scene, action};
    handler.fire(scene, firing);
    // Without this, a handler that never ran would pass for the actions expected to succeed, as
    // seen starts out as Takes.
    ASSERT_TRUE(scene.fired);
    EXPECT_EQ(int(firing.seen), int(action.outcome));
    // Makes what is still queued when the handler was run outside a step, so that done looks at
    // the final state.
    scene.world.ProcessChanges();
    if (action.done) {
        EXPECT_TRUE(action.done(scene));
    }
    ExpectWhole(scene.world);
    // Steps on and checks again, because damage to the engine's contacts or broad phase may only
    // show in later steps.
    for (int i = 0; i < 30; ++i) scene.Step();
    ExpectWhole(scene.world);
}

INSTANTIATE_TEST_SUITE_P(Each, HandlerTable, testing::ValuesIn(Cases()), CaseName);

// A change handler that throws loses no other change: the error comes once all are made.
TEST(ChangeHandlers, AnErrorWaitsForEveryChange) {
    PhysicsWorld world(Vector2(0, 10));
    Body* first = BodyBuilder::CreateCircleAt(world, 1, 1, Vector2(0, 0));
    Body* second = BodyBuilder::CreateCircleAt(world, 1, 1, Vector2(5, 0));
    // Throws for each of the two bodies, yet the caller gets one error, after both bodies are in
    // the world.
    world.BodyAdded.Add([](Body*) { throw std::runtime_error("handler failed"); });
    EXPECT_THROW(world.ProcessChanges(), std::runtime_error);
    EXPECT_TRUE(first->InWorld());
    EXPECT_TRUE(second->InWorld());
    ExpectWhole(world);
}

// A sensor's touching contact has no points, which the engine cannot solve: a sensor a handler makes solid while
// its contact touches is solid from the step's end, and the world stays whole.
TEST(SensorFlag, ASensorAHandlerMakesSolidBecomesSolidAtTheStepsEnd) {
    PhysicsWorld world(Vector2(0, 10));
    BodyBuilder::CreateRectangleAt(world, 20, 1, 1, Vector2(0, 1));
    // The box's underside is at 0.75 + 0.5 = 1.25 and the ground's top at 0.5, so they overlap
    // from the start and the contact begins in the first step.
    Body* box = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, Vector2(0, 0.75f));
    box->SetBodyType(BodyType::Dynamic);
    box->SetIsSensor(true);
    bool made = false;
    world.GetContactManager().ContactBegan = [&](Contacts::Contact*) {
        // Only the first contact clears the flag. The exchange sets made before the change is
        // asked for, so a contact begun by that change does not ask again.
        if (!std::exchange(made, true)) box->SetIsSensor(false);
        return true;
    };
    world.Step(Dt);
    ASSERT_TRUE(made);
    // The layer's flag and the engine's must agree once the step has returned, not merely the one
    // that was set.
    EXPECT_FALSE(box->FixtureList()[0]->IsSensor());
    EXPECT_FALSE(box->FixtureList()[0]->Engine()->IsSensor());
    // The contact is now solved as a solid one, starting from a deep overlap, and must keep the
    // numbers finite.
    for (int i = 0; i < 30; ++i) world.Step(Dt);
    ExpectWhole(world);
}

// A shatterable body breaks once the engine's step and what its handlers put off are done; a query made by a
// handler of the break puts off what it asks too, and that is done by the time the step returns, also when the
// handler's error ends the step.
class WhatAQueryAsksDuringABreak : public testing::TestWithParam<bool> {};

// The chain is: Break asks for the break, the next step carries it out, a new piece raises
// FixtureAdded, its handler queries, and the query's callback changes another body. Both the move
// and the new fixture must be done when Step returns or throws.
TEST_P(WhatAQueryAsksDuringABreak, IsDoneWhenTheStepReturns) {
    const bool fails = GetParam();
    PhysicsWorld world(Vector2(0, 10));
    // Far enough away that the square queried around it, (8, -2) to (12, 2), does not reach the
    // breaking body, which spans -1 to 1.
    Body* other = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(10, 0));
    ShatterableBody* breaking =
        BodyBuilder::CreateShatterableBody(world, VertexList{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 1);
    // Brings both bodies into the world before the handler is added, so that only the fixtures
    // made by the break set it off.
    world.Step(Dt);
    Fixture* made = nullptr;
    bool asked = false;
    world.FixtureAdded.Add([&](Fixture* f) {
        // The callback attaches a fixture to the other body, which would raise this event again.
        // Setting asked before the query, and passing over that body, keeps the query from being
        // repeated.
        if (asked || f->GetBody() == other) return;
        asked = true;
        world.QueryAABB(
            [&](Fixture* found) {
                // True goes on to the next fixture found; false ends the query once the other body
                // has been changed.
                if (found->GetBody() != other) return true;
                other->SetTransform(Vector2(5, 5), 0);
                made = FixtureBuilder::AttachCircle(0.25f, 1, other, Vector2(0.5f, 0));
                return false;
            },
            Around(other->Position()));
        // Thrown after the query has returned, so the changes have already been asked for and only
        // the rest of the step is cut short.
        if (fails) throw std::runtime_error("handler failed");
    });
    breaking->Break();
    if (fails) {
        EXPECT_THROW(world.Step(Dt), std::runtime_error);
    } else {
        world.Step(Dt);
    }
    ASSERT_TRUE(asked);
    ASSERT_NE(made, nullptr);
    // The move was put off by the query, so the new position shows that it was made before the
    // step ended.
    EXPECT_EQ(other->Position(), Vector2(5, 5));
    EXPECT_NE(made->Engine(), nullptr);
    // Asked only when the handler returned; after an error the test makes no claim about the flag.
    if (!fails) {
        EXPECT_TRUE(breaking->Broken);
    }
    ExpectWhole(world);
}

// Runs the test with false and with true, and names the two cases after what the handler does.
INSTANTIATE_TEST_SUITE_P(Each, WhatAQueryAsksDuringABreak, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ItsHandlerFails" : "ItsHandlerReturns");
                         });

}  // namespace HandlerTableTest

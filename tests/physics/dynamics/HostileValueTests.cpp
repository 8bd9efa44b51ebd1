/*
 * Feeds NaN, infinite, out-of-range and contradictory values to the physics layer and checks that
 * it throws ArgumentException instead of passing them on to the engine. Most tests run a table of
 * named lambdas, each in a fresh world, then step that world and check that the body state is
 * still finite, because a bad value that slipped in may only show after a step. Values that arrive
 * without a checked call, such as public joint fields or the step length, must be neutralised
 * rather than thrown on. A second theme is mass: bodies whose inertia float cannot hold are
 * refused, while tests of ordinary and borderline bodies keep that refusal from growing too wide.
 * Changes made inside collision callbacks are covered too, since they wait until later but are
 * judged at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tests/physics/PhysicsTestSupport.h"
#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/ShapeOutlines.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using namespace GirderPhysics::Dynamics::Joints;
using Common::BodyBuilder;
using Common::FixtureBuilder;
using Common::JointBuilder;
using Common::VertexList;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::Vector2;

namespace {

using PhysicsTest::Dt;
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

using PhysicsTest::DynamicCircle;

using PhysicsTest::Finite;

// Uses EXPECT rather than ASSERT, so one run reports each part of the state that went bad. The
// position and velocity are printed on failure to show which component it was.
void ExpectFiniteState(const Body* body) {
    EXPECT_TRUE(Finite(body->Position())) << body->Position().ToString();
    EXPECT_TRUE(std::isfinite(body->Rotation()));
    EXPECT_TRUE(Finite(body->LinearVelocity())) << body->LinearVelocity().ToString();
    EXPECT_TRUE(std::isfinite(body->AngularVelocity()));
}

// A dynamic circle resting on a static box, so that a bad value would reach the broad phase and the solver.
struct Resting {
    // The world must stay the first member: the initialisers of ground and body use it, and
    // members are initialised in order of declaration.
    PhysicsWorld world{Vector2(0, 10)};
    // Gravity points to +Y, so larger Y is lower. The box is 1 high around y = 1, which puts its
    // top at y = 0.5, under the circle.
    Body* ground = BodyBuilder::CreateRectangleAt(world, 10, 1, 1, Vector2(0, 1));
    Body* body = DynamicCircle(world, Vector2(0, 0));
    // One step lets the bodies join the world before a test makes its bad call.
    Resting() { world.Step(Dt); }
};

// The call fails on a dynamic body before the body joins the world and after, leaving it as it was.
void ExpectRefusedOnADynamicBody(const std::function<void(Body*)>& call) {
    // No step has run in this world yet, so the call meets a body that is still waiting to join.
    PhysicsWorld pending(Vector2(0, 10));
    Body* early = DynamicCircle(pending, Vector2::Zero);
    EXPECT_THROW(call(early), ArgumentException);
    // The step comes after the refusal: a value that had been stored before the throw would now
    // reach the engine and show up in the state.
    pending.Step(Dt);
    ExpectFiniteState(early);

    Resting r;
    // Some callers pass lambdas that attach fixtures, so the count shows whether a refused shape
    // was left behind.
    const size_t fixtures = r.body->FixtureList().size();
    EXPECT_THROW(call(r.body), ArgumentException);
    EXPECT_EQ(r.body->FixtureList().size(), fixtures);
    for (int i = 0; i < 3; ++i) r.world.Step(Dt);
    ExpectFiniteState(r.body);
}

TEST(HostileValues, BodySettersAndForcesRefuseNonFiniteNumbers) {
    struct Case {
        const char* name;
        std::function<void(Body*)> call;
    };
    // Each entry spoils one call and names it for the trace. Where a call takes a vector and a
    // point, they have separate entries, so a check on one argument cannot hide a missing check on
    // the other.
    const Case cases[] = {
        {"position", [](Body* b) { b->SetPosition(Vector2(NaN, 0)); }},
        {"transform angle", [](Body* b) { b->SetTransform(Vector2::Zero, Inf); }},
        {"rotation", [](Body* b) { b->SetRotation(NaN); }},
        {"linear velocity", [](Body* b) { b->SetLinearVelocity(Vector2(0, -Inf)); }},
        {"angular velocity", [](Body* b) { b->SetAngularVelocity(NaN); }},
        {"linear damping", [](Body* b) { b->SetLinearDamping(NaN); }},
        {"angular damping", [](Body* b) { b->SetAngularDamping(Inf); }},
        {"gravity scale", [](Body* b) { b->SetGravityScale(NaN); }},
        {"force", [](Body* b) { b->ApplyForce(Vector2(NaN, 1)); }},
        {"force point", [](Body* b) { b->ApplyForce(Vector2(1, 1), Vector2(Inf, 0)); }},
        {"torque", [](Body* b) { b->ApplyTorque(Inf); }},
        {"linear impulse", [](Body* b) { b->ApplyLinearImpulse(Vector2(0, NaN)); }},
        {"impulse point", [](Body* b) { b->ApplyLinearImpulse(Vector2(1, 0), Vector2(0, NaN)); }},
        {"angular impulse", [](Body* b) { b->ApplyAngularImpulse(-Inf); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefusedOnADynamicBody(c.call);
    }
}

TEST(HostileValues, ShapesAndBuildersRefuseNonFiniteRadiiSizesAndPoints) {
    using namespace Collision::Shapes;
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&, Body*)> call;
    };
    // The lambdas take both a world and a body so that one table can hold bare shape constructors,
    // fixtures attached to a body, whole bodies made in a world, and gravity. Each uses just the
    // parameters it needs.
    const Case cases[] = {
        {"circle shape radius", [](PhysicsWorld&, Body*) { CircleShape(NaN, 1); }},
        {"circle shape centre", [](PhysicsWorld&, Body*) { CircleShape(1, 1, Vector2(Inf, 0)); }},
        {"edge shape", [](PhysicsWorld&, Body*) { EdgeShape(Vector2::Zero, Vector2(NaN, 1)); }},
        {"infinite circle radius", [](PhysicsWorld&, Body* b) { FixtureBuilder::AttachCircle(Inf, 1, b); }},
        {"circle offset", [](PhysicsWorld&, Body* b) { FixtureBuilder::AttachCircle(1, 1, b, Vector2(0, NaN)); }},
        {"ellipse radius", [](PhysicsWorld&, Body* b) { FixtureBuilder::AttachEllipse(Inf, 1, 8, 1, b); }},
        {"rectangle size", [](PhysicsWorld&, Body* b) { FixtureBuilder::AttachRectangle(NaN, 1, 1, Vector2::Zero, b); }},
        {"edge", [](PhysicsWorld&, Body* b) { FixtureBuilder::AttachEdge(Vector2(Inf, 0), Vector2::Zero, b); }},
        {"density", [](PhysicsWorld&, Body* b) { FixtureBuilder::AttachCircle(1, NaN, b); }},
        {"body rectangle", [](PhysicsWorld& w, Body*) { BodyBuilder::CreateRectangle(w, Inf, 1, 1); }},
        {"body position", [](PhysicsWorld& w, Body*) { BodyBuilder::CreateCircleAt(w, 1, 1, Vector2(NaN, NaN)); }},
        {"capsule", [](PhysicsWorld& w, Body*) { BodyBuilder::CreateCapsule(w, NaN, 0.5f, 1); }},
        {"gear", [](PhysicsWorld& w, Body*) { BodyBuilder::CreateGear(w, Inf, 8, 50, 0.2f, 1); }},
        {"solid arc", [](PhysicsWorld& w, Body*) {
             BodyBuilder::CreateSolidArc(w, 1, 2, 6, NaN, Vector2::Zero, 0);
         }},
        {"world gravity", [](PhysicsWorld& w, Body*) { w.SetGravity(Vector2(0, NaN)); }},
        {"new world gravity", [](PhysicsWorld&, Body*) { PhysicsWorld bad(Vector2(Inf, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each case keeps one case's leftovers from changing the counts of the
        // next.
        Resting r;
        size_t fixtures = r.body->FixtureList().size();
        size_t bodies = r.world.BodyList().size();
        EXPECT_THROW(c.call(r.world, r.body), ArgumentException);
        // Stepping before the counts gives a half-made body that was still queued the chance to
        // join the world and be counted.
        r.world.Step(Dt);
        // Nothing was made.
        EXPECT_EQ(r.body->FixtureList().size(), fixtures);
        EXPECT_EQ(r.world.BodyList().size(), bodies);
        // Matters for the gravity cases: SetGravity must throw before it overwrites the old value.
        EXPECT_EQ(r.world.Gravity(), Vector2(0, 10));
        ExpectFiniteState(r.body);
    }
}

// Box2D sums a dynamic body's inertia about its origin in float and then takes mass x |centre|^2 off it: shapes
// far out for their size, many of them or one, lose the inertia in that rounding (the engine asserts when
// nothing is left), and masses out of float's range break it. Such a body is refused, whatever its way there.
namespace {

// At this density the engine's own sums lose the inertia at the 776th of these circles and assert; the 775
// before keep under 1 % of it.
void AttachFarCircles(Body* body, int count) {
    // The circles are attached one by one, so a dynamic body is judged again at each. When one is
    // refused, the exception ends the loop and the circles before it stay on the body.
    for (int i = 0; i < count; ++i) FixtureBuilder::AttachCircle(1.54f, 28.941f, body, Vector2(191.4f, 38.07f));
}

// The inertia about the centre that the engine turns the body with.
float EngineInertia(Body* body) {
    // Spin is cleared first so that the velocity read back comes from the impulse alone: inertia =
    // impulse / angular velocity. An inertia of 0.5 turns 1e-6 into a velocity of 2e-6, and 1e-6 /
    // 2e-6 gives 0.5 again. The body must be able to turn, or the division is by zero, and it is
    // left with no spin.
    body->SetAngularVelocity(0);
    body->ApplyAngularImpulse(1e-6f);
    float inertia = 1e-6f / body->AngularVelocity();
    body->SetAngularVelocity(0);
    return inertia;
}

}  // namespace

TEST(HostileValues, DynamicBodiesRefuseMassesTheEngineCannotHold) {
    struct Case {
        const char* name;
        std::function<void(Body*)> attach;
        // Outside the layer's domain as a shape: refused on a static body too.
        bool onAnyBody = false;
    };
    // The first circle has mass 0.196 and an inertia of its own of 0.0061, but about the body's
    // origin 1,000 away the sum is 196,350, where neighbouring floats lie 0.0156 apart. Its own
    // share is lost in one rounding. Keep the order of the entries: the three marked for any body
    // are picked by index further down.
    const Case refused[] = {
        {"circle 1,000 out", [](Body* b) { FixtureBuilder::AttachCircle(0.25f, 1, b, Vector2(1000, 0)); }},
        {"circle 100,000 out", [](Body* b) { FixtureBuilder::AttachCircle(0.25f, 1, b, Vector2(0, -1e5f)); }},
        {"circle near float's end", [](Body* b) { FixtureBuilder::AttachCircle(1, 1, b, Vector2(0, -3e38f)); }, true},
        {"square 2,000 out", [](Body* b) { FixtureBuilder::AttachRectangle(0.1f, 0.1f, 1, Vector2(2000, 0), b); }},
        {"circle too wide for float", [](Body* b) { FixtureBuilder::AttachCircle(1e20f, 1, b); }, true},
        {"next to no density", [](Body* b) { FixtureBuilder::AttachCircle(1, 1e-44f, b); }},
        {"negative density", [](Body* b) { FixtureBuilder::AttachCircle(0.1f, -23.87f, b, Vector2(0.352f, 0)); }, true},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // A dynamic body of that shape alone, before it joins the world and after.
        PhysicsWorld world(Vector2(0, 10));
        Body* early = BodyBuilder::CreateBody(world);
        early->SetBodyType(BodyType::Dynamic);
        Body* joined = BodyBuilder::CreateBody(world);
        joined->SetBodyType(BodyType::Dynamic);
        world.Step(Dt);
        for (Body* body : {early, joined}) {
            EXPECT_THROW(c.attach(body), ArgumentException);
            // A refused shape must not stay on the body, or the steps below would run with it.
            EXPECT_TRUE(body->FixtureList().empty());
        }
        for (int i = 0; i < 3; ++i) world.Step(Dt);
        ExpectFiniteState(early);
        ExpectFiniteState(joined);

        // A static body holds it, but is not made dynamic with it.
        Body* wall = BodyBuilder::CreateBody(world);
        // These shapes are refused as such, so the wall stays empty and there is nothing left to
        // turn dynamic.
        if (c.onAnyBody) {
            EXPECT_THROW(c.attach(wall), ArgumentException);
            EXPECT_TRUE(wall->FixtureList().empty());
            continue;
        }
        // No EXPECT_THROW here: a static body needs no inertia, so the attach must succeed. An
        // exception would fail the test.
        c.attach(wall);
        // Changing the type is the second way to a dynamic body, so the shapes already attached
        // are judged again at this point.
        EXPECT_THROW(wall->SetBodyType(BodyType::Dynamic), ArgumentException);
        world.Step(Dt);
        EXPECT_EQ(wall->GetBodyType(), BodyType::Static);
    }

    // Out of float's range, or with a negative density, a shape is refused beside any other.
    for (const Case& c : {refused[2], refused[4], refused[6]}) {
        SCOPED_TRACE(c.name);
        ExpectRefusedOnADynamicBody(c.attach);
    }

    // Many shapes, each of which the engine holds alone: the rounding grows with their number.
    PhysicsWorld world(Vector2(0, 10));
    Body* wall = BodyBuilder::CreateBody(world);
    AttachFarCircles(wall, 776);
    EXPECT_THROW(wall->SetBodyType(BodyType::Dynamic), ArgumentException);
    // At x = 1000 the heap's circles lie near x = 1191, far from the wall's at 191, so the two
    // bodies do not touch.
    Body* heap = BodyBuilder::CreateBodyAt(world, Vector2(1000, 0));
    heap->SetBodyType(BodyType::Dynamic);
    EXPECT_THROW(AttachFarCircles(heap, 776), ArgumentException);
    // The number is read rather than fixed: the circles before the refused one remain, and the
    // test asks just that there be more than one.
    const size_t held = heap->FixtureList().size();
    EXPECT_GT(held, 1u);
    world.Step(Dt);
    EXPECT_EQ(wall->GetBodyType(), BodyType::Static);
    EXPECT_EQ(heap->FixtureList().size(), held);
    ExpectFiniteState(heap);
    // All circles share one centre, which is then the body's centre of mass, so their own inertias
    // simply add up with no offset term. Each has mass density x pi x r^2, about 215.6, times r^2
    // / 2, about 1.186, which makes about 255.7 per circle.
    const float own = float(held) * 28.941f * 3.14159265f * 1.54f * 1.54f * (1.54f * 1.54f / 2);
    // The tolerance of a quarter leaves room for the engine's rounding, while an inertia that was
    // lost or ruined would still fail.
    EXPECT_NEAR(EngineInertia(heap), own, own / 4);

    // Made dynamic inside a step, a body already keeps to the rule while the change waits.
    PhysicsWorld stepping(Vector2(0, 10));
    BodyBuilder::CreateRectangleAt(stepping, 10, 1, 1, Vector2(0, 1));
    Body* ball = DynamicCircle(stepping, Vector2(0, 0));
    // Starts static and away from the ball and the ground, so nothing but the callback changes it.
    Body* late = BodyBuilder::CreateBodyAt(stepping, Vector2(5, -5));
    int refusals = 0;
    ball->AddCollisionBegan([&](Fixture*, Fixture*, Contacts::Contact*) {
        // The world is in the middle of a step here, so the new type is not in force yet. The next
        // attach must still be judged as if the body were dynamic.
        late->SetBodyType(BodyType::Dynamic);
        // The exception is caught inside the callback so that it does not unwind through the
        // running step.
        try {
            FixtureBuilder::AttachCircle(0.25f, 1, late, Vector2(1000, 0));
        } catch (const ArgumentException&) {
            ++refusals;
        }
        // The same circle at the body's origin must be accepted, which shows that the refusal is
        // about the distance and that the body can still be used after it.
        FixtureBuilder::AttachCircle(0.25f, 1, late);
        return true;
    });
    for (int i = 0; i < 3; ++i) stepping.Step(Dt);
    // Exactly one refusal proves two things: the callback ran, and the far circle was turned down.
    // With 0 the checks after it would mean little.
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(late->GetBodyType(), BodyType::Dynamic);
    ExpectFiniteState(late);
}

// A body is judged as a whole: shapes far from its origin are held when the body's inertia about its centre
// outweighs what the engine's rounding can take from it.
TEST(HostileValues, DynamicBodiesHoldWhatTheEngineHolds) {
    struct Case {
        const char* name;
        std::function<Body*(PhysicsWorld&)> make;
        // About the centre; 0: half the mass times the square of a radius of 200.
        float inertia;
    };
    // Expected inertias are about the centre of mass, not the origin. The ring is centred on the
    // origin, so each 1 by 1 box of mass 1 adds 1/6 plus 100^2. The single box is its own centre,
    // so 1/6 is all that remains.
    const Case held[] = {
        {"ring of 36 boxes 100 out", [](PhysicsWorld& w) {
             std::vector<VertexList> boxes;
             for (int i = 0; i < 36; ++i) {
                 float a = float(i) * 2 * 3.14159265f / 36;
                 boxes.push_back(Common::ShapeOutlines::CreateRectangle(0.5f, 0.5f));
                 boxes.back().Translate(Vector2(100 * std::cos(a), 100 * std::sin(a)));
             }
             return BodyBuilder::CreateCompoundPolygon(w, boxes, 1);
         }, 36 * (1.0f / 6 + 10000)},
        {"gear of radius 200", [](PhysicsWorld& w) { return BodyBuilder::CreateGear(w, 200, 400, 50, 1, 1); }, 0},
        {"box 100 out", [](PhysicsWorld& w) {
             Body* b = BodyBuilder::CreateBody(w);
             FixtureBuilder::AttachRectangle(1, 1, 1, Vector2(100, 0), b);
             return b;
         }, 1.0f / 6},
        {"corner of 0.1 cut off a 4 by 4 box 10 out", [](PhysicsWorld& w) {
             // A right triangle with two legs of 0.1: its mass is 0.1 x 0.1 / 2 = 0.005, and its
             // inertia about the centroid is mass x (0.1^2 + 0.1^2) / 18, about 5.6e-6.
             return BodyBuilder::CreatePolygon(w, VertexList{{12, 1.9f}, {12, 2}, {11.9f, 2}}, 1);
         }, 0.005f * 0.02f / 18},
        {"circle 1,000 out beside a wider one at the origin", [](PhysicsWorld& w) {
             // The masses are 0.785 and 0.196, 1,000 apart. Their joint inertia is 0.785 x 0.196 /
             // 0.982 x 1000^2, about 157,080, which dwarfs the rounding that ruins the small
             // circle when it is alone.
             Body* b = BodyBuilder::CreateCircle(w, 0.5f, 1);
             FixtureBuilder::AttachCircle(0.25f, 1, b, Vector2(1000, 0));
             return b;
         }, 157080.1f},
    };
    for (const Case& c : held) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world(Vector2::Zero);
        Body* body = c.make(world);
        // The body is made dynamic once its shapes are all attached, so it is judged as a whole.
        body->SetBodyType(BodyType::Dynamic);
        world.Step(Dt);
        // An inertia of 0 marks the gear, which is taken as a solid disc: mass x radius^2 / 2. The
        // 1 % tolerance below has to cover its teeth.
        float expected = c.inertia > 0 ? c.inertia : body->Mass() * 200 * 200 / 2;
        EXPECT_NEAR(EngineInertia(body), expected, expected * 0.01f);
        // EngineInertia left the body without spin, so it is set turning to put the measured
        // inertia to use in the steps.
        body->SetAngularVelocity(1);
        for (int i = 0; i < 3; ++i) world.Step(Dt);
        ExpectFiniteState(body);
    }
}

// Taking a fixture away, or letting a fixed body turn, is judged like adding one, also inside a step.
TEST(HostileValues, ChangesThatWouldLeaveABodyTheEngineCannotHoldAreRefused) {
    PhysicsWorld world(Vector2::Zero);
    Body* pair = BodyBuilder::CreateCircle(world, 0.5f, 1);
    // Taken while the circle at the origin is the sole fixture, so index 0 is certain to be that
    // one.
    Fixture* hub = pair->FixtureList()[0];
    FixtureBuilder::AttachCircle(0.25f, 1, pair, Vector2(1000, 0));
    pair->SetBodyType(BodyType::Dynamic);
    Body* fixed = BodyBuilder::CreateBodyAt(world, Vector2(0, 50));
    fixed->SetBodyType(BodyType::Dynamic);
    fixed->SetFixedRotation(true);
    // Without turning the body needs no inertia.
    FixtureBuilder::AttachCircle(0.25f, 1, fixed, Vector2(1000, 0));
    // Without the hub, pair would be a lone circle 1,000 out, and so would fixed once it may turn.
    // Since both calls must fail and change nothing, the same list can be run again inside the
    // callback.
    const std::function<void()> refused[] = {
        [&] { pair->DestroyFixture(hub); },
        [&] { fixed->SetFixedRotation(false); },
    };
    for (const auto& call : refused) EXPECT_THROW(call(), ArgumentException);
    world.Step(Dt);
    int refusals = 0;
    Body* ball = BodyBuilder::CreateCircleAt(world, 0.5f, 1, Vector2(-50, -3));
    ball->SetBodyType(BodyType::Dynamic);
    // The ball's lower edge is 3 above the wall's top, and there is no gravity to bring it down.
    // The speed of 100 has to close that gap within the three steps below.
    ball->SetLinearVelocity(Vector2(0, 100));
    Body* wall = BodyBuilder::CreateRectangleAt(world, 10, 1, 1, Vector2(-50, 1));
    wall->AddCollisionBegan([&](Fixture*, Fixture*, Contacts::Contact*) {
        // Each call has its own try block, so a refusal of the first does not skip the second.
        for (const auto& call : refused) {
            try {
                call();
            } catch (const ArgumentException&) {
                ++refusals;
            }
        }
        return true;
    });
    for (int i = 0; i < 3; ++i) world.Step(Dt);
    // Two calls refused in a single contact. The calls made before the first step are not counted
    // here.
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(pair->FixtureList().size(), 2u);
    EXPECT_TRUE(fixed->FixedRotation());
    ExpectFiniteState(pair);
    ExpectFiniteState(fixed);
}

TEST(HostileValues, JointsRefuseOneBodyTwiceAndNonFiniteValues) {
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&, Body*, Body*)> call;
    };
    const Case cases[] = {
        {"revolute on one body", [](PhysicsWorld& w, Body* a, Body*) { JointBuilder::CreateRevoluteJoint(w, a, a, Vector2::Zero); }},
        {"weld on one body", [](PhysicsWorld& w, Body* a, Body*) { JointBuilder::CreateWeldJoint(w, a, a, Vector2::Zero); }},
        {"distance on one body", [](PhysicsWorld& w, Body* a, Body*) {
             JointBuilder::CreateDistanceJoint(w, a, a, Vector2::Zero, Vector2(1, 0));
         }},
        {"range on one body", [](PhysicsWorld& w, Body* a, Body*) {
             JointBuilder::CreateRangeJoint(w, a, a, Vector2::Zero, Vector2::Zero, 0, 1);
         }},
        {"relative angle on one body", [](PhysicsWorld& w, Body* a, Body*) { JointBuilder::CreateRelativeAngleJoint(w, a, a); }},
        {"gear on one driven body", [](PhysicsWorld& w, Body* a, Body* b) {
             // Both joints are valid and both turn b, so the gear would tie b to itself. The
             // exception is expected from CreateGearJoint.
             Joint* first = JointBuilder::CreateRevoluteJoint(w, a, b, Vector2::Zero);
             Joint* second = JointBuilder::CreateFixedRevoluteJoint(w, b, Vector2::Zero, b->Position());
             JointBuilder::CreateGearJoint(w, first, second, 1);
         }},
        {"missing body", [](PhysicsWorld& w, Body* a, Body*) { JointBuilder::CreateRelativeAngleJoint(w, a, nullptr); }},
        {"range anchor", [](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreateRangeJoint(w, a, b, Vector2(NaN, 0), Vector2::Zero, 0, 1);
         }},
        {"range length", [](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreateRangeJoint(w, a, b, Vector2::Zero, Vector2::Zero, 0, Inf);
         }},
        {"revolute anchor", [](PhysicsWorld& w, Body* a, Body* b) { JointBuilder::CreateRevoluteJoint(w, a, b, Vector2(0, Inf)); }},
        {"prismatic axis", [](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreatePrismaticJoint(w, a, b, Vector2::Zero, Vector2(NaN, 1));
         }},
        {"fixed revolute anchor", [](PhysicsWorld& w, Body* a, Body*) {
             JointBuilder::CreateFixedRevoluteJoint(w, a, Vector2::Zero, Vector2(NaN, 0));
         }},
        {"pulley ratio", [](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreatePulleyJoint(w, a, b, Vector2(0, -5), Vector2(3, -5), Vector2::Zero, Vector2::Zero, Inf);
         }},
        {"target angle", [](PhysicsWorld& w, Body* a, Body*) { JointBuilder::CreateWorldAngleJoint(w, a)->SetTargetAngle(NaN); }},
        {"revolute limits", [](PhysicsWorld& w, Body* a, Body* b) {
             // Creating the joint succeeds and the setter throws, so the steps that follow run
             // with a joint that must have kept its earlier limits.
             JointBuilder::CreateRevoluteJoint(w, a, b, Vector2::Zero)->SetLimits(NaN, 1);
         }},
        {"crossed limits", [](PhysicsWorld& w, Body* a, Body* b) {
             // Both numbers are finite; the fault is their order, with the lower limit above the
             // upper.
             JointBuilder::CreateRevoluteJoint(w, a, b, Vector2::Zero)->SetLimits(1, -1);
         }},
        {"motor speed", [](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreateRevoluteJoint(w, a, b, Vector2::Zero)->SetMotorSpeed(Inf);
         }},
        {"negative friction force", [](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreateFrictionJoint(w, a, b, Vector2::Zero, Vector2::Zero)->SetMaxForce(-1);
         }},
        {"friction torque", [](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreateFrictionJoint(w, a, b, Vector2::Zero, Vector2::Zero)->SetMaxTorque(Inf);
         }},
        {"crossed prismatic limits", [](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreatePrismaticJoint(w, a, b, Vector2::Zero, Vector2(1, 0))->SetLimits(0.5f, -0.5f);
         }},
        {"gear ratio", [](PhysicsWorld& w, Body* a, Body* b) {
             Joint* first = JointBuilder::CreateFixedRevoluteJoint(w, a, Vector2::Zero, a->Position());
             Joint* second = JointBuilder::CreateFixedRevoluteJoint(w, b, Vector2::Zero, b->Position());
             JointBuilder::CreateGearJoint(w, first, second, NaN);
         }},
        {"distance length", [](PhysicsWorld& w, Body* a, Body* b) {
             JointBuilder::CreateDistanceJoint(w, a, b, Vector2::Zero, Vector2::Zero)->SetLength(NaN);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld world(Vector2(0, 10));
        Body* a = DynamicCircle(world, Vector2::Zero);
        Body* b = DynamicCircle(world, Vector2(2, 0));
        // The two bodies are 2 apart and dynamic, so a joint made with bad values would have
        // something to act on in the steps below.
        EXPECT_THROW(c.call(world, a, b), ArgumentException);
        for (int i = 0; i < 3; ++i) world.Step(Dt);
        ExpectFiniteState(a);
        ExpectFiniteState(b);
    }
}

TEST(HostileValues, AJointWithANonFiniteFieldIsLeftOutOfTheStep) {
    PhysicsWorld world(Vector2(0, 10));
    Body* anchor = BodyBuilder::CreateBody(world);
    // Starts 3 from the anchor, beyond the maximum of 2, so a working range joint would pull at it
    // from the first step.
    Body* weight = DynamicCircle(world, Vector2(0, 3));
    Body* turner = DynamicCircle(world, Vector2(3, 0));
    RangeJoint* range = JointBuilder::CreateRangeJoint(world, anchor, weight, Vector2::Zero, Vector2::Zero, 0.5f, 2);
    WorldAngleJoint* angle = JointBuilder::CreateWorldAngleJoint(world, turner);
    // These are plain public fields, so the write itself cannot be refused. The check has to
    // happen when the world steps.
    range->MaxLength = NaN;
    angle->BiasFactor = Inf;
    turner->SetRotation(1);
    for (int i = 0; i < 10; ++i) world.Step(Dt);
    ExpectFiniteState(weight);
    ExpectFiniteState(turner);
    // Both bodies fall freely and the turner keeps its angle.
    EXPECT_NEAR(weight->LinearVelocity().Y, 10 * 10 * Dt, 1e-3f);
    EXPECT_FLOAT_EQ(turner->Rotation(), 1.0f);
    // A finite value brings the joint back.
    range->MaxLength = 2;
    for (int i = 0; i < 60; ++i) world.Step(Dt);
    EXPECT_NEAR((range->WorldAnchorB() - range->WorldAnchorA()).Length(), 2.0f, 0.02f);
}

TEST(HostileValues, ANegativeOrNonFiniteStepIsAStepOfZero) {
    for (float dt : {-Dt, NaN, Inf, -Inf}) {
        SCOPED_TRACE(dt);
        PhysicsWorld world(Vector2(0, 10));
        Body* anchor = BodyBuilder::CreateBody(world);
        // Everything here would move in a real step: the weight has speed and gravity, and it
        // hangs 1 from the anchor where the joint allows no less than 1.5.
        Body* weight = DynamicCircle(world, Vector2(0, 1));
        Body* turner = DynamicCircle(world, Vector2(3, 0));
        turner->SetRotation(1);
        weight->SetLinearVelocity(Vector2(0, 1));
        JointBuilder::CreateRangeJoint(world, anchor, weight, Vector2::Zero, Vector2::Zero, 1.5f, 2);
        JointBuilder::CreateWorldAngleJoint(world, turner);
        JointBuilder::CreateRelativeAngleJoint(world, weight, turner);
        int began = 0;
        weight->AddCollisionBegan([&](Fixture*, Fixture*, Contacts::Contact*) { return ++began, true; });
        world.Step(dt);
        // The queues were applied, nothing else happened.
        EXPECT_EQ(world.JointList().size(), 3u);
        // Compared exactly, not within a tolerance, because a step of zero must leave these values
        // untouched.
        EXPECT_EQ(weight->Position(), Vector2(0, 1));
        EXPECT_EQ(weight->LinearVelocity(), Vector2(0, 1));
        EXPECT_EQ(turner->Rotation(), 1.0f);
        EXPECT_EQ(turner->AngularVelocity(), 0.0f);
        EXPECT_EQ(began, 0);
        // An ordinary step follows, to show that the bad length left nothing behind that spoils
        // later ones.
        world.Step(Dt);
        ExpectFiniteState(weight);
        ExpectFiniteState(turner);
    }
}

TEST(HostileValues, ARangeJointTurnedRigidAtItsMaximumGivesNoKick) {
    PhysicsWorld world(Vector2(0, 10));
    Body* anchor = BodyBuilder::CreateBody(world);
    Body* weight = DynamicCircle(world, Vector2(0, 1));
    RangeJoint* joint = JointBuilder::CreateRangeJoint(world, anchor, weight, Vector2::Zero, Vector2::Zero, 0.5f, 2);
    // With the frequency in cycles per unit of time, the spring gives way by gravity / (2 pi f)^2
    // = 10 / 25.1^2, about 0.016, so the weight settles near y = 2.016.
    joint->Frequency = 4;
    joint->DampingRatio = 0.5f;
    for (int i = 0; i < 180; ++i) world.Step(Dt);
    // The spring holds the weight a little past the maximum.
    ASSERT_GT(weight->Position().Y, 2.0f);
    joint->Frequency = 0;
    // The highest speed over the steps is kept, because a kick could have died down by the last
    // one.
    float fastest = 0;
    for (int i = 0; i < 30; ++i) {
        world.Step(Dt);
        fastest = std::max(fastest, weight->LinearVelocity().Length());
    }
    EXPECT_LT(fastest, 1.5f);
    EXPECT_NEAR(weight->Position().Y, 2.0f, 0.02f);
}

// Square boxes of every size and of densities far beyond use, dropped on ground: the contact solver keeps
// each body it is given finite and at rest where it belongs, and the rest are refused. Ordinary densities are
// always held; a 10 by 10 box of density 1e18 used to step to NaN at its first contact, one of 1e-30 to slide
// off tilted.
TEST(HostileValues, DroppedBoxesRestOnTheGroundOrAreRefused) {
    for (float size : {0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1000.0f}) {
        for (int exponent = -36; exponent <= 36; exponent += 2) {
            // The density itself always fits in a float, but the mass may not: at size 1000 the
            // area is 1e6, and 1e6 x 1e36 overflows. At size 0.01 and density 1e-36 the mass is
            // 1e-40, below float's normal range.
            const float density = std::pow(10.0f, float(exponent));
            SCOPED_TRACE(testing::Message() << size << " units, density " << density);
            PhysicsWorld world(Vector2(0, 23));
            // The ground is 2 x size high around y = size, so its top is at y = 0 for every size.
            BodyBuilder::CreateRectangleAt(world, size * 100, size * 2, 1, Vector2(0, size));
            // The exponents are even, so in practice this means densities of 0.01, 1 and 100.
            const bool ordinary = density >= 0.001f && density <= 1000;
            const bool known = size == 10 && (exponent == 18 || exponent == -30);
            // Declared outside the try block so that the handler can tell the two refusals apart:
            // null if creation threw, a body that is still static if SetBodyType did.
            Body* box = nullptr;
            try {
                // The box's lower edge starts at -0.2 x size, so it falls a fifth of its own size.
                // A 10 by 10 box drops 2.
                box = BodyBuilder::CreateRectangleAt(world, size, size, density, Vector2(0, -size * 0.7f));
                box->SetBodyType(BodyType::Dynamic);
            } catch (const ArgumentException&) {
                EXPECT_FALSE(ordinary);
                if (box) {
                    EXPECT_EQ(box->GetBodyType(), BodyType::Static);
                }
                continue;
            }
            EXPECT_FALSE(known);
            for (int i = 0; i < 600; ++i) world.Step(Dt);
            EXPECT_NEAR(box->Position().X, 0, size * 0.01f + 0.01f);
            // Y grows downwards, so a resting centre is at minus half the size, less a gap of
            // 0.015. For size 10 that is -5.015, give or take 0.02.
            EXPECT_NEAR(box->Position().Y, -size / 2 - 0.015f, size * 0.001f + 0.01f);
            // A square may lie flat on any side, so whole quarter turns are taken off first. A
            // rotation of 1.5708 leaves almost 0 and passes; a tilt of 0.3 stays 0.3 and fails.
            EXPECT_NEAR(std::remainder(box->Rotation(), 1.5707964f), 0, 0.01f);
        }
    }
}

// The engine leaves a dynamic body with nothing that weighs a mass of 0: no push moves it, given before the
// body joins the world or after, and the layer reads the same mass both times.
TEST(HostileValues, ADynamicBodyWithNothingThatWeighsIsMovedByNoPush) {
    PhysicsWorld world(Vector2(0, 10));
    Body* bare = BodyBuilder::CreateBody(world);
    // Has a shape but a density of 0, whereas bare has no shape at all. Both routes must end in a
    // mass of 0.
    Body* hollow = BodyBuilder::CreateCircleAt(world, 0.5f, 0, Vector2(3, 0));
    for (Body* body : {bare, hollow}) {
        body->SetBodyType(BodyType::Dynamic);
        EXPECT_EQ(body->Mass(), 0.0f);
        // An impulse changes velocity by impulse x inverse mass, so 0 here is what makes the
        // pushes have no effect.
        EXPECT_EQ(body->InverseMass(), 0.0f);
        body->ApplyLinearImpulse(Vector2(1, 0));
    }
    world.Step(Dt);
    for (Body* body : {bare, hollow}) {
        EXPECT_EQ(body->Mass(), 0.0f);
        body->ApplyLinearImpulse(Vector2(0, -1));
    }
    for (int i = 0; i < 10; ++i) world.Step(Dt);
    // Exact equality also rules out gravity, which is 10 in this world and would have moved both
    // bodies in these steps.
    EXPECT_EQ(bare->Position(), Vector2::Zero);
    EXPECT_EQ(hollow->Position(), Vector2(3, 0));
}

}  // namespace

TEST(HostileValues, RayCastsRefuseNonFinitePoints) {
    PhysicsWorld world(Vector2::Zero);
    DynamicCircle(world, Vector2(2, 0));
    // Brings the circle into the world without stepping it, so that the rays have something to
    // hit.
    world.ProcessChanges();
    int reports = 0;
    auto count = [&](Fixture*, Vector2, Vector2, float) {
        ++reports;
        return 1.0f;
    };
    // Each pair has a single bad coordinate, and together they cover x and y of both the start and
    // the end point.
    for (auto [from, to] : {std::pair{Vector2(NaN, 0), Vector2(5, 0)}, std::pair{Vector2(0, 0), Vector2(Inf, 0)},
                            std::pair{Vector2(0, -Inf), Vector2(5, 0)}, std::pair{Vector2(0, 0), Vector2(5, NaN)}})
        EXPECT_THROW(world.RayCast(count, from, to), ArgumentException) << from.ToString() << " " << to.ToString();
    EXPECT_EQ(reports, 0);
    // The valid ray runs along y = 0 through the circle at x = 2. Its one report shows that the
    // callback works, so the count of 0 above means the bad rays were stopped before any report.
    world.RayCast(count, Vector2(0, 0), Vector2(5, 0));
    EXPECT_EQ(reports, 1);
}

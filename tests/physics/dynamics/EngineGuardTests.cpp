// Box2D is built with its assertions on: a value it asserts on ends the process. Each case here would reach one
// of those assertions if the layer let it through.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/physics/PhysicsTestSupport.h"
#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/dynamics/PhysicsWorld.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Common::FixtureBuilder;
using Common::VertexList;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::InvalidOperationException;
using Corbel::Framework::Vector2;

namespace {

using PhysicsTest::Dt;

using PhysicsTest::Finite;

// A dynamic box of two fixtures falling onto static ground, which it touches within a few steps.
struct Drop {
    PhysicsWorld world{Vector2(0, 10)};
    Body* ground = BodyBuilder::CreateRectangleAt(world, 20, 1, 1, Vector2(0, 1));
    Body* box = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, Vector2(0, -2));
    Fixture* extra = FixtureBuilder::AttachCircle(0.25f, 1, box, Vector2(0.5f, 0));
    Drop() {
        box->SetBodyType(BodyType::Dynamic);
        world.Step(Dt);
    }
    // Steps until the first contact between box and ground has been handled.
    void StepToContact() {
        for (int i = 0; i < 120 && !touched; ++i) world.Step(Dt);
        ASSERT_TRUE(touched);
    }
    bool touched = false;
};

}  // namespace

TEST(EngineGuards, ShapesTheEngineAssertsOnAreArgumentErrorsAndMakeNothing) {
    struct Case {
        const char* name;
        std::function<void(Body*)> call;
    };
    const Case cases[] = {
        {"loop of 2 points", [](Body* b) { FixtureBuilder::AttachLoop(VertexList{{0, 0}, {1, 0}}, b); }},
        {"loop with a repeated point", [](Body* b) { FixtureBuilder::AttachLoop(VertexList{{0, 0}, {1, 0}, {1, 0}, {0, 1}}, b); }},
        {"loop neighbours within the slop", [](Body* b) {
             FixtureBuilder::AttachLoop(VertexList{{0, 0}, {1, 0}, {1.004f, 0}, {0, 1}}, b);
         }},
        {"loop closing within the slop", [](Body* b) {
             FixtureBuilder::AttachLoop(VertexList{{0, 0}, {1, 0}, {1, 1}, {0.004f, 0}}, b);
         }},
        {"edge of one point", [](Body* b) { FixtureBuilder::AttachEdge(Vector2(1, 2), Vector2(1, 2), b); }},
        // The squared length underflows to 0 in float.
        {"edge a shade long", [](Body* b) { FixtureBuilder::AttachEdge(Vector2::Zero, Vector2(1e-23f, 0), b); }},
        {"edge longer than float holds", [](Body* b) { FixtureBuilder::AttachEdge(Vector2(-3e38f, 0), Vector2(3e38f, 0), b); }},
        {"negative density", [](Body* b) { FixtureBuilder::AttachCircle(1, -1, b); }},
        {"density not a number", [](Body* b) { FixtureBuilder::AttachCircle(1, NAN, b); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drop d;
        EXPECT_THROW(c.call(d.box), ArgumentException);
        for (int i = 0; i < 60; ++i) d.world.Step(Dt);
        EXPECT_EQ(d.box->FixtureList().size(), 2u);
        EXPECT_TRUE(Finite(d.box->Position()));
    }
}

// A static body takes a negative density; the engine would assert on it once the body is dynamic.
TEST(EngineGuards, ABodyWithANegativeDensityStaysStatic) {
    Drop d;
    // A negative density lies outside the layer's domain on any body.
    EXPECT_THROW(FixtureBuilder::AttachCircle(1, -1, d.ground), ArgumentException);
    EXPECT_EQ(d.ground->FixtureList().size(), 1u);
    d.world.Step(Dt);
    d.ground->SetBodyType(BodyType::Kinematic);
    d.ground->SetBodyType(BodyType::Static);
    d.world.Step(Dt);
    EXPECT_EQ(d.ground->GetBodyType(), BodyType::Static);
}

// The engine asserts on a negative damping or a non-finite velocity when a body joins the world, also when a
// removed body joins again.
TEST(EngineGuards, BodyValuesTheEngineAssertsOnAreRefusedBeforeAnythingChanges) {
    struct Case {
        const char* name;
        std::function<void(Body*)> call;
        bool alsoInWorld = true;
    };
    const Case cases[] = {
        {"negative linear damping", [](Body* b) { b->SetLinearDamping(-0.5f); }},
        {"negative angular damping", [](Body* b) { b->SetAngularDamping(-1); }},
        {"angular damping not a number", [](Body* b) { b->SetAngularDamping(NAN); }},
        // Before the body joins, it keeps its origin's velocity: the centre's less the turn about it, here
        // beyond float. In the world the engine keeps the centre's.
        {"centre motion beyond float", [](Body* b) { b->SetCentreMotion(Vector2::Zero, 3e38f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool inWorld : {false, true}) {
            if (inWorld && !c.alsoInWorld) continue;
            PhysicsWorld world(Vector2::Zero);
            Body* body = BodyBuilder::CreateCircleAt(world, 1, 1, Vector2(0, 0));
            FixtureBuilder::AttachCircle(1, 1, body, Vector2(10, 0));
            body->SetBodyType(BodyType::Dynamic);
            body->SetAngularVelocity(2);
            if (inWorld) world.Step(Dt);
            EXPECT_THROW(c.call(body), ArgumentException);
            EXPECT_EQ(body->AngularVelocity(), 2.0f);
            EXPECT_EQ(body->LinearDamping(), 0.0f);
            EXPECT_EQ(body->AngularDamping(), 0.0f);
            if (inWorld) {
                world.RemoveBody(body);
                world.Step(Dt);
                world.AddBody(body);
            }
            world.Step(Dt);
            EXPECT_TRUE(body->InWorld());
            EXPECT_TRUE(Finite(body->LinearVelocity()));
        }
    }
}

// Inside a step the engine creates and destroys nothing: changes from a contact handler wait for the step's end,
// and taking the queued changes or stepping again from inside is an invalid operation that ends the step.
TEST(EngineGuards, ChangesFromInsideAStepWaitAndNestedStepsAreRefused) {
    struct Case {
        const char* name;
        std::function<void(Drop&)> change;
        std::function<bool(Drop&)> done;
    };
    const Case cases[] = {
        {"new body", [](Drop& d) { BodyBuilder::CreateCircleAt(d.world, 1, 1, Vector2(5, -5)); },
         [](Drop& d) { return d.world.BodyList().size() == 3; }},
        {"new fixture", [](Drop& d) { FixtureBuilder::AttachCircle(0.1f, 1, d.box); },
         [](Drop& d) { return d.box->FixtureList().size() == 3; }},
        {"fixture destroyed", [](Drop& d) { d.box->DestroyFixture(d.extra); },
         [](Drop& d) { return d.box->FixtureList().size() == 1; }},
        {"type", [](Drop& d) { d.box->SetBodyType(BodyType::Static); },
         [](Drop& d) { return d.box->GetBodyType() == BodyType::Static; }},
        {"fixed rotation", [](Drop& d) { d.box->SetFixedRotation(true); },
         [](Drop& d) { return d.box->FixedRotation(); }},
        {"transform", [](Drop& d) { d.box->SetTransform(Vector2(0, -20), 1); },
         [](Drop& d) { return d.box->Position().Y < -10; }},
        {"disabled", [](Drop& d) { d.box->SetEnabled(false); }, [](Drop& d) { return !d.box->Enabled(); }},
        {"body removed", [](Drop& d) { d.world.RemoveBody(d.box); }, [](Drop& d) { return !d.box->InWorld(); }},
        {"joint", [](Drop& d) { Common::JointBuilder::CreateRevoluteJoint(d.world, d.ground, d.box, Vector2::Zero); },
         [](Drop& d) { return d.world.JointList().size() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drop d;
        d.box->FixtureList()[0]->CollisionBegan.Add([&](Fixture*, Fixture*, Contacts::Contact*) {
            if (!std::exchange(d.touched, true)) c.change(d);
            return true;
        });
        d.StepToContact();
        d.world.Step(Dt);
        EXPECT_TRUE(c.done(d));
        EXPECT_TRUE(Finite(d.box->Position()));
    }
    for (auto nested : {+[](PhysicsWorld& w) { w.Step(Dt); }, +[](PhysicsWorld& w) { w.ProcessChanges(); },
                        +[](PhysicsWorld& w) { w.Clear(); }}) {
        Drop d;
        d.box->FixtureList()[0]->CollisionBegan.Add([&](Fixture*, Fixture*, Contacts::Contact*) {
            if (!std::exchange(d.touched, true)) nested(d.world);
            return true;
        });
        bool refused = false;
        for (int i = 0; i < 120 && !d.touched; ++i) {
            try {
                d.world.Step(Dt);
            } catch (const InvalidOperationException&) {
                refused = true;
            }
        }
        EXPECT_TRUE(refused);
        d.world.Step(Dt);
        EXPECT_EQ(d.world.BodyList().size(), 2u);
    }
}

// The engine's tree asserts on a ray whose squared length is 0 in float.
TEST(EngineGuards, ARayOfNoLengthInFloatCastsNothing) {
    Drop d;
    int hits = 0;
    auto count = [&](Fixture*, Vector2, Vector2, float) {
        ++hits;
        return 1.0f;
    };
    for (Vector2 end : {Vector2(0, 0), Vector2(1e-30f, 0), Vector2(1e-23f, -1e-23f)}) d.world.RayCast(count, Vector2::Zero, end);
    EXPECT_EQ(hits, 0);
    d.world.RayCast(count, Vector2(0, -5), Vector2(0, 5));
    EXPECT_GT(hits, 0);
}

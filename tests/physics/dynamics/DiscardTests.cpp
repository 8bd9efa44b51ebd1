// Discard drops a body that has not joined the world as if it had never been made. A body that anything of the
// world still names (a joint, even one removed that may be added back, a listed shatterable body, a controller,
// a call handing its new fixture to the handlers, a reader filling it) is refused, and nothing changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldXmlWriter.h"
#include "physics/controllers/PointGravityController.h"
#include "physics/controllers/SpeedLimitController.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/ShatterableBody.h"
#include "tests/physics/PhysicsTestSupport.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using Common::BodyBuilder;
using Common::FixtureBuilder;
using Common::JointBuilder;
using Common::VertexList;
using Corbel::Framework::InvalidOperationException;
using Corbel::Framework::Vector2;

namespace DiscardTest {
namespace {

using PhysicsTest::Dt;
using PhysicsTest::DynamicCircle;

struct Scene {
    PhysicsWorld world{Vector2(0, 10)};
    Body* a = DynamicCircle(world, Vector2(0, 0));
    Body* b = DynamicCircle(world, Vector2(3, 0));
    Joints::Joint* joint = nullptr;
};

struct Naming {
    const char* name;
    // Makes something name a body that is not in the world, and returns that body.
    std::function<Body*(Scene&)> make;
    // Holds once the refused body has been stepped with.
    std::function<bool(Scene&, Body*)> whole;
};

bool Joined(Scene& s, Body*) { return s.joint->InWorld() && s.a->InWorld() && s.b->InWorld(); }

const std::vector<Naming>& Namings() {
    static const std::vector<Naming> namings = {
        {"a queued joint",
         [](Scene& s) {
             s.joint = JointBuilder::CreateDistanceJoint(s.world, s.a, s.b, Vector2::Zero, Vector2::Zero);
             return s.b;
         },
         Joined},
        // The removal empties the body's joint list; the joint may still be added back.
        {"a removed joint",
         [](Scene& s) {
             s.joint = JointBuilder::CreateDistanceJoint(s.world, s.a, s.b, Vector2::Zero, Vector2::Zero);
             s.world.Step(Dt);
             s.world.RemoveBody(s.b);
             s.world.Step(Dt);
             EXPECT_FALSE(s.joint->InWorld());
             EXPECT_TRUE(s.b->JointList().empty());
             return s.b;
         },
         [](Scene& s, Body* body) {
             s.world.AddBody(body);
             s.world.AddJoint(s.joint);
             s.world.Step(Dt);
             return Joined(s, body);
         }},
        {"a listed shatterable body",
         [](Scene& s) {
             return BodyBuilder::CreateShatterableBody(s.world, VertexList{{0, 5}, {1, 5}, {1, 6}, {0, 6}}, 1)->MainBody;
         },
         [](Scene& s, Body* body) { return body->InWorld() && s.world.ShatterableBodyList().size() == 1; }},
        {"a speed limit",
         [](Scene& s) {
             s.world.AddController(std::make_unique<Controllers::SpeedLimitController>())->AddBody(s.b);
             return s.b;
         },
         [](Scene&, Body* body) { return body->InWorld(); }},
        {"a point gravity",
         [](Scene& s) {
             s.world.AddController(std::make_unique<Controllers::PointGravityController>(1.0f))->AddBody(s.b);
             return s.b;
         },
         [](Scene&, Body* body) { return body->InWorld(); }},
        {"the world it is in",
         [](Scene& s) {
             s.world.Step(Dt);
             return s.b;
         },
         [](Scene& s, Body* body) { return body->InWorld() && s.world.BodyList().size() == 2; }},
    };
    return namings;
}

class DiscardOfANamedBody : public testing::TestWithParam<size_t> {};

TEST_P(DiscardOfANamedBody, IsRefusedAndChangesNothing) {
    const Naming& naming = Namings()[GetParam()];
    Scene scene;
    Body* body = naming.make(scene);
    EXPECT_THROW(scene.world.Discard(body), InvalidOperationException);
    for (int i = 0; i < 3; ++i) scene.world.Step(Dt);
    EXPECT_TRUE(naming.whole(scene, body));
    EXPECT_TRUE(PhysicsTest::Finite(body->Position()));
}

INSTANTIATE_TEST_SUITE_P(Each, DiscardOfANamedBody, testing::Range<size_t>(0, Namings().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             return PhysicsTest::CaseName(Namings()[info.param].name);
                         });

TEST(Discard, DropsABodyNothingNames) {
    Scene scene;
    Body* loose = BodyBuilder::CreateCircleAt(scene.world, 1, 1, Vector2(9, 9));
    scene.world.Discard(loose);
    scene.world.Step(Dt);
    EXPECT_EQ(scene.world.BodyList(), (std::vector<Body*>{scene.a, scene.b}));
}

// A change handler may discard a body the same changes would add: it goes once they are made.
TEST(Discard, ABodyDiscardedWhileTheChangesAreMadeGoesOnceTheyAre) {
    PhysicsWorld world(Vector2(0, 10));
    Body* first = world.CreateBody();
    Body* second = world.CreateBody();
    world.BodyAdded.Add([&](Body* added) {
        if (added == first) world.Discard(second);
    });
    world.ProcessChanges();
    EXPECT_EQ(world.BodyList(), std::vector<Body*>{first});
}

// The fixture CreateFixture hands to the handlers is the one it returns.
TEST(Discard, RefusesTheBodyWhoseNewFixtureIsHandedToTheHandlers) {
    PhysicsWorld world(Vector2(0, 10));
    Body* body = world.CreateBody();
    int refused = 0;
    world.FixtureAdded.Add([&](Fixture* f) {
        try {
            world.Discard(f->GetBody());
        } catch (const InvalidOperationException&) {
            ++refused;
        }
    });
    Fixture* fixture = FixtureBuilder::AttachCircle(0.5f, 1, body);
    EXPECT_EQ(refused, 1);
    fixture->SetFriction(0.5f);
    world.Step(Dt);
    ASSERT_TRUE(body->InWorld());
    EXPECT_EQ(body->FixtureList(), std::vector<Fixture*>{fixture});
    EXPECT_EQ(fixture->Engine()->GetFriction(), 0.5f);
}

// Every body a reader has made is named by it until the joints that refer back to them are read.
TEST(Discard, RefusesTheBodiesAReaderIsFilling) {
    std::string file;
    {
        Scene scene;
        JointBuilder::CreateDistanceJoint(scene.world, scene.a, scene.b, Vector2::Zero, Vector2::Zero);
        scene.world.ProcessChanges();
        std::ostringstream out;
        Common::WorldXmlWriter::Serialize(scene.world, out);
        file = out.str();
    }
    PhysicsWorld world(Vector2::Zero);
    std::vector<Body*> seen;
    int tried = 0, refused = 0;
    world.FixtureAdded.Add([&](Fixture* f) {
        seen.push_back(f->GetBody());
        for (Body* body : seen) {
            ++tried;
            try {
                world.Discard(body);
            } catch (const InvalidOperationException&) {
                ++refused;
            }
        }
    });
    std::istringstream in(file);
    Common::WorldXmlReader::Deserialize(world, in);
    EXPECT_EQ(tried, 3);
    EXPECT_EQ(refused, tried);
    world.Step(Dt);
    ASSERT_EQ(world.BodyList().size(), 2u);
    ASSERT_EQ(world.JointList().size(), 1u);
    EXPECT_EQ(world.JointList()[0]->BodyA(), seen[0]);
    EXPECT_EQ(world.JointList()[0]->BodyB(), seen[1]);
}

// A builder that fails takes back the body it made; when a handler has joined that body meanwhile, the body
// joins and leaves with the joint at the next step, and the builder's own error is the one that comes out.
TEST(Discard, AFailedBuildTakesBackABodyAHandlerJoined) {
    PhysicsWorld world(Vector2(0, 10));
    Body* anchor = world.CreateBody();
    Joints::Joint* joint = nullptr;
    world.FixtureAdded.Add([&](Fixture* f) {
        if (joint) throw std::runtime_error("the second fixture is refused");
        joint = JointBuilder::CreateDistanceJoint(world, anchor, f->GetBody(), Vector2::Zero, Vector2::Zero);
    });
    EXPECT_THROW(BodyBuilder::CreateCapsule(world, 2, 0.5f, 1), std::runtime_error);
    ASSERT_NE(joint, nullptr);
    world.Step(Dt);
    EXPECT_EQ(world.BodyList(), std::vector<Body*>{anchor});
    EXPECT_FALSE(joint->InWorld());
    EXPECT_TRUE(world.JointList().empty());
}

// A call a change handler makes on a body in the world waits for the changes' end; when a later handler of the
// same changes takes that body back, the call goes with the body and never runs on it once it is gone.
struct PutOffCall {
    const char* name;
    std::function<void(Body*)> call;
};

const std::vector<PutOffCall>& PutOffCalls() {
    static const std::vector<PutOffCall> calls = {
        {"set transform", [](Body* b) { b->SetTransform(Vector2(4, 4), 1); }},
        {"set enabled", [](Body* b) { b->SetEnabled(false); }},
        {"set body type", [](Body* b) { b->SetBodyType(BodyType::Kinematic); }},
        {"create fixture", [](Body* b) { FixtureBuilder::AttachCircle(0.25f, 1, b, Vector2(0.5f, 0)); }},
        {"destroy fixture", [](Body* b) { b->DestroyFixture(b->FixtureList()[0]); }},
    };
    return calls;
}

struct ChangeScene {
    PhysicsWorld world{Vector2(0, 10)};
    Body* ground = BodyBuilder::CreateRectangleAt(world, 20, 1, 1, Vector2(0, 1));
    // Overlapping the ground, so that it touches it after a step.
    Body* resting = DynamicCircle(world, Vector2(0, 0.2f));
    Body* victim = DynamicCircle(world, Vector2(8, -5));
    bool called = false;

    ChangeScene() {
        world.Step(Dt);
        world.BodyRemoved.Add([this](Body* b) {
            if (b == victim) world.Withdraw(b);
        });
    }
    // Makes the call on the victim once, and queues its removal, taken within the same changes unless these are
    // already removing bodies (then it is queued beforehand).
    void Call(const PutOffCall& c) {
        if (std::exchange(called, true)) return;
        c.call(victim);
        world.RemoveBody(victim);
    }
};

struct ChangeHandler {
    const char* name;
    // Installs the handler and queues the change that raises it.
    std::function<void(ChangeScene&, const PutOffCall&)> raise;
};

const std::vector<ChangeHandler>& ChangeHandlers() {
    static const std::vector<ChangeHandler> handlers = {
        {"body added",
         [](ChangeScene& s, const PutOffCall& c) {
             Body* added = DynamicCircle(s.world, Vector2(-8, -5));
             s.world.BodyAdded.Add([&s, &c, added](Body* b) {
                 if (b == added) s.Call(c);
             });
         }},
        {"joint added",
         [](ChangeScene& s, const PutOffCall& c) {
             JointBuilder::CreateDistanceJoint(s.world, s.ground, DynamicCircle(s.world, Vector2(-8, -5)),
                                               Vector2::Zero, Vector2::Zero);
             s.world.JointAdded.Add([&s, &c](Joints::Joint*) { s.Call(c); });
         }},
        {"contact ended by a removal",
         [](ChangeScene& s, const PutOffCall& c) {
             ASSERT_GT(s.world.ContactCount(), 0);
             s.world.GetContactManager().ContactEnded = [&s, &c](Contacts::Contact*) { s.Call(c); };
             s.world.RemoveBody(s.resting);
             s.world.RemoveBody(s.victim);
         }},
    };
    return handlers;
}

struct PutOffCase {
    size_t handler, call;
};

std::vector<PutOffCase> PutOffCases() {
    std::vector<PutOffCase> cases;
    for (size_t h = 0; h < ChangeHandlers().size(); ++h)
        for (size_t c = 0; c < PutOffCalls().size(); ++c) cases.push_back({h, c});
    return cases;
}

class CallOnABodyTakenBack : public testing::TestWithParam<PutOffCase> {};

TEST_P(CallOnABodyTakenBack, GoesWithTheBody) {
    const ChangeHandler& handler = ChangeHandlers()[GetParam().handler];
    const PutOffCall& call = PutOffCalls()[GetParam().call];
    ChangeScene scene;
    Body* victim = scene.victim;
    handler.raise(scene, call);
    scene.world.ProcessChanges();
    ASSERT_TRUE(scene.called);
    const auto& bodies = scene.world.BodyList();
    EXPECT_EQ(std::find(bodies.begin(), bodies.end(), victim), bodies.end());
    EXPECT_EQ(scene.world.Engine().GetBodyCount(), int(bodies.size()) + 1);
    for (int i = 0; i < 10; ++i) scene.world.Step(Dt);
    for (Body* body : scene.world.BodyList()) EXPECT_TRUE(PhysicsTest::Finite(body->Position()));
}

INSTANTIATE_TEST_SUITE_P(Each, CallOnABodyTakenBack, testing::ValuesIn(PutOffCases()),
                         [](const testing::TestParamInfo<PutOffCase>& info) {
                             return PhysicsTest::CaseName(std::string(ChangeHandlers()[info.param.handler].name) +
                                                          " " + PutOffCalls()[info.param.call].name);
                         });

}  // namespace
}  // namespace DiscardTest

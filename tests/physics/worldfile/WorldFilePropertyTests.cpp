// Seeded random worlds built and stepped through the layer's public calls, with every body kind, every shape and
// joint kind the file keeps (and the world-anchored joints it leaves out), values inside the domain and at its
// edges: whatever the layer takes, it saves, and every save loads back as the same world, saving the same document.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/Domain.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/PolygonCutter.h"
#include "physics/common/WorldXmlReader.h"
#include "physics/common/WorldXmlWriter.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/joints/AngleJoints.h"
#include "physics/dynamics/joints/EngineJoints.h"
#include "physics/dynamics/joints/RangeJoint.h"
#include "tests/physics/dynamics/WorldState.h"

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using namespace GirderPhysics::Dynamics::Joints;
namespace Domain = GirderPhysics::Common::Domain;
using Common::BodyBuilder;
using Common::FixtureBuilder;
using Common::JointBuilder;
using Common::VertexList;
using Corbel::Framework::Vector2;

namespace WorldFilePropertyTest {
namespace {

// Two worlds are compared through this text, so a number that changes in any written digit shows
// up as a difference.
std::string Save(const PhysicsWorld& world) {
    std::ostringstream out;
    Common::WorldXmlWriter::Serialize(world, out);
    return out.str();
}

// The document without the joints' breakpoints, which the file keeps but a load does not restore.
std::string WithoutBreakpoints(const std::string& text) {
    // Works only while a breakpoint stands on a line of its own, since the whole line goes. Each
    // kept line is ended with a newline even if the last had none, so both texts of a comparison
    // must pass through here.
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (line.find("<Breakpoint>") == std::string::npos) out += line + "\n";
    return out;
}

// One seeded world, made of the calls a user of the layer makes, each with drawn values; a call the layer refuses
// is skipped.
struct Maker {
    // The only source of chance: the same seed repeats the same world in the same build. Adding,
    // dropping or moving one draw changes everything drawn after it, so a seed noted from a
    // failure is good only until the draws change.
    std::mt19937 random;
    PhysicsWorld world{Vector2(0, 10)};
    // Pointers into the world, which owns the bodies. Entries stay here after RemoveBody, so later
    // calls can also pick a body that has left the world.
    std::vector<Body*> bodies;
    // Holds the world-anchored joints too, and like the bodies keeps those that were removed.
    std::vector<Joint*> joints;

    explicit Maker(unsigned seed) : random(seed) {}

    float Unit() { return std::uniform_real_distribution<float>(0, 1)(random); }
    // Gives 0 to n - 1; n must be at least 1, or the distribution has no valid range.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool Chance(float p) { return Unit() < p; }
    // Mostly ordinary values of the range (spread over its powers of two), now and then one at an edge.
    float In(const Domain::Range& r) {
        // The larger magnitude of the two ends, so a range reaching further below zero than above
        // is still covered in full.
        const float high = std::max(std::fabs(r.Low), std::fabs(r.High));
        if (Chance(0.1f)) {
            switch (Below(3)) {
                case 0: return r.Low;
                case 1: return r.High;
                // Zero is an edge worth trying, but only where the range reaches down to it;
                // otherwise the low end is given again.
                default: return 0 >= r.Low ? 0.0f : r.Low;
            }
        }
        // Each halving of the size is equally likely, down to about a billionth of the top. With
        // high 1000 and a draw of 0.5 the value is 1000 / 2^15, about 0.03; a plain uniform draw
        // would hardly ever come that small.
        float v = high * std::exp2(-Unit() * 30);
        if (r.Low < 0 && Chance(0.5f)) v = -v;
        // Some ranges take zero but no value closer to it than LeastMagnitude, so a smaller draw
        // becomes zero itself.
        if (r.LeastMagnitude > 0 && std::fabs(v) < r.LeastMagnitude) v = 0;
        // Brings a negated value back into a lopsided range, and lifts a small draw to the low end
        // where that lies above zero: in a range of 1 to 8, a draw of 0.01 becomes 1.
        return std::clamp(v, r.Low, r.High);
    }
    Vector2 Point(const Domain::Range& r) { return Vector2(In(r), In(r)); }
    // For a public field: now and then beyond the range, not a number or infinite.
    float Field(const Domain::Range& r) {
        // Nine draws in ten are legal. The tenth is split evenly between eight times the high end,
        // not a number and minus infinity.
        if (!Chance(0.1f)) return In(r);
        switch (Below(3)) {
            case 0: return r.High * 8;
            case 1: return std::nanf("");
            default: return -std::numeric_limits<float>::infinity();
        }
    }
    // One draw in twenty ignores the scale and may lie anywhere in the coordinate domain, so most
    // shapes stay close enough to touch while a few sit at the far edges.
    float Near(float scale) { return Chance(0.95f) ? (Unit() * 2 - 1) * scale : In(Domain::Coordinate); }
    Vector2 Place() { return Vector2(Near(30), Near(30)); }
    // Usually 0.05 to 4.05, which keeps ordinary shapes clear of zero size.
    float Size() { return Chance(0.9f) ? 0.05f + Unit() * 4 : In(Domain::Radius); }
    // Usually from 1/64 to 64, spread evenly over the powers of two, so that touching bodies can
    // differ widely in mass.
    float Density() { return Chance(0.9f) ? std::exp2(Unit() * 12 - 6) : In(Domain::Density); }
    // Covers an int, a float, a bool, a string and no tag at all. The string holds an angle
    // bracket, an ampersand and quotes, which would break the document if they were written
    // unescaped.
    std::any Tag() {
        switch (Below(5)) {
            case 0: return int(Below(1000) - 500);
            case 1: return Unit() * 100;
            case 2: return Chance(0.5f);
            case 3: return std::string("tag <") + std::to_string(Below(100)) + "> & \"x\"";
            default: return {};
        }
    }
    Body* AnyBody() { return bodies.empty() ? nullptr : bodies[size_t(Below(int(bodies.size())))]; }
    Joint* AnyJoint() { return joints.empty() ? nullptr : joints[size_t(Below(int(joints.size())))]; }

    // Only an ArgumentException counts as a refusal. Anything else passes through and fails the
    // test, so a crash of another kind is not mistaken for a value out of range.
    void Try(const std::function<void()>& call) {
        try {
            call();
        } catch (const Corbel::Framework::ArgumentException&) {
        }
    }

    // A builder that refuses throws past the push_back, so the list never holds a null. Where only
    // the default case's fixture is refused, its body is already in the world: it stays there
    // without fixtures and is saved, but no later call can pick it.
    void MakeBody() {
        const Vector2 at = Place();
        Body* body = nullptr;
        switch (Below(5)) {
            case 0: body = BodyBuilder::CreateRectangleAt(world, Size(), Size(), Density(), at, Tag()); break;
            case 1: body = BodyBuilder::CreateCircleAt(world, Size(), Density(), at, Tag()); break;
            // Three to eight edges.
            case 2: body = BodyBuilder::CreateEllipseAt(world, Size(), Size(), 3 + Below(6), Density(), at, Tag()); break;
            case 3: body = BodyBuilder::CreateEdge(world, at, at + Vector2(Size(), Near(2)), Tag()); break;
            default: {
                // A circle the domain allows but the builders do not make: radius 0 (or the largest).
                body = BodyBuilder::CreateBodyAt(world, at, Tag());
                body->CreateFixture(Collision::Shapes::CircleShape(Chance(0.5f) ? 0.0f : In(Domain::Radius),
                                                                   Density(), Vector2(Near(2), Near(2))));
                break;
            }
        }
        // Listed before its type is changed, and each change has its own Try, so a refused type
        // leaves a body that later calls can still use.
        bodies.push_back(body);
        // One body in four keeps the type its builder gave it, one becomes kinematic and two
        // become dynamic.
        switch (Below(4)) {
            case 0: break;
            case 1: Try([&] { body->SetBodyType(BodyType::Kinematic); }); break;
            default: Try([&] { body->SetBodyType(BodyType::Dynamic); }); break;
        }
    }

    // Adds one joint of a drawn kind. Two different bodies are needed even for the world-anchored
    // kinds, which use only the first, so with one body in the list nothing is made.
    void MakeJoint() {
        Body* a = AnyBody();
        Body* b = AnyBody();
        if (!a || !b || a == b) return;
        const Vector2 anchor(Near(2), Near(2));
        Joint* made = nullptr;
        switch (Below(17)) {
            case 0: made = JointBuilder::CreateRevoluteJoint(world, a, b, anchor); break;
            case 1: made = JointBuilder::CreatePrismaticJoint(world, a, b, anchor, Vector2(Near(1), Near(1))); break;
            case 2: made = JointBuilder::CreateDistanceJoint(world, a, b, anchor, Vector2::Zero); break;
            case 3:
                made = JointBuilder::CreatePulleyJoint(world, a, b, a->Position() + Vector2(0, -5),
                                                       b->Position() + Vector2(0, -5), Vector2::Zero, Vector2::Zero,
                                                       In(Domain::PulleyRatio));
                break;
            case 4: made = JointBuilder::CreateLineJoint(world, a, b, b->Position(), Vector2(Near(1), Near(1))); break;
            case 5: made = JointBuilder::CreateWeldJoint(world, a, b, a->Position() + anchor); break;
            case 6: made = JointBuilder::CreateFrictionJoint(world, a, b, anchor, Vector2::Zero); break;
            case 7:
                // The two lengths are drawn apart from each other, so the first may be the larger.
                made = JointBuilder::CreateRangeJoint(world, a, b, anchor, Vector2::Zero, In(Domain::Length),
                                                      In(Domain::Length));
                break;
            case 8: made = JointBuilder::CreateRelativeAngleJoint(world, a, b); break;
            // Made directly and handed over: the world takes ownership, and the pointer it returns
            // is what the list keeps.
            case 9: made = world.AddJoint(std::make_unique<RopeJoint>(a, b, anchor, Vector2::Zero)); break;
            // World-anchored: the file leaves them out.
            case 10: made = JointBuilder::CreateFixedRevoluteJoint(world, a, anchor, a->GetWorldPoint(anchor)); break;
            case 11: made = JointBuilder::CreateFixedPrismaticJoint(world, a, a->Position(), Vector2(0, 1)); break;
            case 12: made = JointBuilder::CreateFixedDistanceJoint(world, a, anchor, Place()); break;
            case 13: made = JointBuilder::CreateWorldFrictionJoint(world, a, anchor); break;
            case 14: made = JointBuilder::CreateWorldAngleJoint(world, a); break;
            case 15: made = world.AddJoint(std::make_unique<WorldMouseJoint>(a, a->Position() + anchor)); break;
            default: made = world.AddJoint(std::make_unique<WorldLineJoint>(a, a->Position(), Vector2(1, 0))); break;
        }
        // Reached only when the joint was made, as a refusal has thrown by then. Both settings are
        // applied after the joint was handed to the world, so they also test changes made to an
        // added joint.
        made->UserData = Tag();
        made->SetCollideConnected(Chance(0.3f));
        joints.push_back(made);
    }

    // One setter of a joint of the kinds the file keeps.
    void JointCall(Joint* joint) {
        // Drawn once and shared by all the cases, so a call changes one thing of the joint, or a
        // closely related pair.
        const int pick = Below(4);
        switch (joint->GetJointType()) {
            case JointType::Revolute: {
                auto* j = static_cast<RevoluteJoint*>(joint);
                // Both angles are drawn whatever the pick, and used only for the limits.
                const float x = In(Domain::Angle), y = In(Domain::Angle);
                if (pick == 0) j->EnableLimit(Chance(0.5f));
                // Sorted, because two free draws would come in the wrong order half the time, and
                // the point here is to get limits set.
                if (pick == 1) j->SetLimits(std::min(x, y), std::max(x, y));
                // The comma keeps both calls under the one condition.
                if (pick == 2) j->EnableMotor(Chance(0.5f)), j->SetMotorSpeed(In(Domain::Spin));
                if (pick == 3) j->SetMaxMotorTorque(In(Domain::MotorForce));
                break;
            }
            case JointType::Prismatic: {
                auto* j = static_cast<PrismaticJoint*>(joint);
                const float x = In(Domain::Translation), y = In(Domain::Translation);
                if (pick == 0) j->EnableLimit(Chance(0.5f));
                if (pick == 1) j->SetLimits(std::min(x, y), std::max(x, y));
                if (pick == 2) j->EnableMotor(Chance(0.5f)), j->SetMotorSpeed(In(Domain::Speed));
                if (pick == 3) j->SetMaxMotorForce(In(Domain::MotorForce));
                break;
            }
            case JointType::Line: {
                auto* j = static_cast<LineJoint*>(joint);
                if (pick <= 1) j->EnableMotor(Chance(0.5f));
                if (pick == 2) j->SetMotorSpeed(In(Domain::Spin));
                if (pick == 3) j->SetMaxMotorTorque(In(Domain::MotorForce));
                break;
            }
            case JointType::Distance: static_cast<DistanceJoint*>(joint)->SetLength(In(Domain::Length)); break;
            case JointType::Rope: static_cast<RopeJoint*>(joint)->SetMaxLength(In(Domain::Length)); break;
            case JointType::Friction: {
                auto* j = static_cast<FrictionJoint*>(joint);
                if (pick < 2) j->SetMaxForce(In(Domain::JointForce));
                else j->SetMaxTorque(In(Domain::JointForce));
                break;
            }
            // Public fields, which take any value: one outside the domain leaves the joint out of the step.
            case JointType::Range: {
                auto* j = static_cast<RangeJoint*>(joint);
                if (pick == 0) j->Frequency = Field(Domain::Frequency);
                if (pick == 1) j->DampingRatio = Field(Domain::DampingRatio);
                if (pick == 2) j->MinLength = Field(Domain::Length);
                if (pick == 3) j->MaxLength = Field(Domain::Length);
                // On top of whatever was picked, one call in ten also moves an anchor, possibly to
                // a place that is not a number.
                if (Chance(0.1f)) j->LocalAnchorA = Vector2(Field(Domain::Anchor), Field(Domain::Anchor));
                break;
            }
            case JointType::RelativeAngle: {
                auto* j = static_cast<AngleJoint*>(joint);
                if (pick == 0) j->SetTargetAngle(In(Domain::Angle));
                if (pick == 1) j->BiasFactor = Field(Domain::BiasFactor);
                if (pick == 2) j->Softness = Field(Domain::Softness);
                if (pick == 3) j->ImpulseLimit = Field(Domain::JointForce);
                break;
            }
            // The world-anchored joints are in the list as well and end up here, unchanged.
            default: break;
        }
    }

    // Makes one drawn call on a drawn body or joint. Making bodies and making joints have two
    // chances in 30 each, changing a joint has the last four, and the rest have one. A case that
    // needs a joint does nothing while there is none.
    void Call() {
        Body* body = AnyBody();
        Joint* joint = AnyJoint();
        // While no body has been made, every call tries to make one, since nearly all the others
        // need it.
        if (!body) return MakeBody();
        switch (Below(30)) {
            case 0: case 1: MakeBody(); break;
            case 2: case 3: MakeJoint(); break;
            case 4: body->SetTransform(Chance(0.8f) ? Place() : Point(Domain::Coordinate), In(Domain::Angle)); break;
            case 5: body->SetLinearVelocity(Point(Domain::Speed)); break;
            case 6: body->SetAngularVelocity(In(Domain::Spin)); break;
            case 7: body->SetCentreMotion(Point(Domain::Speed), In(Domain::Spin)); break;
            case 8: body->SetLinearDamping(In(Domain::Damping)), body->SetAngularDamping(In(Domain::Damping)); break;
            // The three values cover all the body types, and may name the one the body already
            // has.
            case 9: body->SetBodyType(BodyType(Below(3))); break;
            case 10: body->SetFixedRotation(Chance(0.5f)); break;
            case 11: body->SetIsBullet(Chance(0.5f)); break;
            case 12: body->SetEnabled(Chance(0.8f)); break;
            case 13: body->SetAwake(Chance(0.5f)); break;
            case 14: body->SetSleepingAllowed(Chance(0.5f)); break;
            case 15: body->UserData = Tag(); break;
            case 16: FixtureBuilder::AttachCircle(Size(), Density(), body, Vector2(Near(3), Near(3)), Tag()); break;
            case 17: {
                // Now and then far out on a spinning body, which moves its centre.
                const Vector2 offset = Chance(0.8f) ? Vector2(Near(3), Near(3)) : Point(Domain::Coordinate);
                FixtureBuilder::AttachRectangle(Size(), Size(), Density(), offset, body, Tag());
                break;
            }
            case 18: FixtureBuilder::AttachEdge(Vector2(Near(3), Near(3)), Vector2(Near(3), Near(3)), body); break;
            case 19:
                // Leaves the last fixture alone, so this call never strips a body bare.
                if (body->FixtureList().size() > 1) body->DestroyFixture(body->FixtureList()[0]);
                break;
            case 20:
                if (!body->FixtureList().empty()) {
                    Fixture* f = body->FixtureList()[size_t(Below(int(body->FixtureList().size())))];
                    f->SetFriction(In(Domain::Friction));
                    f->SetRestitution(In(Domain::Restitution));
                    f->SetIsSensor(Chance(0.2f));
                    // A single bit from 0 to 30; bit 31 would be the sign of a 32-bit int.
                    f->SetCategories(1 << Below(31));
                    // Half the time all 31 bits, so that many pairs still collide, otherwise a
                    // random set of the lowest 30.
                    f->SetCollisionMask(Chance(0.5f) ? 0x7FFFFFFF : Below(1 << 30));
                    // From -3 to 3, so both signs and zero come up, and fixtures often share a
                    // group.
                    f->SetGroupIndex(short(Below(7) - 3));
                    f->UserData = Tag();
                }
                break;
            case 21: if (Chance(0.5f)) world.RemoveBody(body); break;
            // The halved chance keeps removals rare enough for worlds to grow. A removed body may
            // still be picked by later calls, including as an end of a new joint.
            case 22: if (joint && Chance(0.5f)) world.RemoveJoint(joint); break;
            case 23: if (joint) joint->BreakForce = In(Domain::JointForce); break;
            case 24: world.SetGravity(Chance(0.7f) ? Vector2(0, 10) : Point(Domain::Gravity)); break;
            case 25:
                // The result is ignored and any pieces the cut makes are not listed: later calls
                // cannot pick them, but they are saved and compared like the rest.
                Common::PolygonCutter::Cut(world, Place(), Place(), 0.01f);
                break;
            default:
                if (joint) JointCall(joint);
                break;
        }
    }

    void Step() {
        float dt = 1.0f / 60.0f;
        // Seven steps in ten are an ordinary 1/60 s. The others are short ones of 1/1000 s, where
        // a turn per step means a high speed, or any length the domain allows.
        if (Chance(0.3f)) dt = Chance(0.5f) ? 1.0f / 1000.0f : In(Domain::TimeStep);
        // Holds the two fixed lengths to the domain's bounds as well, whatever those are set to.
        world.Step(std::clamp(dt, Domain::TimeStep.Low, Domain::TimeStep.High));
    }

    // Starts with a handful of bodies and joints, so the mixed calls that follow have something to
    // work on, then makes 20 to 59 calls, about a quarter of them steps.
    void Make() {
        // A wide floor below the usual places, as gravity points towards greater Y. It is kept out
        // of the list, so no drawn call joins, moves or removes it by picking it.
        BodyBuilder::CreateRectangleAt(world, 200, 2, 1, Vector2(0, 40));
        for (int i = 0; i < 6; ++i) Try([&] { MakeBody(); });
        for (int i = 0; i < 6; ++i) Try([&] { MakeJoint(); });
        for (int i = 0, n = 20 + Below(40); i < n; ++i) Try([&] { Chance(0.25f) ? Step() : Call(); });
        // The last calls may have left bodies and joints waiting to join or leave; the save must
        // see them settled.
        world.ProcessChanges();
    }
};

// What of a body the document does not show: its mass, worked out from its fixtures again.
std::vector<float> Masses(const PhysicsWorld& world) {
    // In the order of the body list, so two results can be compared only when both worlds list
    // their bodies alike.
    std::vector<float> masses;
    for (const Body* b : world.BodyList()) masses.push_back(b->Mass());
    return masses;
}

// The parameter is the shard's number, which lets the shards run side by side.
class WorldFileProperty : public testing::TestWithParam<int> {};

TEST_P(WorldFileProperty, EverySaveOfAnAcceptedWorldLoadsBackEqual) {
    constexpr int WorldsPerShard = 150;
    int joints = 0;
    for (int w = 0; w < WorldsPerShard; ++w) {
        // Gives each shard its own run of seeds with no overlap: shard 3 takes 450 to 599. The
        // eight shards cover 0 to 1199.
        const unsigned seed = unsigned(GetParam() * WorldsPerShard + w);
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Whatever the random calls print is caught and dropped. The test library allows one
        // capture at a time, so this one must end before the next world begins.
        testing::internal::CaptureStderr();
        Maker maker(seed);
        maker.Make();
        testing::internal::GetCapturedStderr();
        const std::string saved = WithoutBreakpoints(Save(maker.world));
        std::unique_ptr<PhysicsWorld> loaded;
        try {
            std::istringstream in(saved);
            loaded = Common::WorldXmlReader::Deserialize(in);
            // Lets the loaded bodies and joints join, as they have in the first world, before the
            // second save is taken.
            loaded->ProcessChanges();
        } catch (const Corbel::Framework::Exception& e) {
            // Reports the whole document and goes on, so one bad seed does not hide the others of
            // the shard.
            ADD_FAILURE() << "the save does not load: " << e.what() << "\n" << saved;
            continue;
        }
        const std::string again = WithoutBreakpoints(Save(*loaded));
        if (again != saved) {
            // The first line that differs, and where.
            std::istringstream a(saved), b(again);
            std::string la, lb;
            // Counts from 1 and moves on for each equal pair, so it ends at the first line that
            // differs. If one text is only longer than the other, it ends just past the shorter
            // one.
            int line = 1;
            while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
            ADD_FAILURE() << "the loaded world saves differently at line " << line << ": " << la << " / " << lb;
            continue;
        }
        // Compared exactly, with no tolerance. The documents are known to be equal by now, so the
        // bodies stand in the same order.
        EXPECT_EQ(Masses(*loaded), Masses(maker.world));
        joints += int(loaded->JointList().size());
    }
    // Guards against a test that passes because hardly any joint was tried. The count is taken
    // from the loaded worlds, so it leaves out what the file does not keep, and must come to more
    // than one a world on average.
    EXPECT_GT(joints, WorldsPerShard);
}

// Parameters 0 to 7; the end of the range is left out.
INSTANTIATE_TEST_SUITE_P(Shards, WorldFileProperty, testing::Range(0, 8));

}  // namespace
}  // namespace WorldFilePropertyTest

namespace WorldFilePropertyTest {
namespace {

using Collision::Shapes::CircleShape;

// A unit box of density 1, so its mass is 1. The builder is given no type, so the body is made
// dynamic afterwards.
Body* Box(PhysicsWorld& world, Vector2 at) {
    Body* body = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, at);
    body->SetBodyType(BodyType::Dynamic);
    return body;
}

// Reads a new world and lets its contents join. A refusal by the reader passes to the caller,
// which decides what it means.
std::unique_ptr<PhysicsWorld> Load(const std::string& text) {
    std::istringstream in(text);
    auto world = Common::WorldXmlReader::Deserialize(in);
    world->ProcessChanges();
    return world;
}

// Each row a world the layer once took but whose save the file refused or loaded different: it saves, and
// loads back with the same state and the same document.
TEST(WorldFileRule, WhatTheLayerHoldsLoadsBackEqual) {
    const std::pair<const char*, std::function<void(PhysicsWorld&)>> rows[] = {
        {"a circle of radius 0",
         [](PhysicsWorld& w) {
             Body* b = BodyBuilder::CreateBodyAt(w, Vector2(1, 2));
             // With no area this circle adds no mass; the second one gives the dynamic body some.
             b->CreateFixture(CircleShape(0, 1, Vector2(0.5f, 0)));
             b->CreateFixture(CircleShape(1, 1));
             b->SetBodyType(BodyType::Dynamic);
         }},
        {"a joint added to a body that has left the world: it does not join",
         [](PhysicsWorld& w) {
             Body* a = Box(w, Vector2(0, 0));
             Body* b = Box(w, Vector2(2, 0));
             w.ProcessChanges();
             // The pointer is still used below although the body has left. The two joints name it
             // once as the second body and once as the first, so both ends are tested.
             w.RemoveBody(b);
             w.ProcessChanges();
             JointBuilder::CreateWeldJoint(w, a, b, Vector2(1, 0));
             JointBuilder::CreateRangeJoint(w, b, a, Vector2::Zero, Vector2::Zero, 1, 2);
             w.ProcessChanges();
             EXPECT_TRUE(w.JointList().empty());
         }},
        {"a body turned by an angle joint at the most a step of 1/1000 s turns one",
         [](PhysicsWorld& w) {
             // The joint asks for 2,000 rad/s; the engine turns the body a quarter turn a step, 1,570.8 rad/s.
             Body* b = Box(w, Vector2(0, 0));
             WorldAngleJoint* turn = JointBuilder::CreateWorldAngleJoint(w, b);
             turn->SetTargetAngle(2);
             turn->BiasFactor = 1;
             w.Step(1.0f / 1000);
             // The joint has done its work once the step is over. Without it, the saved world is
             // just a body turning at the highest spin the domain takes, which must survive the
             // trip exactly.
             w.RemoveJoint(turn);
             w.ProcessChanges();
             EXPECT_EQ(b->AngularVelocity(), Domain::Spin.High);
         }},
        {"bodies asleep, one held by a turned angle joint",
         [](PhysicsWorld& w) {
             Body* a = Box(w, Vector2(0, 0));
             Body* b = Box(w, Vector2(3, 0));
             BodyBuilder::CreateRectangleAt(w, 1, 1, 1, Vector2(6, 0))->SetBodyType(BodyType::Kinematic);
             // Both boxes stand at angle 0 while the joint wants half a radian between them, so
             // the joint is still pulling when the bodies are put to sleep.
             JointBuilder::CreateRelativeAngleJoint(w, a, b)->SetTargetAngle(0.5f);
             // Must come first: the loop goes over the bodies that have joined, and a body still
             // waiting would be passed over.
             w.ProcessChanges();
             for (Body* body : w.BodyList()) body->SetAwake(false);
         }},
        {"layer joints whose public fields lie outside the domain",
         [](PhysicsWorld& w) {
             Body* a = Box(w, Vector2(0, 0));
             Body* b = Box(w, Vector2(3, 0));
             RangeJoint* range = JointBuilder::CreateRangeJoint(w, a, b, Vector2::Zero, Vector2::Zero, 1, 2);
             // Written straight to the fields after the joint was made, so no setter gets a chance
             // to refuse them. Not a number, infinity and values far too large must all come back
             // from the file.
             range->MaxLength = std::nanf("");
             range->LocalAnchorA = Vector2(1e30f, -std::numeric_limits<float>::infinity());
             RelativeAngleJoint* angle = JointBuilder::CreateRelativeAngleJoint(w, a, b);
             angle->BiasFactor = 1e30f;
             angle->Softness = -2;
             w.Step(1.0f / 60);
         }},
        {"a body given a velocity and then made static before it joins, and one made static out of the world",
         [](PhysicsWorld& w) {
             Body* a = Box(w, Vector2(0, 0));
             a->SetLinearVelocity(Vector2(5, 0));
             a->SetAngularVelocity(2);
             // Turning static has to drop the speeds set just before. Body a does so before it has
             // ever joined, body b while it is out of the world, and b is then added again.
             a->SetBodyType(BodyType::Static);
             Body* b = Box(w, Vector2(3, 0));
             w.ProcessChanges();
             b->SetLinearVelocity(Vector2(5, 0));
             w.RemoveBody(b);
             w.ProcessChanges();
             b->SetBodyType(BodyType::Static);
             w.AddBody(b);
             w.ProcessChanges();
             EXPECT_EQ(a->LinearVelocity(), Vector2::Zero);
             EXPECT_EQ(b->LinearVelocity(), Vector2::Zero);
         }},
        {"a spinning body given a fixture far out before it joins",
         [](PhysicsWorld& w) {
             Body* b = Box(w, Vector2(0, 0));
             // The spin comes first and the body has not joined yet. At this stage the far fixture
             // is accepted, while the same call on a spinning body in the world is refused, as a
             // later test shows.
             b->SetAngularVelocity(Domain::Spin.High);
             FixtureBuilder::AttachRectangle(10, 10, 1, Vector2(0x1p19f, 0), b);
         }},
    };
    // Each row builds its world from nothing, and a row that fails does not stop the next.
    for (const auto& [what, make] : rows) {
        SCOPED_TRACE(what);
        PhysicsWorld world(Vector2(0, 10));
        make(world);
        world.ProcessChanges();
        const std::string saved = Save(world);
        std::unique_ptr<PhysicsWorld> loaded;
        try {
            loaded = Load(saved);
        } catch (const Corbel::Framework::Exception& e) {
            ADD_FAILURE() << "the save does not load: " << e.what();
            continue;
        }
        EXPECT_EQ(WithoutBreakpoints(Save(*loaded)), WithoutBreakpoints(saved));
        // The documents agreeing is not enough: the snapshot compares the state of the worlds
        // themselves.
        EXPECT_EQ(PhysicsTest::Snapshot(*loaded), PhysicsTest::Snapshot(world));
    }
}

// A body made asleep with a velocity before it joins keeps both, and stays where it is until something wakes it:
// so does the one loaded from its save, to the last bit, however far its mass centre lies from its origin.
TEST(WorldFileRule, ABodyAsleepWithAVelocityLoadsAsleep) {
    PhysicsWorld world(Vector2(0, 0));
    Body* still = Box(world, Vector2(0, 0));
    still->SetLinearVelocity(Vector2(5, 0));
    // Set last, after the velocity, so that the body goes into the world asleep but with a speed.
    still->SetAwake(false);
    Body* turning = Box(world, Vector2(10, 0));
    // Three times the mass of the box and off to one side, which moves the centre three quarters
    // of the way: to (0.525, 1.725) from the body's origin. Turning and moving about such a centre
    // is where a rounding difference would show.
    FixtureBuilder::AttachRectangle(1, 1, 3, Vector2(0.7f, 2.3f), turning);
    turning->SetLinearVelocity(Vector2(-1.3f, 0.4f));
    turning->SetAngularVelocity(2.1f);
    turning->SetAwake(false);
    Body* slid = BodyBuilder::CreateRectangleAt(world, 1, 1, 1, Vector2(-10, 0));
    slid->SetBodyType(BodyType::Kinematic);
    slid->SetLinearVelocity(Vector2(0, 3));
    slid->SetAwake(false);
    world.ProcessChanges();
    ASSERT_FALSE(still->Awake());
    ASSERT_FALSE(turning->Awake());
    const std::string saved = Save(world);
    std::unique_ptr<PhysicsWorld> loaded = Load(saved);
    // No breakpoints to strip here, as the world has no joints.
    EXPECT_EQ(Save(*loaded), saved);
    EXPECT_EQ(PhysicsTest::Snapshot(*loaded), PhysicsTest::Snapshot(world));
    // One second in all. Had the first box woken in either world, its speed of 5 would have
    // carried it about 5 units away.
    for (int i = 0; i < 60; ++i) {
        world.Step(1.0f / 60);
        loaded->Step(1.0f / 60);
    }
    EXPECT_EQ(still->Position(), Vector2(0, 0));
    // The first box is the first body of the loaded world too, as the file keeps their order.
    EXPECT_EQ(loaded->BodyList()[0]->Position(), Vector2(0, 0));
    EXPECT_EQ(PhysicsTest::Snapshot(*loaded), PhysicsTest::Snapshot(world));
}

// What the file could not hold is refused when it is asked for, and the refusal changes nothing.
TEST(WorldFileRule, WhatTheFileCouldNotHoldIsRefusedWhenAskedFor) {
    PhysicsWorld world(Vector2(0, 10));
    Body* a = Box(world, Vector2(0, 0));
    Body* b = Box(world, Vector2(3, 0));
    // The boxes stand at the two ends of the allowed angles, so the refusals below are tested at
    // the edge of the domain as well.
    a->SetRotation(Domain::Angle.Low);
    b->SetRotation(Domain::Angle.High);
    world.ProcessChanges();
    // The state that the last check of this test must find again.
    const auto before = PhysicsTest::Snapshot(world);
    // (Joints between bodies at the two ends of the angles are made and saved: JointAngles, in the joint tests.)
    // A fixture far out on a spinning body: its centre would move so far that the spin gives it a speed beyond
    // the domain's; removing it again would too.
    b->SetAngularVelocity(Domain::Spin.High);
    // Taken anew, since the spin has changed the state; a refusal is measured against the moment
    // just before it.
    const auto spinning = PhysicsTest::Snapshot(world);
    // The box has mass 1 and the fixture 100, so the centre would move 100/101 of 524,288 units,
    // about 519,000. At some 1,570 rad/s that is a speed of about 8 x 10^8 units a second.
    EXPECT_THROW(FixtureBuilder::AttachRectangle(10, 10, 1, Vector2(0x1p19f, 0), b), Corbel::Framework::ArgumentException);
    EXPECT_EQ(PhysicsTest::Snapshot(world), spinning);
    b->SetAngularVelocity(0);
    // The same fixture is accepted once the body stands still, because a centre that moves without
    // spin gains no speed.
    Fixture* far = FixtureBuilder::AttachRectangle(10, 10, 1, Vector2(0x1p19f, 0), b);
    b->SetAngularVelocity(Domain::Spin.High);
    const auto holding = PhysicsTest::Snapshot(world);
    // Removal would carry the centre the same distance back, so the spin makes it just as
    // impossible as adding.
    EXPECT_THROW(b->DestroyFixture(far), Corbel::Framework::ArgumentException);
    EXPECT_EQ(PhysicsTest::Snapshot(world), holding);
    b->SetAngularVelocity(0);
    b->DestroyFixture(far);
    world.ProcessChanges();
    // Adding and removing the fixture while still must leave no trace, in the mass and centre or
    // elsewhere.
    EXPECT_EQ(PhysicsTest::Snapshot(world), before);
}

// A document of count bodies, each holding fixturesEach references to one circle, and joints between the first
// two.
std::string Counted(size_t bodies, size_t fixturesEach, size_t joints) {
    // The only shape is a circle of radius 0.5, and every reference of every body names the one
    // fixture made of it.
    std::string text = "<World><Gravity>0 0</Gravity><Shapes><Shape Type=\"Circle\"><Radius>0.5</Radius></Shape>"
                       "</Shapes><Fixtures><Fixture><Shape>0</Shape></Fixture></Fixtures><Bodies>";
    std::string references;
    for (size_t i = 0; i < fixturesEach; ++i) references += "<ID>0</ID>";
    // Two units between centres leave a gap of one between circles, so different bodies never
    // overlap and only the counts are tested.
    for (size_t i = 0; i < bodies; ++i)
        text += "<Body Type=\"Static\"><Position>" + std::to_string(i * 2) + " 0</Position><Fixtures>" + references +
                "</Fixtures></Body>";
    text += "</Bodies><Joints>";
    // Each joint names bodies 0 and 1, so a row with joints needs at least two bodies.
    for (size_t i = 0; i < joints; ++i)
        text += "<Joint Type=\"Range\"><BodyA>0</BodyA><BodyB>1</BodyB><MaxLength>3</MaxLength></Joint>";
    return text + "</Joints></World>";
}

// A row each side of each bound, each its own test: a file at a bound takes a few seconds to read under the
// sanitizers. The fixtures at their bound lie four to a body, as many fixtures in one place would start
// overlapping in more pairs than a file may.
struct CountRow {
    // What Counted is asked for; fixtures are given per body, so the document holds bodies times
    // fixturesEach of them.
    size_t bodies, fixturesEach, joints;
    // Whether the reader must accept the document or refuse it.
    bool loads;
};

class WorldFileCounts : public testing::TestWithParam<CountRow> {};

TEST_P(WorldFileCounts, TheReaderTakesAtMostItsBoundsOfBodiesFixturesAndJoints) {
    const CountRow row = GetParam();
    PhysicsWorld world(Vector2::Zero);
    // A body already in the world shows what loading does to the old contents. It must be gone
    // either way: the counts after a load match the file alone, and after a refusal the list is
    // empty.
    Box(world, Vector2(0, 0));
    world.ProcessChanges();
    std::istringstream in(Counted(row.bodies, row.fixturesEach, row.joints));
    if (row.loads) {
        Common::WorldXmlReader::Deserialize(world, in);
        world.ProcessChanges();
        EXPECT_EQ(world.BodyList().size(), row.bodies);
        EXPECT_EQ(world.JointList().size(), row.joints);
        return;
    }
    try {
        Common::WorldXmlReader::Deserialize(world, in);
        ADD_FAILURE() << "loaded";
    } catch (const Corbel::Framework::FormatException& e) {
        // The message has to speak of a bound, so a document refused for some other fault does not
        // pass.
        EXPECT_NE(std::string(e.what()).find("more than the"), std::string::npos) << e.what();
    }
    // Nothing of the file was made.
    world.ProcessChanges();
    EXPECT_TRUE(world.BodyList().empty());
}

using Common::WorldXmlReader;
// Each bound is tried at its value and just beyond. For fixtures beyond, four bodies hold a
// quarter of the bound and one more each: with a bound of 100 that is 4 x 26 = 104. Rounding down
// in the division cannot bring the total back under the bound.
INSTANTIATE_TEST_SUITE_P(Bounds, WorldFileCounts,
                         testing::Values(CountRow{WorldXmlReader::MostBodies, 1, 0, true},
                                         CountRow{WorldXmlReader::MostBodies + 1, 1, 0, false},
                                         CountRow{WorldXmlReader::MostBodies,
                                                  WorldXmlReader::MostFixtures / WorldXmlReader::MostBodies, 0, true},
                                         CountRow{4, WorldXmlReader::MostFixtures / 4 + 1, 0, false},
                                         CountRow{2, 1, WorldXmlReader::MostJoints, true},
                                         CountRow{2, 1, WorldXmlReader::MostJoints + 1, false}));

}  // namespace
}  // namespace WorldFilePropertyTest

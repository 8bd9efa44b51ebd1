// The checks around the step promise that every verdict of their shortcuts is the one the full checks give. Each
// seeded world here is made twice, once with the shortcuts off (StepCheckSwitch.h, the test build's switch), and both
// are driven by the same calls between steps and from the handlers inside them: joints of every kind, bodies put to
// sleep, woken (also by a call right after the sleep), moved, given other masses and made sensors or solid, steps long
// and short. After every step both must hold the same state, to the bit, and the same joints in the engine.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/Domain.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/StepCheckSwitch.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace StepCheckDifferentialTest {
namespace {

#ifdef GIRDER_TEST_SWITCHES

using namespace GirderPhysics;
using namespace GirderPhysics::Dynamics;
using namespace GirderPhysics::Dynamics::Joints;
using Common::BodyBuilder;
using Common::FixtureBuilder;
using Common::JointBuilder;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::Vector2;
using PhysicsTest::Draw;

// Runs a change the layer may refuse; both worlds refuse alike.
template <typename F>
void Attempt(F&& change) {
    try {
        change();
    } catch (const ArgumentException&) {
    }
}

// One world, made and driven from a seed: the same calls in the same order in each of the two worlds, as long as
// they hold the same state.
class Scenario {
public:
    Scenario(uint32_t seed, bool shortcuts) : draw_(seed), handlerDraw_(seed * 2654435761u + 1) {
        if (!shortcuts) TakeShortcuts(world, false);
        Make();
    }

    // Steps the world once, with the calls between steps first.
    void Step() {
        Between();
        const int kind = draw_.Below(20);
        dt_ = kind == 0 ? draw_.Between(0.5f, 1.0f) : kind == 1 ? 1.0f / 1000 : kind == 2 ? 1.0f / 30 : 1.0f / 60;
        handled_ = 0;
        world.Step(dt_);
    }

    // Every number of the joints and bodies (a verdict shows first); with names, what each is.
    std::vector<uint32_t> State(std::vector<std::string>* names = nullptr) const {
        std::vector<uint32_t> s;
        auto bits = [&](const std::string& what, uint32_t v) {
            s.push_back(v);
            if (names) names->push_back(what);
        };
        auto put = [&](const char* what, float v) { bits(what, std::bit_cast<uint32_t>(v)); };
        const float invDt = 1 / dt_;
        auto joint = [&](size_t i) {
            return "joint " + std::to_string(i) + " of kind " + std::to_string(int(joints_[i]->GetJointType()));
        };
        for (size_t i = 0; i < joints_.size(); ++i) {
            const Joint* j = joints_[i];
            bits(joint(i) + ": in the world, enabled, in the engine",
                 uint32_t(j->InWorld()) | uint32_t(j->Enabled()) << 1 | uint32_t(j->Engine() != nullptr) << 2);
        }
        for (size_t i = 0; i < joints_.size(); ++i) {
            const Joint* j = joints_[i];
            if (!j->InWorld()) continue;
            bits(joint(i) + ": force x", std::bit_cast<uint32_t>(j->GetReactionForce(invDt).X));
            put("force y", j->GetReactionForce(invDt).Y);
            put("torque", j->GetReactionTorque(invDt));
        }
        for (size_t i = 0; i < bodies_.size(); ++i) {
            const Body* b = bodies_[i];
            bits("body " + std::to_string(i) + ": in the world, awake, type",
                 uint32_t(b->InWorld()) | uint32_t(b->Awake()) << 1 | uint32_t(b->GetBodyType()) << 2);
            if (!b->InWorld()) continue;
            put("x", b->Position().X);
            put("y", b->Position().Y);
            put("angle", b->Rotation());
            put("vx", b->LinearVelocity().X);
            put("vy", b->LinearVelocity().Y);
            put("spin", b->AngularVelocity());
            put("mass", b->Mass());
        }
        return s;
    }

    PhysicsWorld world{Vector2(0, 10)};

private:
    Vector2 Near() { return origin_ + Vector2(draw_.Between(-6, 6), draw_.Between(-6, 6)); }

    void Make() {
        // Most worlds lie about the origin; some at the domain's edge, where bodies leave it.
        const int where = draw_.Below(10);
        origin_ = where < 6 ? Vector2::Zero
                  : where < 9 ? Vector2(Common::Domain::Coordinate.High - draw_.Between(8, 30), draw_.Between(-50, 50))
                              : Vector2(draw_.Between(-2000, 2000), draw_.Between(-2000, 2000));
        bodies_.push_back(BodyBuilder::CreateRectangleAt(world, 60, 1, 1, origin_ + Vector2(0, 8)));
        const int count = 3 + draw_.Below(8);
        for (int i = 0; i < count; ++i) MakeBody();
        const int joints = count - 1 + draw_.Below(count + 3);
        for (int k = 0; k < joints; ++k) Attempt([&] { MakeJoint(); });
        world.GetContactManager().PostSolve.Add([this](Contacts::Contact*, const b2ContactImpulse*) { Handle(); });
        world.GetContactManager().ContactBegan = [this](Contacts::Contact*) {
            Handle();
            return true;
        };
    }

    void AddShape(Body* body, float density) {
        const Vector2 offset = draw_.Chance(0.4f) ? Vector2(draw_.Between(-10, 10), draw_.Between(-10, 10)) : Vector2::Zero;
        const float size = draw_.Between(0.05f, 1.2f);
        if (draw_.Chance(0.5f)) {
            FixtureBuilder::AttachCircle(size, density, body, offset);
            return;
        }
        const float h = size * draw_.Between(0.1f, 1);
        body->CreateFixture(Collision::Shapes::PolygonShape(
            Common::VertexList{offset + Vector2(-size, -h), offset + Vector2(size, -h), offset + Vector2(size, h),
                               offset + Vector2(-size, h)},
            density));
    }

    void MakeBody() {
        Body* body = BodyBuilder::CreateBodyAt(world, Near());
        const float density = std::pow(10.0f, draw_.Between(-3, 3));
        for (int f = 0, shapes = draw_.Chance(0.15f) ? 0 : 1 + draw_.Below(2); f < shapes; ++f)
            Attempt([&] { AddShape(body, density); });
        if (draw_.Chance(0.1f)) Attempt([&] { body->SetFixedRotation(true); });
        const int type = draw_.Below(20);
        Attempt([&] {
            body->SetBodyType(type < 2 ? BodyType::Static : type < 5 ? BodyType::Kinematic : BodyType::Dynamic);
        });
        body->SetRotation(draw_.Between(-3, 3));
        body->SetLinearVelocity(Vector2(draw_.Between(-8, 8), draw_.Between(-8, 8)));
        if (draw_.Chance(0.1f)) body->SetLinearVelocity(Vector2(draw_.Between(-400, 400), 0));
        if (draw_.Chance(0.25f)) body->SetAwake(false);
        bodies_.push_back(body);
    }

    Body* AnyBody() { return bodies_[size_t(1 + draw_.Below(int(bodies_.size()) - 1))]; }

    void MakeJoint() {
        Body* a = AnyBody();
        Body* b = AnyBody();
        if (a == b) b = bodies_[0];
        const Vector2 point = Near();
        const Vector2 axis(draw_.Between(-1, 1), draw_.Between(-1, 1));
        const Vector2 la = a->GetLocalPoint(point), lb = b->GetLocalPoint(point);
        Joint* joint = nullptr;
        switch (draw_.Below(18)) {
            case 0: {
                RevoluteJoint* pin = JointBuilder::CreateRevoluteJoint(world, a, b, lb);
                if (draw_.Chance(0.4f)) {
                    const float lower = draw_.Between(-1.5f, 0.5f);
                    pin->SetLimits(lower, lower + draw_.Between(0, 1.5f));
                    pin->EnableLimit(true);
                }
                if (draw_.Chance(0.4f)) {
                    pin->SetMotorSpeed(draw_.Between(-5, 5));
                    pin->SetMaxMotorTorque(std::pow(10.0f, draw_.Between(-1, 3)));
                    pin->EnableMotor(true);
                }
                joint = pin;
                pins_.push_back(pin);
                break;
            }
            case 1: {
                PrismaticJoint* slide = JointBuilder::CreatePrismaticJoint(world, a, b, lb, axis);
                if (draw_.Chance(0.5f)) {
                    slide->SetLimits(-draw_.Between(0, 2), draw_.Between(0, 2));
                    slide->EnableLimit(true);
                }
                if (draw_.Chance(0.3f)) {
                    slide->SetMotorSpeed(draw_.Between(-3, 3));
                    slide->SetMaxMotorForce(std::pow(10.0f, draw_.Between(-1, 3)));
                    slide->EnableMotor(true);
                }
                joint = slide;
                pins_.push_back(slide);
                break;
            }
            case 2: joint = JointBuilder::CreateDistanceJoint(world, a, b, Vector2::Zero, lb); break;
            case 3:
                joint = JointBuilder::CreatePulleyJoint(world, a, b, a->Position() - Vector2(0, 4),
                                                        b->Position() - Vector2(0, 4), Vector2::Zero, Vector2::Zero,
                                                        draw_.Between(0.5f, 2));
                break;
            case 4:
                if (pins_.size() >= 2) {
                    Joint* first = pins_[size_t(draw_.Below(int(pins_.size())))];
                    Joint* second = pins_[size_t(draw_.Below(int(pins_.size())))];
                    if (first != second) joint = JointBuilder::CreateGearJoint(world, first, second, draw_.Between(-2, 2));
                }
                break;
            case 5: {
                LineJoint* wheel = JointBuilder::CreateLineJoint(world, a, b, point, axis);
                if (draw_.Chance(0.4f)) {
                    wheel->SetMotorSpeed(draw_.Between(-5, 5));
                    wheel->SetMaxMotorTorque(std::pow(10.0f, draw_.Between(-1, 2)));
                    wheel->EnableMotor(true);
                }
                joint = wheel;
                break;
            }
            case 6: {
                std::unique_ptr<WeldJoint> weld = JointBuilder::CreateWeldJoint(a, b, point);
                if (draw_.Chance(0.3f)) {
                    b2WeldJointDef def = weld->Definition();
                    def.stiffness = std::pow(10.0f, draw_.Between(0, 4));
                    def.damping = draw_.Between(0, 10);
                    weld->SetDefinition(def);
                }
                joint = world.AddJoint(std::move(weld));
                break;
            }
            case 7: {
                FrictionJoint* friction = JointBuilder::CreateFrictionJoint(world, a, b, la, lb);
                friction->SetMaxForce(draw_.Between(0, 50));
                friction->SetMaxTorque(draw_.Between(0, 50));
                joint = friction;
                break;
            }
            case 8:
                joint = JointBuilder::CreateRangeJoint(world, a, b, Vector2::Zero, Vector2::Zero, draw_.Between(0, 2),
                                                       draw_.Between(2, 6));
                break;
            case 9: joint = JointBuilder::CreateRelativeAngleJoint(world, a, b); break;
            case 10: joint = world.AddJoint(std::make_unique<RopeJoint>(a, b, la, lb)); break;
            case 11: {
                WorldMouseJoint* mouse = world.AddJoint(std::make_unique<WorldMouseJoint>(a, a->Position()));
                mouse->SetMaxForce(std::pow(10.0f, draw_.Between(0, 4)));
                mouse->SetTarget(Near());
                joint = mouse;
                break;
            }
            case 12: joint = JointBuilder::CreateFixedRevoluteJoint(world, a, la, point); break;
            case 13: joint = JointBuilder::CreateFixedDistanceJoint(world, a, Vector2::Zero, point); break;
            case 14: joint = world.AddJoint(std::make_unique<WorldLineJoint>(a, point, axis)); break;
            case 15: {
                WorldPrismaticJoint* slide = JointBuilder::CreateFixedPrismaticJoint(world, a, point, axis);
                joint = slide;
                pins_.push_back(slide);
                break;
            }
            case 16: {
                WorldAngleJoint* turn = JointBuilder::CreateWorldAngleJoint(world, a);
                turn->SetTargetAngle(draw_.Between(-2, 2));
                joint = turn;
                break;
            }
            default: joint = JointBuilder::CreateWorldFrictionJoint(world, a, la); break;
        }
        if (joint) joints_.push_back(joint);
    }

    // What a call between steps or a handler may do to a body.
    void Act(Draw& d, Body* body) {
        switch (d.Below(13)) {
            case 0: body->SetAwake(false); break;
            case 1: body->SetAwake(true); break;
            case 2:
                body->SetTransform(body->Position() + Vector2(d.Between(-2, 2), d.Between(-2, 2)),
                                   body->Rotation() + d.Between(-1, 1));
                break;
            case 3: {
                const float radius = d.Between(0.05f, 0.6f);
                const Vector2 offset(d.Between(-4, 4), d.Between(-4, 4));
                const float density = std::pow(10.0f, d.Between(-2, 2));
                Attempt([&] { FixtureBuilder::AttachCircle(radius, density, body, offset); });
                break;
            }
            case 4:
                if (!body->FixtureList().empty()) Attempt([&] { body->DestroyFixture(body->FixtureList().back()); });
                break;
            case 5: {
                const Vector2 v(d.Between(-20, 20), d.Between(-20, 20));
                body->SetLinearVelocity(v);
                break;
            }
            case 6: {
                const auto type = BodyType(d.Below(3));
                Attempt([&] { body->SetBodyType(type); });
                break;
            }
            case 7: {
                const bool flag = d.Chance(0.5f);
                Attempt([&] { body->SetFixedRotation(flag); });
                break;
            }
            // A sleep and a call after it that wakes the body again.
            case 8:
                body->SetAwake(false);
                body->ApplyLinearImpulse(Vector2(d.Between(-5, 5), d.Between(-5, 5)) * body->Mass());
                break;
            case 9:
                body->SetAwake(false);
                body->SetLinearVelocity(Vector2(d.Between(-20, 20), d.Between(-20, 20)));
                break;
            case 10:
                body->SetAwake(false);
                body->SetAwake(true);
                break;
            case 11:
                if (!body->FixtureList().empty()) {
                    Fixture* fixture = body->FixtureList()[size_t(d.Below(int(body->FixtureList().size())))];
                    fixture->SetIsSensor(!fixture->IsSensor());
                }
                break;
            default: body->ApplyLinearImpulse(Vector2(d.Between(-5, 5), d.Between(-5, 5)) * body->Mass());
        }
    }

    // The handlers' calls, drawn from their own seed: a few a step.
    void Handle() {
        if (handled_ >= 3 || !handlerDraw_.Chance(0.05f)) return;
        ++handled_;
        Body* body = bodies_[size_t(handlerDraw_.Below(int(bodies_.size())))];
        Attempt([&] { Act(handlerDraw_, body); });
    }

    void Between() {
        for (size_t i = 1; i < bodies_.size(); ++i)
            if (draw_.Chance(0.04f)) Attempt([&] { Act(draw_, bodies_[i]); });
        if (!joints_.empty() && draw_.Chance(0.05f)) {
            Joint* joint = joints_[size_t(draw_.Below(int(joints_.size())))];
            if (auto* pin = dynamic_cast<RevoluteJoint*>(joint)) {
                pin->SetMotorSpeed(draw_.Between(-5, 5));
            } else if (auto* slide = dynamic_cast<PrismaticJoint*>(joint)) {
                slide->SetMotorSpeed(draw_.Between(-3, 3));
            } else if (draw_.Chance(0.5f)) {
                world.RemoveJoint(joint);
            } else {
                world.AddJoint(joint);
            }
        }
    }

    Draw draw_;
    // Drawn from in the handlers only, so that what they do does not shift the draws between steps.
    Draw handlerDraw_;
    Vector2 origin_;
    std::vector<Body*> bodies_;
    std::vector<Joint*> joints_;
    // The revolute and prismatic joints, which gears couple.
    std::vector<Joint*> pins_;
    float dt_ = 1.0f / 60;
    int handled_ = 0;
};

// Steps the world both ways for a number of steps; the first difference, or empty.
std::string FirstDifference(uint32_t seed) {
    Scenario quick(seed, true), full(seed, false);
    for (int step = 0; step < 150; ++step) {
        quick.Step();
        full.Step();
        const std::vector<uint32_t> a = quick.State(), b = full.State();
        if (a == b) continue;
        std::vector<std::string> names;
        quick.State(&names);
        std::ostringstream out;
        out << "seed " << seed << ", step " << step << ": ";
        size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        if (i == a.size() || i == b.size()) return out.str() + "the states differ in size";
        // The last name given before the one that differs says whose it is.
        size_t owner = i;
        while (owner > 0 && names[owner].rfind("body ", 0) != 0 && names[owner].rfind("joint ", 0) != 0) --owner;
        if (owner != i) out << names[owner].substr(0, names[owner].find(':')) << ", ";
        out << names[i] << ": " << std::hex << a[i] << " with the shortcuts, " << b[i] << " without";
        return out.str();
    }
    return {};
}

// More worlds with GIRDER_DIFFERENTIAL_WORLDS.
int Worlds() {
    const char* count = std::getenv("GIRDER_DIFFERENTIAL_WORLDS");
    return count ? std::atoi(count) : 300;
}

TEST(StepChecks, TheQuickChecksGiveTheFullChecksVerdictsInEveryWorld) {
    int differing = 0;
    for (int w = 0; w < Worlds(); ++w) {
        testing::internal::CaptureStderr();
        const std::string difference = FirstDifference(uint32_t(w));
        testing::internal::GetCapturedStderr();
        if (difference.empty()) continue;
        if (++differing <= 5) ADD_FAILURE() << difference;
    }
    EXPECT_EQ(differing, 0) << "of " << Worlds() << " worlds";
}

#else

TEST(StepChecks, TheQuickChecksGiveTheFullChecksVerdictsInEveryWorld) {
    GTEST_SKIP() << "the step checks' switch is in the test build only";
}

#endif

}  // namespace
}  // namespace StepCheckDifferentialTest

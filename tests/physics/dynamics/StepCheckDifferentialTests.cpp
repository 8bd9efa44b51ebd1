// The checks around the step promise that every verdict of their shortcuts is the one the full checks give. Each
// seeded world here is made twice, once with the shortcuts off (StepCheckSwitch.h, the test build's switch), and both
// are driven by the same calls between steps, from the handlers inside them (contacts, breaks) and from queries: every
// call that changes a body, a fixture, a joint, a contact or the world, among them joints pulled apart by every
// distance, joints that break under the gears built on them, sensors flipped on sleeping and static bodies, bullets,
// kind changes, removals and additions, steps long and short. After every step both must hold the same state, to the
// bit, and the same joints in the engine.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Exceptions.h"
#include "physics/collision/shapes/Shapes.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/Domain.h"
#include "physics/common/FixtureBuilder.h"
#include "physics/common/JointBuilder.h"
#include "physics/common/VertexList.h"
#include "physics/controllers/PointGravityController.h"
#include "physics/controllers/SpeedLimitController.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/ShatterableBody.h"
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
        // A world that is not enabled does not step.
        world.Enabled = !std::exchange(pause_, false);
        world.Step(dt_);
        world.Enabled = true;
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

    // A distance drawn evenly over the orders of size from 10^least to 10^most (a thousandth to ten units), in any
    // direction: joints are pulled apart by every distance from far within what the engine can step to far beyond.
    static Vector2 AnyReach(Draw& d, float least = -3, float most = 1) {
        const float angle = d.Between(-3.14159f, 3.14159f);
        return std::pow(10.0f, d.Between(least, most)) * Vector2(std::cos(angle), std::sin(angle));
    }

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
        for (int k = 0, axles = 1 + draw_.Below(2); k < axles; ++k) Attempt([&] { MakeAxle(); });
        // Controllers acting on some of the bodies, and a body that shatters.
        if (draw_.Chance(0.3f)) {
            const float linear = draw_.Between(1, 50), angular = draw_.Between(1, 20);
            auto* limit = world.AddController(std::make_unique<Controllers::SpeedLimitController>(linear, angular));
            for (size_t i = 1; i < bodies_.size(); ++i)
                if (draw_.Chance(0.5f)) limit->Bodies.push_back(bodies_[i]);
        }
        if (draw_.Chance(0.3f)) {
            gravity_ = world.AddController(std::make_unique<Controllers::PointGravityController>(draw_.Between(1, 100)));
            for (size_t i = 1; i < bodies_.size(); ++i)
                if (draw_.Chance(0.5f)) gravity_->AddBody(bodies_[i]);
        }
        if (draw_.Chance(0.3f)) {
            // Its outline is about the world's origin, which may lie too far from it for the engine (a refusal).
            const Vector2 at = Near();
            const float density = draw_.Between(0.1f, 10), strength = std::pow(10.0f, draw_.Between(0, 3));
            Attempt([&] {
                shatterable_ = BodyBuilder::CreateShatterableBody(
                    world, Common::VertexList{at, at + Vector2(1, 0), at + Vector2(1, 1), at + Vector2(0, 1)}, density);
                shatterable_->Strength = strength;
                bodies_.push_back(shatterable_->MainBody);
                shatterable_->MainBody->SetBodyType(BodyType::Dynamic);
            });
        }
        ContactManager& contacts = world.GetContactManager();
        contacts.PostSolve.Add([this](Contacts::Contact* c, const b2ContactImpulse*) { Handle(c); });
        contacts.ContactBegan = [this](Contacts::Contact* c) {
            Handle(c);
            return true;
        };
        contacts.ContactEnded = [this](Contacts::Contact* c) { Handle(c); };
        contacts.PreSolve = [this](Contacts::Contact* c, const b2Manifold*) { Handle(c); };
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
        for (Fixture* fixture : body->FixtureList())
            if (draw_.Chance(0.1f)) fixture->SetIsSensor(true);
        if (draw_.Chance(0.1f)) Attempt([&] { body->SetFixedRotation(true); });
        const int type = draw_.Below(20);
        Attempt([&] {
            body->SetBodyType(type < 2 ? BodyType::Static : type < 5 ? BodyType::Kinematic : BodyType::Dynamic);
        });
        body->SetRotation(draw_.Between(-3, 3));
        body->SetLinearVelocity(Vector2(draw_.Between(-8, 8), draw_.Between(-8, 8)));
        if (draw_.Chance(0.1f)) body->SetLinearVelocity(Vector2(draw_.Between(-400, 400), 0));
        // Bullets, fast ones among them, which the engine moves again in its time-of-impact phase.
        if (draw_.Chance(0.15f)) {
            body->SetIsBullet(true);
            body->SetLinearVelocity(Vector2(draw_.Between(-600, 600), draw_.Between(-600, 600)));
        }
        if (draw_.Chance(0.25f)) body->SetAwake(false);
        bodies_.push_back(body);
    }

    Body* AnyBody(Draw& d) { return bodies_[size_t(1 + d.Below(int(bodies_.size()) - 1))]; }
    Body* AnyBody() { return AnyBody(draw_); }

    void MakeJoint() {
        Body* a = AnyBody();
        Body* b = AnyBody();
        // Half of the joints hold body A close to its mass centre, most of those to the ground, and a quarter hold B
        // close to its own: there a joint's quick bounds come closest to what the engine can step.
        const int at = draw_.Below(4);
        if (a == b || (at < 2 && draw_.Chance(0.8f))) b = bodies_[0];
        const Vector2 point = at < 2    ? a->WorldCenter() + AnyReach(draw_)
                              : at == 2 ? b->WorldCenter() + AnyReach(draw_)
                                        : Near();
        // Every kind, and more of those that hold a point or an axis.
        constexpr int Holding[] = {0, 1, 5, 6, 12, 15};
        const int kind = draw_.Below(24);
        Join(kind < 18 ? kind : Holding[kind - 18], a, b, point);
    }

    // An axle: a body held to the ground by a pin or a weld close to its mass centre, as a car's wheels are.
    void MakeAxle() {
        Body* a = AnyBody();
        const Vector2 point = a->WorldCenter() + AnyReach(draw_, -1.5f, -0.3f);
        constexpr int Axles[] = {0, 6, 12};
        const size_t joined = joints_.size();
        Join(Axles[draw_.Below(3)], a, bodies_[0], point);
        if (joints_.size() > joined) axles_.push_back(joints_.back());
    }

    // A joint of the kind numbered between the bodies at the point.
    void Join(int kind, Body* a, Body* b, Vector2 point) {
        const Vector2 axis(draw_.Between(-1, 1), draw_.Between(-1, 1));
        const Vector2 la = a->GetLocalPoint(point), lb = b->GetLocalPoint(point);
        Joint* joint = nullptr;
        switch (kind) {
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
                    if (first != second) {
                        joint = JointBuilder::CreateGearJoint(world, first, second, draw_.Between(-2, 2));
                        // Gears over joints that break.
                        if (draw_.Chance(0.5f)) first->BreakForce = std::pow(10.0f, draw_.Between(-1, 3));
                    }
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
            case 12: {
                RevoluteJoint* pin = JointBuilder::CreateFixedRevoluteJoint(world, a, la, point);
                joint = pin;
                pins_.push_back(pin);
                break;
            }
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
        if (!joint) return;
        if (draw_.Chance(0.2f)) joint->BreakForce = std::pow(10.0f, draw_.Between(-1, 4));
        joint->JointBroken.Add([this](Joint*, float) { Handle(nullptr); });
        joints_.push_back(joint);
    }

    Fixture* AnyFixture(Draw& d, Body* body) {
        const auto& list = body->FixtureList();
        return list.empty() ? nullptr : list[size_t(d.Below(int(list.size())))];
    }

    // What a call between steps, a handler or a query may do to a body.
    void Act(Draw& d, Body* body) {
        switch (d.Below(32)) {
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
                if (Fixture* fixture = AnyFixture(d, body)) fixture->SetIsSensor(!fixture->IsSensor());
                break;
            // A sensor flipped on a body put to sleep first, or on the static ground.
            case 12:
                body->SetAwake(false);
                if (Fixture* fixture = AnyFixture(d, body)) fixture->SetIsSensor(!fixture->IsSensor());
                break;
            case 13:
                if (Fixture* fixture = AnyFixture(d, bodies_[0])) fixture->SetIsSensor(!fixture->IsSensor());
                break;
            case 14: body->SetIsSensor(d.Chance(0.5f)); break;
            case 15:
                body->SetIsBullet(!body->IsBullet());
                body->SetLinearVelocity(Vector2(d.Between(-600, 600), d.Between(-600, 600)));
                break;
            case 16: body->SetEnabled(!body->Enabled()); break;
            case 17: body->SetSleepingAllowed(!body->SleepingAllowed()); break;
            case 18: {
                const float linear = d.Between(0, 2), angular = d.Between(0, 2);
                body->SetLinearDamping(linear);
                body->SetAngularDamping(angular);
                break;
            }
            case 19: body->SetGravityScale(d.Between(-2, 3)); break;
            case 20: {
                const int categories = 1 << d.Below(3), mask = d.Chance(0.7f) ? 0x7FFFFFFF : 1 << d.Below(3);
                const short group = short(d.Below(5) - 2);
                body->SetCategories(categories);
                body->SetCollisionMask(mask);
                body->SetGroupIndex(group);
                break;
            }
            case 21: {
                Body* other = AnyBody(d);
                if (d.Chance(0.5f))
                    body->IgnoreBody(other);
                else
                    body->UnignoreBody(other);
                break;
            }
            case 22: {
                Fixture* fixture = AnyFixture(d, body);
                Fixture* other = AnyFixture(d, AnyBody(d));
                if (fixture && other) {
                    if (d.Chance(0.5f))
                        fixture->IgnoreFixture(other);
                    else
                        fixture->UnignoreFixture(other);
                }
                if (fixture) fixture->Refilter();
                break;
            }
            case 23: {
                const float friction = d.Between(0, 2), restitution = d.Between(0, 1.2f);
                if (Fixture* fixture = AnyFixture(d, body); fixture && d.Chance(0.5f)) {
                    fixture->SetFriction(friction);
                    fixture->SetRestitution(restitution);
                } else {
                    body->SetFriction(friction);
                    body->SetRestitution(restitution);
                }
                break;
            }
            case 24: {
                const Vector2 force = Vector2(d.Between(-50, 50), d.Between(-50, 50)) * body->Mass();
                const Vector2 at = body->Position() + Vector2(d.Between(-1, 1), d.Between(-1, 1));
                const float torque = d.Between(-20, 20) * body->GetInertia();
                body->ApplyForce(force, at);
                body->ApplyForce(force);
                body->ApplyTorque(torque);
                break;
            }
            case 25: {
                const Vector2 impulse = Vector2(d.Between(-5, 5), d.Between(-5, 5)) * body->Mass();
                const Vector2 at = body->Position() + Vector2(d.Between(-1, 1), d.Between(-1, 1));
                const float spin = d.Between(-3, 3) * body->GetInertia();
                body->ApplyLinearImpulse(impulse, at);
                body->ApplyAngularImpulse(spin);
                break;
            }
            case 26: {
                const Vector2 v(d.Between(-10, 10), d.Between(-10, 10));
                const float w = d.Between(-10, 10);
                if (d.Chance(0.5f))
                    body->SetCentreMotion(v, w);
                else
                    body->SetAngularVelocity(w);
                break;
            }
            // Pulled any distance from where it is, or turned.
            case 27:
            case 28: body->SetPosition(body->Position() + AnyReach(d)); break;
            case 29: body->SetRotation(body->Rotation() + d.Between(-0.5f, 0.5f) * std::pow(10.0f, d.Between(-3, 0))); break;
            // Taken out of the world with its joints, or put back.
            case 30:
                if (body->InWorld())
                    world.RemoveBody(body);
                else
                    world.AddBody(body);
                break;
            default:
                body->ApplyLinearImpulse(Vector2(d.Between(-5, 5), d.Between(-5, 5)) * body->Mass());
        }
    }

    // What a call may do to a joint.
    void Tune(Draw& d, Joint* joint) {
        switch (d.Below(5)) {
            case 0: joint->BreakForce = d.Chance(0.3f) ? Settings::MaxFloat : std::pow(10.0f, d.Between(-1, 4)); return;
            case 1: world.RemoveJoint(joint); return;
            case 2:
                joint->SetCollideConnected(d.Chance(0.5f));
                world.AddJoint(joint);
                return;
            default: break;
        }
        const float x = d.Between(-1, 1), y = d.Chance(0.5f) ? d.Between(0, 2) : std::pow(10.0f, d.Between(-1, 4));
        const bool flag = d.Chance(0.5f);
        if (auto* pin = dynamic_cast<RevoluteJoint*>(joint)) {
            pin->SetMotorSpeed(5 * x);
            pin->SetMaxMotorTorque(y);
            pin->EnableMotor(flag);
            pin->SetLimits(-y, y);
            pin->EnableLimit(d.Chance(0.5f));
        } else if (auto* slide = dynamic_cast<PrismaticJoint*>(joint)) {
            slide->SetMotorSpeed(3 * x);
            slide->SetMaxMotorForce(y);
            slide->EnableMotor(flag);
            slide->SetLimits(-y, y);
            slide->EnableLimit(d.Chance(0.5f));
        } else if (auto* wheel = dynamic_cast<LineJoint*>(joint)) {
            wheel->SetMotorSpeed(5 * x);
            wheel->SetMaxMotorTorque(y);
            wheel->EnableMotor(flag);
        } else if (auto* gear = dynamic_cast<GearJoint*>(joint)) {
            gear->SetRatio(2 * x);
        } else if (auto* rope = dynamic_cast<RopeJoint*>(joint)) {
            rope->SetMaxLength(y);
        } else if (auto* rod = dynamic_cast<DistanceJoint*>(joint)) {
            rod->SetLength(y);
        } else if (auto* mouse = dynamic_cast<WorldMouseJoint*>(joint)) {
            mouse->SetTarget(Near());
            mouse->SetMaxForce(y);
            mouse->SetFrequency(5 * (x + 1));
            mouse->SetDampingRatio(y / 10);
        } else if (auto* friction = dynamic_cast<FrictionJoint*>(joint)) {
            friction->SetMaxForce(y);
            friction->SetMaxTorque(y);
        } else if (auto* turn = dynamic_cast<AngleJoint*>(joint)) {
            turn->SetTargetAngle(2 * x);
            turn->BiasFactor = d.Between(0, 1);
            turn->Softness = x;
            turn->ImpulseLimit = y;
        } else if (auto* range = dynamic_cast<RangeJoint*>(joint)) {
            range->MinLength = y / 4;
            range->MaxLength = y / 4 + d.Between(0, 4);
            range->Frequency = flag ? 0 : 5 * (x + 1);
            range->DampingRatio = d.Between(0, 1);
        }
    }

    // Pulls a joint's body any distance from where the joint holds it.
    void Stretch(Draw& d, Joint* joint) {
        Body* body = joint->IsWorldAnchored() || d.Chance(0.5f) ? joint->BodyA() : joint->BodyB();
        if (body && body != bodies_[0]) body->SetPosition(body->Position() + AnyReach(d));
    }

    // A body pulled away from where a joint holds it, across the lever from its mass centre to the joint's anchor on
    // it, by a gap that grows by a fifth at every step, from far within to far beyond what the engine can step.
    struct Pull {
        Joint* joint;
        Body* body;
        Vector2 across;
        float gap;
    };

    // The joint's anchor on the body and the one it holds it to.
    static std::pair<Vector2, Vector2> Anchors(const Joint* joint, const Body* body) {
        if (joint->IsWorldAnchored() || body == joint->BodyB()) return {joint->WorldAnchorB(), joint->WorldAnchorA()};
        return {joint->WorldAnchorA(), joint->WorldAnchorB()};
    }

    void StartPull(Draw& d, Joint* joint) {
        Body* body = joint->IsWorldAnchored() || d.Chance(0.5f) ? joint->BodyA() : joint->BodyB();
        if (!body || body->GetBodyType() != BodyType::Dynamic || !body->InWorld()) return;
        // One pull at a time on a body.
        for (const Pull& pull : pulls_)
            if (pull.body == body) return;
        const Vector2 lever = Anchors(joint, body).first - body->WorldCenter();
        const float length = lever.Length();
        const Vector2 across = length > 0 ? Vector2(-lever.Y, lever.X) * (1 / length) : Vector2(1, 0);
        pulls_.push_back({joint, body, across, std::pow(10.0f, d.Between(-2, -0.5f))});
    }

    void GoOnPulling() {
        for (size_t i = 0; i < pulls_.size();) {
            Pull& pull = pulls_[i];
            if (!pull.joint->Engine() || !pull.body->InWorld() || pull.gap > 10) {
                pulls_.erase(pulls_.begin() + long(i));
                continue;
            }
            const auto [mine, held] = Anchors(pull.joint, pull.body);
            const Vector2 to = pull.body->Position() + (held + pull.gap * pull.across - mine);
            Attempt([&] { pull.body->SetPosition(to); });
            pull.gap *= 1.2f;
            ++i;
        }
    }

    // The handlers' calls, drawn from their own seed: a few a step, also on the contact handed in.
    void Handle(Contacts::Contact* contact) {
        if (handled_ >= 3 || !handlerDraw_.Chance(0.05f)) return;
        ++handled_;
        Draw& d = handlerDraw_;
        const int what = d.Below(10);
        if (contact && what == 0) {
            contact->SetEnabled(false);
            return;
        }
        if (contact && what == 1) {
            const float friction = d.Between(0, 2), restitution = d.Between(0, 1);
            contact->SetFriction(friction);
            contact->SetRestitution(restitution);
            return;
        }
        if (!joints_.empty() && what == 2) {
            Joint* joint = joints_[size_t(d.Below(int(joints_.size())))];
            Attempt([&] { d.Chance(0.5f) ? Stretch(d, joint) : Tune(d, joint); });
            return;
        }
        Body* body = bodies_[size_t(d.Below(int(bodies_.size())))];
        Attempt([&] { Act(d, body); });
    }

    void Between() {
        for (size_t i = 1; i < bodies_.size(); ++i)
            if (draw_.Chance(0.04f)) Attempt([&] { Act(draw_, bodies_[i]); });
        if (!joints_.empty() && draw_.Chance(0.1f)) {
            Joint* joint = joints_[size_t(draw_.Below(int(joints_.size())))];
            Attempt([&] { Tune(draw_, joint); });
        }
        for (Joint* joint : joints_)
            if (draw_.Chance(0.03f)) Attempt([&] { Stretch(draw_, joint); });
        // Half of the pulls wrench an axle.
        if (!joints_.empty() && draw_.Chance(0.25f)) {
            const auto& from = !axles_.empty() && draw_.Chance(0.5f) ? axles_ : joints_;
            StartPull(draw_, from[size_t(draw_.Below(int(from.size())))]);
        }
        GoOnPulling();
        const int rare = draw_.Below(400);
        if (rare < 4) {
            Attempt([&] { MakeBody(); });
        } else if (rare < 10) {
            Attempt([&] { MakeJoint(); });
        } else if (rare == 10) {
            world.SetGravity(Vector2(draw_.Between(-10, 10), draw_.Between(-20, 20)));
        } else if (rare == 11) {
            world.ClearForces();
        } else if (rare == 12) {
            world.SetAutoClearForces(!world.AutoClearForces());
        } else if (rare == 13) {
            pause_ = true;
        } else if (rare < 20) {
            // What a query's callback changes waits for the query's end.
            const Vector2 at = Near();
            world.QueryAABB(
                [&](Fixture* f) {
                    Attempt([&] { Act(draw_, f->GetBody()); });
                    return draw_.Chance(0.5f);
                },
                Common::AABB{at - Vector2(3, 3), at + Vector2(3, 3)});
        } else if (rare < 24) {
            const Vector2 from = Near(), to = Near();
            world.RayCast(
                [&](Fixture* f, Vector2, Vector2, float fraction) {
                    Attempt([&] { Act(draw_, f->GetBody()); });
                    return draw_.Chance(0.5f) ? fraction : 1.0f;
                },
                from, to);
        } else if (rare == 24 && draw_.Chance(0.3f)) {
            world.Clear();
        } else if (rare < 28 && gravity_) {
            gravity_->SetPoint(Near());
        } else if (rare < 30 && shatterable_) {
            shatterable_->Break();
        } else if (rare == 30 && !world.ControllerList().empty()) {
            world.RemoveController(world.ControllerList().back());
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
    bool pause_ = false;
    std::vector<Pull> pulls_;
    Controllers::PointGravityController* gravity_ = nullptr;
    ShatterableBody* shatterable_ = nullptr;
    std::vector<Joint*> axles_;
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

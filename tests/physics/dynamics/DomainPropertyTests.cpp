// Seeded random worlds driven through the layer's public calls, every joint kind among them, with values drawn
// inside the domain, at its edges and outside it: nothing aborts, every step leaves the world finite without the
// post-step check stepping in, and every refusal leaves the world bit for bit as it was.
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
#include "physics/common/physicslogic/RayExplosion.h"
#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/ShatterableBody.h"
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
using Corbel::Framework::ArgumentException;
using Corbel::Framework::Vector2;

namespace DomainPropertyTest {
namespace {

// Draws values for one world.
struct Draw {
    // All randomness of a world comes from this one generator, so its seed alone fixes the run on
    // a given toolchain. Adding, removing or reordering a draw changes each later value, and a
    // seed then stands for a different world.
    std::mt19937 random;
    // The standard fixes the generator's sequence for a seed but not how the distributions turn it
    // into numbers, so a failing seed is best replayed with the same standard library.
    explicit Draw(unsigned seed) : random(seed) {}

    float Unit() { return std::uniform_real_distribution<float>(0, 1)(random); }
    // Both bounds of the distribution are inclusive, hence n - 1. It needs n of at least 1, so
    // callers picking from a list check for an empty one first.
    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    bool Chance(float p) { return Unit() < p; }

    // Mostly inside the range (spread over its powers of two), often at an edge, sometimes outside it.
    float In(const Domain::Range& r) {
        // One roll decides among the three: 70% inside, 15% at an edge, 15% outside. A call that
        // takes several such values is refused more often than one that takes a single value.
        const float roll = Unit();
        if (roll < 0.7f) return Inside(r);
        if (roll < 0.85f) return Edge(r);
        return Outside(r);
    }
    float Inside(const Domain::Range& r) {
        const float high = std::max(std::fabs(r.Low), std::fabs(r.High));
        // The exponent is uniform, not the value, so small magnitudes come up as often as large
        // ones. With high = 1024 the result lies between about 0.000001 and 1024, and 1 to 2 is as
        // likely as 512 to 1024.
        float v = high * std::exp2(-Unit() * 30);
        // Only a range that reaches below zero gets a sign flip; elsewhere a negative value would
        // just be clamped to Low.
        if (r.Low < 0 && Chance(0.5f)) v = -v;
        // The range need not be symmetric or reach near zero. For 0.5 to 8, a draw of 0.01 comes
        // back as 0.5, so such a range yields its low end more often.
        return std::clamp(v, r.Low, r.High);
    }
    float Edge(const Domain::Range& r) {
        const float inf = std::numeric_limits<float>::infinity();
        // Both ends belong to the range, so they must be accepted, and so must the float next to
        // each on the inner side. This catches a comparison that is strict where it should not be.
        switch (Below(4)) {
            case 0: return r.Low;
            case 1: return r.High;
            case 2: return std::nextafter(r.High, -inf);
            default: return std::nextafter(r.Low, inf);
        }
    }
    float Outside(const Domain::Range& r) {
        const float inf = std::numeric_limits<float>::infinity();
        // The first two cases miss the range by a single float step, the next by a wide margin.
        // NaN and the infinities follow, then values that are still finite but close to float's
        // maximum of about 3.4e38, where further arithmetic overflows.
        switch (Below(6)) {
            case 0: return std::nextafter(r.High, inf);
            case 1: return std::nextafter(r.Low, -inf);
            case 2: return r.High * 8;
            // NaN fails every ordered comparison, so a check written as "below Low or above High"
            // would let it through.
            case 3: return std::nanf("");
            case 4: return Chance(0.5f) ? inf : -inf;
            default: return Chance(0.5f) ? 3e38f : -3e38f;
        }
    }
    // The first form may put either coordinate outside the range. The second keeps both within it
    // and pairs an ordinary value with an extreme one.
    Vector2 Point(const Domain::Range& r) { return Chance(0.85f) ? Vector2(In(r), In(r)) : Vector2(Inside(r), Edge(r)); }
    // Sizes and places of an ordinary world, with now and then one from the domain's whole range.
    float Near(float scale) { return Chance(0.9f) ? (Unit() * 2 - 1) * scale : In(Domain::Coordinate); }
    // A joint's anchor on its body: near it, with now and then one from the anchors' whole range.
    float Anchor() { return Chance(0.9f) ? (Unit() * 2 - 1) * 2 : In(Domain::Anchor); }
    // Nine in ten sizes lie between 0.05 and 5.05, small enough for the bodies to fit among places
    // drawn within 30 units.
    float Size() { return Chance(0.9f) ? 0.05f + Unit() * 5 : In(Domain::Radius); }
    // Four in five densities lie between 2^-10 and 2^10, about 0.001 to 1024, so touching bodies
    // can differ in mass by a very large factor.
    float Density() { return Chance(0.8f) ? std::exp2(Unit() * 20 - 10) : In(Domain::Density); }
};

// One random world together with the pointers its calls are aimed at. Act is the entry point: it
// takes a snapshot, then steps or makes one random call, and compares snapshots if that was
// refused. Only bodies and joints made by MakeBody and MakeJoint are listed here; the floor and
// shatterable bodies are in the world but are not picked.
struct World {
    PhysicsWorld world{Vector2(0, 10)};
    Draw draw;
    // RemoveBody and RemoveJoint do not take entries out of these lists, so later calls can also
    // be aimed at something already removed from the world.
    std::vector<Body*> bodies;
    std::vector<Joint*> joints;
    // The test sums both over its worlds to prove that enough refusals and steps took place. Only
    // steps that Step accepted are counted.
    int refusals = 0, steps = 0;

    explicit World(unsigned seed) : draw(seed) {}

    // Returns null while the list is empty, which happens when each body so far was refused or
    // after Clear, so callers test the result.
    Body* AnyBody() { return bodies.empty() ? nullptr : bodies[size_t(draw.Below(int(bodies.size())))]; }
    Joint* AnyJoint() { return joints.empty() ? nullptr : joints[size_t(draw.Below(int(joints.size())))]; }
    template <typename J>
    J* AnyJointOf(JointType type) {
        // Collects the joints of the wanted type first so that each has the same chance. The cast
        // is unchecked: J must be a class that every joint reporting this type derives from.
        std::vector<J*> of;
        for (Joint* j : joints)
            if (j->GetJointType() == type) of.push_back(static_cast<J*>(j));
        return of.empty() ? nullptr : of[size_t(draw.Below(int(of.size())))];
    }

    void MakeBody() {
        const Vector2 at(draw.Near(30), draw.Near(30));
        Body* body = nullptr;
        switch (draw.Below(3)) {
            case 0: body = BodyBuilder::CreateRectangleAt(world, draw.Size(), draw.Size(), draw.Density(), at); break;
            case 1: body = BodyBuilder::CreateCircleAt(world, draw.Size(), draw.Density(), at); break;
            default: body = BodyBuilder::CreateEllipseAt(world, draw.Size(), draw.Size(), 6, draw.Density(), at); break;
        }
        // A builder that refuses its arguments throws before this line, so a refused body never
        // enters the list.
        bodies.push_back(body);
        // Refused changes of type are caught here and not in Act. By now the body exists, so Act
        // would compare against a snapshot taken before it was added and report a false change.
        // One time in five the builder's own type is kept.
        if (draw.Chance(0.8f)) Refusable([&] { body->SetBodyType(draw.Chance(0.9f) ? BodyType::Dynamic : BodyType::Kinematic); });
    }

    // One joint of a kind chosen at random between bodies chosen at random.
    void MakeJoint() {
        Body* a = AnyBody();
        Body* b = AnyBody();
        // Two different bodies are required even for the kinds that tie a single body to the
        // world, so with fewer than two listed bodies no joint is made.
        if (!a || !b || a == b) return;
        const Vector2 anchor(draw.Anchor(), draw.Anchor());
        const Vector2 axis(draw.Near(1), draw.Near(1));
        Joint* made = nullptr;
        // Numbers 0 to 19 have their own case and 20 falls to the default, so each kind of
        // construction is equally likely. A new case needs the bound raised with it.
        switch (draw.Below(21)) {
            case 0: made = JointBuilder::CreateRevoluteJoint(world, a, b, anchor); break;
            case 1: made = JointBuilder::CreateFixedRevoluteJoint(world, a, anchor, a->GetWorldPoint(anchor)); break;
            case 2: made = JointBuilder::CreatePrismaticJoint(world, a, b, anchor, axis); break;
            case 3: made = JointBuilder::CreateFixedPrismaticJoint(world, a, a->Position(), axis); break;
            case 4: made = JointBuilder::CreateLineJoint(world, a, b, b->Position(), axis); break;
            // Kinds built by hand are moved into the world, which then owns them; the pointer that
            // AddJoint returns is the one to keep.
            case 5: made = world.AddJoint(std::make_unique<WorldLineJoint>(a, a->Position(), axis)); break;
            case 6: made = JointBuilder::CreateWeldJoint(world, a, b, a->Position()); break;
            case 7: made = JointBuilder::CreateDistanceJoint(world, a, b, anchor, Vector2::Zero); break;
            case 8: made = JointBuilder::CreateFixedDistanceJoint(world, a, anchor, Vector2(draw.Near(30), draw.Near(30))); break;
            case 9: made = world.AddJoint(std::make_unique<RopeJoint>(a, b, anchor, Vector2::Zero)); break;
            case 10: made = JointBuilder::CreateFrictionJoint(world, a, b, anchor, Vector2::Zero); break;
            case 11: made = JointBuilder::CreateWorldFrictionJoint(world, a, anchor); break;
            case 12:
                // Gravity points along positive Y, so an offset of -5 puts each pulley's fixed
                // point five units above its body.
                made = JointBuilder::CreatePulleyJoint(world, a, b, a->Position() + Vector2(0, -5), b->Position() + Vector2(0, -5),
                                                       Vector2::Zero, Vector2::Zero, draw.In(Domain::PulleyRatio));
                break;
            case 13: {
                // A gear couples two joints that already exist. When a kind has not been made yet,
                // both picks are the same joint, or one has left the world, nothing is built and
                // made stays null.
                Joint* pinA = AnyJointOf<Joint>(draw.Chance(0.5f) ? JointType::Revolute : JointType::Prismatic);
                Joint* pinB = AnyJointOf<Joint>(draw.Chance(0.5f) ? JointType::WorldRevolute : JointType::Revolute);
                if (pinA && pinB && pinA != pinB && pinA->InWorld() && pinB->InWorld())
                    made = JointBuilder::CreateGearJoint(world, pinA, pinB, draw.In(Domain::GearRatio));
                break;
            }
            case 14: made = world.AddJoint(std::make_unique<WorldMouseJoint>(a, a->Position() + anchor)); break;
            case 15:
                made = JointBuilder::CreateRangeJoint(world, a, b, anchor, Vector2::Zero, draw.In(Domain::Length),
                                                      draw.In(Domain::Length));
                break;
            case 16: made = JointBuilder::CreateRelativeAngleJoint(world, a, b); break;
            case 17: made = JointBuilder::CreateWorldAngleJoint(world, a); break;
            // Whole definitions handed in before the joint joins the world.
            case 18: {
                auto j = std::make_unique<RevoluteJoint>(a, b, Vector2::Zero, Vector2::Zero);
                b2RevoluteJointDef d = j->Definition();
                d.localAnchorA.Set(draw.Anchor(), draw.Anchor());
                d.localAnchorB.Set(draw.Anchor(), draw.Anchor());
                d.enableLimit = draw.Chance(0.5f);
                // Forcing the signs keeps the lower limit at or below the upper one: draws of 0.5
                // and -2 give -0.5 and 2. A refusal then comes from a value outside the domain and
                // not from swapped limits.
                d.lowerAngle = -std::fabs(draw.In(Domain::Angle));
                d.upperAngle = std::fabs(draw.In(Domain::Angle));
                d.enableMotor = draw.Chance(0.5f);
                d.motorSpeed = draw.In(Domain::Spin);
                d.maxMotorTorque = draw.In(Domain::MotorForce);
                // The edited copy has no effect until it is handed back, and that must happen
                // before the move below, after which j is empty.
                j->SetDefinition(d);
                made = world.AddJoint(std::move(j));
                break;
            }
            case 19: {
                auto j = std::make_unique<DistanceJoint>(a, b, Vector2::Zero, Vector2::Zero);
                b2DistanceJointDef d = j->Definition();
                d.localAnchorA.Set(draw.Anchor(), draw.Anchor());
                d.length = draw.In(Domain::Length);
                // Comparing with length keeps minLength <= length <= maxLength. With length 4,
                // draws of 2 and 9 give 2 and 9, while draws of 9 and 2 both fall back to 4. A NaN
                // drawn for either bound also falls back to length.
                d.minLength = std::min(d.length, draw.In(Domain::Length));
                d.maxLength = std::max(d.length, draw.In(Domain::Length));
                d.stiffness = draw.In(Domain::Stiffness);
                d.damping = draw.In(Domain::SpringDamping);
                j->SetDefinition(d);
                made = world.AddJoint(std::move(j));
                break;
            }
            default: {
                auto j = std::make_unique<PrismaticJoint>(a, b, Vector2::Zero, Vector2::Zero, Vector2(1, 0));
                b2PrismaticJointDef d = j->Definition();
                d.localAnchorB.Set(draw.Anchor(), draw.Anchor());
                // The axis is handed over without being normalised, so its length is mostly
                // between zero and about 1.4 and now and then far larger.
                d.localAxisA.Set(draw.Near(1), draw.Near(1));
                d.enableLimit = draw.Chance(0.5f);
                d.lowerTranslation = -std::fabs(draw.In(Domain::Translation));
                d.upperTranslation = std::fabs(draw.In(Domain::Translation));
                d.enableMotor = draw.Chance(0.5f);
                d.motorSpeed = draw.In(Domain::Speed);
                d.maxMotorForce = draw.In(Domain::MotorForce);
                j->SetDefinition(d);
                made = world.AddJoint(std::move(j));
                break;
            }
        }
        // Skipped when the gear case found no usable pair. A refused joint has already left the
        // method by its exception.
        if (made) joints.push_back(made);
    }

    // A setter of a body, fixture, joint or the world, with a drawn value.
    void Call() {
        Body* body = AnyBody();
        Joint* joint = AnyJoint();
        // Numbers 40 to 49 have no case and go to JointCall, so a fifth of the calls are joint
        // setters. Any call on a body or joint does nothing when there is none to pick.
        switch (draw.Below(50)) {
            case 0: MakeBody(); break;
            case 1: case 2: MakeJoint(); break;
            case 3: if (body) body->SetPosition(draw.Point(Domain::Coordinate)); break;
            case 4: if (body) body->SetTransform(Vector2(draw.Near(30), draw.Near(30)), draw.In(Domain::Angle)); break;
            case 5: if (body) body->SetLinearVelocity(draw.Point(Domain::Speed)); break;
            case 6: if (body) body->SetAngularVelocity(draw.In(Domain::Spin)); break;
            case 7: if (body) body->SetCentreMotion(draw.Point(Domain::Speed), draw.In(Domain::Spin)); break;
            case 8: if (body) body->SetLinearDamping(draw.In(Domain::Damping)); break;
            case 9: if (body) body->SetAngularDamping(draw.In(Domain::Damping)); break;
            case 10: if (body) body->SetGravityScale(draw.In(Domain::GravityScale)); break;
            case 11:
                if (body) body->SetBodyType(BodyType(draw.Below(3)));
                break;
            case 12: if (body) body->SetFixedRotation(draw.Chance(0.5f)); break;
            case 13: if (body) body->SetIsBullet(draw.Chance(0.5f)); break;
            case 14: if (body) body->SetEnabled(draw.Chance(0.8f)); break;
            case 15: if (body) body->SetAwake(draw.Chance(0.5f)); break;
            // The scaling brings down finite draws, so 3e38 becomes 3e18, while NaN and infinity
            // pass through unchanged and still reach ApplyForce.
            case 16: if (body) body->ApplyForce(Vector2(draw.In(Domain::JointForce), draw.In(Domain::JointForce)) * 1e-20f); break;
            case 17: if (body) body->ApplyForce(draw.Point(Domain::Speed), body->GetWorldPoint(Vector2(draw.Near(3), 0))); break;
            case 18: if (body) body->ApplyTorque(draw.In(Domain::Acceleration)); break;
            // The torque is drawn from the acceleration range as it is, with no scaling by the
            // body's inertia.
            case 19: if (body) body->ApplyLinearImpulse(draw.Point(Domain::Speed) * body->Mass()); break;
            // An impulse divided by mass is a change of velocity, so multiplying by the mass makes
            // the drawn speed the change asked for, whether the body is light or heavy.
            case 20: if (body) body->ApplyAngularImpulse(draw.In(Domain::Spin) * body->GetInertia()); break;
            // Inertia plays the part of mass here: the drawn spin is the change of spin asked for.
            case 21: if (body) body->SetFriction(draw.In(Domain::Friction)); break;
            case 22: if (body) body->SetRestitution(draw.In(Domain::Restitution)); break;
            case 23:
                if (body) FixtureBuilder::AttachCircle(draw.Size(), draw.Density(), body, Vector2(draw.Near(3), draw.Near(3)));
                break;
            case 24:
                // Needs at least two fixtures, so this call never takes a body's last one.
                if (body && body->FixtureList().size() > 1) body->DestroyFixture(body->FixtureList()[0]);
                break;
            case 25: world.SetGravity(draw.Chance(0.7f) ? Vector2(0, 10) : draw.Point(Domain::Gravity)); break;
            // The extra roll keeps removal rare, about 0.6% of calls, so that most worlds keep
            // enough bodies to work with.
            case 26: if (body && draw.Chance(0.3f)) world.RemoveBody(body); break;
            case 27: if (joint && draw.Chance(0.3f)) world.RemoveJoint(joint); break;
            case 28: if (joint) joint->BreakForce = draw.Chance(0.5f) ? draw.In(Domain::JointForce) : 1e30f; break;
            case 29: world.ProcessChanges(); break;
            case 30: if (body) body->SetRotation(draw.In(Domain::Angle)); break;
            case 31: if (body) body->SetSleepingAllowed(draw.Chance(0.5f)); break;
            case 32:
                // The point lies off the body's origin, so the same push can change the spin as
                // well as the velocity.
                if (body) body->ApplyLinearImpulse(draw.Point(Domain::Speed) * body->Mass(), body->GetWorldPoint(Vector2(0, draw.Near(3))));
                break;
            case 33:
                if (body && !body->FixtureList().empty()) {
                    Fixture* f = body->FixtureList()[size_t(draw.Below(int(body->FixtureList().size())))];
                    // The second roll applies to the remaining 60%, which gives 40% friction, 36%
                    // restitution and 24% sensor changes.
                    if (draw.Chance(0.4f)) f->SetFriction(draw.In(Domain::Friction));
                    else if (draw.Chance(0.6f)) f->SetRestitution(draw.In(Domain::Restitution));
                    else f->SetIsSensor(draw.Chance(0.5f));
                }
                break;
            case 34:
                if (body) FixtureBuilder::AttachRectangle(draw.Size(), draw.Size(), draw.Density(), Vector2(draw.Near(3), draw.Near(3)), body);
                break;
            case 35: {
                const Vector2 from(draw.Near(40), draw.Near(40)), to(draw.Near(40), draw.Near(40));
                // The result is ignored and nothing is added to the lists, so later random calls
                // are not aimed at pieces of a cut.
                Common::PolygonCutter::Cut(world, from, to, draw.Chance(0.8f) ? 0.01f : draw.In(Domain::Length));
                break;
            }
            case 36: {
                Common::PhysicsLogic::RayExplosion explosion(&world);
                explosion.Activate(Vector2(draw.Near(30), draw.Near(30)), draw.Size() * 4, draw.In(Domain::JointForce) * 1e-9f);
                break;
            }
            case 37: {
                // An L of six points, which the builder's ear clipping splits in two (it takes outlines from a
                // thousandth of a unit).
                const float size = draw.Chance(0.9f) ? 0.05f + draw.Unit() * 5 : std::exp2(draw.Unit() * 18);
                const Common::VertexList outline{{0, 0}, {2 * size, 0}, {2 * size, size}, {size, size}, {size, 2 * size}, {0, 2 * size}};
                auto* shatter = BodyBuilder::CreateShatterableBody(world, outline, draw.Density());
                Body* main = shatter->MainBody;
                // The shatterable body is already in the world, so a refused placement or spin has
                // to be checked against a snapshot taken now. Thrown on to Act, it would be
                // compared with the world before the body existed.
                Refusable([&] { main->SetTransform(Vector2(draw.Near(30), draw.Near(30)), draw.In(Domain::Angle)); });
                if (draw.Chance(0.5f)) Refusable([&] { main->SetAngularVelocity(draw.In(Domain::Spin)); });
                // Breaking comes after the move and the spin, so it works on a body that may
                // already be far from the origin and turning.
                if (draw.Chance(0.5f)) shatter->Break();
                break;
            }
            case 38:
                if (draw.Chance(0.1f)) {
                    // Both lists must be emptied along with the world, or later picks would return
                    // bodies and joints that the cleared world no longer holds.
                    world.Clear();
                    bodies.clear();
                    joints.clear();
                }
                break;
            case 39: if (joint) joint->SetCollideConnected(draw.Chance(0.5f)); break;
            default: JointCall(); break;
        }
    }

    // One setter of a joint, chosen at random among its kind's.
    void JointCall() {
        Joint* joint = AnyJoint();
        // With no joint made yet, or after Clear, the call counts as an action that does nothing.
        if (!joint) return;
        const int pick = draw.Below(5);
        // Each case casts without a check to one class, shared by the kind between two bodies and
        // its world variant where both are named. A type added to a label must derive from the
        // class cast to there.
        switch (joint->GetJointType()) {
            case JointType::Revolute: case JointType::WorldRevolute: {
                auto* j = static_cast<RevoluteJoint*>(joint);
                // Both values are drawn whichever setter is picked, then sorted for SetLimits so
                // that draws of 2 and -1 arrive as -1 and 2.
                const float x = draw.In(Domain::Angle), y = draw.In(Domain::Angle);
                if (pick == 0) j->EnableLimit(draw.Chance(0.5f));
                if (pick == 1) j->EnableMotor(draw.Chance(0.5f));
                if (pick == 2) j->SetLimits(std::min(x, y), std::max(x, y));
                if (pick == 3) j->SetMotorSpeed(draw.In(Domain::Spin));
                if (pick == 4) j->SetMaxMotorTorque(draw.In(Domain::MotorForce));
                break;
            }
            case JointType::Prismatic: case JointType::WorldPrismatic: {
                auto* j = static_cast<PrismaticJoint*>(joint);
                const float l = draw.In(Domain::Translation), u = draw.In(Domain::Translation);
                if (pick == 0) j->EnableLimit(draw.Chance(0.5f));
                if (pick == 1) j->EnableMotor(draw.Chance(0.5f));
                if (pick == 2) j->SetLimits(std::min(l, u), std::max(l, u));
                if (pick == 3) j->SetMotorSpeed(draw.In(Domain::Speed));
                if (pick == 4) j->SetMaxMotorForce(draw.In(Domain::MotorForce));
                break;
            }
            case JointType::Line: case JointType::WorldLine: {
                auto* j = static_cast<LineJoint*>(joint);
                if (pick <= 1) j->EnableMotor(draw.Chance(0.5f));
                // A line joint's motor takes a spin and a torque, unlike the prismatic one, which
                // takes a speed and a force.
                if (pick == 2 || pick == 3) j->SetMotorSpeed(draw.In(Domain::Spin));
                if (pick == 4) j->SetMaxMotorTorque(draw.In(Domain::MotorForce));
                break;
            }
            case JointType::Distance: case JointType::WorldDistance:
                static_cast<DistanceJoint*>(joint)->SetLength(draw.In(Domain::Length));
                break;
            case JointType::Rope: static_cast<RopeJoint*>(joint)->SetMaxLength(draw.In(Domain::Length)); break;
            case JointType::Friction: case JointType::WorldFriction: {
                auto* j = static_cast<FrictionJoint*>(joint);
                if (pick < 2)
                    j->SetMaxForce(draw.In(Domain::JointForce));
                else
                    j->SetMaxTorque(draw.In(Domain::JointForce));
                break;
            }
            case JointType::Gear: static_cast<GearJoint*>(joint)->SetRatio(draw.In(Domain::GearRatio)); break;
            case JointType::WorldMouse: {
                auto* j = static_cast<WorldMouseJoint*>(joint);
                if (pick == 0) j->SetTarget(draw.Point(Domain::Coordinate));
                if (pick == 1) j->SetMaxForce(draw.In(Domain::JointForce));
                if (pick == 2) j->SetFrequency(draw.In(Domain::Frequency));
                if (pick >= 3) j->SetDampingRatio(draw.In(Domain::DampingRatio));
                break;
            }
            case JointType::Range: {
                // Public fields: one outside the domain leaves the joint out until it is back.
                auto* j = static_cast<RangeJoint*>(joint);
                if (pick == 0) j->Frequency = draw.In(Domain::Frequency);
                if (pick == 1) j->DampingRatio = draw.In(Domain::DampingRatio);
                if (pick == 2) j->MinLength = draw.In(Domain::Length);
                if (pick >= 3) j->MaxLength = draw.In(Domain::Length);
                break;
            }
            case JointType::RelativeAngle: case JointType::WorldAngle: {
                auto* j = static_cast<AngleJoint*>(joint);
                if (pick <= 1) j->SetTargetAngle(draw.In(Domain::Angle));
                // BiasFactor, Softness and ImpulseLimit are plain fields: assigning to them cannot
                // throw, so an outside value is stored and meets the world only afterwards.
                if (pick == 2) j->BiasFactor = draw.In(Domain::BiasFactor);
                if (pick == 3) j->Softness = draw.In(Domain::Softness);
                if (pick == 4)
                    j->ImpulseLimit = draw.Chance(0.5f) ? draw.In(Domain::JointForce) : std::numeric_limits<float>::max();
                break;
            }
            // Kinds without a case, the weld and pulley joints among them, get no call here.
            default: break;
        }
    }

    // What is not finite, for the failure's message.
    std::string Describe() {
        // Called only when an assertion fails, since the message after << is not evaluated
        // otherwise. It lists the whole world and leaves finding the bad value to the reader.
        std::ostringstream out;
        for (const Body* b : world.BodyList())
            out << "body " << b->Serial() << " type " << int(b->GetBodyType()) << " at " << b->Position().X << ","
                << b->Position().Y << " v " << b->LinearVelocity().X << "," << b->LinearVelocity().Y << " w "
                << b->AngularVelocity() << " m " << b->Mass() << " fixed " << b->FixedRotation() << "\n";
        for (const Joint* j : world.JointList())
            out << "joint " << int(j->GetJointType()) << " on " << j->BodyA()->Serial() << "/"
                << (j->BodyB() ? j->BodyB()->Serial() : -1) << " reaction " << j->GetReactionForce(60).X << ","
                << j->GetReactionForce(60).Y << " " << j->GetReactionTorque(60) << " engine " << (j->Engine() != nullptr)
                << "\n";
        for (const Joint* j : world.JointList())
            if (j->GetJointType() == JointType::WorldMouse) {
                auto* m = static_cast<const WorldMouseJoint*>(j);
                out << "mouse target " << m->Target().X << "," << m->Target().Y << " force " << m->MaxForce()
                    << " hz " << m->Frequency() << " ratio " << m->DampingRatio() << "\n";
            }
        return out.str();
    }

    // A call that may be refused; a refusal must leave the world as it was.
    void Refusable(const std::function<void()>& call) {
        // Used for calls nested in a larger action that has already changed the world. The
        // snapshot is taken just before the inner call, and a refusal ends here, so the outer
        // action carries on.
        const auto before = PhysicsTest::Snapshot(world);
        try {
            call();
        } catch (const ArgumentException& e) {
            ++refusals;
            ASSERT_EQ(PhysicsTest::Snapshot(world), before) << "a refusal changed the world: " << e.what();
        }
    }

    // A call, or a step; a refused call must leave the world as it was.
    void Act() {
        // With nothing queued, a refusal must also leave nothing queued.
        const bool settled = draw.Chance(0.5f);
        // Must come before the snapshot, so that applying older queued changes is not mistaken for
        // an effect of the call.
        if (settled) world.ProcessChanges();
        const auto before = PhysicsTest::Snapshot(world);
        try {
            if (draw.Chance(0.3f)) {
                // One step in five takes its length from the time step's range, outside values
                // included, and those are expected to be refused like any other argument.
                const float dt = draw.Chance(0.8f) ? 1.0f / 60.0f : draw.In(Domain::TimeStep);
                world.Step(dt);
                // Not reached when Step throws, so a refused step counts as a refusal only.
                ++steps;
                // The finiteness check takes a step rate, normally 1 / dt, so 60 for a step of
                // 1/60. Should Step accept a dt outside the domain, such as zero, the rate falls
                // back to 60 and the division is avoided.
                ASSERT_TRUE(PhysicsTest::AllFinite(world, Domain::Within(dt, Domain::TimeStep) ? 1 / dt : 60)) << "after a step of " << dt << "\n" << Describe();
            } else {
                Call();
            }
        } catch (const ArgumentException& e) {
            ++refusals;
            // Applies anything the refused call may have queued before failing, so that it shows
            // up in the comparison. Without the earlier flush this would also apply older changes
            // and report them wrongly, hence the same condition.
            if (settled) world.ProcessChanges();
            ASSERT_EQ(PhysicsTest::Snapshot(world), before) << "a refusal changed the world: " << e.what();
        }
    }
};

// Several thousand worlds in shards, each a seeded world of some bodies, joints and about sixty calls and steps.
class DomainProperty : public testing::TestWithParam<int> {};

// Each world goes through three stages: a floor with up to six bodies and four joints, then up to
// sixty random actions, then thirty plain steps. Failures are looked for after each action, and
// what was written to stderr is searched at the end of each world.
TEST_P(DomainProperty, RandomWorldsStayFiniteAndRefusalsChangeNothing) {
    constexpr int WorldsPerShard = 250;
    int refusals = 0, steps = 0;
    for (int w = 0; w < WorldsPerShard; ++w) {
        // Gives each world its own seed across shards: shard 3, world 7 runs seed 757. Changing
        // WorldsPerShard changes which shard a seed belongs to.
        const unsigned seed = unsigned(GetParam() * WorldsPerShard + w);
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Each world stops at its own first failure.
        const auto* result = testing::UnitTest::GetInstance()->current_test_info()->result();
        // The result object covers the whole test, so failures of earlier worlds are counted too.
        // Comparing with the count at the start of this world lets it run even if an earlier one
        // failed.
        const int failuresBefore = result->total_part_count();
        auto failed = [&] { return result->total_part_count() != failuresBefore; };
        // Only one capture may be active at a time, so each pass must reach GetCapturedStderr
        // below. Do not add a return, continue or ASSERT in between.
        testing::internal::CaptureStderr();
        World run(seed);
        // A floor 200 wide whose top is at Y 39, below the usual starting places since gravity
        // points to positive Y. It is not in run.bodies, so no random call picks it.
        BodyBuilder::CreateRectangleAt(run.world, 200, 2, 1, Vector2(0, 40));
        for (int i = 0; i < 10; ++i) {
            try {
                // Bodies are tried first because joints need two of them. Refusals caught here are
                // neither counted nor compared, and merely leave the world with fewer bodies or
                // joints.
                if (i < 6)
                    run.MakeBody();
                else
                    run.MakeJoint();
            } catch (const ArgumentException&) {
            }
        }
        // A failed ASSERT inside Act returns only from Act, so the loop has to ask for failures
        // itself.
        for (int i = 0; i < 60 && !failed(); ++i) run.Act();
        bool finite = true;
        // Half a second of ordinary steps lets the effects of the last calls play out, including
        // changes still queued. These steps do not count towards the total.
        for (int i = 0; i < 30 && finite && !failed(); ++i) {
            run.world.Step(1.0f / 60.0f);
            finite = PhysicsTest::AllFinite(run.world);
        }
        EXPECT_TRUE(finite) << run.Describe();
        // The post-step check never had to put a body back.
        const std::string said = testing::internal::GetCapturedStderr();
        // The text must match what the post-step check writes to stderr; if that message is
        // reworded, change it here too. The report is cut to 500 characters because a bad world
        // may repeat the message many times.
        EXPECT_EQ(said.find("beyond float's range"), std::string::npos) << said.substr(0, 500) << run.Describe();
        refusals += run.refusals;
        steps += run.steps;
    }
    // The draws reach both sides of the domain.
    EXPECT_GT(refusals, WorldsPerShard);
    // About 18 of 60 actions are steps, some 4500 in a full shard, so the bound fails only if
    // stepping nearly stops.
    EXPECT_GT(steps, WorldsPerShard);
}

// Sixteen shards of 250 worlds run seeds 0 to 3999. Each shard is a test of its own, so a runner
// can spread them over processes and a failure names its shard.
INSTANTIATE_TEST_SUITE_P(Shards, DomainProperty, testing::Range(0, 16));

}  // namespace
}  // namespace DomainPropertyTest

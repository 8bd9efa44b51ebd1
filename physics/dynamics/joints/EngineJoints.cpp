#include "physics/dynamics/joints/EngineJoints.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iostream>
#include <limits>

#include "framework/core/Exceptions.h"
#include "physics/common/Domain.h"
#include "physics/common/FiniteChecks.h"
#include "physics/dynamics/Body.h"

namespace GirderPhysics::Dynamics::Joints {

namespace Domain = Common::Domain;

namespace {

b2Vec2 V(Vector2 v) { return b2Vec2(v.X, v.Y); }

// A point or axis handed in by the caller.
b2Vec2 V(Vector2 v, const char* name) {
    Domain::Require(v, Domain::Coordinate, name);
    return V(v);
}

// A point on a body, given or worked out from the named argument.
b2Vec2 OnBody(Vector2 v, const char* name) {
    Domain::Require(v, Domain::Anchor, name);
    return V(v);
}

// Body B's angle less body A's, which the joint holds.
float AngleBetween(const Body* bodyA, const Body* bodyB) {
    const float angle = bodyB->Rotation() - bodyA->Rotation();
    Domain::Require(angle, Domain::RelativeAngle, "bodyB");
    return angle;
}

b2Vec2 Unit(Vector2 v, const char* name) {
    b2Vec2 u = V(v, name);
    u.Normalize();
    return u;
}

// Limits the engine asserts on: in range, the lower one not above the upper one.
void RequireLimits(float lower, float upper, const Domain::Range& range) {
    Domain::Require(lower, range, "lower");
    Domain::Require(upper, range, "upper");
    if (lower > upper) throw Corbel::Framework::ArgumentException("The lower limit is above the upper limit.", "lower");
}


const char* const Crossed = "The lower limit is above the upper limit.";

b2Joint* Refuse() {
    std::cerr << "A joint whose bodies are not in the world was left out of the engine\n";
    return nullptr;
}

// A body as the engine's position pass takes it: mass centre, angle, local centre and inverse masses.
struct Placed {
    b2Vec2 c;
    float a;
    b2Vec2 localCenter;
    float invMass = 0;
    float invI = 0;
};

Placed PlaceOf(const b2Body* body) {
    Placed p{body->GetWorldCenter(), body->GetAngle(), body->GetLocalCenter()};
    if (body->GetType() != b2_dynamicBody) return p;
    const float mass = body->GetMass();
    if (mass > 0) p.invMass = 1.0f / mass;
    if (!body->IsFixedRotation()) {
        const float inertia = body->GetInertia() - mass * b2Dot(p.localCenter, p.localCenter);
        if (inertia > 0) p.invI = 1.0f / inertia;
    }
    return p;
}

// The turns the correction gives both bodies, each within what one step may turn a body (NaN is not).
bool TurnsWithinStep(float turnA, float turnB) {
    return std::fabs(turnA) <= b2_maxRotation && std::fabs(turnB) <= b2_maxRotation;
}

// The point part of the engine's position pass for two anchors: the lever arms, the error between the anchors,
// and the mass matrix's upper 2 by 2 block.
struct PointError {
    PointError(const Placed& A, const Placed& B, b2Vec2 localAnchorA, b2Vec2 localAnchorB)
        : rA(b2Mul(b2Rot(A.a), localAnchorA - A.localCenter)), rB(b2Mul(b2Rot(B.a), localAnchorB - B.localCenter)) {
        C = B.c + rB - A.c - rA;
        const float mA = A.invMass, mB = B.invMass, iA = A.invI, iB = B.invI;
        K.ex.x = mA + mB + rA.y * rA.y * iA + rB.y * rB.y * iB;
        K.ey.x = -rA.y * rA.x * iA - rB.y * rB.x * iB;
        K.ex.y = K.ey.x;
        K.ey.y = mA + mB + rA.x * rA.x * iA + rB.x * rB.x * iB;
    }
    b2Vec2 rA, rB, C;
    b2Mat22 K;
};

// The axis part of the engine's position pass for a prismatic or line joint: the lever arms, the error between the
// anchors, the axis's perpendicular in world terms and the lever arms across it (body A's is the whole distance
// between the bodies).
struct AxisError {
    AxisError(const Placed& A, const Placed& B, b2Vec2 localAnchorA, b2Vec2 localAnchorB, b2Vec2 localAxisA)
        : rA(b2Mul(b2Rot(A.a), localAnchorA - A.localCenter)), rB(b2Mul(b2Rot(B.a), localAnchorB - B.localCenter)) {
        d = B.c + rB - A.c - rA;
        localAxisA.Normalize();
        perp = b2Mul(b2Rot(A.a), b2Cross(1.0f, localAxisA));
        sA = b2Cross(d + rA, perp);
        sB = b2Cross(rB, perp);
    }
    // Body A's lever arm across the axis spans the whole gap between the anchors: held to what an anchor's
    // distance from its body may be, on either side (Domain::Anchor), while the bodies lie farther apart along
    // the axis the engine cannot step the joint.
    bool LeversWithinAnchors() const {
        return std::fabs(sA) <= 2 * Domain::Anchor.High && std::fabs(sB) <= 2 * Domain::Anchor.High;
    }
    b2Vec2 rA, rB, d, perp;
    float sA, sB;
};

// Whether float resolves the determinant of a joint's mass matrix, which the engine inverts in float to solve the
// joint: the products it sums must leave the determinant well above their rounding. A lever arm long for its
// body's inertia makes the products large and the determinant small (by the fourth power of the ratio for a weld,
// the square for a pin), and past that the inverse is noise, often of the wrong sign, and the solver's impulses
// run away within a step. A matrix of zeros the engine skips.
bool Resolvable(std::initializer_list<double> products, double determinant) {
    double size = 0;
    for (double p : products) size += std::fabs(p);
    return size == 0 || determinant > Judging::ResolvedEpsilons * double(b2_epsilon) * size;
}

bool Resolvable(const b2Mat22& K) {
    const double a = K.ex.x, b = K.ey.x, c = K.ex.y, d = K.ey.y;
    return Resolvable({a * d, b * c}, a * d - b * c);
}

bool Resolvable(const b2Mat33& K) {
    const double a = K.ex.x, b = K.ey.x, c = K.ez.x, d = K.ex.y, e = K.ey.y, f = K.ez.y, g = K.ex.z, h = K.ey.z,
                 i = K.ez.z;
    return Resolvable({a * e * i, b * f * g, c * d * h, c * e * g, b * d * i, a * f * h},
                      a * e * i + b * f * g + c * d * h - c * e * g - b * d * i - a * f * h);
}

// The determinant the bounds ask of a matrix, over the sum of its products: what the full judgement asks, with the
// bounds' margin.
constexpr double SureShare = Judging::Margin * Judging::ResolvedEpsilons * double(b2_epsilon);

double Length(b2Vec2 v) { return std::sqrt(double(v.x) * v.x + double(v.y) * v.y); }

// The point part of a joint's mass matrix (PointError's K) for two anchors, as it is at any turn of the bodies:
// symmetric, with the trace 2m + S and the determinant m^2 + mS + iA iB (rA x rB)^2, m the inverse masses' sum and S
// the sum of each inverse inertia times its lever arm squared; its entries' products sum to at most 2 (m + S/2)^2.
struct PointMatrix {
    PointMatrix(const EngineMass& A, const EngineMass& B, b2Vec2 anchorA, b2Vec2 anchorB)
        : leverA(Length(anchorA - A.localCenter)), leverB(Length(anchorB - B.localCenter)),
          m(double(A.inverseMass) + B.inverseMass),
          S(A.inverseInertia * leverA * leverA + B.inverseInertia * leverB * leverB), least(m * m + m * S),
          half(m + S / 2) {}
    // Float resolves it at any turn, with the bounds' margin.
    bool Sure() const { return m > 0 && least >= SureShare * 2 * half * half; }
    double leverA, leverB, m, S, least, half;
};

// What the anchors and mass centres add to the rounding of a gap between anchors.
float Reach(const EngineMass& A, const EngineMass& B, b2Vec2 anchorA, b2Vec2 anchorB) {
    return float(std::fabs(anchorA.x) + std::fabs(anchorA.y) + std::fabs(anchorB.x) + std::fabs(anchorB.y) +
                 std::fabs(A.localCenter.x) + std::fabs(A.localCenter.y) + std::fabs(B.localCenter.x) +
                 std::fabs(B.localCenter.y));
}

}  // namespace

namespace {

struct Setting {
    float value;
    const Domain::Range& range;
};

// The range's message of the first setting outside its range, or null.
const char* FirstProblem(std::initializer_list<Setting> settings) {
    for (const Setting& s : settings)
        if (!Domain::Within(s.value, s.range)) return s.range.Message;
    return nullptr;
}

const char* PointProblem(std::initializer_list<b2Vec2> points, const Domain::Range& range = Domain::Coordinate) {
    for (const b2Vec2& p : points)
        if (const char* problem = FirstProblem({{p.x, range}, {p.y, range}})) return problem;
    return nullptr;
}

template <typename... P>
const char* Either(P... problems) {
    for (const char* p : {problems...})
        if (p) return p;
    return nullptr;
}

// The two local anchors: on the bodies, or A on the world's ground.
const char* AnchorProblem(b2Vec2 a, b2Vec2 b, bool groundA) {
    return Either(PointProblem({a}, groundA ? Domain::Coordinate : Domain::Anchor), PointProblem({b}, Domain::Anchor));
}

}  // namespace

const char* DefinitionProblem(const b2RevoluteJointDef& d, bool groundA) {
    return Either(AnchorProblem(d.localAnchorA, d.localAnchorB, groundA),
                  FirstProblem({{d.referenceAngle, Domain::RelativeAngle}, {d.lowerAngle, Domain::Angle},
                                {d.upperAngle, Domain::Angle}, {d.motorSpeed, Domain::Spin},
                                {d.maxMotorTorque, Domain::MotorForce}}),
                  d.lowerAngle > d.upperAngle ? Crossed : nullptr);
}

const char* DefinitionProblem(const b2PrismaticJointDef& d, bool groundA) {
    return Either(AnchorProblem(d.localAnchorA, d.localAnchorB, groundA), PointProblem({d.localAxisA}),
                  FirstProblem({{d.referenceAngle, Domain::RelativeAngle}, {d.lowerTranslation, Domain::Translation},
                                {d.upperTranslation, Domain::Translation}, {d.motorSpeed, Domain::Speed},
                                {d.maxMotorForce, Domain::MotorForce}}),
                  d.lowerTranslation > d.upperTranslation ? Crossed : nullptr);
}

const char* DefinitionProblem(const b2WheelJointDef& d, bool groundA) {
    return Either(AnchorProblem(d.localAnchorA, d.localAnchorB, groundA), PointProblem({d.localAxisA}),
                  FirstProblem({{d.lowerTranslation, Domain::Translation}, {d.upperTranslation, Domain::Translation},
                                {d.motorSpeed, Domain::Spin}, {d.maxMotorTorque, Domain::MotorForce},
                                {d.stiffness, Domain::Stiffness}, {d.damping, Domain::SpringDamping}}),
                  d.lowerTranslation > d.upperTranslation ? Crossed : nullptr);
}

const char* DefinitionProblem(const b2DistanceJointDef& d, bool groundA) {
    return Either(AnchorProblem(d.localAnchorA, d.localAnchorB, groundA),
                  FirstProblem({{d.length, Domain::Length}, {d.minLength, Domain::Length}, {d.maxLength, Domain::Length},
                                {d.stiffness, Domain::Stiffness}, {d.damping, Domain::SpringDamping}}));
}

const char* DefinitionProblem(const b2MouseJointDef& d, bool) {
    return Either(PointProblem({d.target}),
                  FirstProblem({{d.maxForce, Domain::JointForce}, {d.stiffness, Domain::Stiffness},
                                {d.damping, Domain::SpringDamping}}));
}

const char* DefinitionProblem(const b2WeldJointDef& d, bool groundA) {
    return Either(AnchorProblem(d.localAnchorA, d.localAnchorB, groundA),
                  FirstProblem({{d.referenceAngle, Domain::RelativeAngle}, {d.stiffness, Domain::Stiffness},
                                {d.damping, Domain::SpringDamping}}));
}

const char* DefinitionProblem(const b2FrictionJointDef& d, bool groundA) {
    return Either(AnchorProblem(d.localAnchorA, d.localAnchorB, groundA),
                  FirstProblem({{d.maxForce, Domain::JointForce}, {d.maxTorque, Domain::JointForce}}));
}

const char* DefinitionProblem(const b2PulleyJointDef& d, bool groundA) {
    return Either(PointProblem({d.groundAnchorA, d.groundAnchorB}), AnchorProblem(d.localAnchorA, d.localAnchorB, groundA),
                  FirstProblem({{d.lengthA, Domain::Length}, {d.lengthB, Domain::Length},
                                {d.ratio, Domain::PulleyRatio}}));
}

const char* DefinitionProblem(const b2GearJointDef& d, bool) { return FirstProblem({{d.ratio, Domain::GearRatio}}); }

void RefuseDefinition(const char* problem) { throw Corbel::Framework::ArgumentException(problem, "def"); }

template <typename Def, typename E>
std::pair<b2Body*, b2Body*> EngineJoint<Def, E>::EngineBodies(b2Body* ground) const {
    b2Body* a = IsWorldAnchored() ? ground : (BodyA() ? BodyA()->Engine() : nullptr);
    b2Body* b = IsWorldAnchored() ? (BodyA() ? BodyA()->Engine() : nullptr) : (BodyB() ? BodyB()->Engine() : nullptr);
    return {a, b};
}

template <typename Def, typename E>
b2Joint* EngineJoint<Def, E>::CreateEngineJoint(b2World& world, b2Body* ground) {
    auto [a, b] = EngineBodies(ground);
    if (!a || !b) return Refuse();
    def_.bodyA = a;
    def_.bodyB = b;
    def_.collideConnected = CollideConnected();
    return world.CreateJoint(&def_);
}

template <typename Def, typename E>
Vector2 EngineJoint<Def, E>::LocalAnchorInWorld(bool first, b2Vec2 anchorA, b2Vec2 anchorB) const {
    if (IsWorldAnchored()) return first ? FromB2(anchorA) : BodyA()->GetWorldPoint(FromB2(anchorB));
    return first ? BodyA()->GetWorldPoint(FromB2(anchorA)) : BodyB()->GetWorldPoint(FromB2(anchorB));
}

// The quick judgements' bounds

void Joint::BoundAsPin(const EngineMass& A, const EngineMass& B, b2Vec2 anchorA, b2Vec2 anchorB) const {
    // The inverse of the point matrix stretches the gap by at most trace / determinant; the correction turns each
    // body by its inverse inertia times its lever arm times the impulse.
    const PointMatrix K(A, B, anchorA, anchorB);
    if (!K.Sure()) return;
    const double turnPerGap = std::max(A.inverseInertia * K.leverA, B.inverseInertia * K.leverB) * (2 * K.m + K.S) / K.least;
    bounds_.quick = Quick::Point;
    bounds_.anchorA = anchorA;
    bounds_.anchorB = anchorB;
    bounds_.widestGap = float(b2_maxRotation / Judging::Margin / turnPerGap * (1 - Judging::GapShrink));
    bounds_.reach = Reach(A, B, anchorA, anchorB);
}

void Joint::BoundOnAxis(const EngineMass& A, const EngineMass& B, b2Vec2 anchorA, b2Vec2 anchorB, b2Vec2 axis,
                        float referenceAngle, Quick quick) const {
    const double m = double(A.inverseMass) + B.inverseMass;
    const double iA = A.inverseInertia, iB = B.inverseInertia, iMost = std::max(iA, iB);
    if (iMost > 0 && !(m > 0)) return;
    axis.Normalize();
    bounds_.quick = quick;
    bounds_.anchorA = anchorA;
    bounds_.anchorB = anchorB;
    bounds_.referenceAngle = referenceAngle;
    bounds_.normalA = b2Cross(1.0f, axis);
    bounds_.leverA = Length(anchorA - A.localCenter) * (1 + Judging::GapShrink);
    bounds_.leverB = Length(anchorB - B.localCenter) * (1 + Judging::GapShrink);
    bounds_.inverseMass = m;
    bounds_.inverseInertiaA = iA;
    bounds_.inverseInertiaB = iB;
    bounds_.reach = Reach(A, B, anchorA, anchorB);
    // A wheel joint's correction, C / (m + iA sA^2 + iB sB^2) along the normal, turns body A by iA sA times it, at
    // most C sqrt(iA / m) / 2 whatever the lever sA.
    bounds_.widestGap = iMost > 0 ? float(b2_maxRotation / Judging::Margin * 2 * std::sqrt(m / iMost) *
                                          (1 - Judging::GapShrink))
                                  : std::numeric_limits<float>::infinity();
}

// Revolute

RevoluteJoint::RevoluteJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB)
    : EngineJoint(JointType::Revolute, bodyA, bodyB) {
    def_.localAnchorA = OnBody(localAnchorA, "localAnchorA");
    def_.localAnchorB = OnBody(localAnchorB, "localAnchorB");
    def_.referenceAngle = AngleBetween(bodyA, bodyB);
}

RevoluteJoint::RevoluteJoint(Body* bodyA, Body* bodyB) : EngineJoint(JointType::Revolute, bodyA, bodyB) {}

RevoluteJoint::RevoluteJoint(JointType type, Body* body, Vector2 localAnchor, Vector2 worldAnchor)
    : EngineJoint(type, body, nullptr) {
    def_.localAnchorA = V(worldAnchor, "worldAnchor");
    def_.localAnchorB = OnBody(localAnchor, "localAnchor");
    def_.referenceAngle = body->Rotation();
}

WorldRevoluteJoint::WorldRevoluteJoint(Body* body, Vector2 localAnchor, Vector2 worldAnchor)
    : RevoluteJoint(JointType::WorldRevolute, body, localAnchor, worldAnchor) {}

Vector2 RevoluteJoint::AnchorOnBody(bool first) const { return LocalAnchorInWorld(first, def_.localAnchorA, def_.localAnchorB); }

void RevoluteJoint::Bound(const EngineMass& A, const EngineMass& B) const {
    BoundAsPin(A, B, def_.localAnchorA, def_.localAnchorB);
}

bool RevoluteJoint::EngineCanStep(b2Body* ground) const {
    auto [a, b] = EngineBodies(ground);
    if (!a || !b) return true;
    const Placed A = PlaceOf(a), B = PlaceOf(b);
    const PointError e(A, B, def_.localAnchorA, def_.localAnchorB);
    if (!Resolvable(e.K)) return false;
    const b2Vec2 impulse = -e.K.Solve(e.C);
    return TurnsWithinStep(A.invI * b2Cross(e.rA, impulse), B.invI * b2Cross(e.rB, impulse));
}

float RevoluteJoint::JointAngle() const {
    if (Live()) return Live()->GetJointAngle();
    float a = IsWorldAnchored() ? 0.0f : BodyA()->Rotation();
    float b = IsWorldAnchored() ? BodyA()->Rotation() : BodyB()->Rotation();
    return b - a - def_.referenceAngle;
}

b2Joint* RevoluteJoint::CreateEngineJoint(b2World& world, b2Body* ground) {
    b2Joint* joint = EngineJoint::CreateEngineJoint(world, ground);
    motorRan_ = def_.enableMotor;
    NoteTurning();
    return joint;
}

void RevoluteJoint::NoteTurning() { withoutTorque_ = !motorRan_ && !def_.enableLimit; }

void RevoluteJoint::EnableLimit(bool flag) {
    def_.enableLimit = flag;
    if (auto* live = Changing()) live->EnableLimit(flag);
    NoteTurning();
}

void RevoluteJoint::SetLimits(float lower, float upper) {
    RequireLimits(lower, upper, Domain::Angle);
    def_.lowerAngle = lower;
    def_.upperAngle = upper;
    if (auto* live = Changing()) live->SetLimits(lower, upper);
}

void RevoluteJoint::EnableMotor(bool flag) {
    def_.enableMotor = flag;
    if (auto* live = Changing()) live->EnableMotor(flag);
    motorRan_ = motorRan_ || flag;
    NoteTurning();
}

void RevoluteJoint::SetMotorSpeed(float speed) {
    Domain::Require(speed, Domain::Spin, "speed");
    def_.motorSpeed = speed;
    if (auto* live = Changing()) live->SetMotorSpeed(speed);
}

void RevoluteJoint::SetMaxMotorTorque(float torque) {
    Domain::Require(torque, Domain::MotorForce, "torque");
    def_.maxMotorTorque = torque;
    if (auto* live = Changing()) live->SetMaxMotorTorque(torque);
}

// Prismatic

PrismaticJoint::PrismaticJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB, Vector2 axis)
    : EngineJoint(JointType::Prismatic, bodyA, bodyB) {
    def_.localAnchorA = OnBody(localAnchorA, "localAnchorA");
    def_.localAnchorB = OnBody(localAnchorB, "localAnchorB");
    Domain::Require(axis, Domain::Coordinate, "axis");
    def_.localAxisA = V(bodyA->GetLocalVector(axis));
    def_.localAxisA.Normalize();
    def_.referenceAngle = AngleBetween(bodyA, bodyB);
}

PrismaticJoint::PrismaticJoint(Body* bodyA, Body* bodyB) : EngineJoint(JointType::Prismatic, bodyA, bodyB) {}

PrismaticJoint::PrismaticJoint(JointType type, Body* body, Vector2 worldAnchor, Vector2 axis)
    : EngineJoint(type, body, nullptr) {
    def_.localAnchorA = V(worldAnchor, "worldAnchor");
    def_.localAnchorB = OnBody(body->GetLocalPoint(worldAnchor), "worldAnchor");
    def_.localAxisA = Unit(axis, "axis");
    def_.referenceAngle = body->Rotation();
}

WorldPrismaticJoint::WorldPrismaticJoint(Body* body, Vector2 worldAnchor, Vector2 axis)
    : PrismaticJoint(JointType::WorldPrismatic, body, worldAnchor, axis) {}

Vector2 PrismaticJoint::AnchorOnBody(bool first) const { return LocalAnchorInWorld(first, def_.localAnchorA, def_.localAnchorB); }

bool PrismaticJoint::EngineCanStep(b2Body* ground) const {
    auto [a, b] = EngineBodies(ground);
    if (!a || !b) return true;
    const Placed A = PlaceOf(a), B = PlaceOf(b);
    // The engine's position pass without its limit: the offset across the axis and the angle.
    const AxisError e(A, B, def_.localAnchorA, def_.localAnchorB, def_.localAxisA);
    if (!e.LeversWithinAnchors()) return false;
    const float s1 = e.sA, s2 = e.sB;
    const float iA = A.invI, iB = B.invI;
    b2Mat22 K;
    K.ex.Set(A.invMass + B.invMass + iA * s1 * s1 + iB * s2 * s2, iA * s1 + iB * s2);
    K.ey.Set(K.ex.y, iA + iB == 0 ? 1.0f : iA + iB);
    if (!Resolvable(K)) return false;
    const b2Vec2 impulse = K.Solve(-b2Vec2(b2Dot(e.perp, e.d), B.a - A.a - def_.referenceAngle));
    return TurnsWithinStep(iA * (impulse.x * s1 + impulse.y), iB * (impulse.x * s2 + impulse.y));
}

void PrismaticJoint::Bound(const EngineMass& A, const EngineMass& B) const {
    BoundOnAxis(A, B, def_.localAnchorA, def_.localAnchorB, def_.localAxisA, def_.referenceAngle, Quick::Axis);
}

void PrismaticJoint::EnableLimit(bool flag) {
    def_.enableLimit = flag;
    if (auto* live = Changing()) live->EnableLimit(flag);
}

void PrismaticJoint::SetLimits(float lower, float upper) {
    RequireLimits(lower, upper, Domain::Translation);
    def_.lowerTranslation = lower;
    def_.upperTranslation = upper;
    if (auto* live = Changing()) live->SetLimits(lower, upper);
}

void PrismaticJoint::EnableMotor(bool flag) {
    def_.enableMotor = flag;
    if (auto* live = Changing()) live->EnableMotor(flag);
}

void PrismaticJoint::SetMotorSpeed(float speed) {
    Domain::Require(speed, Domain::Speed, "speed");
    def_.motorSpeed = speed;
    if (auto* live = Changing()) live->SetMotorSpeed(speed);
}

void PrismaticJoint::SetMaxMotorForce(float force) {
    Domain::Require(force, Domain::MotorForce, "force");
    def_.maxMotorForce = force;
    if (auto* live = Changing()) live->SetMaxMotorForce(force);
}

// Line

LineJoint::LineJoint(Body* bodyA, Body* bodyB, Vector2 worldAnchor, Vector2 axis)
    : EngineJoint(JointType::Line, bodyA, bodyB) {
    Domain::Require(worldAnchor, Domain::Coordinate, "worldAnchor");
    Domain::Require(axis, Domain::Coordinate, "axis");
    def_.localAnchorA = OnBody(bodyA->GetLocalPoint(worldAnchor), "worldAnchor");
    def_.localAnchorB = OnBody(bodyB->GetLocalPoint(worldAnchor), "worldAnchor");
    def_.localAxisA = V(bodyA->GetLocalVector(axis));
    def_.localAxisA.Normalize();
}

LineJoint::LineJoint(Body* bodyA, Body* bodyB) : EngineJoint(JointType::Line, bodyA, bodyB) {}

LineJoint::LineJoint(JointType type, Body* body, Vector2 worldAnchor, Vector2 axis) : EngineJoint(type, body, nullptr) {
    def_.localAnchorA = V(worldAnchor, "worldAnchor");
    def_.localAnchorB = OnBody(body->GetLocalPoint(worldAnchor), "worldAnchor");
    def_.localAxisA = Unit(axis, "axis");
}

WorldLineJoint::WorldLineJoint(Body* body, Vector2 worldAnchor, Vector2 axis)
    : LineJoint(JointType::WorldLine, body, worldAnchor, axis) {}

Vector2 LineJoint::AnchorOnBody(bool first) const { return LocalAnchorInWorld(first, def_.localAnchorA, def_.localAnchorB); }

bool LineJoint::EngineCanStep(b2Body* ground) const {
    auto [a, b] = EngineBodies(ground);
    if (!a || !b) return true;
    const Placed A = PlaceOf(a), B = PlaceOf(b);
    // The engine's position pass across the axis.
    const AxisError e(A, B, def_.localAnchorA, def_.localAnchorB, def_.localAxisA);
    if (!e.LeversWithinAnchors()) return false;
    const float k = A.invMass + B.invMass + A.invI * e.sA * e.sA + B.invI * e.sB * e.sB;
    const float impulse = k != 0 ? -b2Dot(e.d, e.perp) / k : 0.0f;
    return std::isfinite(k) && TurnsWithinStep(A.invI * impulse * e.sA, B.invI * impulse * e.sB);
}

void LineJoint::Bound(const EngineMass& A, const EngineMass& B) const {
    BoundOnAxis(A, B, def_.localAnchorA, def_.localAnchorB, def_.localAxisA, 0.0f, Quick::Line);
}

bool FrictionJoint::EngineCanStep(b2Body* ground) const {
    auto [a, b] = EngineBodies(ground);
    if (!a || !b) return true;
    // The engine inverts the same point matrix as a pin's to hold the anchors' relative motion.
    return Resolvable(PointError(PlaceOf(a), PlaceOf(b), def_.localAnchorA, def_.localAnchorB).K);
}

void FrictionJoint::Bound(const EngineMass& A, const EngineMass& B) const {
    // Its matrix is a pin's; with no dynamic body, all zeros, which the engine skips.
    const PointMatrix K(A, B, def_.localAnchorA, def_.localAnchorB);
    if (K.m == 0 || K.Sure()) bounds_.quick = Quick::Always;
}

void LineJoint::EnableMotor(bool flag) {
    def_.enableMotor = flag;
    if (auto* live = Changing()) live->EnableMotor(flag);
}

void LineJoint::SetMotorSpeed(float speed) {
    Domain::Require(speed, Domain::Spin, "speed");
    def_.motorSpeed = speed;
    if (auto* live = Changing()) live->SetMotorSpeed(speed);
}

void LineJoint::SetMaxMotorTorque(float torque) {
    Domain::Require(torque, Domain::MotorForce, "torque");
    def_.maxMotorTorque = torque;
    if (auto* live = Changing()) live->SetMaxMotorTorque(torque);
}

// Weld

WeldJoint::WeldJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB)
    : EngineJoint(JointType::Weld, bodyA, bodyB) {
    def_.localAnchorA = OnBody(localAnchorA, "localAnchorA");
    def_.localAnchorB = OnBody(localAnchorB, "localAnchorB");
    def_.referenceAngle = AngleBetween(bodyA, bodyB);
}

WeldJoint::WeldJoint(Body* bodyA, Body* bodyB) : EngineJoint(JointType::Weld, bodyA, bodyB) {}

Vector2 WeldJoint::AnchorOnBody(bool first) const { return LocalAnchorInWorld(first, def_.localAnchorA, def_.localAnchorB); }

bool WeldJoint::EngineCanStep(b2Body* ground) const {
    auto [a, b] = EngineBodies(ground);
    if (!a || !b) return true;
    const Placed A = PlaceOf(a), B = PlaceOf(b);
    const PointError e(A, B, def_.localAnchorA, def_.localAnchorB);
    // A soft weld corrects only the anchors; a rigid one the angle too, unless neither body turns.
    b2Vec3 impulse(0, 0, 0);
    const float iA = A.invI, iB = B.invI;
    if (def_.stiffness > 0 || !(iA + iB > 0)) {
        if (!Resolvable(e.K)) return false;
        const b2Vec2 p = -e.K.Solve(e.C);
        impulse.Set(p.x, p.y, 0);
    } else {
        b2Mat33 K;
        K.ex.Set(e.K.ex.x, e.K.ex.y, -e.rA.y * iA - e.rB.y * iB);
        K.ey.Set(e.K.ey.x, e.K.ey.y, e.rA.x * iA + e.rB.x * iB);
        K.ez.Set(K.ex.z, K.ey.z, iA + iB);
        if (!Resolvable(K)) return false;
        impulse = -K.Solve33(b2Vec3(e.C.x, e.C.y, B.a - A.a - def_.referenceAngle));
    }
    const b2Vec2 p(impulse.x, impulse.y);
    return TurnsWithinStep(iA * (b2Cross(e.rA, p) + impulse.z), iB * (b2Cross(e.rB, p) + impulse.z));
}

void WeldJoint::Bound(const EngineMass& A, const EngineMass& B) const {
    const double iA = A.inverseInertia, iB = B.inverseInertia;
    // The correction of the anchors alone is a pin's.
    if (def_.stiffness > 0 || !(iA + iB > 0)) {
        BoundAsPin(A, B, def_.localAnchorA, def_.localAnchorB);
        return;
    }
    // The rigid weld's matrix is m P + iA uA uA' + iB uB uB', P picking the point part and u = (-r.y, r.x, 1) for
    // each lever arm r. Its determinant is m^2 (iA + iB) + m iA iB |rA - rB|^2; each of its six products is at most
    // the product of the diagonal, (m + S)^2 (iA + iB) (S as a pin's); the sum of its principal minors, at most E2
    // below, bounds its two largest eigenvalues' product, and so its least eigenvalue from below by the determinant
    // over E2. The correction turns body A by iA uA' K^-1 v for the errors v (the anchors' gap and the angle's), at
    // most sqrt(iA) |v| over the root of the least eigenvalue.
    const PointMatrix K(A, B, def_.localAnchorA, def_.localAnchorB);
    const double m = K.m, S = K.S, inertia = iA + iB;
    if (!(m > 0 && m * m >= SureShare * 6 * (m + S) * (m + S))) return;
    const double determinant = m * m * inertia, lA = K.leverA, lB = K.leverB;
    const double E2 = m * m + 2 * m * inertia + m * S + iA * iB * ((lA + lB) * (lA + lB) + lA * lA * lB * lB);
    const double trace = 2 * m + S + inertia;
    if (!(trace * E2 <= Judging::MostCondition * determinant)) return;
    const double turnPerError = std::sqrt(std::max(iA, iB) * E2 / determinant);
    bounds_.quick = Quick::Point;
    bounds_.angled = true;
    bounds_.anchorA = def_.localAnchorA;
    bounds_.anchorB = def_.localAnchorB;
    bounds_.referenceAngle = def_.referenceAngle;
    bounds_.widestGap = float(b2_maxRotation / Judging::Margin / turnPerError * (1 - Judging::GapShrink));
    bounds_.reach = Reach(A, B, def_.localAnchorA, def_.localAnchorB);
}

// Distance

DistanceJoint::DistanceJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB)
    : EngineJoint(JointType::Distance, bodyA, bodyB) {
    def_.localAnchorA = OnBody(localAnchorA, "localAnchorA");
    def_.localAnchorB = OnBody(localAnchorB, "localAnchorB");
    SetLength((bodyB->GetWorldPoint(localAnchorB) - bodyA->GetWorldPoint(localAnchorA)).Length());
}

DistanceJoint::DistanceJoint(JointType type, Body* body, Vector2 localAnchor, Vector2 worldAnchor)
    : EngineJoint(type, body, nullptr) {
    def_.localAnchorA = V(worldAnchor, "worldAnchor");
    def_.localAnchorB = OnBody(localAnchor, "localAnchor");
    SetLength((body->GetWorldPoint(localAnchor) - worldAnchor).Length());
}

WorldDistanceJoint::WorldDistanceJoint(Body* body, Vector2 localAnchor, Vector2 worldAnchor)
    : DistanceJoint(JointType::WorldDistance, body, localAnchor, worldAnchor) {}

Vector2 DistanceJoint::AnchorOnBody(bool first) const { return LocalAnchorInWorld(first, def_.localAnchorA, def_.localAnchorB); }

void DistanceJoint::SetLength(float length) {
    Domain::Require(length, Domain::Length, "length");
    length = b2Max(length, b2_linearSlop);
    def_.length = def_.minLength = def_.maxLength = length;
    auto* live = Changing();
    if (!live) return;
    live->SetLength(length);
    live->SetMinLength(length);
    live->SetMaxLength(length);
}

// Rope

RopeJoint::RopeJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB)
    : EngineJoint(JointType::Rope, bodyA, bodyB) {
    def_.localAnchorA = OnBody(localAnchorA, "localAnchorA");
    def_.localAnchorB = OnBody(localAnchorB, "localAnchorB");
    def_.minLength = 0.0f;
    SetMaxLength((bodyB->GetWorldPoint(localAnchorB) - bodyA->GetWorldPoint(localAnchorA)).Length());
}

Vector2 RopeJoint::AnchorOnBody(bool first) const { return LocalAnchorInWorld(first, def_.localAnchorA, def_.localAnchorB); }

void RopeJoint::SetMaxLength(float length) {
    Domain::Require(length, Domain::Length, "length");
    // The engine's distance joint with no spring is slack between its lengths.
    length = b2Max(length, b2_linearSlop);
    def_.length = def_.maxLength = length;
    auto* live = Changing();
    if (!live) return;
    live->SetMaxLength(length);
    live->SetLength(length);
}

// World mouse

WorldMouseJoint::WorldMouseJoint(Body* body, Vector2 target) : EngineJoint(JointType::WorldMouse, body, nullptr) {
    def_.target = V(target, "target");
    grabbed_ = body->GetLocalPoint(target);
    Domain::Require(grabbed_, Domain::Anchor, "target");
}

// The engine grabs the body where its target is when the joint is created: it is created at the grabbed point
// and then given the target.
b2Joint* WorldMouseJoint::CreateEngineJoint(b2World& world, b2Body* ground) {
    if (!BodyA()->Engine()) return EngineJoint::CreateEngineJoint(world, ground);
    Tune(ground, BodyA()->Engine());
    b2Vec2 target = def_.target;
    def_.target = V(BodyA()->GetWorldPoint(grabbed_));
    b2Joint* joint = EngineJoint::CreateEngineJoint(world, ground);
    def_.target = target;
    if (joint) static_cast<b2MouseJoint*>(joint)->SetTarget(target);
    return joint;
}

void WorldMouseJoint::Tune(const b2Body* ground, const b2Body* body) {
    b2LinearStiffness(def_.stiffness, def_.damping, frequency_, dampingRatio_, ground, body);
    // Spring terms too small for their range would be 1 / 0 in the engine: no spring then.
    if (!Domain::Within(def_.stiffness, Domain::Stiffness)) def_.stiffness = 0;
    if (!Domain::Within(def_.damping, Domain::SpringDamping)) def_.damping = 0;
    auto* live = Changing();
    if (!live) return;
    live->SetStiffness(def_.stiffness);
    live->SetDamping(def_.damping);
}

Vector2 WorldMouseJoint::AnchorOnBody(bool first) const { return first ? Target() : BodyA()->GetWorldPoint(grabbed_); }

void WorldMouseJoint::SetTarget(Vector2 target) {
    def_.target = V(target, "target");
    if (auto* live = Changing())
        live->SetTarget(def_.target);
    else
        WakeBodies();
}

void WorldMouseJoint::SetMaxForce(float force) {
    Domain::Require(force, Domain::JointForce, "force");
    def_.maxForce = force;
    if (auto* live = Changing()) live->SetMaxForce(force);
}

void WorldMouseJoint::SetFrequency(float hertz) {
    Domain::Require(hertz, Domain::Frequency, "hertz");
    frequency_ = hertz;
    if (Live()) Tune(Live()->GetBodyA(), Live()->GetBodyB());
}

void WorldMouseJoint::SetDampingRatio(float ratio) {
    Domain::Require(ratio, Domain::DampingRatio, "ratio");
    dampingRatio_ = ratio;
    if (Live()) Tune(Live()->GetBodyA(), Live()->GetBodyB());
}

// Friction

FrictionJoint::FrictionJoint(Body* bodyA, Body* bodyB, Vector2 localAnchorA, Vector2 localAnchorB)
    : EngineJoint(JointType::Friction, bodyA, bodyB) {
    def_.localAnchorA = OnBody(localAnchorA, "localAnchorA");
    def_.localAnchorB = OnBody(localAnchorB, "localAnchorB");
}

FrictionJoint::FrictionJoint(JointType type, Body* body, Vector2 localAnchor) : EngineJoint(type, body, nullptr) {
    def_.localAnchorB = OnBody(localAnchor, "localAnchor");
    def_.localAnchorA = V(body->GetWorldPoint(localAnchor));
}

WorldFrictionJoint::WorldFrictionJoint(Body* body, Vector2 localAnchor)
    : FrictionJoint(JointType::WorldFriction, body, localAnchor) {}

Vector2 FrictionJoint::AnchorOnBody(bool first) const { return LocalAnchorInWorld(first, def_.localAnchorA, def_.localAnchorB); }

void FrictionJoint::SetMaxForce(float force) {
    Domain::Require(force, Domain::JointForce, "force");
    def_.maxForce = force;
    if (auto* live = Changing()) live->SetMaxForce(force);
}

void FrictionJoint::SetMaxTorque(float torque) {
    Domain::Require(torque, Domain::JointForce, "torque");
    def_.maxTorque = torque;
    if (auto* live = Changing()) live->SetMaxTorque(torque);
}

// Pulley

PulleyJoint::PulleyJoint(Body* bodyA, Body* bodyB, Vector2 groundAnchorA, Vector2 groundAnchorB, Vector2 localAnchorA,
                         Vector2 localAnchorB, float ratio)
    : EngineJoint(JointType::Pulley, bodyA, bodyB) {
    Domain::Require(ratio, Domain::PulleyRatio, "ratio");
    def_.groundAnchorA = V(groundAnchorA, "groundAnchorA");
    def_.groundAnchorB = V(groundAnchorB, "groundAnchorB");
    def_.localAnchorA = OnBody(localAnchorA, "localAnchorA");
    def_.localAnchorB = OnBody(localAnchorB, "localAnchorB");
    def_.lengthA = (bodyA->GetWorldPoint(localAnchorA) - groundAnchorA).Length();
    def_.lengthB = (bodyB->GetWorldPoint(localAnchorB) - groundAnchorB).Length();
    def_.ratio = ratio;
}

Vector2 PulleyJoint::AnchorOnBody(bool first) const { return LocalAnchorInWorld(first, def_.localAnchorA, def_.localAnchorB); }

// Gear

namespace {

Body* DrivenBody(Joint* joint, const char* name) {
    if (!joint) throw Corbel::Framework::ArgumentNullException(name);
    return joint->IsWorldAnchored() ? joint->BodyA() : joint->BodyB();
}

}  // namespace

GearJoint::GearJoint(Joint* jointA, Joint* jointB, float ratio)
    : EngineJoint(JointType::Gear, DrivenBody(jointA, "jointA"), DrivenBody(jointB, "jointB")), jointA_(jointA), jointB_(jointB) {
    SetRatio(ratio);
}

b2Joint* GearJoint::CreateEngineJoint(b2World& world, b2Body*) {
    b2Joint* a = jointA_->Engine();
    b2Joint* b = jointB_->Engine();
    auto gearable = [](b2Joint* j) { return j && (j->GetType() == e_revoluteJoint || j->GetType() == e_prismaticJoint); };
    if (!gearable(a) || !gearable(b)) {
        std::cerr << "A gear joint needs two revolute or prismatic joints in the world; it was left out\n";
        return nullptr;
    }
    // The engine asserts that the bodies the two joints drive are dynamic when the gear is made.
    if (a->GetBodyB()->GetType() != b2_dynamicBody || b->GetBodyB()->GetType() != b2_dynamicBody) {
        std::cerr << "A gear joint needs the bodies its joints drive to be dynamic; it was left out\n";
        return nullptr;
    }
    def_.joint1 = a;
    def_.joint2 = b;
    def_.bodyA = a->GetBodyB();
    def_.bodyB = b->GetBodyB();
    def_.collideConnected = CollideConnected();
    return world.CreateJoint(&def_);
}

Vector2 GearJoint::AnchorOnBody(bool first) const { return first ? BodyA()->Position() : BodyB()->Position(); }

bool GearJoint::EngineCanStep(b2Body*) const {
    // The engine makes a gear only on joints whose driven bodies are dynamic.
    b2Joint* a = jointA_->Engine();
    b2Joint* b = jointB_->Engine();
    if (!a || !b || a->GetBodyB()->GetType() != b2_dynamicBody || b->GetBodyB()->GetType() != b2_dynamicBody)
        return false;
    // It steps the gear while both driven bodies are enabled, reading the bodies the joints hold them to by their
    // places in the island, which a disabled body does not have.
    const bool stepped = a->GetBodyB()->IsEnabled() && b->GetBodyB()->IsEnabled();
    return !stepped || (a->GetBodyA()->IsEnabled() && b->GetBodyA()->IsEnabled());
}

void GearJoint::SetRatio(float ratio) {
    Domain::Require(ratio, Domain::GearRatio, "ratio");
    def_.ratio = ratio;
    if (auto* live = Changing()) live->SetRatio(ratio);
}

template class EngineJoint<b2RevoluteJointDef, b2RevoluteJoint>;
template class EngineJoint<b2PrismaticJointDef, b2PrismaticJoint>;
template class EngineJoint<b2WheelJointDef, b2WheelJoint>;
template class EngineJoint<b2WeldJointDef, b2WeldJoint>;
template class EngineJoint<b2DistanceJointDef, b2DistanceJoint>;
template class EngineJoint<b2FrictionJointDef, b2FrictionJoint>;
template class EngineJoint<b2PulleyJointDef, b2PulleyJoint>;
template class EngineJoint<b2GearJointDef, b2GearJoint>;
template class EngineJoint<b2MouseJointDef, b2MouseJoint>;

}  // namespace GirderPhysics::Dynamics::Joints

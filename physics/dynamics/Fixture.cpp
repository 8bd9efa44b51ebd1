#include "physics/dynamics/Fixture.h"

#include "physics/common/Domain.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Dynamics {

namespace {
int nextFixtureSerial = 0;
}

Fixture::Fixture(Body* body, const Collision::Shapes::Shape& shape, ShapeMass mass, std::any userData)
    : UserData(std::move(userData)),
      body_(body),
      shape_(shape.Clone()),
      mass_(mass),
      serial_(nextFixtureSerial++) {}

Fixture::~Fixture() = default;

void Fixture::Realise(b2Body* body, float density) {
    b2FixtureDef def;
    def.shape = &shape_->Engine();
    def.density = density;
    def.friction = friction_;
    def.restitution = restitution_;
    def.isSensor = isSensor_;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    engine_ = body->CreateFixture(&def);
}

void Fixture::Release() { engine_ = nullptr; }

void Fixture::SetCategories(int value) {
    if (value == categories_) return;
    categories_ = value;
    Refilter();
}

void Fixture::SetCollisionMask(int value) {
    if (value == collisionMask_) return;
    collisionMask_ = value;
    Refilter();
}

void Fixture::SetGroupIndex(short value) {
    if (value == groupIndex_) return;
    groupIndex_ = value;
    Refilter();
}

void Fixture::SetIsSensor(bool value) {
    isSensor_ = value;
    if (!engine_) return;
    // The engine solves a touching contact by the flags as they are when it solves it: one of a sensor, with no
    // points, cannot become solid within the step.
    if (body_->Locked())
        body_->world_->Defer(body_, [this] { MatchSensor(); });
    else
        MatchSensor();
}

void Fixture::MatchSensor() {
    if (!engine_ || engine_->IsSensor() == isSensor_) return;
    // The engine wakes the body when the flag changes.
    engine_->SetSensor(isSensor_);
    body_->Stir();
    // What it touched as a sensor has no points until the engine works the contact out again.
    if (!isSensor_) body_->world_->HoldPointless(engine_);
}

namespace {

// The engine mixes materials when a contact is made; existing contacts of the fixture are mixed again.
void RemixContacts(b2Fixture* fixture, bool friction) {
    for (b2ContactEdge* edge = fixture->GetBody()->GetContactList(); edge; edge = edge->next) {
        b2Contact* c = edge->contact;
        if (c->GetFixtureA() != fixture && c->GetFixtureB() != fixture) continue;
        if (friction)
            c->ResetFriction();
        else
            c->ResetRestitution();
    }
}

}  // namespace

void Fixture::SetFriction(float value) {
    Common::Domain::Require(value, Common::Domain::Friction, "value");
    friction_ = value;
    if (!engine_) return;
    engine_->SetFriction(value);
    RemixContacts(engine_, true);
}

void Fixture::SetRestitution(float value) {
    Common::Domain::Require(value, Common::Domain::Restitution, "value");
    restitution_ = value;
    if (!engine_) return;
    engine_->SetRestitution(value);
    RemixContacts(engine_, false);
}

void Fixture::IgnoreFixture(const Fixture* other) {
    if (!ignored_) ignored_ = std::make_unique<std::unordered_map<int, bool>>();
    (*ignored_)[other->Serial()] = true;
    Refilter();
}

void Fixture::UnignoreFixture(const Fixture* other) {
    if (!ignored_) return;
    auto it = ignored_->find(other->Serial());
    if (it == ignored_->end()) return;
    it->second = false;
    Refilter();
}

bool Fixture::IgnoresFixture(const Fixture* other) const {
    if (!ignored_) return false;
    auto it = ignored_->find(other->Serial());
    return it != ignored_->end() && it->second;
}

void Fixture::Refilter() {
    if (!engine_) return;
    // The broad phase forgets a proxy touched while it reports its pairs.
    if (body_->Locked())
        body_->world_->Defer(body_, [this] {
            if (engine_) engine_->Refilter();
        });
    else
        engine_->Refilter();
}

bool Fixture::TestPoint(Vector2 point) const {
    b2Vec2 p(point.X, point.Y);
    if (engine_) return engine_->TestPoint(p);
    b2Transform xf(b2Vec2(body_->Position().X, body_->Position().Y), b2Rot(body_->Rotation()));
    return shape_->Engine().TestPoint(xf, p);
}

}  // namespace GirderPhysics::Dynamics

#include "physics/dynamics/ShatterableBody.h"

#include <algorithm>
#include <memory>

#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/decomposition/EarClippingPartition.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Dynamics {

ShatterableBody::ShatterableBody(const std::vector<Common::VertexList>& polygons, PhysicsWorld* world)
    : ShatterableBody(polygons, world, 0.0f, {}) {}

ShatterableBody::ShatterableBody(const std::vector<Common::VertexList>& polygons, PhysicsWorld* world,
                                 float density, std::any userData)
    : world_(world) {
    if (!world) throw Corbel::Framework::ArgumentNullException("world");
    // Shapes first, so that an outline the engine refuses leaves nothing behind.
    std::vector<Collision::Shapes::PolygonShape> shapes;
    shapes.reserve(polygons.size());
    for (const Common::VertexList& polygon : polygons) shapes.emplace_back(polygon, density);
    // Sized to the parts, so that a break before the first update reads defined entries.
    angularVelocitiesCache_.assign(shapes.size(), 0.0f);
    velocitiesCache_.assign(shapes.size(), Vector2::Zero);
    Parts.reserve(std::max<size_t>(8, shapes.size()));
    MainBody = world->CreateBody();
    MainBody->SetBodyType(BodyType::Dynamic);
    for (const auto& shape : shapes) Parts.push_back(MainBody->CreateFixture(shape, userData));
    postSolveToken_ = world->GetContactManager().PostSolve.Add(
        [this](Contacts::Contact* contact, const b2ContactImpulse* impulse) {
            if (Broken || !impulse) return;
            Fixture* a = contact->FixtureA();
            Fixture* b = contact->FixtureB();
            bool ours = std::find(Parts.begin(), Parts.end(), a) != Parts.end() ||
                        std::find(Parts.begin(), Parts.end(), b) != Parts.end();
            if (!ours) return;
            float maxImpulse = 0.0f;
            for (int i = 0; i < impulse->count; ++i) maxImpulse = std::max(maxImpulse, impulse->normalImpulses[i]);
            if (maxImpulse > Strength) breakRequested_ = true;
        });
}

ShatterableBody::~ShatterableBody() { Unsubscribe(); }

void ShatterableBody::Unsubscribe() {
    if (postSolveToken_ != 0) world_->GetContactManager().PostSolve.Remove(postSolveToken_);
    postSolveToken_ = 0;
}

void ShatterableBody::Update() {
    if (breakRequested_) {
        Decompose();
        Broken = true;
        breakRequested_ = false;
    }
    if (Broken) return;
    if (angularVelocitiesCache_.size() < Parts.size()) angularVelocitiesCache_.resize(Parts.size(), 0.0f);
    if (velocitiesCache_.size() < Parts.size()) velocitiesCache_.resize(Parts.size(), Vector2::Zero);
    Vector2 velocity = MainBody->LinearVelocity();
    float angular = MainBody->AngularVelocity();
    for (size_t i = 0; i < Parts.size(); ++i) {
        velocitiesCache_[i] = velocity;
        angularVelocitiesCache_[i] = angular;
    }
}

void ShatterableBody::Decompose() {
    Unsubscribe();
    Vector2 position = MainBody->Position();
    float rotation = MainBody->Rotation();
    Vector2 centre = MainBody->WorldCenter();
    for (size_t i = 0; i < Parts.size(); ++i) {
        Fixture* part = Parts[i];
        std::unique_ptr<Collision::Shapes::Shape> shape = part->Shape().Clone();
        std::any userData = part->UserData;
        MainBody->DestroyFixture(part);
        Body* piece = Common::BodyBuilder::CreateBody(*world_, MainBody->UserData);
        piece->SetBodyType(BodyType::Dynamic);
        piece->SetTransform(position, rotation);
        piece->CreateFixture(*shape, std::move(userData));
        // The body's rigid motion, taken at the piece's own centre.
        float w = angularVelocitiesCache_[i];
        Vector2 r = piece->WorldCenter() - centre;
        piece->SetCentreMotion(velocitiesCache_[i] + Vector2(-w * r.Y, w * r.X), w);
    }
    world_->RemoveBody(MainBody);
    world_->RemoveShatterableBody(this);
}

}  // namespace GirderPhysics::Dynamics

namespace GirderPhysics::Common {

Dynamics::ShatterableBody* BodyBuilder::CreateShatterableBody(PhysicsWorld& world, const VertexList& vertices,
                                                             float density, std::any userData) {
    std::vector<VertexList> parts = Decomposition::EarClippingPartition::ConvexPartition(vertices);
    auto body = std::make_unique<Dynamics::ShatterableBody>(parts, &world, density, std::move(userData));
    body->MainBody->SetPosition(Vector2::Zero);
    return world.AddShatterableBody(std::move(body));
}

}  // namespace GirderPhysics::Common

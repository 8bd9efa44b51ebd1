#include "physics/dynamics/ShatterableBody.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "framework/core/Exceptions.h"
#include "physics/common/BodyBuilder.h"
#include "physics/common/Domain.h"
#include "physics/common/decomposition/EarClippingPartition.h"
#include "physics/dynamics/BodyMass.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Dynamics {

ShatterableBody::ShatterableBody(const std::vector<Common::VertexList>& polygons, PhysicsWorld* world)
    : ShatterableBody(polygons, world, 0.0f, {}) {}

ShatterableBody::ShatterableBody(const std::vector<Common::VertexList>& polygons, PhysicsWorld* world,
                                 float density, std::any userData)
    : world_(world) {
    if (!world) throw Corbel::Framework::ArgumentNullException("world");
    Common::Domain::Require(density, Common::Domain::Density, "density");
    // Shapes first, and the body and each piece it breaks into judged, so that a refusal leaves nothing behind.
    std::vector<Collision::Shapes::PolygonShape> shapes;
    shapes.reserve(polygons.size());
    for (const Common::VertexList& polygon : polygons) shapes.emplace_back(polygon, density);
    std::vector<ShapeMass> masses(shapes.begin(), shapes.end());
    // In the order the engine sums them: the newest first.
    std::vector<const ShapeMass*> order;
    for (auto it = masses.rbegin(); it != masses.rend(); ++it) order.push_back(&*it);
    if (const char* problem = BodyMassProblem(order, false))
        throw Corbel::Framework::ArgumentException(problem, "polygons");
    for (const auto& shape : shapes)
        if (!Piece(shape))
            throw Corbel::Framework::ArgumentException("A part would break off as a body the engine cannot hold.",
                                                       "polygons");
    // Sized to the parts, so that a break before the first update reads defined entries.
    angularVelocitiesCache_.assign(shapes.size(), 0.0f);
    velocitiesCache_.assign(shapes.size(), Vector2::Zero);
    Parts.reserve(std::max<size_t>(8, shapes.size()));
    MainBody = world->CreateBody();
    for (const auto& shape : shapes) Parts.push_back(MainBody->CreateFixture(shape, userData));
    MainBody->SetBodyType(BodyType::Dynamic);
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

std::optional<Common::BodyPiece> ShatterableBody::Piece(const Collision::Shapes::Shape& part) {
    if (part.Type() != Collision::Shapes::ShapeType::Polygon) return std::nullopt;
    auto piece = Common::BodyPiece::FromOutline(static_cast<const Collision::Shapes::PolygonShape&>(part).Vertices(),
                                                part.Density);
    if (piece && piece->MassProblem()) return std::nullopt;
    return piece;
}

void ShatterableBody::Update() {
    if (breakRequested_) {
        breakRequested_ = false;
        if (Decompose()) Broken = true;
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

bool ShatterableBody::Decompose() {
    // Every piece first, its shape, mass, place and motion: the body breaks into all of them or stays whole.
    namespace Domain = Common::Domain;
    std::vector<Common::BodyPiece> pieces;
    std::vector<Vector2> velocities;
    const Vector2 centre = MainBody->WorldCenter();
    for (size_t i = 0; i < Parts.size(); ++i) {
        std::optional<Common::BodyPiece> piece = Piece(Parts[i]->Shape());
        if (!piece) return false;
        // The body's rigid motion, taken at the piece's own centre.
        const Vector2 at = MainBody->GetWorldPoint(piece->Centre);
        const float w = angularVelocitiesCache_[i];
        const Vector2 r = at - centre;
        const Vector2 velocity = velocitiesCache_[i] + Vector2(-w * r.Y, w * r.X);
        if (!Domain::Within(at, Domain::Coordinate) || !Domain::Within(velocity, Domain::Speed) ||
            !Domain::Within(w, Domain::Spin))
            return false;
        pieces.push_back(std::move(*piece));
        velocities.push_back(velocity);
    }
    // The parts leave with the main body, at once rather than one by one: the engine would weigh the main body
    // again after each, and what is left of a body far from its origin need not be a body it can hold. Every
    // piece was judged; should one still be refused, the pieces made before it go too and the body stays whole.
    std::vector<Body*> made;
    try {
        for (size_t i = 0; i < pieces.size(); ++i) {
            made.push_back(pieces[i].Make(*world_, *MainBody, MainBody->UserData, Parts[i]->UserData));
            made.back()->SetCentreMotion(velocities[i], angularVelocitiesCache_[i]);
        }
    } catch (const Corbel::Framework::ArgumentException&) {
        for (Body* body : made) world_->Withdraw(body);
        return false;
    }
    Unsubscribe();
    world_->RemoveBody(MainBody);
    world_->RemoveShatterableBody(this);
    return true;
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

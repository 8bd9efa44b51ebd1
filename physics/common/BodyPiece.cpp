#include "physics/common/BodyPiece.h"

#include "physics/dynamics/BodyMass.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Common {

using Collision::Shapes::PolygonShape;

std::optional<BodyPiece> BodyPiece::FromOutline(const VertexList& outline, float density) {
    if (PolygonShape::Problem(outline)) return std::nullopt;
    const PolygonShape whole(outline, density);
    const b2Vec2 c = static_cast<const b2PolygonShape&>(whole.Engine()).m_centroid;
    const Vector2 centre(c.x, c.y);
    VertexList centred = outline;
    centred.Translate(-centre);
    if (PolygonShape::Problem(centred)) return std::nullopt;
    return BodyPiece{PolygonShape(centred, density), centre};
}

const char* BodyPiece::MassProblem() const {
    Dynamics::ShapeMass mass(Shape);
    return Dynamics::BodyMassProblem({&mass}, false);
}

Dynamics::Body* BodyPiece::Make(Dynamics::PhysicsWorld& world, const Dynamics::Body& old, std::any bodyUserData,
                                std::any fixtureUserData) const {
    Dynamics::Body* body = world.CreateBody(std::move(bodyUserData));
    body->SetTransform(old.GetWorldPoint(Centre), old.Rotation());
    body->SetBodyType(Dynamics::BodyType::Dynamic);
    body->CreateFixture(Shape, std::move(fixtureUserData));
    return body;
}

}  // namespace GirderPhysics::Common

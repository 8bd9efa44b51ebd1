/*
 * Makes new dynamic bodies out of parts of an old one, either a single polygon or a group of
 * shapes. Shapes come in the old body's coordinates and are shifted so that their centre becomes
 * the new body's origin; that centre is kept and later mapped through the old body's transform, so
 * the piece appears where it was. Judging comes first and reports a null, an empty optional or a
 * reason, while the making step throws and withdraws its body on failure. For a group the order is
 * Add, then Prepare, then Make.
 */
#include "physics/common/BodyPiece.h"

#include "physics/dynamics/BodyMass.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Common {

using Collision::Shapes::CircleShape;
using Collision::Shapes::EdgeShape;
using Collision::Shapes::LoopShape;
using Collision::Shapes::PolygonShape;
using Collision::Shapes::Shape;
using Collision::Shapes::ShapeType;

namespace {

// The shape moved by offset; null when it cannot be made there.
std::unique_ptr<Shape> Moved(const Shape& shape, Vector2 offset) {
    const b2Shape& engine = shape.Engine();
    switch (shape.Type()) {
        case ShapeType::Circle: {
            const b2Vec2 p = static_cast<const b2CircleShape&>(engine).m_p;
            return std::make_unique<CircleShape>(shape.Radius(), shape.Density, Vector2(p.x, p.y) + offset);
        }
        case ShapeType::Edge: {
            const auto& edge = static_cast<const b2EdgeShape&>(engine);
            const Vector2 start = Vector2(edge.m_vertex1.x, edge.m_vertex1.y) + offset;
            const Vector2 end = Vector2(edge.m_vertex2.x, edge.m_vertex2.y) + offset;
            // Tested after the shift, since float rounding can merge the ends. Ends at x 0 and
            // 0.001 moved by 100000 both become 100000, as floats there are about 0.008 apart, and
            // the length is then zero.
            if (EdgeShape::Problem(start, end)) return nullptr;
            return std::make_unique<EdgeShape>(start, end);
        }
        case ShapeType::Polygon: {
            VertexList vertices = static_cast<const PolygonShape&>(shape).Vertices();
            vertices.Translate(offset);
            if (PolygonShape::Problem(vertices)) return nullptr;
            return std::make_unique<PolygonShape>(vertices, shape.Density);
        }
        case ShapeType::Loop: {
            const auto& chain = static_cast<const b2ChainShape&>(engine);
            VertexList vertices;
            // A closed chain stores its first vertex again at the end, so the last entry is left
            // out: a loop of 4 corners has a count of 5, and 4 are copied.
            for (int i = 0; i + 1 < chain.m_count; ++i)
                vertices.Add(Vector2(chain.m_vertices[i].x, chain.m_vertices[i].y) + offset);
            // Neighbours are measured after the shift, because rounding can bring them closer.
            // With a slop of 0.005, points 0.004 apart give 0.000016 against 0.000025 and the loop
            // is refused.
            for (int i = 0; i < vertices.Count(); ++i)
                if (b2DistanceSquared(b2Vec2(vertices[size_t(i)].X, vertices[size_t(i)].Y),
                                      b2Vec2(vertices.NextVertex(i).X, vertices.NextVertex(i).Y)) <=
                    b2_linearSlop * b2_linearSlop)
                    return nullptr;
            return std::make_unique<LoopShape>(vertices);
        }
    }
    return nullptr;
}

}  // namespace

// Judges the outline twice: as given, because the centroid is read from a finished shape, and
// again once centred, because the shift rounds the points anew. A square from (2, 0) to (4, 2) is
// kept as -1 to 1 on both axes with centre (3, 1).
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

namespace {

// A new body of the given fixtures, placed as the piece at centre on the old body lies, turned as it is, and made
// dynamic once it holds them all: the mass rule weighs them together, as the piece was judged, and not one by
// one on the way. Should anything still be refused, the body goes again.
template <typename AddFixtures>
Dynamics::Body* MakeBody(Dynamics::PhysicsWorld& world, const Dynamics::Body& old, Vector2 centre, std::any userData,
                         AddFixtures addFixtures) {
    Dynamics::Body* body = world.CreateBody(std::move(userData));
    try {
        // The centre is in the old body's coordinates. If that body is at (10, 0) and turned 90
        // degrees counter-clockwise, a centre of (2, 0) puts the new body at (10, 2).
        body->SetTransform(old.GetWorldPoint(centre), old.Rotation());
        addFixtures(*body);
        body->SetBodyType(Dynamics::BodyType::Dynamic);
    } catch (...) {
        world.Withdraw(body);
        throw;
    }
    return body;
}

}  // namespace

Dynamics::Body* BodyPiece::Make(Dynamics::PhysicsWorld& world, const Dynamics::Body& old, std::any bodyUserData,
                                std::any fixtureUserData) const {
    // The fixture's user data can be moved because MakeBody runs this step once. The piece itself
    // is not changed, so it can be made again.
    return MakeBody(world, old, Centre, std::move(bodyUserData),
                    [&](Dynamics::Body& body) { body.CreateFixture(Shape, std::move(fixtureUserData)); });
}

// The shape is cloned, so the caller's may go away, but the fixture is kept as a bare pointer that
// Make reads: it must live until then. It may be null.
void BodyParts::Add(const Shape& shape, const Dynamics::Fixture* from) { parts_.push_back({shape.Clone(), from}); }

// Call once, after the last Add and before Make: success replaces the shapes with centred ones, so
// a second run would overwrite the centre with one near zero. Masses of 1 at x 0 and 3 at x 4 give
// a centre at x 3, and the parts move to -3 and 1.
const char* BodyParts::Prepare() {
    // The mass centre, in double; without mass, the middle of the first part.
    double mass = 0, x = 0, y = 0;
    for (const Part& part : parts_) {
        const Dynamics::ShapeMass m(*part.shape);
        mass += m.Mass;
        x += m.Mass * m.X;
        y += m.Mass * m.Y;
    }
    // Guards the division, as shapes without area add no mass. With no parts at all the centre
    // stays as it was.
    if (mass > 0) {
        centre_ = Vector2(float(x / mass), float(y / mass));
    } else if (!parts_.empty()) {
        b2AABB box;
        parts_[0].shape->Engine().ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
        const b2Vec2 c = box.GetCenter();
        centre_ = Vector2(c.x, c.y);
    }
    // Collected apart from the stored parts, so an early return leaves those as they were added.
    std::vector<Part> moved;
    for (const Part& part : parts_) {
        std::unique_ptr<Shape> shape = Moved(*part.shape, -centre_);
        if (!shape) return "a shape of it cannot be made at its centre";
        moved.push_back({std::move(shape), part.from});
    }
    // The engine weighs the newest fixture first.
    std::vector<Dynamics::ShapeMass> masses;
    masses.reserve(moved.size());
    for (const Part& part : moved) masses.emplace_back(*part.shape);
    std::vector<const Dynamics::ShapeMass*> order;
    // Float sums depend on their order, so parts added as A, B, C are weighed as C, B, A. The
    // pointers lead into masses, which must not grow from here on.
    for (auto it = masses.rbegin(); it != masses.rend(); ++it) order.push_back(&*it);
    if (const char* problem = Dynamics::BodyMassProblem(order, false)) return problem;
    parts_ = std::move(moved);
    return nullptr;
}

Dynamics::Body* BodyParts::Make(Dynamics::PhysicsWorld& world, const Dynamics::Body& old) const {
    return MakeBody(world, old, centre_, {}, [&](Dynamics::Body& body) {
        // Fixtures are created in stored order, which is the order Prepare assumed when it weighed
        // them in reverse.
        for (const Part& part : parts_) {
            if (!part.from) {
                body.CreateFixture(*part.shape);
                continue;
            }
            const Dynamics::Fixture& from = *part.from;
            // Each setting is carried over from the old fixture one by one, so a setting added to
            // fixtures later has to be copied here too or it is lost on the new body.
            Dynamics::Fixture* fixture = body.CreateFixture(*part.shape, from.UserData);
            fixture->SetFriction(from.Friction());
            fixture->SetRestitution(from.Restitution());
            fixture->SetCategories(from.Categories());
            fixture->SetCollisionMask(from.CollisionMask());
            fixture->SetGroupIndex(from.GroupIndex());
            fixture->SetIsSensor(from.IsSensor());
        }
    });
}

}  // namespace GirderPhysics::Common

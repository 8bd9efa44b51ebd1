#include "physics/common/PolygonCutter.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "physics/Settings.h"
#include "physics/common/BodyPiece.h"
#include "physics/common/Domain.h"
#include "physics/common/FiniteChecks.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Common {

using Collision::Shapes::PolygonShape;
using Collision::Shapes::ShapeType;
using Dynamics::Body;
using Dynamics::BodyType;
using Dynamics::Fixture;

namespace {

float CrossVectors(Vector2 a, Vector2 b) { return a.X * b.Y - a.Y * b.X; }

// Where a shape lies on its body: a polygon's centroid, a circle's centre, the middle of an edge or a loop's
// box.
Vector2 ShapeMiddle(const Collision::Shapes::Shape& shape) {
    const b2Shape& engine = shape.Engine();
    if (shape.Type() == ShapeType::Polygon) {
        const b2Vec2 c = static_cast<const b2PolygonShape&>(engine).m_centroid;
        return Vector2(c.x, c.y);
    }
    if (shape.Type() == ShapeType::Circle) {
        const b2Vec2 c = static_cast<const b2CircleShape&>(engine).m_p;
        return Vector2(c.x, c.y);
    }
    b2AABB box;
    engine.ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
    for (int child = 1; child < engine.GetChildCount(); ++child) {
        b2AABB more;
        engine.ComputeAABB(&more, b2Transform(b2Vec2(0, 0), b2Rot(0)), child);
        box.Combine(more);
    }
    const b2Vec2 c = box.GetCenter();
    return Vector2(c.x, c.y);
}

Vector2 Unit(Vector2 v) {
    v.Normalize();
    return v;
}

// Moves the two cut points of one side (at c and c + 1) away from the cut along their neighbouring edges.
void OpenGap(VertexList& side, int c, float splitSize) {
    int m = side.Count();
    if (m < 3 || c < 0) return;
    Vector2 before = c > 0 ? side[size_t(c - 1)] - side[size_t(c)] : side[size_t(m - 1)] - side[0];
    side[size_t(c)] += Unit(before) * splitSize;
    Vector2 after = c < m - 2 ? side[size_t(c + 2)] - side[size_t(c + 1)] : side[0] - side[size_t(m - 1)];
    side[size_t(c + 1)] += Unit(after) * splitSize;
}

}  // namespace

void PolygonCutter::Cut(Dynamics::PhysicsWorld& world, Vector2 start, Vector2 end, float splitSize) {
    RequireFinite(start, "start");
    RequireFinite(end, "end");
    if (!(splitSize >= 0) || !std::isfinite(splitSize))
        throw Corbel::Framework::ArgumentOutOfRangeException("splitSize", "The split size must be a finite number, 0 or more.");
    if (world.TestPoint(start) || world.TestPoint(end)) return;
    std::vector<std::pair<Fixture*, Vector2>> entries;
    std::vector<std::pair<Fixture*, Vector2>> exits;
    world.RayCast(
        [&](Fixture* f, Vector2 point, Vector2, float) {
            entries.emplace_back(f, point);
            return 1.0f;
        },
        start, end);
    world.RayCast(
        [&](Fixture* f, Vector2 point, Vector2, float) {
            exits.emplace_back(f, point);
            return 1.0f;
        },
        end, start);
    if (entries.size() + exits.size() <= 1) return;

    // Every piece is made and judged before the world changes, so that a refusal leaves it as it was. A cut
    // body becomes a body for each side of the cut: the pieces of its crossed polygons on that side, and its
    // other fixtures that lie there.
    struct CutBody {
        Body* body;
        std::vector<const Fixture*> crossed;
        BodyParts sides[2];
    };
    std::vector<CutBody> cut;
    const Vector2 normal(end.Y - start.Y, start.X - end.X);
    for (const auto& [fixture, entry] : entries) {
        // The exit of the same fixture; the two rays need not report fixtures in the same order.
        auto exit = exits.end();
        for (auto it = exits.begin(); it != exits.end(); ++it)
            if (it->first == fixture) {
                exit = it;
                break;
            }
        if (exit == exits.end()) continue;
        Vector2 exitPoint = exit->second;
        exits.erase(exit);

        Body* body = fixture->GetBody();
        if (fixture->ShapeType() != ShapeType::Polygon || body->GetBodyType() == BodyType::Static) continue;
        auto at = std::find_if(cut.begin(), cut.end(), [&](const CutBody& c) { return c.body == body; });
        if (at == cut.end()) at = cut.insert(cut.end(), CutBody{body, {}, {}});
        at->crossed.push_back(fixture);
        VertexList outlines[2];
        SplitShape(fixture, entry, exitPoint, splitSize, outlines[0], outlines[1]);
        for (int side = 0; side < 2; ++side)
            if (IsUsablePiece(outlines[side]) && !PolygonShape::Problem(outlines[side]))
                at->sides[side].Add(PolygonShape(outlines[side], fixture->Density()));
    }
    for (CutBody& c : cut) {
        for (const Fixture* fixture : c.body->FixtureList()) {
            if (std::find(c.crossed.begin(), c.crossed.end(), fixture) != c.crossed.end()) continue;
            // The side its middle lies on, tested as SplitShape tests a vertex.
            const Vector2 middle = c.body->GetWorldPoint(ShapeMiddle(fixture->Shape()));
            c.sides[Vector2::Dot(normal, middle - start) > Settings::Epsilon ? 0 : 1].Add(fixture->Shape(), fixture);
        }
        for (BodyParts& side : c.sides)
            if (!side.Empty())
                if (const char* problem = side.Prepare())
                    throw Corbel::Framework::ArgumentException(std::string("A piece of the cut would be a body the "
                                                                           "engine cannot hold: ") + problem);
    }
    // Each piece lies at its own centre and takes the cut body's turn and rigid motion there, which must be a
    // place and a speed a body may have.
    for (const CutBody& c : cut)
        for (const BodyParts& side : c.sides) {
            if (side.Empty()) continue;
            const Vector2 at = c.body->GetWorldPoint(side.Centre());
            Domain::Require(at, Domain::Coordinate, "start");
            Domain::Require(c.body->GetLinearVelocityFromWorldPoint(at), Domain::Speed, "start");
            Domain::Require(c.body->AngularVelocity(), Domain::Spin, "start");
        }
    // Every piece was judged, the mass rule over each side's parts together; should one still be refused, the
    // pieces made before it go too (a refused one leaves nothing of itself).
    std::vector<Body*> made;
    try {
        for (const CutBody& c : cut)
            for (const BodyParts& side : c.sides) {
                if (side.Empty()) continue;
                made.push_back(side.Make(world, *c.body));
                made.back()->SetCentreMotion(c.body->GetLinearVelocityFromWorldPoint(made.back()->WorldCenter()),
                                             c.body->AngularVelocity());
            }
    } catch (...) {
        for (Body* body : made) world.Withdraw(body);
        throw;
    }
    for (const CutBody& c : cut) world.RemoveBody(c.body);
}

void PolygonCutter::SplitShape(const Fixture* fixture, Vector2 entryPoint, Vector2 exitPoint, float splitSize,
                               VertexList& first, VertexList& second) {
    first.Clear();
    second.Clear();
    if (fixture->ShapeType() != ShapeType::Polygon) return;
    const Body* body = fixture->GetBody();
    Vector2 localEntry = body->GetLocalPoint(entryPoint);
    Vector2 localExit = body->GetLocalPoint(exitPoint);
    VertexList outline = static_cast<const PolygonShape&>(fixture->Shape()).Vertices();

    VertexList sides[2] = {VertexList(outline.Count() + 2), VertexList(outline.Count() + 2)};
    int cuts[2] = {-1, -1};
    Vector2 d = localExit - localEntry;
    Vector2 n(d.Y, -d.X);
    int previous = -1;
    for (Vector2 p : outline) {
        int side = Vector2::Dot(n, p - localEntry) > Settings::Epsilon ? 0 : 1;
        if (previous != -1 && side != previous) {
            if (previous == 0) {
                cuts[0] = sides[0].Count();
                sides[0].Add(localExit);
                sides[0].Add(localEntry);
            } else {
                cuts[1] = sides[1].Count();
                sides[1].Add(localEntry);
                sides[1].Add(localExit);
            }
        }
        sides[side].Add(p);
        previous = side;
    }
    if (cuts[0] == -1) {
        cuts[0] = sides[0].Count();
        sides[0].Add(localExit);
        sides[0].Add(localEntry);
    }
    if (cuts[1] == -1) {
        cuts[1] = sides[1].Count();
        sides[1].Add(localEntry);
        sides[1].Add(localExit);
    }
    for (int s = 0; s < 2; ++s) OpenGap(sides[s], cuts[s], splitSize);
    first = std::move(sides[0]);
    second = std::move(sides[1]);
}

bool PolygonCutter::IsUsablePiece(const VertexList& outline) {
    int n = outline.Count();
    if (n < 3) return false;
    for (Vector2 p : outline)
        if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
    if (!(outline.GetArea() >= 0.00001f)) return false;
    for (int i = 0; i < n; ++i)
        if ((outline.NextVertex(i) - outline[size_t(i)]).LengthSquared() < 1.4210855e-14f) return false;
    for (int i = 0; i < n; ++i) {
        Vector2 a = outline[size_t(i)];
        Vector2 edge = outline.NextVertex(i) - a;
        for (int j = 0; j < n; ++j) {
            if (j == i || j == outline.NextIndex(i)) continue;
            if (CrossVectors(edge, outline[size_t(j)] - a) < 0) return false;
        }
    }
    return true;
}

}  // namespace GirderPhysics::Common

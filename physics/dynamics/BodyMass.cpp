#include "physics/dynamics/BodyMass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "physics/common/Domain.h"

namespace GirderPhysics::Dynamics {

using Collision::Shapes::ShapeType;

namespace {

// Float keeps its precision above this, and the step's sums and products of such values stay in its normal
// range. The mass itself keeps to the layer's domain, narrower still. What stays below is the engine's rounding
// (the inertia it keeps) and its contact solver's range, which the domain's bounds alone do not hold.
constexpr double Low = 0x1p-100;
constexpr double LeastMass = Common::Domain::LeastMass, MostMass = Common::Domain::MostMass;
// The range of a contact's inverse effective mass that the solver squares safely.
constexpr double LeastK = 0x1p-56, MostK = 0x1p56;
// The largest share of the inertia about the centre that the engine may get wrong.
constexpr double Tolerance = 0.25;

// Per unit density: the area, its centre, and the inertia about that centre.
struct UnitPolygon {
    double area = 0, x = 0, y = 0, own = 0;
};

UnitPolygon Weigh(const b2PolygonShape& polygon) {
    // Triangles fanned from the first vertex, which keeps the products small.
    const b2Vec2 s = polygon.m_vertices[0];
    double area = 0, cx = 0, cy = 0, polar = 0;
    for (int i = 1; i + 1 < polygon.m_count; ++i) {
        double x1 = double(polygon.m_vertices[i].x) - s.x, y1 = double(polygon.m_vertices[i].y) - s.y;
        double x2 = double(polygon.m_vertices[i + 1].x) - s.x, y2 = double(polygon.m_vertices[i + 1].y) - s.y;
        double d = x1 * y2 - y1 * x2;
        area += d / 2;
        cx += d * (x1 + x2) / 6;
        cy += d * (y1 + y2) / 6;
        polar += d * (x1 * x1 + x1 * x2 + x2 * x2 + y1 * y1 + y1 * y2 + y2 * y2) / 12;
    }
    UnitPolygon u;
    if (!(area > 0)) return u;
    double ox = cx / area, oy = cy / area;
    return UnitPolygon{area, s.x + ox, s.y + oy, polar - area * (ox * ox + oy * oy)};
}

}  // namespace

ShapeMass::ShapeMass(const Collision::Shapes::Shape& shape) : Density(shape.Density) {
    const b2Shape& engine = shape.Engine();
    b2Transform identity;
    identity.SetIdentity();
    for (int child = 0; child < engine.GetChildCount(); ++child) {
        b2AABB box;
        engine.ComputeAABB(&box, identity, child);
        Left = child == 0 ? box.lowerBound.x : std::min(Left, double(box.lowerBound.x));
        Top = child == 0 ? box.lowerBound.y : std::min(Top, double(box.lowerBound.y));
        Right = child == 0 ? box.upperBound.x : std::max(Right, double(box.upperBound.x));
        Bottom = child == 0 ? box.upperBound.y : std::max(Bottom, double(box.upperBound.y));
    }
    if (Density == 0) return;  // the engine leaves the shape out
    if (shape.Type() == ShapeType::Circle) {
        const auto& circle = static_cast<const b2CircleShape&>(engine);
        double r = circle.m_radius;
        Mass = double(Density) * std::numbers::pi * r * r;
        X = circle.m_p.x;
        Y = circle.m_p.y;
        Own = Mass * r * r / 2;
    } else if (shape.Type() == ShapeType::Polygon) {
        UnitPolygon u = Weigh(static_cast<const b2PolygonShape&>(engine));
        // The engine asserts on an area it does not find above float's epsilon; this keeps well clear of it.
        Weighable = u.area > 2 * double(b2_epsilon);
        if (!Weighable) return;
        Mass = double(Density) * u.area;
        X = u.x;
        Y = u.y;
        Own = double(Density) * u.own;
    }
    // Edges and chains weigh nothing; the engine says so too.
    engine.ComputeMass(&Engine, Density);
}

b2MassData EngineMassSums(const std::vector<const ShapeMass*>& shapes) {
    b2MassData sums{0.0f, b2Vec2(0, 0), 0.0f};
    for (const ShapeMass* s : shapes) {
        if (s->Density == 0) continue;
        sums.mass += s->Engine.mass;
        sums.center += s->Engine.mass * s->Engine.center;
        sums.I += s->Engine.I;
    }
    if (sums.mass > 0) sums.center *= 1.0f / sums.mass;
    return sums;
}

const char* BodyMassProblem(const std::vector<const ShapeMass*>& shapes, bool fixedRotation) {
    double mass = 0, mx = 0, my = 0;
    for (const ShapeMass* s : shapes) {
        if (s->Density == 0) continue;
        if (!(s->Density > 0)) return "A shape's density must not be negative.";
        if (!s->Weighable) return "A polygon is too small for the engine to weigh.";
        mass += s->Mass;
        mx += s->Mass * s->X;
        my += s->Mass * s->Y;
    }
    if (mass == 0) return nullptr;  // nothing weighs: the engine neither moves nor turns the body
    b2MassData sums = EngineMassSums(shapes);
    if (!(mass >= LeastMass && sums.mass >= LeastMass)) return "The body's mass is below 2^-40.";
    // Shapes inside the domain's coordinates keep the centre of such a mass finite.
    if (!(mass <= MostMass && sums.mass <= MostMass)) return "The body's mass is above 2^32.";
    const double inverseMass = 1.0f / sums.mass;
    if (!(inverseMass >= LeastK)) return "The body's mass is too large for the engine's contact solver.";
    if (fixedRotation) {
        if (!(inverseMass <= MostK)) return "The body's mass is too small for the engine's contact solver.";
        return nullptr;
    }

    const double cx = mx / mass, cy = my / mass;
    double inertia = 0;
    for (const ShapeMass* s : shapes) {
        if (s->Density == 0) continue;
        double dx = s->X - cx, dy = s->Y - cy;
        inertia += s->Own + s->Mass * (dx * dx + dy * dy);
    }
    // At most 2^32 of mass within 2^21 of the centre weighs below 2^75, but a dense speck can weigh next to nothing.
    if (!(inertia >= Low)) return "The body's inertia is too small for the engine.";
    // What the engine keeps once it has centred its sum; a sum that is not positive it drops.
    float kept = sums.I > 0 ? sums.I - sums.mass * b2Dot(sums.center, sums.center) : 0.0f;
    if (!(std::fabs(double(kept) - inertia) <= Tolerance * inertia))
        return "The engine would lose the body's inertia in rounding: its shapes lie too far from its origin for "
               "their size.";

    // The farthest a contact can lie from the centre, and what a push there weighs against.
    const double ex = sums.center.x, ey = sums.center.y;
    double reach = 0;
    for (const ShapeMass* s : shapes) {
        double dx = std::max(std::fabs(s->Left - ex), std::fabs(s->Right - ex));
        double dy = std::max(std::fabs(s->Top - ey), std::fabs(s->Bottom - ey));
        reach = std::max(reach, dx * dx + dy * dy);
    }
    if (!(inverseMass + reach / double(kept) <= MostK))
        return "The body is too light for the engine's contact solver: its mass or its inertia for its size.";
    return nullptr;
}

}  // namespace GirderPhysics::Dynamics

/*
 * Each update gathers the awake, non-static bodies whose fixtures the container query reports,
 * then adds up the submerged area of each body's polygons and circles. The sums give two centres:
 * the plain one, where the drag acts, and one weighted by fixture density, where the buoyancy
 * acts. The pushes go through Controller and only add forces for the coming step, so the drag
 * still reads the velocity the body had before the buoyancy.
 */
#include "physics/controllers/FluidBuoyancyController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "physics/Settings.h"
#include "physics/common/VertexList.h"
#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Controllers {

using Collision::Shapes::CircleShape;
using Collision::Shapes::PolygonShape;
using Collision::Shapes::ShapeType;
using Common::VertexList;
using Dynamics::Body;

FluidBuoyancyController::FluidBuoyancyController(Common::AABB container, float density, float linearDragCoefficient,
                                                 float angularDragCoefficient, Vector2 gravity)
    : Controller(ControllerKind::FluidBuoyancy),
      AngularDragCoefficient(angularDragCoefficient),
      Density(density),
      LinearDragCoefficient(linearDragCoefficient),
      Gravity(gravity) {
    // Goes through the setter so that the surface offset is set along with the box.
    SetContainer(container);
}

namespace {

// The part of a convex outline on the side where normal . p <= offset.
VertexList ClipBelow(const VertexList& outline, Vector2 normal, float offset) {
    VertexList kept;
    int n = outline.Count();
    for (int i = 0; i < n; ++i) {
        Vector2 a = outline[size_t(i)];
        Vector2 b = outline.NextVertex(i);
        float da = Vector2::Dot(normal, a) - offset;
        float db = Vector2::Dot(normal, b) - offset;
        if (da <= 0) kept.Add(a);
        // An edge that crosses the line adds its crossing point: with da = -1 and db = 3 that is a
        // quarter of the way from a to b. A corner exactly on the line is kept by the test above
        // and adds no second point here.
        if ((da < 0 && db > 0) || (da > 0 && db < 0)) kept.Add(a + (b - a) * (da / (da - db)));
    }
    return kept;
}

}  // namespace

float FluidBuoyancyController::ComputeSubmergedArea(const Collision::Shapes::Shape& shape, const Body& body,
                                                    Vector2 normal, float offset, Vector2& centroid) {
    centroid = Vector2::Zero;
    if (shape.Type() == ShapeType::Polygon) {
        VertexList world = static_cast<const PolygonShape&>(shape).Vertices();
        for (Vector2& v : world) v = body.GetWorldPoint(v);
        VertexList below = ClipBelow(world, normal, offset);
        if (below.Count() < 3) return 0.0f;
        float area = below.GetArea();
        // The negated test makes a NaN area count as none too.
        if (!(area >= Settings::Epsilon)) return 0.0f;
        centroid = below.GetCentroid();
        return area;
    }
    if (shape.Type() == ShapeType::Circle) {
        const auto& circle = static_cast<const CircleShape&>(shape);
        Vector2 p = body.GetWorldPoint(circle.Position());
        float r = circle.Radius();
        // Depth of the centre below the surface.
        float l = offset - Vector2::Dot(normal, p);
        // Between -r (just touching) and r (just covered) the disc is cut; both ends are settled
        // first, so the arcsine and the root below get arguments in their range.
        if (l <= -r) return 0.0f;
        if (l >= r) {
            centroid = p;
            return std::numbers::pi_v<float> * r * r;
        }
        float r2 = r * r;
        float l2 = l * l;
        // At l = 0 the bracket is pi / 2 and the last term is zero, which is half the disc: about
        // 1.571 for r = 1.
        float area = r2 * (std::asin(l / r) + std::numbers::pi_v<float> / 2) + l * std::sqrt(r2 - l2);
        if (!(area >= Settings::Epsilon)) return 0.0f;
        // Negative, so the centre of the cut disc lies below its middle: half a unit disc gives
        // -0.667 / 1.571, about -0.424.
        float along = -2.0f / 3.0f * std::pow(r2 - l2, 1.5f) / area;
        centroid = p + normal * along;
        return area;
    }
    return 0.0f;
}

void FluidBuoyancyController::Update(float) {
    if (!World) return;
    bodiesInFluid_.clear();
    World->QueryAABB(
        [this](Dynamics::Fixture* fixture) {
            Body* body = fixture->GetBody();
            if (body->GetBodyType() == Dynamics::BodyType::Static || !body->Awake()) return true;
            int serial = body->Serial();
            // A body with several fixtures in the box is met once for each of them, but must be
            // pushed only once.
            bool known = std::any_of(bodiesInFluid_.begin(), bodiesInFluid_.end(),
                                     [&](const auto& entry) { return entry.first == serial; });
            if (!known) bodiesInFluid_.emplace_back(serial, body);
            return true;
        },
        container_);

    for (auto& [serial, body] : bodiesInFluid_) {
        if (!IsActiveOn(body)) continue;
        float area = 0.0f;
        float mass = 0.0f;
        Vector2 areaCenter = Vector2::Zero;
        Vector2 massCenter = Vector2::Zero;
        for (Dynamics::Fixture* fixture : body->FixtureList()) {
            ShapeType type = fixture->ShapeType();
            if (type != ShapeType::Polygon && type != ShapeType::Circle) continue;
            Vector2 c;
            float a = ComputeSubmergedArea(fixture->Shape(), *body, surfaceNormal_, surfaceOffset_, c);
            area += a;
            areaCenter += c * a;
            mass += a * fixture->Density();
            massCenter += c * (a * fixture->Density());
        }
        // Nothing below the surface, or nothing to weigh: no buoyancy, no drag.
        if (area < Settings::Epsilon || !(mass > 0.0f) || !(body->Mass() > 0.0f)) continue;
        areaCenter /= area;
        massCenter /= mass;

        // With gravity (0, -10), density 2 and area 0.5 the push is (0, 10).
        Vector2 buoyancy = Gravity * (-Density * area);
        Push(body, buoyancy, massCenter);
        Vector2 drag = (body->GetLinearVelocityFromWorldPoint(areaCenter) - Velocity) * (-LinearDragCoefficient * area);
        Push(body, drag, areaCenter);
        Turn(body, -body->GetInertia() / body->Mass() * area * body->AngularVelocity() * AngularDragCoefficient);
    }
}

}  // namespace GirderPhysics::Controllers

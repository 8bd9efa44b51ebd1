#pragma once
// A box of fluid: awake bodies in it float by the area of their polygons and circles below the surface (the
// box's top) and are dragged by the fluid. A body with no submerged area or no mass is left alone.
#include <utility>
#include <vector>

#include "framework/math/Vector2.h"
#include "physics/common/LineMath.h"
#include "physics/controllers/Controller.h"

namespace GirderPhysics::Collision::Shapes {
class Shape;
}

namespace GirderPhysics::Controllers {

using Corbel::Framework::Vector2;

class FluidBuoyancyController : public Controller {
public:
    FluidBuoyancyController(Common::AABB container, float density, float linearDragCoefficient,
                            float angularDragCoefficient, Vector2 gravity);

    float AngularDragCoefficient;
    float Density;
    float LinearDragCoefficient;
    Vector2 Velocity = Vector2::Zero;
    Vector2 Gravity;

    Common::AABB Container() const { return container_; }
    // The surface follows the box's top.
    void SetContainer(const Common::AABB& container) {
        container_ = container;
        surfaceOffset_ = container.UpperBound.Y;
    }
    Vector2 SurfaceNormal() const { return surfaceNormal_; }
    float SurfaceOffset() const { return surfaceOffset_; }

    void Update(float dt) override;

    // The area of the shape, placed by the body's transform, below the line normal . p = offset, and the centre
    // of that area (zero when there is none). Polygons and circles; other shapes have none.
    static float ComputeSubmergedArea(const Collision::Shapes::Shape& shape, const Dynamics::Body& body,
                                      Vector2 normal, float offset, Vector2& centroid);

private:
    // The bodies found in the fluid this step, by body serial, in the order found.
    std::vector<std::pair<int, Dynamics::Body*>> bodiesInFluid_;
    Common::AABB container_;
    Vector2 surfaceNormal_{0, 1};
    float surfaceOffset_ = 0.0f;
};

}  // namespace GirderPhysics::Controllers

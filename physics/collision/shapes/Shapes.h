#pragma once
// The layer's shapes: an engine shape plus the density its fixture takes. A fixture copies its shape.
#include <box2d/box2d.h>

#include <memory>
#include <optional>

#include "framework/math/Vector2.h"
#include "physics/common/VertexList.h"

namespace GirderPhysics::Collision::Shapes {

using Corbel::Framework::Vector2;

enum class ShapeType { Circle = 0, Edge = 1, Polygon = 2, Loop = 3 };

class Shape {
public:
    virtual ~Shape() = default;
    virtual std::unique_ptr<Shape> Clone() const = 0;
    virtual const b2Shape& Engine() const = 0;
    ShapeType Type() const { return type_; }
    int ChildCount() const { return Engine().GetChildCount(); }
    float Radius() const { return Engine().m_radius; }

    float Density = 0.0f;

protected:
    Shape(ShapeType type, float density) : Density(density), type_(type) {}

private:
    ShapeType type_;
};

// A convex polygon. An outline is judged in the engine's own float steps before the engine sees it: welding of
// near points, the gift-wrap hull, its edge lengths, the centroid's and the mass's areas and a finite centroid,
// and the kept points giving the same shape again (as a saved shape is read back). What the engine would
// refuse, or keep as something else on the way back, is refused.
class PolygonShape : public Shape {
public:
    PolygonShape(const Common::VertexList& vertices, float density);
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<PolygonShape>(*this); }
    const b2Shape& Engine() const override { return shape_; }
    // The vertices as the engine keeps them: counter-clockwise, from the given first vertex when the outline
    // was given counter-clockwise with no point the engine drops.
    Common::VertexList Vertices() const;

    // Why an outline cannot become a polygon shape, or null when it can.
    static const char* Problem(const Common::VertexList& vertices);
    // The outline's shape, judged once: nothing when it cannot become one, with Problem's reason in problem.
    static std::optional<PolygonShape> Made(const Common::VertexList& vertices, float density, const char*& problem);

private:
    struct Judged {};
    // From an outline Problem passes.
    PolygonShape(Judged, const Common::VertexList& vertices, float density);

    b2PolygonShape shape_;
};

class CircleShape : public Shape {
public:
    CircleShape(float radius, float density, Vector2 position = Vector2::Zero);
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<CircleShape>(*this); }
    const b2Shape& Engine() const override { return shape_; }
    Vector2 Position() const { return Vector2(shape_.m_p.x, shape_.m_p.y); }

private:
    b2CircleShape shape_;
};

// A segment. Its squared length in float must be above 0 (the engine divides by it) and finite.
class EdgeShape : public Shape {
public:
    EdgeShape(Vector2 start, Vector2 end);
    // Why the ends cannot make an edge, or null when they can.
    static const char* Problem(Vector2 start, Vector2 end);
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<EdgeShape>(*this); }
    const b2Shape& Engine() const override { return shape_; }
    Vector2 Vertex1() const { return Vector2(shape_.m_vertex1.x, shape_.m_vertex1.y); }
    Vector2 Vertex2() const { return Vector2(shape_.m_vertex2.x, shape_.m_vertex2.y); }

private:
    b2EdgeShape shape_;
};

// A closed chain. Fewer than 3 points, or neighbours closer than the engine allows, are refused.
class LoopShape : public Shape {
public:
    explicit LoopShape(const Common::VertexList& vertices);
    LoopShape(const LoopShape& other);
    LoopShape& operator=(const LoopShape&) = delete;
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<LoopShape>(*this); }
    const b2Shape& Engine() const override { return shape_; }
    int VertexCount() const { return shape_.m_count - 1; }

private:
    b2ChainShape shape_;
};

}  // namespace GirderPhysics::Collision::Shapes

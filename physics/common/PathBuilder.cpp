/*
 * Turns points taken from a spline path into fixtures, bodies and joints. The members that attach
 * things check their arguments and build shapes or joints as detached objects first; AttachShapes
 * and Link then hand these over to the body or the world. Spreading bodies differs: it creates
 * them in the world directly and withdraws them again if a later step throws. Moving a body along
 * the path only sets its velocity.
 */
#include "physics/common/PathBuilder.h"

#include <cmath>
#include <memory>

#include "framework/core/Exceptions.h"
#include "physics/Settings.h"
#include "physics/common/decomposition/EarClippingPartition.h"

namespace GirderPhysics::Common {

using namespace Collision::Shapes;
using namespace Dynamics::Joints;
using Corbel::Framework::ArgumentException;
using Corbel::Framework::ArgumentNullException;

namespace {

void RequireBody(const Body* body) {
    if (!body) throw ArgumentNullException("body");
}

// The sampled outline of a path. On a closed path the last sample can land back on the first point when the
// accumulated parameter rounds to just below 1; that one is dropped.
VertexList Sample(const SplinePath& path, int subdivisions) {
    VertexList v = path.GetVertices(subdivisions);
    // Keeping the repeated point would leave an edge of almost no length between the last and
    // first vertices. The count test keeps a lone point, which would otherwise match itself and be
    // removed.
    if (path.Closed && v.Count() > 1 && Vector2::Distance(v.back(), v.front()) <= Settings::LinearSlop) v.pop_back();
    return v;
}

// The shapes are all made (and checked) before the first one is attached.
std::vector<Fixture*> AttachShapes(const std::vector<std::unique_ptr<Shape>>& shapes, Body* body) {
    std::vector<Fixture*> fixtures;
    // With the room reserved, push_back cannot fail for lack of memory after a fixture has been
    // put on the body.
    fixtures.reserve(shapes.size());
    for (const auto& shape : shapes) fixtures.push_back(body->CreateFixture(*shape));
    return fixtures;
}

// Joins body i (as A) to body i - 1 (as B), then the first to the last when asked. Every argument is
// checked and every joint made before the world is handed any.
template <typename J, typename Make>
std::vector<J*> Link(PhysicsWorld& world, const std::vector<Body*>& bodies, bool connectFirstAndLast,
                     bool collideConnected, Make make) {
    size_t n = bodies.size();
    for (size_t i = 0; i < n; ++i) {
        if (!bodies[i]) throw ArgumentNullException("bodies");
        if (bodies[i]->World() != &world) throw ArgumentException("A body belongs to another world.", "bodies");
        // Only neighbours are compared, so a body may come back later in the chain: A, B, A is
        // accepted as an open chain, but closing it would join A to itself and is refused below.
        if (i > 0 && bodies[i] == bodies[i - 1]) throw ArgumentException("A body cannot be joined to itself.", "bodies");
    }
    bool close = connectFirstAndLast && n > 0;
    // Also refuses a closed chain of one body, where first and last are the same. Two different
    // bodies pass and get two joints, one in each direction.
    if (close && bodies[0] == bodies[n - 1]) throw ArgumentException("A body cannot be joined to itself.", "bodies");
    std::vector<std::unique_ptr<J>> made;
    made.reserve(n + 1);
    // The loop starts at 1 because the first body has none before it, so n bodies give n - 1
    // joints, plus one when closed. An empty or single-body open chain gives none.
    for (size_t i = 1; i < n; ++i) made.push_back(make(bodies[i], bodies[i - 1]));
    if (close) made.push_back(make(bodies[0], bodies[n - 1]));
    std::vector<J*> joints;
    joints.reserve(n + 1);
    for (auto& joint : made) {
        // Set while the joint is still detached, so the world receives it with its final setting.
        // AddJoint then takes ownership, and the caller gets plain pointers in chain order.
        joint->SetCollideConnected(collideConnected);
        joints.push_back(world.AddJoint(std::move(joint)));
    }
    return joints;
}

}  // namespace

std::vector<Fixture*> PathBuilder::ConvertPathToEdges(const SplinePath& path, Body* body, int subdivisions) {
    RequireBody(body);
    VertexList v = Sample(path, subdivisions);
    std::vector<std::unique_ptr<Shape>> shapes;
    if (path.Closed) {
        shapes.push_back(std::make_unique<LoopShape>(v));
    } else {
        if (v.Count() < 2) throw ArgumentException("An edge run needs at least 2 points.", "subdivisions");
        // Each edge runs back to the previous sample, so 5 samples give 4 edges, in path order.
        for (int i = 1; i < v.Count(); ++i) {
            Vector2 a = v[size_t(i)], b = v[size_t(i - 1)];
            if (!(std::isfinite(a.X) && std::isfinite(a.Y)) || a == b)
                throw ArgumentException("The path samples to an edge without length.", "path");
            shapes.push_back(std::make_unique<EdgeShape>(a, b));
        }
    }
    return AttachShapes(shapes, body);
}

std::vector<Fixture*> PathBuilder::ConvertPathToPolygon(const SplinePath& path, Body* body, float density,
                                                        int subdivisions) {
    RequireBody(body);
    if (!path.Closed) throw ArgumentException("The path must be closed.", "path");
    VertexList outline = Sample(path, subdivisions);
    // Counted after Sample may have dropped a repeated end point: 3 samples whose last lands on
    // the first leave 2 and are refused.
    if (outline.Count() < 3) throw ArgumentException("A polygon needs at least 3 vertices.", "subdivisions");
    std::vector<std::unique_ptr<Shape>> shapes;
    // The outline need not be convex: it is cut into convex pieces, and each becomes its own
    // polygon shape, later its own fixture, with the same density.
    for (const VertexList& piece : Decomposition::EarClippingPartition::ConvexPartition(outline))
        shapes.push_back(std::make_unique<PolygonShape>(piece, density));
    if (shapes.empty()) throw ArgumentException("The path encloses no area.", "path");
    return AttachShapes(shapes, body);
}

std::vector<Body*> PathBuilder::EvenlyDistributeShapesAlongPath(PhysicsWorld& world, const SplinePath& path,
                                                                const std::vector<const Shape*>& shapes,
                                                                BodyType type, int copies, std::any userData) {
    for (const Shape* shape : shapes)
        if (!shape) throw ArgumentNullException("shapes");
    std::vector<Vector3> places = path.SubdivideEvenly(copies);
    // X and Y hold the position and Z the angle. Angles are checked for all places before the
    // first body exists, so this error needs no clean-up.
    for (const Vector3& place : places)
        if (!std::isfinite(place.Z))
            throw ArgumentException("The path has no direction where a body would go.", "path");
    std::vector<Body*> bodies;
    // Reserved so that push_back cannot throw between creating a body and recording it; the
    // handler below can only withdraw bodies that are in this list.
    bodies.reserve(places.size());
    try {
        for (const Vector3& place : places) {
            Body* body = world.CreateBody();
            // Recorded before it is configured, so a failure while setting it up or adding a
            // fixture still withdraws this half-built body.
            bodies.push_back(body);
            body->SetBodyType(type);
            body->SetPosition(Vector2(place.X, place.Y));
            body->SetRotation(place.Z);
            // The user data is passed without moving it because each further fixture needs it too.
            // An empty shape list gives bodies without fixtures.
            for (const Shape* shape : shapes) body->CreateFixture(*shape, userData);
        }
    } catch (...) {
        for (Body* body : bodies) world.Withdraw(body);
        // Passes the original exception on once the bodies made so far are withdrawn.
        throw;
    }
    return bodies;
}

std::vector<Body*> PathBuilder::EvenlyDistributeShapesAlongPath(PhysicsWorld& world, const SplinePath& path,
                                                                const Shape& shape, BodyType type, int copies,
                                                                std::any userData) {
    // The temporary one-element vector lives until the call returns, so the pointer to shape is
    // valid throughout.
    return EvenlyDistributeShapesAlongPath(world, path, std::vector<const Shape*>{&shape}, type, copies,
                                           std::move(userData));
}

void PathBuilder::MoveBodyOnPath(const SplinePath& path, Body* body, float time, float strength, float timeStep) {
    RequireBody(body);
    Vector2 destination = path.GetPosition(time);
    // With strength 1 the speed covers the whole gap in one step: from (0, 0) to (1, 0) with a
    // timeStep of 0.5 it is (2, 0), and strength 0.5 halves it. The velocity is worked out from
    // the current position, so following a moving point takes a new call each step. timeStep is a
    // divisor and must not be 0.
    body->SetLinearVelocity(-(((body->Position() - destination) / timeStep) * strength));
}

std::vector<RevoluteJoint*> PathBuilder::AttachBodiesWithRevoluteJoint(PhysicsWorld& world,
                                                                       const std::vector<Body*>& bodies,
                                                                       Vector2 localAnchorA, Vector2 localAnchorB,
                                                                       bool connectFirstAndLast,
                                                                       bool collideConnected) {
    // Link calls the lambda before it returns, so capturing the anchors by reference is sound.
    // localAnchorA belongs to the later body of each pair and localAnchorB to the one before it;
    // in the closing joint, A is the first body and B the last.
    return Link<RevoluteJoint>(world, bodies, connectFirstAndLast, collideConnected, [&](Body* a, Body* b) {
        return std::make_unique<RevoluteJoint>(a, b, localAnchorA, localAnchorB);
    });
}

std::vector<RangeJoint*> PathBuilder::AttachBodiesWithRangeJoint(PhysicsWorld& world,
                                                                 const std::vector<Body*>& bodies,
                                                                 Vector2 localAnchorA, Vector2 localAnchorB,
                                                                 bool connectFirstAndLast, bool collideConnected,
                                                                 float minLength, float maxLength) {
    // Every joint gets the same anchors and length limits. If constructing one throws, the world
    // has not yet been given any of them.
    return Link<RangeJoint>(world, bodies, connectFirstAndLast, collideConnected, [&](Body* a, Body* b) {
        return std::make_unique<RangeJoint>(a, b, localAnchorA, localAnchorB, minLength, maxLength);
    });
}

}  // namespace GirderPhysics::Common

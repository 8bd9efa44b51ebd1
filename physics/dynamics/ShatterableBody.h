#pragma once
// One dynamic body of convex polygon parts that falls apart into one body per part when a contact on it
// carries a normal impulse above its strength, or when told to break. The break happens at the update after
// the hit; each piece is a body at its own centre, turned as the body was and moving with the body's rigid
// motion of before the step of the hit.
#include <any>
#include <optional>
#include <vector>

#include "framework/core/Event.h"
#include "framework/math/Vector2.h"
#include "physics/common/BodyPiece.h"
#include "physics/common/VertexList.h"

namespace GirderPhysics::Dynamics {

class Body;
class Fixture;
class PhysicsWorld;
using Corbel::Framework::Vector2;

class ShatterableBody {
public:
    ShatterableBody(const std::vector<Common::VertexList>& polygons, PhysicsWorld* world);
    // Creates the main body (queued, dynamic) with one polygon fixture per outline. Listing the body in the
    // world (PhysicsWorld::AddShatterableBody) and placing it are the caller's. Outlines whose body, or one of
    // whose pieces, the engine could not hold are a bad-argument error, raised before anything is made.
    ShatterableBody(const std::vector<Common::VertexList>& polygons, PhysicsWorld* world, float density,
                    std::any userData);
    // A body never handed to its world must go before the world.
    ~ShatterableBody();
    ShatterableBody(const ShatterableBody&) = delete;
    ShatterableBody& operator=(const ShatterableBody&) = delete;

    Body* MainBody = nullptr;
    // In the order given; after the break they name the fixtures that left with the main body.
    std::vector<Fixture*> Parts;
    bool Broken = false;
    float Strength = 500.0f;

    // The break happens at the next update.
    void Break() { breakRequested_ = true; }
    bool BreakRequested() const { return breakRequested_; }
    // Called by the world after each step.
    void Update();

private:
    // The body a part breaks off as, or none when the engine could not hold it.
    static std::optional<Common::BodyPiece> Piece(const Collision::Shapes::Shape& part);
    // False, with nothing changed, when a part could not break off.
    bool Decompose();
    void Unsubscribe();

    PhysicsWorld* world_;
    // One entry per part, refreshed after each step while the body is intact.
    std::vector<float> angularVelocitiesCache_;
    std::vector<Vector2> velocitiesCache_;
    Corbel::Framework::EventToken postSolveToken_ = 0;
    bool breakRequested_ = false;
};

}  // namespace GirderPhysics::Dynamics

/*
 * Builds joints between two bodies, or between one body and the world, mostly by converting or
 * passing on anchor points. The overloads without a world return a unique_ptr, and their
 * counterparts with a world call them and move the result into AddJoint, so the anchor arithmetic
 * exists in one place. The other calls construct the joint directly inside AddJoint. The raw
 * pointer returned does not own the joint.
 */
#include "physics/common/JointBuilder.h"

namespace GirderPhysics::Common {

// Carries the anchor from B's frame to world space and from there into A's frame, so both anchors
// name the same world point at the bodies' present poses. With unrotated bodies, A at (1, 0) and B
// at (4, 0), anchorB (1, 0) is world (5, 0) and anchorA becomes (4, 0). Both bodies must be
// non-null and already in place, because moving one afterwards pulls the two points apart.
std::unique_ptr<RevoluteJoint> JointBuilder::CreateRevoluteJoint(Body* bodyA, Body* bodyB, Vector2 anchorB) {
    Vector2 anchorA = bodyA->GetLocalPoint(bodyB->GetWorldPoint(anchorB));
    return std::make_unique<RevoluteJoint>(bodyA, bodyB, anchorA, anchorB);
}

RevoluteJoint* JointBuilder::CreateRevoluteJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 anchorB) {
    return world.AddJoint(CreateRevoluteJoint(bodyA, bodyB, anchorB));
}

WorldRevoluteJoint* JointBuilder::CreateFixedRevoluteJoint(PhysicsWorld& world, Body* body, Vector2 localAnchor,
                                                           Vector2 worldAnchor) {
    return world.AddJoint(std::make_unique<WorldRevoluteJoint>(body, localAnchor, worldAnchor));
}

// One world point is converted into both local frames, so the weld starts with its anchors
// together at the current poses.
std::unique_ptr<WeldJoint> JointBuilder::CreateWeldJoint(Body* bodyA, Body* bodyB, Vector2 worldAnchor) {
    return std::make_unique<WeldJoint>(bodyA, bodyB, bodyA->GetLocalPoint(worldAnchor),
                                       bodyB->GetLocalPoint(worldAnchor));
}

WeldJoint* JointBuilder::CreateWeldJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 worldAnchor) {
    return world.AddJoint(CreateWeldJoint(bodyA, bodyB, worldAnchor));
}

// Takes each anchor in its own body's frame and converts nothing, so the caller decides whether
// the two points coincide. The extra Vector2 is what sets it apart from the world-anchor overload.
WeldJoint* JointBuilder::CreateWeldJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 localAnchorA,
                                         Vector2 localAnchorB) {
    return world.AddJoint(std::make_unique<WeldJoint>(bodyA, bodyB, localAnchorA, localAnchorB));
}

// Anchor A is derived through world space as for the revolute joint. The axis is handed on as
// given, with no change of frame.
std::unique_ptr<PrismaticJoint> JointBuilder::CreatePrismaticJoint(Body* bodyA, Body* bodyB, Vector2 anchorB,
                                                                   Vector2 axis) {
    Vector2 anchorA = bodyA->GetLocalPoint(bodyB->GetWorldPoint(anchorB));
    return std::make_unique<PrismaticJoint>(bodyA, bodyB, anchorA, anchorB, axis);
}

PrismaticJoint* JointBuilder::CreatePrismaticJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 anchorB,
                                                   Vector2 axis) {
    return world.AddJoint(CreatePrismaticJoint(bodyA, bodyB, anchorB, axis));
}

WorldPrismaticJoint* JointBuilder::CreateFixedPrismaticJoint(PhysicsWorld& world, Body* body, Vector2 worldAnchor,
                                                             Vector2 axis) {
    return world.AddJoint(std::make_unique<WorldPrismaticJoint>(body, worldAnchor, axis));
}

// The world anchor goes to the joint unconverted, unlike in CreateWeldJoint, so it must not be
// turned into a local point first.
std::unique_ptr<LineJoint> JointBuilder::CreateLineJoint(Body* bodyA, Body* bodyB, Vector2 worldAnchor,
                                                         Vector2 axis) {
    return std::make_unique<LineJoint>(bodyA, bodyB, worldAnchor, axis);
}

LineJoint* JointBuilder::CreateLineJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 worldAnchor,
                                         Vector2 axis) {
    return world.AddJoint(CreateLineJoint(bodyA, bodyB, worldAnchor, axis));
}

DistanceJoint* JointBuilder::CreateDistanceJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB,
                                                 Vector2 localAnchorA, Vector2 localAnchorB) {
    return world.AddJoint(std::make_unique<DistanceJoint>(bodyA, bodyB, localAnchorA, localAnchorB));
}

// The local anchor comes before the world anchor. Both are Vector2, so a swapped pair still
// compiles.
WorldDistanceJoint* JointBuilder::CreateFixedDistanceJoint(PhysicsWorld& world, Body* body, Vector2 localAnchor,
                                                           Vector2 worldAnchor) {
    return world.AddJoint(std::make_unique<WorldDistanceJoint>(body, localAnchor, worldAnchor));
}

FrictionJoint* JointBuilder::CreateFrictionJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB,
                                                 Vector2 localAnchorA, Vector2 localAnchorB) {
    return world.AddJoint(std::make_unique<FrictionJoint>(bodyA, bodyB, localAnchorA, localAnchorB));
}

// Four points of one type in a row: both ground anchors come first, then both local anchors, each
// pair in the order A, B. The compiler cannot catch a mix-up.
PulleyJoint* JointBuilder::CreatePulleyJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 groundAnchorA,
                                             Vector2 groundAnchorB, Vector2 localAnchorA, Vector2 localAnchorB,
                                             float ratio) {
    return world.AddJoint(std::make_unique<PulleyJoint>(bodyA, bodyB, groundAnchorA, groundAnchorB, localAnchorA,
                                                        localAnchorB, ratio));
}

// The two lengths are passed on in the order minimum, maximum, with no comparison made here.
RangeJoint* JointBuilder::CreateRangeJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 localAnchorA,
                                           Vector2 localAnchorB, float minLength, float maxLength) {
    return world.AddJoint(
        std::make_unique<RangeJoint>(bodyA, bodyB, localAnchorA, localAnchorB, minLength, maxLength));
}

RelativeAngleJoint* JointBuilder::CreateRelativeAngleJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB) {
    return world.AddJoint(std::make_unique<RelativeAngleJoint>(bodyA, bodyB));
}

WorldAngleJoint* JointBuilder::CreateWorldAngleJoint(PhysicsWorld& world, Body* body) {
    return world.AddJoint(std::make_unique<WorldAngleJoint>(body));
}

WorldFrictionJoint* JointBuilder::CreateWorldFrictionJoint(PhysicsWorld& world, Body* body, Vector2 anchor) {
    return world.AddJoint(std::make_unique<WorldFrictionJoint>(body, anchor));
}

// The two joints are passed as plain pointers, so this call takes no ownership of them; only the
// new gear joint is handed to the world.
GearJoint* JointBuilder::CreateGearJoint(PhysicsWorld& world, Joint* jointA, Joint* jointB, float ratio) {
    return world.AddJoint(std::make_unique<GearJoint>(jointA, jointB, ratio));
}

}  // namespace GirderPhysics::Common

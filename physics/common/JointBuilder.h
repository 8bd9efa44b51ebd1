/*
 * Declares static factories for the physics joints, so that callers need not work out matching
 * anchors or register the joint themselves. The return type shows who owns the result: a
 * unique_ptr belongs to the caller until it is added to a world, while a raw pointer refers to a
 * joint the world has taken over. Parameter names carry the frame of most anchors, local or world.
 * Where a single anchor serves two bodies, the current body poses matter, so bodies should be
 * positioned before the call.
 */
#pragma once
// One joint of each kind. The forms taking the world hand the joint to it (it joins at the next step) and
// return it; the others only make it.
#include <memory>

#include "physics/dynamics/PhysicsWorld.h"
#include "physics/dynamics/joints/AngleJoints.h"
#include "physics/dynamics/joints/EngineJoints.h"
#include "physics/dynamics/joints/RangeJoint.h"

namespace GirderPhysics::Common {

using namespace Dynamics::Joints;
using Dynamics::Body;
using Dynamics::PhysicsWorld;
using Corbel::Framework::Vector2;

// Holds no state: the members are all static, and what a call needs comes in through its
// arguments.
class JointBuilder {
public:
    // The anchor is in body B's frame.
    static std::unique_ptr<RevoluteJoint> CreateRevoluteJoint(Body* bodyA, Body* bodyB, Vector2 anchorB);
    // anchorB is read in body B's frame here too; the anchor on A is computed from it.
    static RevoluteJoint* CreateRevoluteJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 anchorB);
    // Pins a point of one body to a point of the world, with no second body involved.
    static WorldRevoluteJoint* CreateFixedRevoluteJoint(PhysicsWorld& world, Body* body, Vector2 localAnchor,
                                                        Vector2 worldAnchor);
    // For a joint to be adjusted before it is added to a world.
    static std::unique_ptr<WeldJoint> CreateWeldJoint(Body* bodyA, Body* bodyB, Vector2 worldAnchor);
    static WeldJoint* CreateWeldJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 worldAnchor);
    // For anchors already known in each body's own frame.
    static WeldJoint* CreateWeldJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 localAnchorA,
                                      Vector2 localAnchorB);
    static std::unique_ptr<PrismaticJoint> CreatePrismaticJoint(Body* bodyA, Body* bodyB, Vector2 anchorB,
                                                                Vector2 axis);
    // anchorB is in body B's frame, as in the revolute form.
    static PrismaticJoint* CreatePrismaticJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 anchorB,
                                                Vector2 axis);
    static WorldPrismaticJoint* CreateFixedPrismaticJoint(PhysicsWorld& world, Body* body, Vector2 worldAnchor,
                                                          Vector2 axis);
    // Unlike the prismatic forms, this takes its anchor in world space.
    static std::unique_ptr<LineJoint> CreateLineJoint(Body* bodyA, Body* bodyB, Vector2 worldAnchor, Vector2 axis);
    static LineJoint* CreateLineJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 worldAnchor,
                                      Vector2 axis);
    static DistanceJoint* CreateDistanceJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 localAnchorA,
                                              Vector2 localAnchorB);
    static WorldDistanceJoint* CreateFixedDistanceJoint(PhysicsWorld& world, Body* body, Vector2 localAnchor,
                                                        Vector2 worldAnchor);
    static FrictionJoint* CreateFrictionJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 localAnchorA,
                                              Vector2 localAnchorB);
    static PulleyJoint* CreatePulleyJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 groundAnchorA,
                                          Vector2 groundAnchorB, Vector2 localAnchorA, Vector2 localAnchorB,
                                          float ratio);
    static RangeJoint* CreateRangeJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB, Vector2 localAnchorA,
                                        Vector2 localAnchorB, float minLength, float maxLength);
    // Takes no anchors, since only the two bodies are passed to the joint.
    static RelativeAngleJoint* CreateRelativeAngleJoint(PhysicsWorld& world, Body* bodyA, Body* bodyB);
    static WorldAngleJoint* CreateWorldAngleJoint(PhysicsWorld& world, Body* body);
    // The anchor is in the body's frame.
    static WorldFrictionJoint* CreateWorldFrictionJoint(PhysicsWorld& world, Body* body, Vector2 anchor);
    // Joins two existing joints rather than two bodies.
    static GearJoint* CreateGearJoint(PhysicsWorld& world, Joint* jointA, Joint* jointB, float ratio);
};

}  // namespace GirderPhysics::Common

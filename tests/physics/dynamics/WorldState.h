/*
 * Flattens a world into a list of 32-bit words, so that two states can be compared as plain
 * vectors, and separately searches a world for a NaN or an infinity. The two cover different
 * numbers: joint reactions and contact impulses are searched but not put in the list, while
 * damping, friction and the like are listed but not searched.
 */
#pragma once
// A world's observable state bit for bit, and whether all of it is finite: what the hostile-value tests hold a
// refusal and a step to.
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "physics/dynamics/PhysicsWorld.h"
#include "tests/physics/PhysicsTestSupport.h"

namespace PhysicsTest {

// Every number of the world's bodies, fixtures and joints.
inline std::vector<uint32_t> Snapshot(const GirderPhysics::Dynamics::PhysicsWorld& world) {
    std::vector<uint32_t> s;
    // Bits are kept because a float comparison would call a NaN unequal to itself and take -0 for
    // 0.
    auto put = [&](float v) { s.push_back(std::bit_cast<uint32_t>(v)); };
    s.push_back(uint32_t(world.BodyList().size()));
    s.push_back(uint32_t(world.JointList().size()));
    put(world.Gravity().X);
    put(world.Gravity().Y);
    for (const auto* b : world.BodyList()) {
        s.push_back(uint32_t(b->GetBodyType()));
        // One bit a flag: an awake, enabled body that may sleep and is neither bullet nor of fixed
        // rotation gives 1 + 2 + 16 = 19.
        s.push_back(uint32_t(b->Awake()) | uint32_t(b->Enabled()) << 1 | uint32_t(b->FixedRotation()) << 2 |
                    uint32_t(b->IsBullet()) << 3 | uint32_t(b->SleepingAllowed()) << 4);
        for (float v : {b->Position().X, b->Position().Y, b->Rotation(), b->LinearVelocity().X, b->LinearVelocity().Y,
                        b->AngularVelocity(), b->GravityScale(), b->LinearDamping(), b->AngularDamping(), b->Mass()})
            put(v);
        s.push_back(uint32_t(b->FixtureList().size()));
        for (const auto* f : b->FixtureList()) {
            put(f->Friction());
            put(f->Restitution());
            put(f->Density());
        }
    }
    for (const auto* j : world.JointList()) {
        s.push_back(uint32_t(j->Enabled()));
        for (float v : {j->WorldAnchorA().X, j->WorldAnchorA().Y, j->WorldAnchorB().X, j->WorldAnchorB().Y}) put(v);
    }
    return s;
}

// Bodies, joints' reactions and the contacts' impulses.
inline bool AllFinite(GirderPhysics::Dynamics::PhysicsWorld& world, float invDt = 60) {
    for (const auto* b : world.BodyList())
        if (!Finite(b->Position()) || !std::isfinite(b->Rotation()) || !Finite(b->LinearVelocity()) ||
            !std::isfinite(b->AngularVelocity()))
            return false;
    for (const auto* j : world.JointList())
        if (!Finite(j->GetReactionForce(invDt)) || !std::isfinite(j->GetReactionTorque(invDt))) return false;
    // Of each manifold only the first pointCount points are in use, so the rest are not read.
    for (const b2Contact* c = world.Engine().GetContactList(); c; c = c->GetNext()) {
        const b2Manifold* m = c->GetManifold();
        for (int i = 0; i < m->pointCount; ++i)
            if (!std::isfinite(m->points[i].normalImpulse) || !std::isfinite(m->points[i].tangentImpulse)) return false;
    }
    return true;
}

}  // namespace PhysicsTest

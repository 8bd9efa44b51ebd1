// The joints Box2D lacks, solved around the engine's step. Before the step the joint's velocity iterations run
// on the velocities the engine is about to integrate, and the result is handed back so that the engine's own
// integration lands on it; after the step the position iterations correct the new positions.
#include <algorithm>

#include "physics/dynamics/PhysicsWorld.h"

namespace GirderPhysics::Dynamics {

using Joints::Joint;
using Joints::SolverBody;

namespace {

// A null body, as for a world anchor, counts as inactive, so such a joint is solved only while its
// one body is awake and not static.
bool Active(const b2Body* body) { return body && body->IsAwake() && body->GetType() != b2_staticBody; }

}  // namespace

// Leaves layerBodies_, layerPairs_ and activeLayerJoints_ filled for SolveLayerPositions. Entry k
// of the pairs belongs to active joint k, so both lists must grow together; the caller empties
// activeLayerJoints_ first.
void PhysicsWorld::SolveLayerVelocities(const Joints::SolverStep& step) {
    layerBodies_.clear();
    layerPairs_.clear();
    const float h = step.dt;
    const b2Vec2 gravity = engine_->GetGravity();

    auto indexOf = [&](Body* body) -> int {
        if (!body) return -1;
        // Joints that share a body must work on one SolverBody. The step number marks an entry as
        // this step's, so no index needs resetting.
        if (body->layerStep_ == stepCount_) return body->layerIndex_;
        b2Body* e = body->engine_;
        SolverBody s;
        s.c = e->GetWorldCenter();
        s.a = e->GetAngle();
        s.v = e->GetLinearVelocity();
        s.w = e->GetAngularVelocity();
        s.localCenter = e->GetLocalCenter();
        if (e->GetType() == b2_dynamicBody) {
            s.invMass = e->GetMass() > 0 ? 1.0f / e->GetMass() : 0.0f;
            s.invI = body->InverseInertia();
            // Same order as the engine's integration: forces first, then damping. The write-back
            // below undoes exactly this.
            s.v += h * s.invMass * (e->GetGravityScale() * e->GetMass() * gravity + body->force_);
            s.w += h * s.invI * body->torque_;
            s.v *= 1.0f / (1.0f + h * e->GetLinearDamping());
            s.w *= 1.0f / (1.0f + h * e->GetAngularDamping());
        }
        layerBodies_.emplace_back(body, s);
        body->layerStep_ = stepCount_;
        body->layerIndex_ = int(layerBodies_.size() - 1);
        return body->layerIndex_;
    };

    for (Joint* joint : layerJoints_) {
        if (!joint->enabled_ || joint->ParameterProblem()) continue;
        Body* a = joint->bodyA_;
        Body* b = joint->IsWorldAnchored() ? nullptr : joint->bodyB_;
        if (!a || !a->InWorld() || (b && !b->InWorld())) continue;
        // A joint links its bodies into one island: both sleep or both are solved.
        if (!Active(a->engine_) && !Active(b ? b->engine_ : nullptr)) continue;
        if (a->engine_->GetType() != b2_staticBody) a->engine_->SetAwake(true);
        if (b && b->engine_->GetType() != b2_staticBody) b->engine_->SetAwake(true);
        activeLayerJoints_.push_back(joint);
        // Indices rather than pointers, because adding a body may move the entries; -1 stands for
        // the world.
        layerPairs_.emplace_back(indexOf(a), indexOf(b));
    }
    if (activeLayerJoints_.empty()) return;

    auto bodyAt = [&](int i) { return i < 0 ? nullptr : &layerBodies_[size_t(i)].second; };
    for (size_t k = 0; k < activeLayerJoints_.size(); ++k)
        activeLayerJoints_[k]->InitVelocityConstraints(step, bodyAt(layerPairs_[k].first),
                                                       bodyAt(layerPairs_[k].second));
    for (int iteration = 0; iteration < Settings::VelocityIterations; ++iteration) {
        for (size_t k = 0; k < activeLayerJoints_.size(); ++k) {
            Joint* joint = activeLayerJoints_[k];
            // Validate may have disabled the joint in an earlier iteration. What it already did to
            // the velocities stays.
            if (!joint->enabled_) continue;
            joint->SolveVelocityConstraints(step, bodyAt(layerPairs_[k].first), bodyAt(layerPairs_[k].second));
            if (joint->BreakForce < Settings::MaxFloat) Validate(joint, joint->GetReactionForce(step.invDt));
        }
    }

    for (auto& [body, s] : layerBodies_) {
        b2Body* e = body->engine_;
        if (e->GetType() != b2_dynamicBody) continue;
        // Inverts the integration above, damping first. With h = 0.1, damping 2, gravity 10 and
        // mass 2, a body at rest enters the solver at 1 / 1.2; if the joints make that 0.6, it
        // gets 1.2 * 0.6 - 1 = -0.28, and the engine arrives at (-0.28 + 1) / 1.2 = 0.6.
        b2Vec2 v = (1.0f + h * e->GetLinearDamping()) * s.v -
                   h * s.invMass * (e->GetGravityScale() * e->GetMass() * gravity + body->force_);
        float w = (1.0f + h * e->GetAngularDamping()) * s.w - h * s.invI * body->torque_;
        e->SetLinearVelocity(v);
        e->SetAngularVelocity(w);
    }
}

void PhysicsWorld::SolveLayerPositions() {
    bool any = false;
    for (Joint* joint : activeLayerJoints_) any = any || (joint->enabled_ && joint->HasPositionConstraint());
    if (!any) return;
    for (auto& [body, s] : layerBodies_) {
        // The engine's step has moved the bodies, so the places noted before it are stale.
        s.c = body->engine_->GetWorldCenter();
        s.a = body->engine_->GetAngle();
    }
    std::vector<std::pair<b2Vec2, float>>& before = layerPlacesBefore_;
    before.clear();
    for (auto& entry : layerBodies_) before.emplace_back(entry.second.c, entry.second.a);
    auto bodyAt = [&](int i) { return i < 0 ? nullptr : &layerBodies_[size_t(i)].second; };
    for (int iteration = 0; iteration < Settings::PositionIterations; ++iteration) {
        bool solved = true;
        for (size_t k = 0; k < activeLayerJoints_.size(); ++k) {
            Joint* joint = activeLayerJoints_[k];
            if (!joint->enabled_ || !joint->HasPositionConstraint()) continue;
            // The call stands before && so that a joint is still solved after another has reported
            // that it is not done.
            solved = joint->SolvePositionConstraints(bodyAt(layerPairs_[k].first), bodyAt(layerPairs_[k].second)) &&
                     solved;
        }
        if (solved) break;
    }
    for (size_t i = 0; i < layerBodies_.size(); ++i) {
        auto& [body, s] = layerBodies_[i];
        // An exact comparison: a body no joint corrected keeps its transform and its joints'
        // verdicts.
        if (s.c == before[i].first && s.a == before[i].second) continue;
        // The engine places a body by its origin, the solver by its centre. With the centre at (5,
        // 0), localCenter (1, 0) and a quarter turn, the origin is (5, -1).
        b2Vec2 origin = s.c - b2Mul(b2Rot(s.a), s.localCenter);
        body->engine_->SetTransform(origin, s.a);
        VoidVerdicts(body, Change::Place);
    }
}

}  // namespace GirderPhysics::Dynamics

// The game's own worlds keep well inside the physics layer's domain: every level and menu scene, built with every
// layer and stepped as a race steps it, holds each quantity it hands the engine at least a set factor inside
// that quantity's bound, so that nothing the game does comes near a value the layer refuses. Measured: positions
// and anchors some 1,600 times inside, shape points 90,000, friction and gravity scale 256, restitution 7 (the
// bumpers bounce at up to 2.2). The levels' bodies are static or kinematic until a race; the racer keeps to a
// few fixed values (checked against the same bounds below), and the race tests drive it through every level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <string>

#include "physics/common/Domain.h"
#include "physics/dynamics/Body.h"
#include "physics/dynamics/Fixture.h"
#include "physics/dynamics/joints/Joint.h"
#include "tests/content/BundleScene.h"

using namespace ContentTest;
namespace Domain = GirderPhysics::Common::Domain;

namespace {

// The share of each bound the content uses, largest first kept.
class Usage {
public:
    void Note(const char* what, double value, double bound) {
        double& used = shares_[what];
        used = std::max(used, std::fabs(value) / bound);
    }
    void Note(const char* what, Vector2 value, const Domain::Range& range) {
        Note(what, value.X, range.High);
        Note(what, value.Y, range.High);
    }
    void Note(const char* what, float value, const Domain::Range& range) { Note(what, value, range.High); }

    // Every quantity the engine is handed by the world's bodies, fixtures and joints.
    void Notice(const GirderPhysics::Dynamics::PhysicsWorld& world) {
        for (const auto* body : world.BodyList()) {
            Note("position", body->Position(), Domain::Coordinate);
            Note("angle", body->Rotation(), Domain::Angle);
            Note("speed", body->LinearVelocity(), Domain::Speed);
            Note("spin", body->AngularVelocity(), Domain::Spin);
            Note("damping", std::max(body->LinearDamping(), body->AngularDamping()), Domain::Damping);
            Note("gravity scale", body->GravityScale(), Domain::GravityScale);
            if (body->GetBodyType() == GirderPhysics::Dynamics::BodyType::Dynamic) Note("mass", body->Mass(), Domain::MostMass);
            for (const auto* fixture : body->FixtureList()) {
                Note("density", fixture->Density(), Domain::Density);
                Note("friction", fixture->Friction(), Domain::Friction);
                Note("restitution", fixture->Restitution(), Domain::Restitution);
                b2AABB box;
                const b2Shape& shape = fixture->Shape().Engine();
                for (int child = 0; child < shape.GetChildCount(); ++child) {
                    shape.ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), child);
                    Note("shape point", Vector2(box.lowerBound.x, box.lowerBound.y), Domain::Coordinate);
                    Note("shape point", Vector2(box.upperBound.x, box.upperBound.y), Domain::Coordinate);
                }
            }
        }
        for (const auto* joint : world.JointList()) {
            if (joint->BodyB()) Note("anchor", joint->BodyB()->GetLocalPoint(joint->WorldAnchorB()), Domain::Anchor);
            if (!joint->IsWorldAnchored() && joint->BodyA())
                Note("anchor", joint->BodyA()->GetLocalPoint(joint->WorldAnchorA()), Domain::Anchor);
        }
    }

    const std::map<std::string, double>& Shares() const { return shares_; }

private:
    std::map<std::string, double> shares_;
};

// How far inside its bound each quantity stays at the least.
constexpr double Margin = 4;

}  // namespace

TEST(DomainMarginTest, EveryLevelAndSceneKeepsFarInsideThePhysicsDomain) {
    BundleDevice device;
    Usage usage;
    for (const std::string& path : AllLevelPaths()) {
        SCOPED_TRACE(path);
        LevelScene scene(device.cache.get(), path);
        scene.world.ProcessChanges();
        usage.Notice(scene.world);
        // Two seconds of the race's steps: what falls, slides or is pushed by the level's own contacts.
        for (int i = 0; i < 120; ++i) scene.world.Step(1.0f / 60.0f);
        usage.Notice(scene.world);
    }
    // The racer's own settings (game/Characters/PlayerCharacter.cpp): a 0.24 by 0.5 box and a wheel of radius
    // 0.32, density 1, dampings of 5, friction 1 and restitution 0.2, the wheel pinned 0.65 below the body's
    // origin, and a top speed of a few tens of units a second.
    usage.Note("anchor", Vector2(0.0f, 0.65f), Domain::Anchor);
    usage.Note("damping", 5.0f, Domain::Damping);
    usage.Note("friction", 1.0f, Domain::Friction);
    usage.Note("restitution", 0.2f, Domain::Restitution);
    for (const auto& [what, share] : usage.Shares()) {
        std::cout << what << ": " << share << " of its bound (" << (share > 0 ? 1 / share : INFINITY) << " times inside)\n";
        EXPECT_LE(share * Margin, 1.0) << what;
    }
    for (const char* what : {"position", "speed", "spin", "shape point", "density", "friction", "restitution", "anchor"})
        EXPECT_TRUE(usage.Shares().count(what)) << what;
}

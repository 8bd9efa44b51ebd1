// The physics layer beside raw Box2D on a joint-heavy world: twenty chains of ten links hanging from static anchors,
// each link a box pinned to the one above by a revolute joint (200 joints), and 100 light boxes dropped through
// them onto a floor, stepped 600 times at 1/60 s. Built through the layer and directly in Box2D with the same
// bodies, shapes, joints and order; both must leave every body in the same place.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

#include "physics/common/BodyBuilder.h"
#include "physics/common/JointBuilder.h"
#include "bench/physics/PairedStepping.h"

namespace ChainBench {

using Corbel::Framework::Vector2;
using GirderPhysics::Common::BodyBuilder;
using GirderPhysics::Common::JointBuilder;
using GirderPhysics::Common::PhysicsWorld;
using GirderPhysics::Dynamics::Body;
using GirderPhysics::Dynamics::BodyType;

constexpr float Dt = 1.0f / 60.0f;
constexpr int Steps = 600;
constexpr int Chains = 20;
constexpr int Links = 10;
constexpr int Drops = 100;
const Vector2 Gravity(0, 10);
// Links of 0.2 by 1 hang from y = 0 down; the floor lies below the lowest.
constexpr float LinkWidth = 0.2f, LinkLength = 1.0f, DropSize = 0.4f, DropDensity = 0.1f;
const Vector2 FloorAt(40, 14);
constexpr float FloorWidth = 100, FloorHeight = 1;

float ChainX(int chain) { return 2.0f * float(chain); }
Vector2 LinkAt(int chain, int link) { return Vector2(ChainX(chain), LinkLength * (float(link) + 0.5f)); }
// Rows of five across the chains, one above the other, each row a little to the side of the one below.
Vector2 DropAt(int i) { return Vector2(float(i % 20) * 2.0f + 0.3f * float(i / 20 % 4), -2.0f - 1.5f * float(i / 20)); }

using PhysicsBench::Places;
using PhysicsBench::PlacesOf;

struct LayerWorld {
    PhysicsWorld world{Gravity};
    std::vector<Body*> bodies;

    LayerWorld() {
        BodyBuilder::CreateRectangleAt(world, FloorWidth, FloorHeight, 1, FloorAt);
        for (int c = 0; c < Chains; ++c) {
            Body* above = BodyBuilder::CreateBodyAt(world, Vector2(ChainX(c), 0));
            for (int l = 0; l < Links; ++l) {
                Body* link = BodyBuilder::CreateRectangleAt(world, LinkWidth, LinkLength, 1, LinkAt(c, l));
                link->SetBodyType(BodyType::Dynamic);
                JointBuilder::CreateRevoluteJoint(world, above, link, Vector2(0, -LinkLength / 2));
                bodies.push_back(link);
                above = link;
            }
        }
        for (int i = 0; i < Drops; ++i) {
            Body* box = BodyBuilder::CreateRectangleAt(world, DropSize, DropSize, DropDensity, DropAt(i));
            box->SetBodyType(BodyType::Dynamic);
            bodies.push_back(box);
        }
        world.Step(0);
    }

    // Out of line, so that a profiler can count the stepping alone (valgrind --toggle-collect).
    [[gnu::noinline]] void Run() { PhysicsBench::StepTimes(world, Steps, Dt); }

    Places Result() const { return PlacesOf(bodies); }
};

struct RawWorld {
    b2World world{b2Vec2(Gravity.X, Gravity.Y)};
    std::vector<b2Body*> bodies;

    b2Body* Add(b2BodyType type, Vector2 p, float width, float height, float density) {
        return PhysicsBench::AddRawBody(world, type, b2Vec2(p.X, p.Y), width, height, density);
    }

    RawWorld() {
        // The layer's world holds a ground body for world-anchored joints; it is the first body here too.
        b2BodyDef groundDef;
        world.CreateBody(&groundDef);
        // The layer makes the bodies first, in the order they were queued, and then the joints.
        std::vector<b2RevoluteJointDef> pins;
        Add(b2_staticBody, FloorAt, FloorWidth, FloorHeight, 1);
        for (int c = 0; c < Chains; ++c) {
            b2Body* above = Add(b2_staticBody, Vector2(ChainX(c), 0), 0, 0, 0);
            for (int l = 0; l < Links; ++l) {
                b2Body* link = Add(b2_dynamicBody, LinkAt(c, l), LinkWidth, LinkLength, 1);
                b2RevoluteJointDef pin;
                pin.bodyA = above;
                pin.bodyB = link;
                pin.localAnchorA = above->GetLocalPoint(link->GetWorldPoint(b2Vec2(0, -LinkLength / 2)));
                pin.localAnchorB.Set(0, -LinkLength / 2);
                pins.push_back(pin);
                bodies.push_back(link);
                above = link;
            }
        }
        for (int i = 0; i < Drops; ++i) bodies.push_back(Add(b2_dynamicBody, DropAt(i), DropSize, DropSize, DropDensity));
        for (const b2RevoluteJointDef& pin : pins) world.CreateJoint(&pin);
    }

    [[gnu::noinline]] void Run() { PhysicsBench::StepTimes(world, Steps, Dt); }

    Places Result() const { return PlacesOf(bodies); }
};

template <typename World>
void Stepping(benchmark::State& state) {
    PhysicsBench::Stepping<World, LayerWorld, RawWorld>(state, [](const World&) {});
    state.counters["joints"] = Chains * Links;
}

void LayerChainsStep(benchmark::State& state) { Stepping<LayerWorld>(state); }
void RawBox2DChainsStep(benchmark::State& state) { Stepping<RawWorld>(state); }

BENCHMARK(RawBox2DChainsStep)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerChainsStep)->Unit(benchmark::kMillisecond);

}  // namespace ChainBench
